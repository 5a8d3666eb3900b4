#include "pdfwriter/common/operators.h"

#include <algorithm>
#include <cmath>

#include "pdfwriter/common/syntax.h"
#include "platform/graphics/arc_geometry.h"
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

std::string CurveToOperator(double x1, double y1, double x2, double y2, double x3, double y3) {
  const auto n = [](double v) { return FormatNumber(v) + " "; };
  if (x2 != x3 || y2 != y3) return n(x1) + n(y1) + n(x2) + n(y2) + n(x3) + n(y3) + "c";
  return n(x1) + n(y1) + n(x3) + n(y3) + "y";
}

std::string ArcToBezier(double cx, double cy, double rx, double ry, double startDeg, double endDeg) {
  const graphics::BezierPoints b = graphics::ArcBezier(cx, cy, rx, ry, startDeg, endDeg);
  return CurveToOperator(b.x1, b.y1, b.x2, b.y2, b.x3, b.y3);
}

std::string PenWidthText(double width, double pixelToPoint) {
  // Width 0 asks for the thinnest line a reader draws whole. A tenth of a
  // point is that at every usual zoom and lies on the pixel grid like any
  // thin line; a PDF width of 0 is drawn off that grid by some readers, and
  // a far smaller width is drawn as a faint fraction of a pixel.
  return FormatNumber(width == 0 ? 0.1 : width * pixelToPoint);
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
