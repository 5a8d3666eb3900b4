// The document's font operations: the fonts of its pages, their
// enumeration, and the embedding of installed TrueType programs into fonts
// that name one without carrying it.
#include <algorithm>
#include <cctype>

#include "pdf/core/pd_document.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/graphics/font.h"

namespace pdf {

namespace {

using graphics::FontStyle;
using graphics::FontStyles;

// Removes the first occurrence of Word, found without regard to case.
void EraseFirstNoCase(std::string& AText, std::string_view Word) {
  auto lower = [](unsigned char c) { return std::tolower(c); };
  auto it = std::search(AText.begin(), AText.end(), Word.begin(), Word.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  if (it != AText.end()) AText.erase(it, it + static_cast<std::ptrdiff_t>(Word.size()));
}

// The family name the installed font is looked up by.
std::string CleanFontName(std::string AName) {
  std::erase_if(AName, [](char c) { return c == ' ' || c == '-' || c == ','; });
  EraseFirstNoCase(AName, "Bold");
  EraseFirstNoCase(AName, "Italic");
  return AName;
}

// Bold alone for a bold-italic font: that is the style the embedding is
// chosen by.
FontStyles CleanFontStyle(const TgtPDFont& AFont) {
  if (AFont.IsBold()) return FontStyle::fsBold;
  if (AFont.IsItalic()) return FontStyle::fsItalic;
  return {};
}

TgtPDDictionary* FontDescriptor(TgtPDFont& AFont) {
  TgtPDBaseObject* base = AFont.BaseObject();
  TgtPDBaseObject* d = base && base->IsDict() ? static_cast<TgtPDDictionary*>(base)->LookUp("FontDescriptor") : nullptr;
  return d && d->IsDict() ? static_cast<TgtPDDictionary*>(d) : nullptr;
}

// A TrueType font without a program: neither the view nor the descriptor
// (which an earlier embedding may have filled) names one.
bool NeedsProgram(TgtPDFont& AFont) {
  if (AFont.FontType() != TrueType || AFont.EmbeddedFontObjNumber() != -1) return false;
  const TgtPDDictionary* d = FontDescriptor(AFont);
  return !d || (!d->LookUp("FontFile") && !d->LookUp("FontFile2") && !d->LookUp("FontFile3"));
}

}  // namespace

std::vector<std::unique_ptr<TgtPDFont>>* TgtPDDocument::GetFontList(int64_t APageNum) {
  TgtPDPage* page = GetPage(APageNum);
  TgtPDResource* resource = page ? page->Resource() : nullptr;
  return resource ? resource->FontList() : nullptr;
}

std::vector<TgtPDFont*>& TgtPDDocument::GetFontList() {
  if (!FgtPDFontList) FgtPDFontList = std::make_unique<std::vector<TgtPDFont*>>();
  FgtPDFontList->clear();
  for (int64_t i = 1, n = PageCount(); i <= n; ++i)
    if (auto* fonts = GetFontList(i))
      for (const auto& font : *fonts) FgtPDFontList->push_back(font.get());
  return *FgtPDFontList;
}

void TgtPDDocument::EmbedUsedTrueTypeFonts() { EmbedUsedTrueTypeFonts({}, {}, etFull); }

void TgtPDDocument::EmbedUsedTrueTypeFonts(const std::string& AFontName, FontStyles AFontStyles,
                                           TgtPDFFontEmbeddingType AEmbedType) {
  // Subsets belong to the font layer, which cannot make them for a font
  // read from a file yet: only full programs are embedded.
  if (AEmbedType != etFull) return;
  const bool everyFont = AFontName.empty() && AFontStyles == FontStyles();
  for (TgtPDFont* font : GetFontList()) {
    if (!NeedsProgram(*font)) continue;
    const std::string name = CleanFontName(font->Name());
    const FontStyles style = CleanFontStyle(*font);
    if (!everyFont && (name != AFontName || style != AFontStyles)) continue;
    auto* simple = dynamic_cast<TgtPD8bitFont*>(font);
    TgtPDDictionary* descriptor = FontDescriptor(*font);
    if (!simple || !descriptor) continue;
    const TgtFont description(name, 10, style, 0);
    int32_t error = kFPOk;
    TgtFontProcessor processor(description.ToGraphicsFont(), error);
    rtl::MemoryStream* program = error == kFPOk ? processor.FontStream() : nullptr;
    if (!program || program->Size() == 0) continue;
    simple->EmbedFontFile(descriptor, *program, processor.FaceIndex());
  }
}

void TgtPDDocument::EnumFonts(int64_t FirstPage, int64_t LastPage, const TgtPDEnumFontEvent& /*FontEnumEvent*/) {
  if (!OnEnumFontEvent || LastPage < FirstPage) return;
  for (int64_t i = std::max<int64_t>(FirstPage, 1), n = std::min(LastPage, PageCount()); i <= n; ++i) {
    auto* fonts = GetFontList(i);
    if (!fonts) continue;
    for (const auto& font : *fonts) {
      std::string name = font->Name();
      bool cancel = false;
      OnEnumFontEvent(font.get(), name, cancel);
      if (cancel) return;
    }
  }
}

}  // namespace pdf
