#include "pdfwriter/variant/text_analysis.h"

#include <cmath>
#include <cstdlib>

#include "docengine/variant/font_link.h"
#include "pdfwriter/common/charsets.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"

namespace variant {

uint8_t DefaultFontCharset() {
  static const uint8_t charset = pdfwriter::CharsetOfCodePage(rtl::Acp());
  return charset;
}

graphics::Font TgtMapFont::GetMappedFont(const std::u16string& AText, const graphics::Font& AFont) {
  graphics::Font result(AFont);
  result.SetName(u"Arial");
  const std::unique_ptr<IMLangFontLink2> link = CoMLangFontLink2::Create();
  uint32_t fontPages = 0;
  try {
    fontPages = link->GetFontCodePages(gdi::LogFontFromFont(AFont));
  } catch (const rtl::Exception&) {
    FLastResult = kLinkFailed;
    return result;
  }
  FLastResult = kLinkOk;
  FPrevCodePages = link->GetStrCodePages(AText, fontPages).bits;
  if (FPrevCodePages == 0) return NewDefaultFont();
  auto hit = FHashCodePages.find(FPrevCodePages);
  if (hit == FHashCodePages.end())
    hit = FHashCodePages.emplace(FPrevCodePages, TgtMappedFont(link->MapFont(FPrevCodePages))).first;
  result.SetName(hit->second.FontName());
  return result;
}

std::optional<graphics::Font> TgtMapFont::GetNextFallbackFont(const std::u16string& ARunText,
                                                              const graphics::Font& AFont,
                                                              pdfwriter::TgtFallbackCursor& ACursor) {
  if (auto used = GetNextFontFromUsedList(AFont, ACursor.UsedFontIndex)) return used;
  if (!ACursor.MappedFontTried) {
    ACursor.MappedFontTried = true;
    graphics::Font found = GetMappedFont(ARunText, AFont);
    // No code page, or only the face that just failed: the link has nothing
    // better than the installed list.
    if (FPrevCodePages != 0 && !rtl::SameText(found.Name(), AFont.Name())) return found;
  }
  return GetNextInstalledFont(AFont, ACursor.InstalledFontIndex);
}

void TgtMapFont::AddUnicodeRangeMappedFont(const std::u16string& requested, const std::u16string& selected) {
  // The first face recorded for a name is the one kept.
  FUnicodeRangeMappedFonts.try_emplace(requested, selected);
}

const TgtMappedFont* TgtMapFont::UnicodeRangeMappedFont(const std::u16string& face) const {
  const auto found = FUnicodeRangeMappedFonts.find(face);
  return found == FUnicodeRangeMappedFonts.end() ? nullptr : &found->second;
}

int32_t TgtMapFont::GetFontSize(const graphics::Font& AFont) {
  const auto cached = FMappedFontSizeList.find(AFont.Name());
  if (cached != FMappedFontSizeList.end() && cached->second.InputFontSize() == AFont.Size())
    return cached->second.Font().Size();
  gdi::HDC dc = gdi::GetDC();
  gdi::SetMapMode(dc, gdi::MM_TEXT);
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(AFont));
  gdi::HFONT previous = gdi::SelectObject(dc, font);
  gdi::TextMetricW tm;
  gdi::GetTextMetricsW(dc, tm);
  const int dpi = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
  // The metrics' height is the cell height whichever way the font gives
  // its size, so an em-height font keeps its own point size.
  const int32_t size =
      static_cast<int32_t>(std::lround((std::abs(tm.tmHeight) - tm.tmInternalLeading) * 72.0 / (dpi > 0 ? dpi : 96)));
  if (cached == FMappedFontSizeList.end()) {
    graphics::Font converted(AFont);
    converted.SetSize(size);
    FMappedFontSizeList.emplace(AFont.Name(), TgtFontSizeMapping(std::move(converted), AFont.Size()));
  }
  return size;
}

const TgtFontSizeMapping* TgtMapFont::FontSizeMapping(const std::u16string& face) const {
  const auto found = FMappedFontSizeList.find(face);
  return found == FMappedFontSizeList.end() ? nullptr : &found->second;
}

std::unique_ptr<pdfwriter::TgtMapFont> TgtCustomPDFEngine::CreateMapFont() const {
  return std::make_unique<TgtMapFont>();
}

}  // namespace variant
