#pragma once
// Texts of composite fonts: glyph widths and the glyph-to-text map that lets
// viewers copy and search the text.
#include <cstdint>
#include <string>
#include <vector>

namespace pdfwriter {

// One glyph of a composite font, in the order the document first used it:
// the text it was first met for (several code units for a ligature, none
// for a glyph whose cluster's text another glyph carries) and its advance in
// thousandths of the em.
struct CidGlyph {
  uint16_t glyph = 0;
  std::u16string text;
  int32_t width = 0;
};

// "3[250]17[500]": each glyph with its width, no blanks (the body of /W).
std::string CidWidthsText(const std::vector<CidGlyph>& glyphs);

// The ToUnicode CMap: the codespace from the lowest to the highest glyph
// and one bfrange line per glyph with text, all in one block. Empty without
// glyphs.
std::string ToUnicodeCMapText(const std::vector<CidGlyph>& glyphs);

// At least four upper-case hexadecimal digits: 17 -> "0011".
std::string Hex4(uint32_t value);

}  // namespace pdfwriter
