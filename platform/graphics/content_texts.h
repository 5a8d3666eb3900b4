#pragma once
// Content-stream texts that the PDF generators and the PDF toolkit's page
// writer both produce byte for byte: a pen's dash, join and cap pieces, the
// six hatch patterns and a glyph-id string. Free functions over platform
// types only, so every PDF writer can link them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/brush.h"
#include "platform/graphics/pen.h"

namespace graphics {

// Dash pattern of the pen style with " d ", then line join and line cap.
// penJoin is the ordinal of the join style (0 none, 1 bevel, 2 miter,
// 3 round) and penCap that of the cap style (0 none, 1 round, 2 square,
// 3 flat); none writes nothing. Every piece ends with a blank.
std::string GetLineStyle(PenStyle style, int penJoin, int penCap);

// "PH", "PV", "PFD", "PBD", "PC", "PDC" for the six hatch styles; empty for
// the other styles.
std::string HatchPatternName(BrushStyle style);
// The content of a hatch tile (a 5 x 5 cell) by its name; empty for other
// names.
std::string HatchPatternContent(std::string_view name);

// "<0003001F> Tj": glyph indices as four upper-case hexadecimal digits each.
std::string ShowGlyphsTj(const std::vector<uint16_t>& glyphs);

}  // namespace graphics
