#pragma once
// The constant font tables: the seven built-in encoding vectors, the encoding
// and standard font names, the standard font map, the Adobe Glyph List and the
// ZapfDingbats glyph list, and the metrics of the standard 14 faces. The data
// lives in font_tables_data.cpp, written by scripts/gen-font-tables; every
// table searched by name is sorted by byte order.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pdf {

// 256 glyph names; an empty name is a code without a glyph (codes 0-31 in
// every vector).
using TgtEncodingVector = std::array<std::string_view, 256>;

extern const TgtEncodingVector MacRomanEncoding;      // with the Mac OS Roman additions
extern const TgtEncodingVector MacExpertEncoding;
extern const TgtEncodingVector WinAnsiEncoding;
extern const TgtEncodingVector StandardEncoding;
extern const TgtEncodingVector CFFExpertEncoding;
extern const TgtEncodingVector SymbolEncoding;        // the Symbol font's built-in encoding
extern const TgtEncodingVector ZapfDingbatsEncoding;  // the ZapfDingbats font's built-in encoding

inline constexpr std::array<std::string_view, 6> EncodingNames = {
    "StandardEncoding", "MacRomanEncoding",  "WinAnsiEncoding",
    "PDFDocEncoding",   "MacExpertEncoding", "CustomEncoding"};

// The standard 14 names, then the short names of form fields.
inline constexpr std::array<std::string_view, 16> StandardFontNames = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique", "Courier-Oblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Symbol", "Times-Bold",
    "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfDingbats", "Helv", "TiRo"};

struct TgtBuiltInFontWidths {
  std::string_view Character;  // glyph name
  int32_t Width;               // glyph units of a 1000-unit em
};

struct TgtStdFontMapEntry {
  std::string_view AlternateName;
  std::string_view ProperName;
};

// Alternate font names (Arial, TimesNewRoman,Bold, ...) and the standard
// font each stands for; the first matching entry wins.
extern const std::array<TgtStdFontMapEntry, 49> StdFontMap;

struct TGlyphList {
  std::string_view GlyphName;
  uint32_t ScalarValue;  // Unicode
};

// Every name of the Adobe Glyph List with its first value.
extern const std::array<TGlyphList, 4281> AdobeGlyphList;
// The ITC Zapf Dingbats glyph names ("a1" to "a206") with their Unicode values.
extern const std::array<TGlyphList, 201> ZapfDingbatsGlyphList;

namespace fonttables {

struct FaceMetrics {
  std::string_view Name;
  double Ascent, Descent;
  double BBox[4];  // llx lly urx ury
  std::span<const TgtBuiltInFontWidths> Widths;
};
// In the order of the first 14 StandardFontNames.
extern const std::array<FaceMetrics, 14> kFaces;

struct SymbolCode {
  uint32_t Unicode;
  uint8_t Code;
};
// Sorted by Unicode value.
extern const std::span<const SymbolCode> kUnicodeToSymbol;

}  // namespace fonttables
}  // namespace pdf
