// The shared corpus's metafiles, each loaded as a metafile document,
// assigned to the PDF output document and saved.
#include <gtest/gtest.h>

#include "docs/framework/image_documents.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/pdf_document.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/corpus/emf_to_pdf_run.h"

namespace readers {
namespace {

TEST(PdfOutputCorpus, EveryMetafileBecomesOnePageOfItsSizeOrAClearError) {
  RegisterDocumentClasses();
  // EMF+ pictures are composed through the player the program installs.
  raster::InstallEmfPlusPlayer();
  emfcorpus::RunEmfCorpus(
      [](const std::filesystem::path& emf, const std::filesystem::path& pdf) {
        framework::TgtMetaFileHandler picture;
        picture.LoadFromFile(rtl::FromUtf8(emf.string()), u"");
        TgtxPDFDocument out;
        out.Assign(picture, u"");
        out.SetOutFilePath(rtl::FromUtf8(pdf.string()));
        out.OnNeedOutputFileName = [&](rtl::Object*, framework::TgtNeedOutputFileNameEventArgs& a) {
          a.FileName = rtl::FromUtf8(pdf.string());
        };
        out.Save();
      },
      {"test-000.emf", "test-038.emf", "test-068.emf"});
}

}  // namespace
}  // namespace readers
