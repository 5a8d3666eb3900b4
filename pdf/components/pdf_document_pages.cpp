// Copies of pages into a new document: a component or a file started from
// the blank template.
#include <sys/stat.h>

#include "pdf/components/blank_template.h"
#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/page_range.h"
#include "pdf/core/catalog.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"

namespace pdf {

void TgtCustomPDFDocument::ExtractPagesTo(TgtCustomPDFDocument& Document, const std::u16string& PageRange) {
  // Opening the template into this component would close the source.
  if (!FPDDoc || !FIsLoaded || &Document == this) return;
  if (!FBlankDoc) FBlankDoc = std::make_unique<rtl::MemoryStream>(std::string(kBlankDocumentTemplate));
  if (OnStatusMessage) OnStatusMessage(this, u"Extracting Pages...");
  Document.LoadFromStream(*FBlankDoc, u"");
  Document.DeletePages(u"1");
  TgtPageNumbers pages;
  ParsePageRange(PageRange, PageCount(), pages);
  TgtPDDocument* target = Document.PDDoc();
  const int32_t total = static_cast<int32_t>(pages.size());
  for (int32_t i = 0; i < total; ++i) {
    // A page listed twice comes back as a page object of its own that
    // shares the first copy's contents and resources (the page tree's
    // insertion), so /Kids never names one object twice.
    // What each copy read of the source is let go again at once: the copies
    // keep only the stream data they share, so the source is never parsed
    // whole beside its copy.
    const int32_t page = pages[static_cast<size_t>(i)];
    TgtPDPage::CopyAndForget(*FPDDoc, [&] { target->AppendPages(FPDDoc.get(), page, 1, InsertAll); }, page, page);
    if (OnOperationProgress) OnOperationProgress(this, opExtract, i + 1, total);
  }
  // The next copy, into any document, copies shared objects afresh.
  if (TgtPDCatalog* catalog = FPDDoc->Catalog()) catalog->PageTree()->OldObjNumberMappingList().Clear();
}

void TgtCustomPDFDocument::ExtractPagesTo(const std::u16string& FileName, const std::u16string& PageRange) {
  if (!FPDDoc || !FIsLoaded) return;
  // The file this component reads stays as it is: its pages are the source.
  struct stat st {};
  if (FLoadedFromFile && ::stat(rtl::ToUtf8(FileName).c_str(), &st) == 0 && st.st_dev == FSourceDev &&
      st.st_ino == FSourceIno)
    throw EFileOpenError();
  TgtCustomPDFDocument extract;
  ExtractPagesTo(extract, PageRange);
  if (extract.IsLoaded()) extract.SaveToFile(FileName, false, false);
}

}  // namespace pdf
