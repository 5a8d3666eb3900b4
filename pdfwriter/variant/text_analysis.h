#pragma once
// How the second writer picks faces for text. Runs are analysed as the main
// writer analyses them; the mapper differs in where substitutes come from:
// a face that cannot be embedded, and a run the used faces cannot show, go
// to the face the font link finds for the text's code pages before the
// installed faces are walked. The mapper also answers point sizes for fonts
// given by cell height.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdfwriter/common/text_analysis.h"
#include "platform/graphics/font.h"

namespace variant {

using pdfwriter::TgtFontUnicodeSubRangeInfo;
using pdfwriter::TgtGlyphInfo;
using pdfwriter::TgtGlyphInfoList;
using pdfwriter::TgtRunInfo;
using pdfwriter::TgtScriptRunCallback;
using pdfwriter::TgtScriptVisAttrs;
using pdfwriter::TgtStringAnalyzer;
using pdfwriter::TgtWordArray;

// The character set a font of the default character set is written with:
// the one of the system's ANSI code page, worked out once.
uint8_t DefaultFontCharset();

// Result codes of the font link: 0 and above succeed.
constexpr int32_t kLinkOk = 0;
constexpr int32_t kLinkFailed = static_cast<int32_t>(0x80004005);

class TgtMappedFont {
 public:
  TgtMappedFont() = default;
  explicit TgtMappedFont(std::u16string fontName) : FFontName(std::move(fontName)) {}
  const std::u16string& FontName() const { return FFontName; }

 private:
  std::u16string FFontName;
};

// A font asked for at InputFontSize, and the same font at the point size of
// its cell height.
class TgtFontSizeMapping {
 public:
  TgtFontSizeMapping(graphics::Font font, int32_t inputFontSize)
      : FFont(std::move(font)), FInputFontSize(inputFontSize) {}
  const graphics::Font& Font() const { return FFont; }
  int32_t InputFontSize() const { return FInputFontSize; }

 private:
  graphics::Font FFont;
  int32_t FInputFontSize = 0;
};

class TgtMapFont : public pdfwriter::TgtMapFont {
 public:
  TgtMapFont() = default;
  explicit TgtMapFont(std::vector<std::u16string> installedFamilies)
      : pdfwriter::TgtMapFont(std::move(installedFamilies)) {}

  // A copy of AFont named after the face the font link maps the text's code
  // pages to (those of AFont first). Text that no code page encodes from
  // its first character gets the default font; a failed link call leaves
  // the copy named "Arial". Answers are cached by code-page set.
  graphics::Font GetMappedFont(const std::u16string& AText, const graphics::Font& AFont) override;
  // The used faces, then once the font-link face for the run (the next
  // installed face instead when the link found no code page or named the
  // requested face), then the installed faces.
  std::optional<graphics::Font> GetNextFallbackFont(const std::u16string& ARunText, const graphics::Font& AFont,
                                                    pdfwriter::TgtFallbackCursor& ACursor) override;
  void AddUnicodeRangeMappedFont(const std::u16string& requested, const std::u16string& selected) override;

  // The point size of the font's cell height less its internal leading,
  // from the face's metrics. Kept per face name for the size first asked.
  int32_t GetFontSize(const graphics::Font& AFont);
  // The size entry kept for a face name; null before GetFontSize saw it.
  const TgtFontSizeMapping* FontSizeMapping(const std::u16string& face) const;

  int32_t LastResult() const { return FLastResult; }
  uint32_t PrevCodePages() const { return FPrevCodePages; }
  // The face that showed Latin text for a face without Basic Latin; null
  // when none did.
  const TgtMappedFont* UnicodeRangeMappedFont(const std::u16string& face) const;

 private:
  static graphics::Font NewDefaultFont() { return graphics::Font(); }

  int32_t FLastResult = kLinkOk;
  uint32_t FPrevCodePages = 0;
  std::map<uint32_t, TgtMappedFont> FHashCodePages;
  // Only the first size asked for a name is kept: later sizes of that name
  // are measured each time.
  std::map<std::u16string, TgtFontSizeMapping> FMappedFontSizeList;
  std::map<std::u16string, TgtMappedFont> FUnicodeRangeMappedFonts;
};

}  // namespace variant
