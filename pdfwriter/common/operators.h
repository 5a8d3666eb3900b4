#pragma once
// Content-stream operator texts, coordinate conversion, image sample
// extraction and widget entries of generated files. Free functions: each
// takes what it needs, so both writer variants share them.
#include <memory>
#include <string>
#include <string_view>

#include "pdfwriter/common/enums.h"
#include "platform/graphics/arc_geometry.h"
#include "platform/graphics/bitmap_samples.h"
#include "platform/graphics/content_texts.h"
#include "platform/graphics/pen.h"

namespace graphics {
class Bitmap;
class Brush;
}  // namespace graphics

namespace rtl {
class MemoryStream;
}

namespace pdfwriter {

// Engine pixels to page points: x * pixelToPoint * inputRes / screenRes.
double ToPageX(double x, double pixelToPoint, double inputXRes, double screenRes);
// The same measured from the top: with a page height (points) other than 0,
// pageHeight * inputYRes / screenRes minus the converted y; with 0 (no
// started page), the converted y alone.
double ToPageY(double y, double pixelToPoint, double inputYRes, double screenRes, double pageHeight);

// "b*" for a visible brush and pen, "f*" for a brush alone, "s" (closed) or
// "S" for a pen alone, "n" for neither. A null, clear brush or pen counts as
// none.
std::string GetPaintOperator(const graphics::Pen* pen, const graphics::Brush* brush, bool closed);

// The control values of an ellipse in a box made of four Bezier curves.
using TgtEllipsePoints = graphics::EllipsePoints;
inline TgtEllipsePoints GetEllipsePoints(double x1, double y1, double x2, double y2) {
  return graphics::EllipseControlValues(x1, y1, x2, y2);
}

// "x1 y1 x2 y2 x3 y3 c", or "x1 y1 x3 y3 y" when the second control point is
// the end point.
std::string CurveToOperator(double x1, double y1, double x2, double y2, double x3, double y3);
// One Bezier curve for the arc of the ellipse around (cx, cy) from start to
// end degrees; the arc's point at angle t is (cx - rx cos t, cy - ry sin t).
std::string ArcToBezier(double cx, double cy, double rx, double ry, double startDeg, double endDeg);

// Dash pattern, line join and line cap pieces (shared with the PDF
// toolkit's page writer).
using graphics::GetLineStyle;
// The line width of a pen in points, as FormatNumber writes it: the width
// times pixelToPoint (no resolution factor); 0 (a pen one pixel of whatever
// device shows the page) becomes 0.1, a hairline.
std::string PenWidthText(double width, double pixelToPoint);


// Raw image samples (shared with the PDF toolkit's page writer).
using graphics::BitmapToRGBSamples;
using graphics::BitmapToMonoSamples;

// " /BS <</Type /Border /S /S /W 1 >>" (the signature widget).
std::string GetBorderStyle();
// "/BS << /W " width "/S /" letter " >>".
std::string GetBorderStyle(int width, TgtAnnotBrushStyle style);
// " /MK <</BG [" fill colour "] /BC [ 0 0 0 ] /R 0 >>"; rgbText is the
// colour's "r g b" text.
std::string GetWidgetColors(std::string_view rgbText);

}  // namespace pdfwriter
