// The page's shape operations in the manner of a GDI canvas: lines,
// rectangles, ellipses, rounded rectangles, polygons, arcs, Bezier chains and
// point lists, each with its settings and its painting rule.
#include <cmath>
#include <numbers>

#include "pdf/pages/page.h"
#include "platform/graphics/arc_geometry.h"

namespace pdf {

namespace {

bool Visible(const graphics::Pen* p) { return p && p->Style() != graphics::psClear; }
bool Visible(const graphics::Brush* b) { return b && b->Style() != graphics::bsClear; }

enum class Paint { None, Fill, Stroke, FillAndStroke };

// Pen and brush objects: both visible fill and stroke, else the visible one.
Paint RuleA(const graphics::Pen* APen, const graphics::Brush* aBrush) {
  if (Visible(APen) && Visible(aBrush)) return Paint::FillAndStroke;
  if (Visible(APen)) return Paint::Stroke;
  if (Visible(aBrush)) return Paint::Fill;
  return Paint::None;
}

// The same, but a stroke whenever the brush paints nothing.
Paint RuleB(const graphics::Pen* APen, const graphics::Brush* aBrush) {
  if (Visible(APen) && Visible(aBrush)) return Paint::FillAndStroke;
  if (Visible(APen) || !Visible(aBrush)) return Paint::Stroke;
  return Paint::Fill;
}

// Plain colours: a stroke unless only the fill colour is set.
Paint RuleC(uint32_t aPenColor, uint32_t aFillColor) {
  if (aPenColor != kNoColor && aFillColor != kNoColor) return Paint::FillAndStroke;
  if (aPenColor != kNoColor || aFillColor == kNoColor) return Paint::Stroke;
  return Paint::Fill;
}

// Angle of (x, y) seen from the centre, degrees 0..360, y upwards.
double AngleOf(double x, double y, double cx, double cy) {
  if (x == cx) return y > cy ? 90 : 270;
  const double a = std::atan((y - cy) / (x - cx)) * 180 / std::numbers::pi;
  if (x > cx) return a < 0 ? a + 360 : a;
  return a + 180;
}

}  // namespace

void TgtPDPage::ApplyColor(uint32_t AColor, bool Stroking) {
  const auto r = static_cast<int32_t>(AColor & 0xFF), g = static_cast<int32_t>((AColor >> 8) & 0xFF),
             b = static_cast<int32_t>((AColor >> 16) & 0xFF);
  if (Stroking) SetPenColor(r, g, b);
  else SetBrushColor(r, g, b);
}

void TgtPDPage::ApplyPen(const graphics::Pen& APen) {
  ApplyColor(graphics::ColorToRGB(APen.GetColor()), true);
  SetPenWidth(APen.Width());
  SetDashPattern(APen.Style(), CS().PenJoinStyle(), CS().PenCapStyle());
}

void TgtPDPage::ApplyBrush(const graphics::Brush& aBrush) {
  ApplyColor(graphics::ColorToRGB(aBrush.GetColor()), false);
}

namespace {

void PaintBy(TgtPDPage& Page, Paint How) {
  switch (How) {
    case Paint::FillAndStroke: Page.FillAndStrokePath(); break;
    case Paint::Stroke: Page.StrokePath(); break;
    case Paint::Fill: Page.FillPath(); break;
    // A path must end before any other operator.
    case Paint::None: Page.EndPath(); break;
  }
}

}  // namespace

void TgtPDPage::DrawLine(double aX1, double aY1, double aX2, double aY2, const graphics::Pen* APen,
                         int32_t aOpacityStroke, int32_t aOpacityFill) {
  if (APen) ApplyPen(*APen);
  SetOpacity(aOpacityStroke, aOpacityFill);
  MoveTo(aX1, aY1);
  LineTo(aX2, aY2);
  PaintBy(*this, Visible(APen) ? Paint::Stroke : Paint::None);
}

void TgtPDPage::DrawLine(double aX1, double aY1, double aX2, double aY2, double aPenWidth, uint32_t aPenColor,
                         int32_t aOpacityStroke, int32_t aOpacityFill) {
  ApplyColor(aPenColor, true);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetPenWidth(aPenWidth);
  MoveTo(aX1, aY1);
  LineTo(aX2, aY2);
  StrokePath();
}

void TgtPDPage::DrawRectangle(double aX1, double aY1, double aX2, double aY2, const graphics::Pen* APen,
                              const graphics::Brush* aBrush, int32_t aOpacityStroke, int32_t aOpacityFill) {
  if (APen) ApplyPen(*APen);
  if (aBrush) {
    ApplyBrush(*aBrush);
    SetBrushStyle(*aBrush);
  }
  SetOpacity(aOpacityStroke, aOpacityFill);
  Rectangle(aX1, aY1, aX2, aY2);
  PaintBy(*this, RuleA(APen, aBrush));
}

void TgtPDPage::DrawRectangle(double aX1, double aY1, double aX2, double aY2, double aPenWidth, uint32_t aPenColor,
                              uint32_t aBrushColor, int32_t aOpacityStroke, int32_t aOpacityFill) {
  ApplyColor(aPenColor, true);
  ApplyColor(aBrushColor, false);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetPenWidth(aPenWidth);
  Rectangle(aX1, aY1, aX2, aY2);
  FillAndStrokePath();
}

namespace {

void EllipsePath(TgtPDPage& Page, double cx, double cy, double a, double b) {
  const double k = 0.5522847498;
  Page.MoveTo(cx, cy + b);
  Page.CurveTo(cx + k * a, cy + b, cx + a, cy + k * b, cx + a, cy);
  Page.CurveTo(cx + a, cy - k * b, cx + k * a, cy - b, cx, cy - b);
  Page.CurveTo(cx - k * a, cy - b, cx - a, cy - k * b, cx - a, cy);
  Page.CurveTo(cx - a, cy + k * b, cx - k * a, cy + b, cx, cy + b);
}

void ClosedPolygon(TgtPDPage& Page, const TPDPoints& Points, size_t Count) {
  if (Count == 0) return;
  Page.MoveTo(Points[0].X, Points[0].Y);
  for (size_t i = 1; i < Count; ++i) Page.LineTo(Points[i].X, Points[i].Y);
  Page.LineTo(Points[0].X, Points[0].Y);
}

size_t Clamp(int32_t Count, const TPDPoints& Points) {
  return Count <= 0 ? 0 : std::min(static_cast<size_t>(Count), Points.size());
}

}  // namespace

void TgtPDPage::DrawEllipse(double aCenterX, double aCenterY, double aMajorRadius, double aMinorRadius,
                            double aPenWidth, uint32_t aPenColor, uint32_t aBrushColor, int32_t aOpacityStroke,
                            int32_t aOpacityFill) {
  EllipsePath(*this, aCenterX, aCenterY, aMajorRadius, aMinorRadius);
  SetPenWidth(aPenWidth);
  SetOpacity(aOpacityStroke, aOpacityFill);
  ApplyColor(aPenColor, true);
  ApplyColor(aBrushColor, false);
  SetEvenOddFillMode(true);
  PaintBy(*this, RuleC(aPenColor, aBrushColor));
}

void TgtPDPage::DrawEllipse(double aCenterX, double aCenterY, double aMajorRadius, double aMinorRadius,
                            const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                            int32_t aOpacityFill) {
  EllipsePath(*this, aCenterX, aCenterY, aMajorRadius, aMinorRadius);
  SetOpacity(aOpacityStroke, aOpacityFill);
  if (APen) ApplyPen(*APen);
  if (aBrush) ApplyBrush(*aBrush);
  SetEvenOddFillMode(true);
  PaintBy(*this, RuleA(APen, aBrush));
}

void TgtPDPage::DrawRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                              const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                              int32_t aOpacityFill) {
  if (APen) ApplyPen(*APen);
  if (aBrush) {
    ApplyBrush(*aBrush);
    SetBrushStyle(*aBrush);
  }
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetEvenOddFillMode(true);
  const double ch = std::fabs(Y2 - Y1) >= Y3 ? Y3 : std::fabs(Y2 - Y1) + 1;
  const double cw = std::fabs(X2 - X1) >= X3 ? X3 : std::fabs(X2 - X1) + 1;
  const graphics::EllipsePoints e = graphics::EllipseControlValues(X1, ConvertY(Y1), X1 + cw, ConvertY(Y1 + ch));
  const double dx = (X2 - X1) - cw, dy = (Y2 - Y1) - ch;
  const double* x = e.X;
  const double* y = e.Y;
  MoveTo(x[2], y[0], true);
  LineTo(x[2] + dx, y[0], true);
  CurveTo(x[3] + dx, y[0], x[4] + dx, y[1], x[4] + dx, y[2], true);
  LineTo(x[4] + dx, y[2] - dy, true);
  CurveTo(x[4] + dx, y[3] - dy, x[3] + dx, y[4] - dy, x[2] + dx, y[4] - dy, true);
  LineTo(x[2], y[4] - dy, true);
  CurveTo(x[1], y[4] - dy, x[0], y[3] - dy, x[0], y[2] - dy, true);
  LineTo(x[0], y[2], true);
  CurveTo(x[0], y[1], x[1], y[0], x[2], y[0], true);
  PaintBy(*this, RuleB(APen, aBrush));
}

void TgtPDPage::DrawPolygon(double aCenterX, double aCenterY, double aSideLength, int32_t aNumOfSides,
                            double aPenWidth, uint32_t aPenColor, uint32_t aFillColor, int32_t aOpacityStroke,
                            int32_t aOpacityFill) {
  TPDPoints vertices;
  if (aNumOfSides > 0) {
    const double r = aSideLength / 2 / std::sin(std::numbers::pi / aNumOfSides);
    for (int32_t i = 0; i < aNumOfSides; ++i) {
      const double t = 2 * std::numbers::pi * i / aNumOfSides + std::numbers::pi / 2;
      vertices.push_back({aCenterX + r * std::cos(t), aCenterY - r * std::sin(t)});
    }
  }
  DrawPolygon(vertices, static_cast<int32_t>(vertices.size()), aPenWidth, aPenColor, aFillColor, aOpacityStroke,
              aOpacityFill);
}

void TgtPDPage::DrawPolygon(const TPDPoints& aPoints, int32_t aCount, double aPenWidth, uint32_t aPenColor,
                            uint32_t aFillColor, int32_t aOpacityStroke, int32_t aOpacityFill) {
  ClosedPolygon(*this, aPoints, Clamp(aCount, aPoints));
  SetPenWidth(aPenWidth);
  SetOpacity(aOpacityStroke, aOpacityFill);
  ApplyColor(aPenColor, true);
  ApplyColor(aFillColor, false);
  SetEvenOddFillMode(true);
  PaintBy(*this, RuleC(aPenColor, aFillColor));
}

void TgtPDPage::DrawPolygon(const TPDPoints& aPoints, int32_t aCount, const graphics::Pen* APen,
                            const graphics::Brush* aBrush, int32_t aOpacityStroke, int32_t aOpacityFill) {
  ClosedPolygon(*this, aPoints, Clamp(aCount, aPoints));
  if (APen) ApplyPen(*APen);
  if (aBrush) ApplyBrush(*aBrush);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetEvenOddFillMode(true);
  PaintBy(*this, RuleA(APen, aBrush));
}

void TgtPDPage::DrawPolyline(const TPDPoints& aPoints, const graphics::Pen* APen, const graphics::Brush* aBrush,
                             int32_t aOpacityStroke, int32_t aOpacityFill) {
  if (!aPoints.empty()) {
    MoveTo(aPoints[0].X, aPoints[0].Y);
    for (size_t i = 1; i < aPoints.size(); ++i) LineTo(aPoints[i].X, aPoints[i].Y);
  }
  if (APen) ApplyPen(*APen);
  if (aBrush) ApplyBrush(*aBrush);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetEvenOddFillMode(true);
  PaintBy(*this, RuleB(APen, aBrush));
}

void TgtPDPage::ArcPath(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                        bool Chord, bool Pie) {
  const double y1 = ConvertY(Y1), y2 = ConvertY(Y2), y3 = ConvertY(Y3), y4 = ConvertY(Y4);
  const double cx = (X1 + X2) / 2, cy = (y1 + y2) / 2;
  const double rx = std::fabs(X1 - X2) / 2, ry = std::fabs(y1 - y2) / 2;
  double s = AngleOf(X3, y3, cx, cy) + 180;
  double e = AngleOf(X4, y4, cx, cy) + 180;
  while (e <= s) e += 360;
  const double sr = s * std::numbers::pi / 180;
  const double sx = cx - rx * std::cos(sr), sy = cy - ry * std::sin(sr);
  if (Pie) {
    MoveTo(sx, sy, true);
    LineTo(cx, cy, true);
  }
  MoveTo(sx, sy, true);
  auto curve = [&](double from, double to) {
    const graphics::BezierPoints b = graphics::ArcBezier(cx, cy, rx, ry, from, to);
    CurveTo(b.x1, b.y1, b.x2, b.y2, b.x3, b.y3, true);
  };
  while (e - s > 90) {
    curve(s, s + 90);
    s += 90;
  }
  if (e != s) curve(s, e);
  if (Chord) LineTo(sx, sy, true);
  if (Pie) LineTo(cx, cy, true);
}

void TgtPDPage::DrawArc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                        const graphics::Pen* APen) {
  if (APen) {
    SetPenWidth(APen->Width());
    ApplyColor(graphics::ColorToRGB(APen->GetColor()), true);
    SetDashPattern(APen->Style(), CS().PenJoinStyle(), CS().PenCapStyle());
  }
  ArcPath(X1, Y1, X2, Y2, X3, Y3, X4, Y4, false, false);
  StrokePath();
}

void TgtPDPage::DrawChord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                          const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                          int32_t aOpacityFill) {
  if (APen) ApplyPen(*APen);
  if (aBrush) ApplyBrush(*aBrush);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetEvenOddFillMode(true);
  ArcPath(X1, Y1, X2, Y2, X3, Y3, X4, Y4, true, false);
  PaintBy(*this, RuleB(APen, aBrush));
}

void TgtPDPage::DrawPie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                        const graphics::Pen* APen, const graphics::Brush* aBrush, int32_t aOpacityStroke,
                        int32_t aOpacityFill) {
  if (APen) ApplyPen(*APen);
  if (aBrush) ApplyBrush(*aBrush);
  SetOpacity(aOpacityStroke, aOpacityFill);
  SetEvenOddFillMode(true);
  ArcPath(X1, Y1, X2, Y2, X3, Y3, X4, Y4, false, true);
  PaintBy(*this, RuleB(APen, aBrush));
}

void TgtPDPage::DrawPolyBezier(const TPDPoints& aPoints, const graphics::Pen* APen) {
  if (APen) {
    SetPenWidth(APen->Width());
    ApplyColor(graphics::ColorToRGB(APen->GetColor()), true);
    SetDashPattern(APen->Style(), CS().PenJoinStyle(), CS().PenCapStyle());
  }
  if (aPoints.empty()) return;
  FFirstPoint = true;
  MoveTo(aPoints[0].X, aPoints[0].Y);
  FFirstPoint = false;
  const size_t curves = (aPoints.size() - 1) / 3;
  for (size_t c = 0; c < curves; ++c) {
    const TPDPoint* p = &aPoints[1 + 3 * c];
    CurveTo(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
  }
  StrokePath();
}

void TgtPDPage::DrawPolyPolygon(const TgtPolyPolygonItem& AObject) {
  size_t at = 0;
  for (int32_t count : AObject.FNoPoints) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (at + n > AObject.FPoints.size()) break;
    if (n > 0) {
      const TPDPoints shape(AObject.FPoints.begin() + static_cast<std::ptrdiff_t>(at),
                            AObject.FPoints.begin() + static_cast<std::ptrdiff_t>(at + n));
      ClosedPolygon(*this, shape, n);
    }
    at += n;
  }
  const graphics::Pen& pen = AObject.Pen();
  const graphics::Brush& brush = AObject.Brush();
  ApplyPen(pen);
  ApplyBrush(brush);
  if (Visible(&brush)) {
    if (AObject.FillAlternate()) SetEvenOddFillMode(true);
    PaintBy(*this, Visible(&pen) ? Paint::FillAndStroke : Paint::Fill);
  } else {
    StrokePath();
  }
}

void TgtPDPage::DrawPolyPolyline(const TgtPolyShapeItem& AObject, bool IsClosed) {
  auto& shapes = const_cast<TgtPolyShapeItem&>(AObject).Shapes();
  if (shapes.empty()) return;
  const TgtPolyShape& first = *shapes.front();
  if (!Visible(&first.Pen) && (!IsClosed || !Visible(&first.Brush))) return;
  for (const auto& shape : shapes) {
    ApplyPen(shape->Pen);
    ApplyBrush(shape->Brush);
    const size_t n = Clamp(shape->NoPoints, shape->Points);
    if (n > 0) {
      MoveTo(shape->Points[0].X, shape->Points[0].Y);
      for (size_t i = 1; i < n; ++i) LineTo(shape->Points[i].X, shape->Points[i].Y);
      if (IsClosed) LineTo(shape->Points[0].X, shape->Points[0].Y);
    }
    if (AObject.FillAlternate()) SetEvenOddFillMode(true);
    PaintBy(*this, RuleB(&shape->Pen, &shape->Brush));
  }
}

void TgtPDPage::PolyDraw(const TgtPolyDrawItem& AObject) {
  const size_t n = std::min({AObject.FNoPoints > 0 ? static_cast<size_t>(AObject.FNoPoints) : size_t{0},
                             AObject.FOperations.size(), AObject.FPoints.size()});
  const TPDPoints& p = AObject.FPoints;
  CS();
  for (size_t i = 0; i < n;) {
    switch (AObject.FOperations[i]) {
      case 6: MoveTo(p[i].X, p[i].Y); break;
      case 2:
      case 3: LineTo(p[i].X, p[i].Y); break;
      case 4:
        if (i + 2 < n) {
          CurveTo(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y);
          i += 2;
        }
        break;
      default: break;  // 5 and unknown bytes: skipped
    }
    ++i;
  }
  StrokePath();
}

}  // namespace pdf
