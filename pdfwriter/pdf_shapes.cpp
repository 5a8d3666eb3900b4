// Shapes, metafile paths and clipping as content-stream path operators.
#include <algorithm>
#include <cmath>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

using docengine::TgtPoint;

namespace {

std::string N(double v) { return FormatNumber(v); }

bool PenVisible(const graphics::Pen* pen) { return pen && pen->Style() != graphics::psClear; }
bool BrushVisible(const graphics::Brush* brush) { return brush && brush->Style() != graphics::bsClear; }
bool IsHatch(const graphics::Brush* brush) {
  return brush && brush->Style() >= graphics::bsHorizontal && brush->Style() <= graphics::bsDiagCross;
}

std::string Rgb(graphics::Color color) { return rtl::WideToAnsi(docengine::ColorToPDFRGB(color)); }

// Fill and stroke colour operators, in the engine's colour space.
std::string FillColor(const TgtCustomPDFEngine& engine, graphics::Color color) {
  return engine.GetCSForFill(Rgb(color));
}
std::string StrokeColor(const TgtCustomPDFEngine& engine, graphics::Color color) {
  return engine.GetCSForStroke(Rgb(color));
}

// The nearest whole number, halves to even (the default rounding mode).
double RoundEven(double v) { return std::nearbyint(v); }

}  // namespace

std::string TgtCustomPDFEngine::LineWidthText(const graphics::Pen& pen) const {
  return PenWidthText(pen.LineWidth(), FPixelToPointMultiplier);
}

double TgtCustomPDFEngine::RectangleNumber(double points) const { return RoundEven(points); }

std::string TgtCustomPDFEngine::RoundRectStrokeSetup(const std::string& width, const std::string& rgb) const {
  return width + " w " + GetCSForStroke(rgb);
}

std::string TgtCustomPDFEngine::FilledArcStroke(bool) const { return " b"; }

std::string TgtCustomPDFEngine::GetHatchPatternName(graphics::BrushStyle style) {
  std::string name = HatchPatternName(style);
  if (name.empty()) return name;
  for (const auto& entry : FPattern)
    if (entry.first == name) return name;
  FPattern.emplace_back(name, NextObjectNumber());
  return name;
}

void TgtCustomPDFEngine::WritePatterns() {
  if (!FWriter) return;
  const StreamEncryptor encrypt = [this](rtl::MemoryStream& stream, int64_t count, int32_t number) {
    EncryptObjectStream(stream, count, 0, number);
  };
  for (const auto& [name, number] : FPattern) {
    if (name == "PI") {
      WriteBackgroundPattern(number);
    } else {
      WritePatternObject(*FWriter, number, HatchPatternDictionary(), HatchPatternContent(name), encrypt,
                         StreamDeflateLevel(), PatternDictionaryEnd());
    }
  }
}

namespace {

// The pieces every renderer shares, bound to the engine's state.
class Painter {
 public:
  Painter(TgtCustomPDFEngine& engine, int page) : e_(engine), page_(page) {}

  double X(double v) const { return e_.ToPageX(v); }
  double Y(double v) const { return e_.ToPageY(page_, v); }
  std::string P(double x, double y) const { return N(X(x)) + " " + N(Y(y)); }
  std::string P(const TgtPoint& p) const { return P(p.X, p.Y); }

  std::string Width(const graphics::Pen& pen) const { return e_.LineWidthText(pen); }
  // Dash, join and cap, the width and the stroke colour.
  std::string Stroke(const graphics::Pen& pen) const {
    return e_.GetLineStyle(pen.Style()) + Width(pen) + " w " + StrokeColor(e_, pen.GetColor());
  }
  // The fill of an outline by a solid or hatch brush; empty for others.
  std::string Fill(const graphics::Brush* brush, const std::string& outline) const {
    if (!brush) return {};
    if (brush->Style() == graphics::bsSolid) return FillColor(e_, brush->GetColor()) + " " + outline + " f ";
    if (IsHatch(brush)) return HatchColor(*brush) + " n " + outline + " f ";
    return {};
  }
  // "/CSP cs", the colour and the pattern name with " scn".
  std::string HatchColor(const graphics::Brush& brush) const {
    return "/CSP cs " + Rgb(brush.GetColor()) + " /" + e_.GetHatchPatternName(brush.Style()) + " scn";
  }

 private:
  TgtCustomPDFEngine& e_;
  int page_;
};

// What the opacity of the line-art settings asks for before a shape.
std::string OpacityText(TgtCustomPDFEngine& engine, int opacity) {
  return opacity < 100 ? engine.AddOpacityState(opacity) + kCRLF : std::string();
}

// Appends a shape's text: inside a region clip as it is, otherwise in a
// graphics-state level of its own.
void AppendShape(rtl::MemoryStream& content, bool inClip, const std::string& text, const char* closing) {
  if (text.empty()) return;
  content.WriteBytes(inClip ? std::string(kCRLF) + text + kCRLF : std::string("\r\nq\r\n") + text + kCRLF + closing);
}

}  // namespace

void TgtCustomPDFEngine::RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) {
  const Painter p(*this, FCurrentPage);
  if (FPathStatus == psPathBegins) {
    if (FFirstPoint) {
      FPath += p.P(x1, y1) + " m ";
      FFirstPoint = false;
    }
    FPath += p.P(x2, y2) + " l ";
    return;
  }
  if (!PenVisible(&pen)) return;
  ContentStream().WriteBytes((FIsClipState ? std::string(kCRLF) : std::string("\r\nq ")) + p.Stroke(pen) + " " +
                             p.P(x1, y1) + " m " + p.P(x2, y2) + " l " + "S" + (FIsClipState ? kCRLF : "\r\nQ"));
}

void TgtCustomPDFEngine::RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                         double y1, double x2, double y2) {
  const Painter p(*this, FCurrentPage);
  const double fx = FPixelToPointMultiplier * InputXRes() / ScreenResolution();
  const double fy = FPixelToPointMultiplier * InputYRes() / ScreenResolution();
  if (FPathStatus == psPathBegins) {
    FPath += N(p.X(x1)) + " " + N(p.Y(y2)) + " " + N((x2 - x1) * fx) + " " + N((y2 - y1) * fy) + " re ";
    return;
  }
  const std::string outline = N(RectangleNumber(p.X(x1))) + " " + N(RectangleNumber(p.Y(y2))) + " " +
                              N(RectangleNumber(x2 - x1) * fx) + " " + N(RectangleNumber(y2 - y1) * fy) + " re";
  if (!PenVisible(&pen) && !BrushVisible(brush)) return;
  std::string text = OpacityText(*this, LineArtSettings().Opacity()) + p.Fill(brush, outline);
  FPattern_Hatcy = IsHatch(brush);
  if (PenVisible(&pen))
    text += GetLineStyle(pen.Style()) + p.Width(pen) + " w " + " " + StrokeColor(*this, pen.GetColor()) + " " + outline +
            (FPattern_Hatcy ? " B" : " s");
  FPattern_Hatcy = false;
  AppendShape(ContentStream(), FIsClipState, text, "Q");
}

namespace {

// The four curves of an ellipse from its control values, each followed by
// a blank; `move` shifts the points of curve i.
struct EllipseCurves {
  double xmin, xmax, ymin, ymax, cx, cy, kx, ky;
  explicit EllipseCurves(const TgtEllipsePoints& e)
      : xmin(e.X[0]), xmax(e.X[4]), ymin(e.Y[4]), ymax(e.Y[0]), cx(e.X[2]), cy(e.Y[2]) {
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    kx = k * (cx - xmin);
    ky = k * (ymax - cy);
  }
  // Curve i (1..4) with its points passed through `map` and shifted.
  template <class Map>
  std::string Curve(int i, const Map& map, double dx = 0, double dy = 0) const {
    double v[6];
    switch (i) {
      case 1: v[0] = cx + kx, v[1] = ymax, v[2] = xmax, v[3] = cy + ky, v[4] = xmax, v[5] = cy; break;
      case 2: v[0] = xmax, v[1] = cy - ky, v[2] = cx + kx, v[3] = ymin, v[4] = cx, v[5] = ymin; break;
      case 3: v[0] = cx - kx, v[1] = ymin, v[2] = xmin, v[3] = cy - ky, v[4] = xmin, v[5] = cy; break;
      default: v[0] = xmin, v[1] = cy + ky, v[2] = cx - kx, v[3] = ymax, v[4] = cx, v[5] = ymax; break;
    }
    double m[6];
    for (int j = 0; j < 6; j += 2) map(v[j] + dx, v[j + 1] + dy, m[j], m[j + 1]);
    return CurveToOperator(m[0], m[1], m[2], m[3], m[4], m[5]);
  }
};

}  // namespace

void TgtCustomPDFEngine::RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                       double y1, double x2, double y2) {
  const Painter p(*this, FCurrentPage);
  if (FPathStatus == psPathBegins) {
    // Control values in engine pixels, each point converted on its own.
    const EllipseCurves e(GetEllipsePoints(x1, y1, x2, y2));
    const auto map = [&](double x, double y, double& ox, double& oy) {
      ox = p.X(x);
      oy = p.Y(y);
    };
    if (FFirstPoint) {
      FPath += p.P(e.cx, e.ymax) + " m ";
      FFirstPoint = false;
    }
    for (int i = 1; i <= 4; ++i) FPath += e.Curve(i, map) + " ";
    return;
  }
  if (!PenVisible(&pen) && !BrushVisible(brush)) return;
  const EllipseCurves e(GetEllipsePoints(p.X(x1), p.Y(y1), p.X(x2), p.Y(y2)));
  const auto same = [](double x, double y, double& ox, double& oy) {
    ox = x;
    oy = y;
  };
  std::string outline = N(e.cx) + " " + N(e.ymax) + " m ";
  for (int i = 1; i <= 4; ++i) outline += e.Curve(i, same) + " ";
  std::string text = OpacityText(*this, LineArtSettings().Opacity()) + p.Fill(brush, outline);
  FPattern_Hatcy = IsHatch(brush);
  if (PenVisible(&pen)) text += p.Stroke(pen) + " " + outline + (FPattern_Hatcy ? " B" : " s");
  FPattern_Hatcy = false;
  AppendShape(ContentStream(), FIsClipState, text, "Q");
}

void TgtCustomPDFEngine::RenderRoundRect(const graphics::Pen& pen, const graphics::Brush* brush, double x1,
                                         double y1, double x2, double y2, double cornerWidth,
                                         double cornerHeight) {
  if (!PenVisible(&pen) && !BrushVisible(brush)) return;
  const Painter p(*this, FCurrentPage);
  double c = cornerHeight, d = cornerWidth;
  if (c > std::abs(y2 - y1)) c = std::abs(y2 - y1) + 1;
  if (d > std::abs(x2 - x1)) d = std::abs(x2 - x1) + 1;
  const EllipseCurves e(GetEllipsePoints(p.X(x1), p.Y(y1), p.X(x1 + d), p.Y(y1 + c)));
  const double J = p.X((x2 - x1) - d);
  const double K = ((y2 - y1) - c) * FPixelToPointMultiplier * InputYRes() / ScreenResolution();
  const auto same = [](double x, double y, double& ox, double& oy) {
    ox = x;
    oy = y;
  };
  const auto pt = [](double x, double y) { return N(x) + " " + N(y); };
  const std::string outline = pt(e.cx, e.ymax) + " m " + pt(e.cx + J, e.ymax) + " l " + e.Curve(1, same, J) + " " +
                              pt(e.xmax + J, e.cy - K) + " l " + e.Curve(2, same, J, -K) + " " +
                              pt(e.cx, e.ymin - K) + " l " + e.Curve(3, same, 0, -K) + " " + pt(e.xmin, e.cy) +
                              " l " + e.Curve(4, same);
  std::string text = OpacityText(*this, LineArtSettings().Opacity()) + p.Fill(brush, outline);
  FPattern_Hatcy = IsHatch(brush);
  if (PenVisible(&pen))
    text += GetLineStyle(pen.Style()) + RoundRectStrokeSetup(p.Width(pen), Rgb(pen.GetColor())) + " " + outline +
            (FPattern_Hatcy ? " B" : " s");
  FPattern_Hatcy = false;
  AppendShape(ContentStream(), FIsClipState, text, "Q");
}

void TgtCustomPDFEngine::RenderPolygon(const TgtPoint* points, int count, const graphics::Brush* brush,
                                       const graphics::Pen& pen, bool closed) {
  if (count <= 0) return;
  const Painter p(*this, FCurrentPage);
  if (FPathStatus == psPathBegins) {
    if (FFirstPoint) {
      FPath += p.P(points[0]) + " m ";
      FFirstPoint = false;
    }
    for (int i = 1; i < count; ++i) FPath += p.P(points[i]) + " l ";
    return;
  }
  std::string outline = p.P(points[0]) + " m ";
  for (int i = 1; i < count; ++i) outline += p.P(points[i]) + " l ";
  std::string text;
  if (!closed) {
    if (PenVisible(&pen)) text = p.Stroke(pen) + " " + outline + " S ";
  } else if (PenVisible(&pen) || BrushVisible(brush)) {
    outline += p.P(points[0]) + " l ";
    const bool solid = brush && brush->Style() == graphics::bsSolid;
    const bool hatch = IsHatch(brush);
    text = OpacityText(*this, LineArtSettings().Opacity());
    if (solid) text += FillColor(*this, brush->GetColor()) + " ";
    if (hatch) text += p.HatchColor(*brush) + " n ";
    FPattern_Hatcy = hatch;
    if (PenVisible(&pen)) {
      text += p.Stroke(pen) + " " + outline + (solid ? "B* " : FPattern_Hatcy ? " B" : " s");
    } else {
      // A hatch brush fills like it does for the other shapes.
      text += outline + " f ";
    }
    FPattern_Hatcy = false;
  }
  AppendShape(ContentStream(), FIsClipState, text, "Q ");
}

std::string TgtCustomPDFEngine::ArcPath(const graphics::Pen& pen, const TgtPoint& p1, const TgtPoint& p2,
                                        const TgtPoint& p3, const TgtPoint& p4) {
  const Painter p(*this, FCurrentPage);
  const double x1 = p.X(p1.X), y1 = p.Y(p1.Y), x2 = p.X(p2.X), y2 = p.Y(p2.Y);
  const double x3 = p.X(p3.X), y3 = p.Y(p3.Y), x4 = p.X(p4.X), y4 = p.Y(p4.Y);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double rx = std::abs(x1 - x2) / 2, ry = std::abs(y1 - y2) / 2;
  const auto angle = [&](double x, double y) {
    if (x == cx) return y > cy ? 90.0 : 270.0;
    const double a = std::atan((y - cy) / (x - cx)) * 180 / M_PI;
    if (x < cx) return a + 180;
    return a + 360 >= 360 ? a : a + 360;
  };
  const double start = angle(x3, y3) + 180;
  double end = angle(x4, y4) + 180;
  while (end <= start) end += 360;

  std::string text;
  if (PenVisible(&pen)) text = p.Stroke(pen) + " ";
  const double rad = start * M_PI / 180;
  text += N(cx - rx * std::cos(rad)) + " " + N(cy - ry * std::sin(rad)) + " m";
  double from = start;
  while (end - from > 90) {
    text += " " + ArcToBezier(cx, cy, rx, ry, from, from + 90);
    from += 90;
  }
  if (end > from) text += " " + ArcToBezier(cx, cy, rx, ry, from, end);
  FPattern_Hatcy = false;
  return text;
}

void TgtCustomPDFEngine::RenderArc(const graphics::Pen& pen, const TgtPoint& p1, const TgtPoint& p2,
                                   const TgtPoint& p3, const TgtPoint& p4) {
  if (!PenVisible(&pen)) return;
  const Painter p(*this, FCurrentPage);
  const std::string text =
      OpacityText(*this, LineArtSettings().Opacity()) + p.Stroke(pen) + " " + ArcPath(pen, p1, p2, p3, p4) + " S";
  AppendShape(ContentStream(), FIsClipState, text, "Q");
}

namespace {

// Chords and pies: the closed outline filled by the brush and stroked. A
// filled outline is stroked with "b", which closes it first: the straight
// edges back to the start are part of the shape.
std::string ClosedArcShape(TgtCustomPDFEngine& engine, const Painter& p, int opacity, const graphics::Pen& pen,
                           const graphics::Brush* brush, const std::string& outline, const std::string& filledStroke) {
  if (!PenVisible(&pen) && !BrushVisible(brush)) return {};
  std::string text = OpacityText(engine, opacity) + p.Fill(brush, outline);
  const bool filled = brush && (brush->Style() == graphics::bsSolid || IsHatch(brush));
  if (PenVisible(&pen)) text += p.Stroke(pen) + " " + outline + (filled ? filledStroke : " s");
  return text;
}

}  // namespace

void TgtCustomPDFEngine::RenderChord(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1,
                                     const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4) {
  const Painter p(*this, FCurrentPage);
  const std::string outline = ArcPath(pen, p1, p2, p3, p4);
  AppendShape(ContentStream(), FIsClipState,
              ClosedArcShape(*this, p, LineArtSettings().Opacity(), pen, brush, outline, FilledArcStroke(IsHatch(brush))),
              "Q");
}

void TgtCustomPDFEngine::RenderPie(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1,
                                   const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4) {
  const Painter p(*this, FCurrentPage);
  const std::string outline = ArcPath(pen, p1, p2, p3, p4) + " " + N((p.X(p1.X) + p.X(p2.X)) / 2) + " " +
                              N((p.Y(p1.Y) + p.Y(p2.Y)) / 2) + " l";
  AppendShape(ContentStream(), FIsClipState,
              ClosedArcShape(*this, p, LineArtSettings().Opacity(), pen, brush, outline, FilledArcStroke(IsHatch(brush))),
              "Q");
}

void TgtCustomPDFEngine::RenderPolyBezier(const TgtPoint* points, int count, const graphics::Pen& pen) {
  if (count <= 0) return;
  const Painter p(*this, FCurrentPage);
  std::string segments;
  for (int i = 1; i <= 3 * ((count - 1) / 3); i += 3)
    segments += p.P(points[i]) + " " + p.P(points[i + 1]) + " " + p.P(points[i + 2]) + " c ";
  if (FPathStatus == psPathBegins) {
    if (FFirstPoint) {
      FPath += p.P(points[0]) + " m ";
      FFirstPoint = false;
    }
    FPath += segments;
    return;
  }
  if (!PenVisible(&pen) || count < 4) return;
  const std::string text = OpacityText(*this, LineArtSettings().Opacity()) + p.Stroke(pen) + " " +
                           p.P(points[0]) + " m " + segments + "S";
  AppendShape(ContentStream(), FIsClipState, text, "Q ");
}

void TgtCustomPDFEngine::RenderPolyShape(docengine::TgtPolyShapeItem& item, bool closed) {
  if (item.FShapes.empty() || !item.FShapes[0]) return;
  const docengine::TgtShapeItem& first = *item.FShapes[0];
  const graphics::Pen& pen = first.FPen;
  const graphics::Brush* brush = first.Brush();
  if (!PenVisible(&pen) && !(closed && BrushVisible(brush))) return;
  const Painter p(*this, FCurrentPage);
  std::string outline;
  for (const auto& shape : item.FShapes) {
    if (!shape || shape->FPoints.empty()) continue;
    for (size_t i = 0; i < shape->FPoints.size(); ++i) outline += p.P(shape->FPoints[i]) + (i == 0 ? " m " : " l ");
    if (closed) outline += p.P(shape->FPoints[0]) + " l ";
  }
  std::string text = OpacityText(*this, first.LineArtSettings().Opacity());
  if (PenVisible(&pen)) text += p.Stroke(pen) + " ";
  const std::string fill = std::string(item.FFillAlternate ? "f*" : "f") + kCRLF;
  if (IsHatch(brush)) {
    text += p.HatchColor(*brush) + " n" + kCRLF + outline + kCRLF + fill;
  } else if (closed && brush && brush->Style() == graphics::bsSolid) {
    text += FillColor(*this, brush->GetColor()) + kCRLF + outline + kCRLF + fill;
  }
  // The outline is stroked only when the pen draws, and closed only when the
  // shapes are polygons.
  text += outline + (!PenVisible(&pen) ? "n" : closed ? "s" : "S");
  AppendShape(ContentStream(), FIsClipState, text, "Q");
}

void TgtCustomPDFEngine::RenderPolyPolygonItem(docengine::TgtPolyPolygonItem& item) {
  const graphics::Pen& pen = item.FPen;
  const graphics::Brush* brush = &item.FBrush;
  if (!PenVisible(&pen) && !BrushVisible(brush)) return;
  const Painter p(*this, FCurrentPage);
  // Figure starts from the counts; counts that claim more points than there
  // are end at the last point.
  std::vector<bool> starts(item.FPoints.size(), false);
  size_t at = 0;
  for (int i = 1; i <= item.FNoPoly && static_cast<size_t>(i) < item.FNoPoints.size(); ++i) {
    if (at < starts.size()) starts[at] = true;
    at += static_cast<size_t>(std::max(item.FNoPoints[static_cast<size_t>(i)], 0));
  }
  if (!starts.empty()) starts[0] = true;
  std::string outline;
  for (size_t i = 0; i < item.FPoints.size(); ++i)
    outline += p.P(item.FPoints[i]) + (starts[i] ? " m " : " l ") + kCRLF;
  outline += kCRLF;
  std::string text = kCRLF + OpacityText(*this, LineArtSettings().Opacity());
  const std::string fill = std::string(item.FFillAlternate ? "f*" : "f") + kCRLF;
  if (brush->Style() == graphics::bsSolid) {
    text += FillColor(*this, brush->GetColor()) + kCRLF + outline + kCRLF + fill;
  } else if (IsHatch(brush)) {
    text += p.HatchColor(*brush) + " n" + kCRLF + outline + kCRLF + fill;
  }
  if (PenVisible(&pen)) text += p.Stroke(pen) + " " + outline + " s";
  AppendShape(ContentStream(), FIsClipState, text, "Q ");
}

void TgtCustomPDFEngine::RenderPolyDrawItem(docengine::TgtPolyDrawItem& item) {
  if (FPathStatus != psPathBegins) return;
  const Painter p(*this, FCurrentPage);
  const size_t n = std::min({static_cast<size_t>(std::max(item.FNoPoints, 0)), item.FPoints.size(),
                             item.FOperations.size()});
  for (size_t i = 0; i < n;) {
    switch (item.FOperations[i]) {
      case 6:  // move
        FPath += p.P(item.FPoints[i]) + " m " + kCRLF;
        ++i;
        break;
      case 3:  // line that closes the figure
        FIsPathClosed = true;
        [[fallthrough]];
      case 2:  // line
        FPath += p.P(item.FPoints[i]) + " l " + kCRLF;
        ++i;
        break;
      case 4:  // Bezier: this point and the next two
        if (i + 2 >= n) return;  // an incomplete curve ends the figure
        FPath += p.P(item.FPoints[i]) + " " + p.P(item.FPoints[i + 1]) + " " + p.P(item.FPoints[i + 2]) + " c ";
        if (item.FOperations[i + 2] == 5) FIsPathClosed = true;
        i += 3;
        break;
      default:
        ++i;
        break;
    }
  }
}

void TgtCustomPDFEngine::RenderPathItem(docengine::TgtPathItem& item) {
  const Painter p(*this, FCurrentPage);
  const graphics::Pen* pen = item.Pen();
  const graphics::Brush* brush = item.Brush();
  const bool stroke = PenVisible(pen), fill = BrushVisible(brush);
  const std::string fillColor = fill ? FillColor(*this, brush->GetColor()) : std::string();
  const std::string penSetup =
      stroke ? GetLineStyle(pen->Style()) + p.Width(*pen) + " w " + StrokeColor(*this, pen->GetColor()) + " " : std::string();
  std::string text;
  switch (item.FPathOperation) {
    case docengine::poBeginPath:
      FPathStatus = psPathBegins;
      FFirstPoint = true;
      FIsPathClosed = false;
      FPath.clear();
      return;
    case docengine::poEndPath:
      if (FPathStatus == psPathBegins) FPathStatus = psPathEnds;
      return;
    case docengine::poCloseFigure:
      if (FPathStatus == psPathBegins) {
        FIsPathClosed = true;
        FFirstPoint = true;
      }
      return;
    case docengine::poAbortPath:
      FPathStatus = psNoPath;
      ContentStream().WriteBytes(" n \r\n");
      FPath.clear();
      return;
    case docengine::poSelectClipPath:
      return;
    case docengine::poFillPath:
      if (!fill) {
        // Nothing fills: the path is dropped unpainted.
        text = FPath + "n" + kCRLF;
      } else if (!stroke) {
        text = " " + fillColor + kCRLF + FPath + (item.FFillAlternate ? "h f*" : "h f") + kCRLF;
      } else {
        text = GetLineStyle(pen->Style()) + p.Width(*pen) + " w " + " " + StrokeColor(*this, pen->GetColor()) + " " +
               fillColor + " " + kCRLF + FPath + (item.FFillAlternate ? "h f*" : "h f") + kCRLF;
      }
      break;
    case docengine::poStrokeAndFillPath:
    case docengine::poStrokePath: {
      const bool withFill = item.FPathOperation == docengine::poStrokeAndFillPath && fill;
      std::string op;
      if (!stroke && !withFill) {
        op = "n";  // neither pen nor brush paints
      } else if (!stroke) {
        op = item.FFillAlternate ? "f*" : FIsPathClosed ? "f" : "F";
      } else if (!withFill) {
        op = FIsPathClosed ? "s" : "S";
      } else {
        op = FIsPathClosed ? (item.FFillAlternate ? "b*" : "b") : (item.FFillAlternate ? "B*" : "B");
      }
      if (!stroke) {
        text = fillColor + kCRLF;
      } else {
        text = penSetup + (fill ? fillColor + " " : std::string()) + kCRLF;
      }
      text += FPath + op + kCRLF;
      break;
    }
  }
  ContentStream().WriteBytes(text);
  FPathStatus = psNoPath;
  FPath.clear();
}

namespace {

// The closed outline of a clip rectangle: five points, one a line.
std::string RectanglePath(const Painter& p, const docengine::TRect& r) {
  return p.P(r.Left, r.Top) + " m " + kCRLF + p.P(r.Right, r.Top) + " l " + kCRLF + p.P(r.Right, r.Bottom) + " l " +
         kCRLF + p.P(r.Left, r.Bottom) + " l " + kCRLF + p.P(r.Left, r.Top) + " l " + kCRLF;
}

}  // namespace

void TgtCustomPDFEngine::RenderClipItem(docengine::TgtClipItem& item) {
  const Painter p(*this, FCurrentPage);
  std::string text;
  if (item.FFromInsert) {
    if (item.FRestore) {
      if (FIsInsertClipState) text = " Q \r\n";
      FIsInsertClipState = false;
    } else {
      text = " q " + RectanglePath(p, item.GetRects(0)) + " W* n " + kCRLF;
      if (FIsInsertClipState) text = " Q " + text + kCRLF;
      FIsInsertClipState = true;
    }
    ContentStream().WriteBytes(text);
    return;
  }
  // An intersect-rectangle clip sits above every region level.
  if (FIsInsertClipState) {
    text = " Q \r\n";
    FIsInsertClipState = false;
  }
  if (!item.FRestore) {
    std::string path;
    if (item.FNoRects < 2) {
      path = RectanglePath(p, item.GetRects(0));
    } else {
      // A count beyond the rectangles there are adds nothing.
      const int count = std::min<int64_t>(item.FNoRects, static_cast<int64_t>(item.FClipRects.size()));
      for (int i = 1; i < count; ++i) path += RectanglePath(p, item.GetRects(i));
    }
    if (!FIsClipState) {
      if (item.FMode == 1 || item.FMode == 5) {
        text += item.FMode == 1 ? " q " + path + " W* n " + kCRLF : std::string(" q ") + kCRLF;
        FClipDepth.Open();
        FIsClipState = true;
      }
    } else if (item.FMode == 1 && item.FNoRects >= 2) {
      // A further level: counted, so that the restore closes it as well.
      text += " q " + path + " W* n " + kCRLF;
      FClipDepth.Open();
    }
  } else {
    text += FClipDepth.CloseAll(" Q \r\n");
    FIsClipState = false;
  }
  ContentStream().WriteBytes(text);
}

void TgtCustomPDFEngine::RenderEOFItem(docengine::TgtEOFItem& item) {
  if (!item.FStatus) return;
  std::string text = FClipDepth.CloseAll(" Q ");
  if (FIsInsertClipState) text += " Q ";
  FIsClipState = false;
  FIsInsertClipState = false;
  ContentStream().WriteBytes(text);
}

std::string TgtCustomPDFEngine::CloseOpenClipLevels() {
  const int levels = FClipDepth.Depth() + (FIsInsertClipState ? 1 : 0);
  FClipDepth.Reset();
  FIsClipState = false;
  FIsInsertClipState = false;
  if (levels == 0) return "\r\n\r\n";
  std::string text = kCRLF;
  for (int i = 0; i < levels; ++i) text += "Q\r\n";
  return text;
}

}  // namespace pdfwriter
