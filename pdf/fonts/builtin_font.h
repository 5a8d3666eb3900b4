#pragma once
// Metrics of the standard 14 fonts without a font program, and the glyph-name
// lookups the simple and composite fonts share: glyph name to Unicode and
// Unicode to the Symbol font's codes. Everything comes from the constant
// tables of font_tables.h.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "pdf/core/object.h"
#include "pdf/fonts/font_tables.h"

namespace pdf {

// A font bounding box in glyph units: llx, lly, urx, ury as the left, top,
// right and bottom edges of a PDF rectangle array.
struct TgtBuiltInFontBBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TgtBuiltInFont : public TgtObject {
 public:
  // A new metrics object for one of the 16 StandardFontNames (exact,
  // case-sensitive); nullptr for any other name. "Helv" and "TiRo" get the
  // Helvetica and Times-Roman metrics under their own names.
  static std::unique_ptr<TgtBuiltInFont> MakeBuiltInFont(std::string_view Name);

  // The glyph's width; -1 when the name is empty or not in the table.
  double GetWidth(std::string_view GlyphName) const;
  // GetWidth of the glyph each of the 256 codes of Encoding names; made once
  // for each face and encoding table of the program (the tables are
  // constants, so their addresses name them) and kept.
  const std::array<double, 256>& CodeWidths(const TgtEncodingVector& Encoding) const;
  // The vector FDefaultBaseEnc was copied from.
  const TgtEncodingVector& DefaultEncoding() const { return *FDefaultVector; }

  const std::string& Name() const { return FName; }
  double Ascent() const { return FAscent; }
  double Descent() const { return FDescent; }
  const TgtBuiltInFontBBox& BBox() const { return FBBox; }
  int32_t Size() const { return FSize; }
  std::span<const TgtBuiltInFontWidths> Widths() const { return FWidths; }
  const std::string& EncodingName() const { return FEncodingName; }

  // The face's built-in encoding: Standard, or the Symbol or ZapfDingbats
  // vector.
  std::array<std::string, 256> FDefaultBaseEnc;

 private:
  TgtBuiltInFont() = default;

  std::string FName;
  double FAscent = 0, FDescent = 0;
  TgtBuiltInFontBBox FBBox;
  int32_t FSize = 0;
  std::span<const TgtBuiltInFontWidths> FWidths;  // constant table, sorted by byte order
  std::string FEncodingName;
  const TgtEncodingVector* FDefaultVector = nullptr;
};

// The Unicode value of a glyph name from the Adobe Glyph List, or with
// UseZapfDingbatsList from the ZapfDingbats list, where the names "four" and
// "l" of form fields' ZapfDingbats text give the heavy tick (U+2714) and the
// filled circle (U+25CF). A name in neither list may spell its value:
// "uni10E1" (four upper-case hex digits) or "u1F600" (four to six). 0 when
// the name is empty or unknown.
uint32_t GlyphNameToUnicode(std::string_view GlyphName, bool UseZapfDingbatsList);

// The code of the Symbol font's built-in encoding for a Unicode value, 0 when
// it has none.
uint8_t UnicodeToSymbolCode(uint16_t Value);

// The installed Type 1 program drawn for one of the 14 standard fonts (exact
// name) that a document names without a program of its own; empty for other
// names and when the face is not installed.
std::string StandardFontProgramFile(std::string_view Name);

}  // namespace pdf
