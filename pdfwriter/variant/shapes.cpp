// Where this writer's shapes, paths and clips differ from the main writer's.
#include <string>

#include "docengine/items.h"
#include "docengine/utils.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"

namespace variant {

using docengine::TgtPoint;
using pdfwriter::FormatNumber;
using pdfwriter::kCRLF;
using pdfwriter::psNoPath;
using pdfwriter::psPathBegins;

namespace {

bool PenVisible(const graphics::Pen* pen) { return pen && pen->Style() != graphics::psClear; }
bool BrushVisible(const graphics::Brush* brush) { return brush && brush->Style() != graphics::bsClear; }
bool IsHatch(const graphics::Brush* brush) {
  return brush && brush->Style() >= graphics::bsHorizontal && brush->Style() <= graphics::bsDiagCross;
}
std::string Rgb(graphics::Color color) { return rtl::WideToAnsi(docengine::ColorToPDFRGB(color)); }

}  // namespace

std::string TgtCustomPDFEngine::LineWidthText(const graphics::Pen& pen) const {
  return pen.LineWidth() == 0 ? FormatNumber(0.001) : EngineRules::LineWidthText(pen);
}

std::string TgtCustomPDFEngine::RoundRectStrokeSetup(const std::string& width, const std::string& rgb) const {
  // Inside the colour text: under PDF/A the width comes between "/CS0 CS"
  // and the colour, which is still a valid sequence.
  return GetCSForStroke(width + " w " + rgb);
}

// The shapes that add to a path remember where its figure began, then draw
// as the main writer does.
void TgtCustomPDFEngine::RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) {
  if (FPathStatus == psPathBegins && FFirstPoint) FInitialPos = {x1, y1};
  EngineRules::RenderLine(pen, x1, y1, x2, y2);
}

void TgtCustomPDFEngine::RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1,
                                       double x2, double y2) {
  if (FPathStatus == psPathBegins && FFirstPoint) {
    const pdfwriter::TgtEllipsePoints e = pdfwriter::GetEllipsePoints(x1, y1, x2, y2);
    FInitialPos = {e.X[2], e.Y[0]};
  }
  EngineRules::RenderEllipse(pen, brush, x1, y1, x2, y2);
}

void TgtCustomPDFEngine::RenderPolygon(const TgtPoint* points, int count, const graphics::Brush* brush,
                                       const graphics::Pen& pen, bool closed) {
  if (FPathStatus == psPathBegins && FFirstPoint && count > 0) FInitialPos = points[0];
  EngineRules::RenderPolygon(points, count, brush, pen, closed);
}

void TgtCustomPDFEngine::RenderPolyBezier(const TgtPoint* points, int count, const graphics::Pen& pen) {
  if (FPathStatus == psPathBegins && FFirstPoint && count > 0) FInitialPos = points[0];
  EngineRules::RenderPolyBezier(points, count, pen);
}

void TgtCustomPDFEngine::RenderPolyShape(docengine::TgtPolyShapeItem& item, bool closed) {
  if (item.FShapes.empty() || !item.FShapes[0]) return;
  const docengine::TgtShapeItem& first = *item.FShapes[0];
  const graphics::Pen& pen = first.FPen;
  const graphics::Brush* brush = first.Brush();
  const bool stroke = PenVisible(&pen);
  if (!stroke && !(closed && BrushVisible(brush))) return;
  const auto P = [this](const TgtPoint& p) {
    return FormatNumber(ToPageX(p.X)) + " " + FormatNumber(ToPageY(FCurrentPage, p.Y));
  };
  std::string outline;
  for (const auto& shape : item.FShapes) {
    if (!shape || shape->FPoints.empty()) continue;
    for (size_t i = 0; i < shape->FPoints.size(); ++i) outline += P(shape->FPoints[i]) + (i == 0 ? " m " : " l ");
    if (closed) outline += P(shape->FPoints[0]) + " l ";
  }
  if (outline.empty()) return;
  std::string text;
  if (first.LineArtSettings().Opacity() < 100) text = AddOpacityState(first.LineArtSettings().Opacity()) + kCRLF;
  if (stroke)
    text += GetLineStyle(pen.Style()) + LineWidthText(pen) + " w " + GetCSForStroke(Rgb(pen.GetColor())) + " ";
  // The fill operator ends its line: the stroked outline that may follow
  // starts with a number.
  const std::string fill = std::string(item.FFillAlternate ? "f*" : "f") + kCRLF;
  if (closed && brush && brush->Style() == graphics::bsSolid) {
    text += GetCSForFill(Rgb(brush->GetColor())) + kCRLF + outline + kCRLF + fill;
  } else if (closed && IsHatch(brush)) {
    text += "/CSP cs " + Rgb(brush->GetColor()) + " /" + GetHatchPatternName(brush->Style()) + " scn n" + kCRLF +
            outline + kCRLF + fill;
  }
  if (stroke) text += outline + (closed ? "s" : "S");
  ContentStream().WriteBytes(FIsClipState ? kCRLF + text + kCRLF : "\r\nq\r\n" + text + kCRLF + "Q");
}

void TgtCustomPDFEngine::RenderPathItem(docengine::TgtPathItem& item) {
  if (item.FPathOperation != docengine::poSelectClipPath) {
    if (item.FPathOperation == docengine::poBeginPath) FInitialPos.reset();
    EngineRules::RenderPathItem(item);
    return;
  }
  // A path selected as clip: copy (5) opens a level of its own, intersect
  // (1) narrows the clip already made. Any other mode only ends the path.
  std::string text;
  if (!FPath.empty()) {
    // A start another path left behind would add a stray edge.
    if (FIsPathClosed && FInitialPos)
      FPath +=
          FormatNumber(ToPageX(FInitialPos->X)) + " " + FormatNumber(ToPageY(FCurrentPage, FInitialPos->Y)) + " l ";
    if (item.FMode == 5 || (item.FMode == 1 && FIsClipPath)) {
      text = "\r\n q \r\n" + FPath + (item.FMode == 5 ? " W* n " : " W n ") + kCRLF;
      FClipDepth.Open();
      FIsClipPath = true;
    } else if (item.FMode == 1) {
      text = kCRLF + FPath + " W* n " + kCRLF;
      FIsClipPath = true;
    } else {
      text = kCRLF + FPath + " n " + kCRLF;
    }
    FIsClipState = true;
    ContentStream().WriteBytes(text);
  }
  FPathStatus = psNoPath;
  FPath.clear();
}

}  // namespace variant
