#include "pdfwriter/common/cmap_texts.h"

#include <algorithm>
#include <cstdio>

namespace pdfwriter {

std::string Hex4(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", value);
  return buffer;
}

std::string CidWidthsText(const std::vector<CidGlyph>& glyphs) {
  std::string out;
  for (const CidGlyph& g : glyphs) out += std::to_string(g.glyph) + "[" + std::to_string(g.width) + "]";
  return out;
}

std::string ToUnicodeCMapText(const std::vector<CidGlyph>& glyphs) {
  if (glyphs.empty()) return {};
  const auto [low, high] = std::minmax_element(glyphs.begin(), glyphs.end(),
                                               [](const CidGlyph& a, const CidGlyph& b) { return a.glyph < b.glyph; });
  std::string out =
      "/CIDInit /ProcSet findresource begin\r\n"
      "12 dict begin\r\n"
      "begincmap\r\n"
      "/CIDSystemInfo\r\n"
      "<</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def\r\n"
      "/CMapName /Adobe-Identity-UCS def\r\n"
      "/CMapType 2 def\r\n"
      "1 begincodespacerange\r\n";
  out += "<" + Hex4(low->glyph) + "><" + Hex4(high->glyph) + ">\r\n";
  out += "endcodespacerange\r\n";
  const auto named = std::count_if(glyphs.begin(), glyphs.end(), [](const CidGlyph& g) { return !g.text.empty(); });
  out += std::to_string(named) + " beginbfrange\r\n";
  for (const CidGlyph& g : glyphs) {
    if (g.text.empty()) continue;
    const std::string glyph = Hex4(g.glyph);
    std::string text;
    for (char16_t c : g.text) text += Hex4(c);
    out += "<" + glyph + "><" + glyph + "><" + text + ">\r\n";
  }
  out +=
      "endbfrange\r\n"
      "endcmap\r\n"
      "CMapName currentdict /CMap defineresource pop\r\n"
      "end end";
  return out;
}

}  // namespace pdfwriter
