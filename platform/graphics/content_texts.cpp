#include "platform/graphics/content_texts.h"

#include <cstdio>

namespace graphics {

namespace {

struct Hatch {
  BrushStyle style;
  const char* name;
  const char* content;
};

// Square caps and bevel joins, so that lines meeting at the cell edges join
// into unbroken hatching.
constexpr Hatch kHatches[] = {
    {bsHorizontal, "PH", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S"},
    {bsVertical, "PV", "2 J 2 j 0.3 w 2.5 0 m 2.5 5 l S"},
    {bsFDiagonal, "PFD", "2 J 2 j 0.3 w 0 2.5 m 2.5 0 l 5 2.5 m 2.5 5 l S"},
    {bsBDiagonal, "PBD", "2 J 2 j 0.3 w 0 2.5 m 2.5 5 l 2.5 0 m 5 2.5 l S"},
    {bsCross, "PC", "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l 2.5 0 m 2.5 5 l S"},
    {bsDiagCross, "PDC", "2 J 2 j 0.3 w 2.5 0 m 5 2.5 l 2.5 5 l 0 2.5 l s"},
};

}  // namespace

std::string GetLineStyle(PenStyle style, int penJoin, int penCap) {
  static const char* const kDash[] = {"[]0", "[16 8]0", "[3 4]0", "[8 4 2 4]0", "[8 4 2 4 2 8]0"};
  std::string out;
  if (style >= psSolid && style <= psDashDotDot) out = std::string(kDash[style]) + " d ";
  switch (penJoin) {
    case 1: out += "2 j "; break;  // bevel
    case 2: out += "0 j "; break;  // miter
    case 3: out += "1 j "; break;  // round
    default: break;
  }
  switch (penCap) {
    case 1: out += "1 J "; break;  // round
    case 2: out += "2 J "; break;  // square
    case 3: out += "0 J "; break;  // flat
    default: break;
  }
  return out;
}

std::string HatchPatternName(BrushStyle style) {
  for (const Hatch& h : kHatches)
    if (h.style == style) return h.name;
  return {};
}

std::string HatchPatternContent(std::string_view name) {
  for (const Hatch& h : kHatches)
    if (name == h.name) return h.content;
  return {};
}

std::string ShowGlyphsTj(const std::vector<uint16_t>& glyphs) {
  std::string out = "<";
  char buffer[8];
  for (uint16_t g : glyphs) {
    std::snprintf(buffer, sizeof buffer, "%04X", g);
    out += buffer;
  }
  return out + "> Tj";
}

}  // namespace graphics
