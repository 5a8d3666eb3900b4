// The shared corpus's metafiles, each converted to PDF by the document
// converter, as a Word-to-PDF conversion converts one file.
#include <gtest/gtest.h>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/corpus/emf_to_pdf_run.h"

namespace framework {
namespace {

TEST(ConverterCorpus, EveryMetafileBecomesOnePageOfItsSizeOrAClearError) {
  readers::RegisterDocumentClasses();
  raster::InstallEmfPlusPlayer();
  emfcorpus::RunEmfCorpus(
      [](const std::filesystem::path& emf, const std::filesystem::path& pdf) {
        TgtDocumentConverter converter;
        const TgtOutputFileList written =
            converter.ConvertToFile(rtl::FromUtf8(emf.string()), u".pdf", rtl::FromUtf8(pdf.parent_path().string()),
                                    rtl::FromUtf8(pdf.stem().string()), u"");
        if (!written || written->Count() != 1 || written->Strings(0) != rtl::FromUtf8(pdf.string()))
          throw rtl::Exception(std::u16string(u"the converter did not list the file it was to write"));
      },
      {"test-000.emf", "test-038.emf", "test-068.emf"});
}

}  // namespace
}  // namespace framework
