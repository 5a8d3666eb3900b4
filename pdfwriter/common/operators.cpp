#include "pdfwriter/common/operators.h"

#include <algorithm>
#include <cmath>

#include "pdfwriter/common/syntax.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

double ToPageX(double x, double pixelToPoint, double inputXRes, double screenRes) {
  return x * pixelToPoint * inputXRes / screenRes;
}

double ToPageY(double y, double pixelToPoint, double inputYRes, double screenRes, double pageHeight) {
  const double r = y * pixelToPoint * inputYRes / screenRes;
  if (pageHeight != 0) return pageHeight * inputYRes / screenRes - r;
  return r;
}

std::string GetPaintOperator(const graphics::Pen* pen, const graphics::Brush* brush, bool closed) {
  const bool fill = brush && brush->Style() != graphics::bsClear;
  const bool stroke = pen && pen->Style() != graphics::psClear;
  if (fill && stroke) return "b*";
  if (fill) return "f*";
  if (stroke) return closed ? "s" : "S";
  return "n";
}

TgtEllipsePoints GetEllipsePoints(double x1, double y1, double x2, double y2) {
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  TgtEllipsePoints p;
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

std::string CurveToOperator(double x1, double y1, double x2, double y2, double x3, double y3) {
  const auto n = [](double v) { return FormatNumber(v) + " "; };
  if (x2 != x3 || y2 != y3) return n(x1) + n(y1) + n(x2) + n(y2) + n(x3) + n(y3) + "c";
  return n(x1) + n(y1) + n(x3) + n(y3) + "y";
}

std::string ArcToBezier(double cx, double cy, double rx, double ry, double startDeg, double endDeg) {
  const double s = startDeg * M_PI / 180, e = endDeg * M_PI / 180;
  const double half = (e - s) / 2;
  const double k = startDeg == endDeg ? 0 : 4.0 / 3.0 * (1 - std::cos(half)) / std::sin(half);
  const double cs = std::cos(s), ss = std::sin(s), ce = std::cos(e), se = std::sin(e);
  return CurveToOperator(cx - rx * (cs - k * ss), cy - ry * (ss + k * cs),  //
                         cx - rx * (ce + k * se), cy - ry * (se - k * ce),  //
                         cx - rx * ce, cy - ry * se);
}

std::string PenWidthText(int width, double pixelToPoint) {
  const double w = width * pixelToPoint;
  return FormatNumber(w == 0 ? 0.001 : w);
}

std::string GetBorderStyle() { return " /BS <</Type /Border /S /S /W 1 >>"; }

std::string GetBorderStyle(int width, TgtAnnotBrushStyle style) {
  static const char* const kLetter[] = {"S", "D", "B", "I", "U"};
  const char* letter = style >= absSolid && style <= absUnderline ? kLetter[style] : "S";
  return "/BS << /W " + std::to_string(width) + "/S /" + letter + " >>";
}

std::string GetWidgetColors(std::string_view rgbText) {
  return " /MK <</BG [" + std::string(rgbText) + "] /BC [ 0 0 0 ] /R 0 >>";
}

}  // namespace pdfwriter
