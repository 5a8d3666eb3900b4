#include "platform/graphics/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace graphics {

EllipsePoints EllipseControlValues(double x1, double y1, double x2, double y2) {
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  EllipsePoints p;
  p.X[0] = minX;
  p.X[1] = cx - k * (cx - minX);
  p.X[2] = cx;
  p.X[3] = cx + k * (cx - minX);
  p.X[4] = maxX;
  p.Y[0] = maxY;
  p.Y[1] = cy + k * (maxY - cy);
  p.Y[2] = cy;
  p.Y[3] = cy - k * (maxY - cy);
  p.Y[4] = minY;
  return p;
}

BezierPoints ArcBezier(double cx, double cy, double rx, double ry, double startDeg, double endDeg) {
  const double s = startDeg * std::numbers::pi / 180, e = endDeg * std::numbers::pi / 180;
  const double half = (e - s) / 2;
  const double k = startDeg == endDeg ? 0 : 4.0 / 3.0 * (1 - std::cos(half)) / std::sin(half);
  const double cs = std::cos(s), ss = std::sin(s), ce = std::cos(e), se = std::sin(e);
  return {cx - rx * (cs - k * ss), cy - ry * (ss + k * cs), cx - rx * (ce + k * se),
          cy - ry * (se - k * ce), cx - rx * ce,            cy - ry * se};
}

}  // namespace graphics
