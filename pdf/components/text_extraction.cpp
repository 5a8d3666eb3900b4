// Page text as lines: into lists for the caller, or into a UTF-16LE file.
#include <memory>
#include <string>

#include "pdf/components/errors.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/page_range.h"
#include "pdf/components/text_search.h"
#include "pdf/content/text_export.h"
#include "pdf/pages/resource.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

// The page's lines appended to Lines.
void PageText(TgtPDDocument& doc, const TgtInstalledFontMap& fonts, int32_t PageNo, bool Layout, bool TrimSpaces,
              TgtWideStringList& Lines) {
  TgtTextExport device(&Lines, Layout);
  device.SetFontList(&fonts);
  device.SetTrimSpaces(TrimSpaces);
  doc.DisplayPage(&device, PageNo, 72, 72, 0, true, false, false, false);
}

// The lines as UTF-16LE, each followed by CR LF.
std::string FileBytes(const TgtWideStringList& Lines) {
  std::string out;
  auto put = [&out](char16_t c) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  };
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    for (char16_t c : Lines.Get(i)) put(c);
    put(u'\r');
    put(u'\n');
  }
  return out;
}

}  // namespace

std::unique_ptr<TgtWideStringList> TgtExPDFDocument::ExtractTextFromPage(int32_t PageNo, bool WysiwygSpacing) {
  if (!FPDDoc) return nullptr;
  if (PageNo < 1 || PageNo > PageCount()) throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(PageNo) + u")");
  auto lines = std::make_unique<TgtWideStringList>(true);
  PageText(*FPDDoc, ScreenFontMap(*FPDDoc), PageNo, WysiwygSpacing, false, *lines);
  return lines;
}

std::unique_ptr<TgtWideStringList> TgtExPDFDocument::ExtractText(const std::u16string& FromPages, bool WysiwygSpacing,
                                                                 bool PageBreak) {
  TgtPageNumbers pages;
  ParsePageRange(FromPages, PageCount(), pages);
  auto result = std::make_unique<TgtWideStringList>(true);
  if (pages.empty() || !FPDDoc) return result;
  const TgtInstalledFontMap fonts = ScreenFontMap(*FPDDoc);
  const TgtSharedFonts shared(FPDDoc.get());
  for (int32_t page : pages) {
    TgtWideStringList lines(true);
    PageText(*FPDDoc, fonts, page, WysiwygSpacing, false, lines);
    for (int32_t i = 0; i < lines.Count(); ++i) result->Add(lines.Get(i));
    if (PageBreak) result->Add(u"\f");
  }
  return result;
}

std::unique_ptr<TgtWideStringList> TgtExPDFDocument::ExtractText(int32_t FromPage, int32_t ToPage, bool WysiwygSpacing,
                                                                 bool PageBreak) {
  if (!FPDDoc) return nullptr;
  return ExtractText(rtl::IntToStr(FromPage) + u"-" + rtl::IntToStr(ToPage), WysiwygSpacing, PageBreak);
}

std::unique_ptr<TgtWideStringList> TgtExPDFDocument::ExtractText(const std::u16string& APageRange, bool PageBreak) {
  return ExtractText(APageRange, true, PageBreak);
}

void TgtExPDFDocument::SaveAsText(const std::u16string& FileName, const std::u16string& APageRange, bool PageBreak,
                                  bool ATrimSpaces) {
  TgtPageNumbers pages;
  ParsePageRange(APageRange, PageCount(), pages);
  if (pages.empty() || !FPDDoc) return;
  const TgtInstalledFontMap fonts = ScreenFontMap(*FPDDoc);
  const TgtSharedFonts shared(FPDDoc.get());
  TgtWideStringList lines(true);
  // Each page's new lines are appended as the page is done: the file then
  // holds what rewriting the whole list after every page would give,
  // without the quadratic cost of rewriting it.
  std::unique_ptr<rtl::FileStream> file;
  for (int32_t page : pages) {
    if (PageBreak) lines.Add(u"Page " + rtl::IntToStr(page));
    PageText(*FPDDoc, fonts, page, true, ATrimSpaces, lines);
    if (!file) file = std::make_unique<rtl::FileStream>(FileName, rtl::fmCreate);
    const std::string bytes = FileBytes(lines);
    // Written lines are not looked at again.
    lines.Clear();
    if (!bytes.empty()) file->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
}

}  // namespace pdf
