// A glyph-like shape about 9 x 12 units for the raster tests: an outer bowl
// of curves with a counter, so the fill rules and anti-aliased curves show.
#pragma once

#include "platform/raster/path.h"

namespace raster::testshapes {

inline Path Bowl(FillMode mode = FillMode::Alternate) {
  Path p(mode);
  p.AddBezier({0, 6}, {0, -2}, {9, -2}, {9, 6});
  p.AddBezier({9, 6}, {9, 14}, {0, 14}, {0, 6});
  p.CloseFigure();
  p.StartFigure();
  p.AddBezier({2.5f, 6}, {2.5f, 1.5f}, {6.5f, 1.5f}, {6.5f, 6});
  p.AddBezier({6.5f, 6}, {6.5f, 10.5f}, {2.5f, 10.5f}, {2.5f, 6});
  p.CloseFigure();
  return p;
}

}  // namespace raster::testshapes
