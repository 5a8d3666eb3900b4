#pragma once
// The points of ellipses, rounded corners and arcs drawn as cubic Bezier
// curves: numbers only, so that each PDF writer formats them its own way.
namespace graphics {

// The control values of an ellipse in a box, made of four Bezier curves
// with kappa = (sqrt 2 - 1) * 4 / 3.
struct EllipsePoints {
  double X[5];  // left, left control, centre, right control, right
  double Y[5];  // top, top control, centre, bottom control, bottom (larger y first)
};
EllipsePoints EllipseControlValues(double x1, double y1, double x2, double y2);

// One cubic Bezier curve: two control points and the end point.
struct BezierPoints {
  double x1, y1, x2, y2, x3, y3;
};
// The arc of the ellipse around (cx, cy) from start to end degrees (at most
// 90 apart), whose point at angle t is (cx - rx cos t, cy - ry sin t); equal
// angles give control points on the end point.
BezierPoints ArcBezier(double cx, double cy, double rx, double ry, double startDeg, double endDeg);

}  // namespace graphics
