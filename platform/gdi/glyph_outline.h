#pragma once
// Glyph outlines as contours of lines and cubic Béziers, from FreeType's
// unhinted outlines: the one outline reader behind text in a path bracket
// and text added to a vector path.
#include <cstdint>
#include <vector>

struct FT_Outline_;

namespace gdi {

struct FaceData;

struct OutlinePoint {
  double x = 0, y = 0;
};

// A closed contour: its start, then segments; a line's segment uses only to.
struct GlyphContour {
  struct Segment {
    bool cubic = false;
    OutlinePoint c1, c2, to;
  };
  OutlinePoint start;
  std::vector<Segment> segments;
};

// The outline of a loaded glyph (26.6 units, y up) as contours in pixels,
// y down, around origin; quadratic pieces become the equal cubics. False
// (out then holds what was read) for a damaged outline.
bool DecomposeOutline(const FT_Outline_& outline, OutlinePoint origin, std::vector<GlyphContour>& out);

// One glyph of a face, unhinted at ppem pixels per em (1 to 16384), with
// the face's simulated bold (one pixel wider) and oblique slant, decomposed
// around (0, 0). False when the glyph has no outline at that size.
bool GlyphOutline(const FaceData& face, uint16_t glyph, double ppem, bool bold, bool oblique,
                  std::vector<GlyphContour>& out);

}  // namespace gdi
