#include "pdf/content/state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pdf {

TgtPDState::TgtPDState(double hDPI, double vDPI, int32_t aRotate, const std::array<double, 4>* PageBox)
    : FPath(std::make_unique<TgtPDPath>()),
      FvDPI(vDPI),
      FhDPI(hDPI),
      FTextMatrix(std::make_unique<TgtPDMatrix>()),
      FStrokeColorSpace(new TgtPDDeviceGrayColorSpace()),
      FFillColorSpace(new TgtPDDeviceGrayColorSpace()),
      FFillCSOwned(true),
      FStrokeCSOwned(true),
      FRotate(aRotate) {
  if (PageBox) {
    FX1 = (*PageBox)[0], FY1 = (*PageBox)[1], FX2 = (*PageBox)[2], FY2 = (*PageBox)[3];
    if (FX1 > FX2) std::swap(FX1, FX2);
    if (FY1 > FY2) std::swap(FY1, FY2);
  } else {
    FX1 = 0, FY1 = 0, FX2 = 850, FY2 = 1191;
  }
  const double h = hDPI / 72, v = vDPI / 72;
  const double w = FX2 - FX1, ht = FY2 - FY1;
  switch (aRotate) {
    case 90:
      FCTM = std::make_unique<TgtPDMatrix>(0, -v, h, 0, -h * FY1, v * FX2);
      FPageWidth = ht * h, FPageHeight = w * v;
      break;
    case 180:
      FCTM = std::make_unique<TgtPDMatrix>(-h, 0, 0, -v, h * FX2, v * FY2);
      FPageWidth = w * h, FPageHeight = ht * v;
      break;
    case 270:
      FCTM = std::make_unique<TgtPDMatrix>(0, v, -h, 0, h * FY2, -v * FX1);
      FPageWidth = ht * h, FPageHeight = w * v;
      break;
    default:
      FCTM = std::make_unique<TgtPDMatrix>(h, 0, 0, v, -h * FX1, -v * FY1);
      FPageWidth = w * h, FPageHeight = ht * v;
      break;
  }
}

TgtPDState::~TgtPDState() {
  FreeSpaces();
  if (FOwnsSaved) delete FSaved;
}

void TgtPDState::FreeSpaces() {
  TgtPDColorSpace* fill = FFillCSOwned ? FFillColorSpace : nullptr;
  delete fill;
  if (FStrokeCSOwned && FStrokeColorSpace != fill) delete FStrokeColorSpace;
  FFillColorSpace = FStrokeColorSpace = nullptr;
}

std::unique_ptr<TgtPDState> TgtPDState::Copy() const {
  std::unique_ptr<TgtPDState> s(new TgtPDState());
  s->FX1 = FX1, s->FY1 = FY1, s->FX2 = FX2, s->FY2 = FY2;
  s->FhDPI = FhDPI, s->FvDPI = FvDPI;
  s->FPageWidth = FPageWidth, s->FPageHeight = FPageHeight;
  s->FLineJoin = FLineJoin, s->FLineCap = FLineCap, s->FLineWidth = FLineWidth, s->FMiterLimit = FMiterLimit;
  s->FLineDash = FLineDash, s->FLineLength = FLineLength, s->FLineStart = FLineStart;
  s->FFlatness = FFlatness;
  s->FFillOpacity = FFillOpacity, s->FStrokeOpacity = FStrokeOpacity;
  s->FStrokeAdjust = FStrokeAdjust;
  s->FFillOverprint = FFillOverprint, s->FStrokeOverPrint = FStrokeOverPrint;
  s->FFont = FFont, s->FFontSize = FFontSize, s->FCharSpace = FCharSpace, s->FWordSpace = FWordSpace;
  s->FHorizScaling = FHorizScaling, s->FLeading = FLeading, s->FRender = FRender, s->FRise = FRise;
  s->FTextMatrix = FTextMatrix ? FTextMatrix->Copy() : std::make_unique<TgtPDMatrix>();
  s->FLineX = FLineX, s->FLineY = FLineY, s->FCurX = FCurX, s->FCurY = FCurY;
  s->FCTM = FCTM ? FCTM->Copy() : std::make_unique<TgtPDMatrix>();
  s->FPath = FPath ? FPath->Copy() : std::make_unique<TgtPDPath>();
  s->FFillColor = FFillColor, s->FStrokeColor = FStrokeColor;
  s->FFillColorSpace = FFillColorSpace, s->FStrokeColorSpace = FStrokeColorSpace;
  s->FFillPattern = FFillPattern, s->FStrokePattern = FStrokePattern;
  s->FPatternParentTransform = FPatternParentTransform, s->FSMaskState = FSMaskState;
  s->FPageNumber = FPageNumber;
  s->FSaved = FSaved;
  s->FSavedStateNeeded = true;
  return s;
}

std::unique_ptr<TgtPDState> TgtPDState::Save(std::unique_ptr<TgtPDState> AState) {
  std::unique_ptr<TgtPDState> copy = AState->Copy();
  copy->FSaved = AState.release();
  copy->FOwnsSaved = true;
  return copy;
}

std::unique_ptr<TgtPDState> TgtPDState::Restore(std::unique_ptr<TgtPDState> AState) {
  // Only a state made by Save gives its saved state back: a copy for a
  // nested stream merely points at a state that others own.
  if (!AState->FSaved || !AState->FOwnsSaved) return AState;
  std::unique_ptr<TgtPDState> saved(AState->FSaved);
  AState->FSaved = nullptr;
  AState->FOwnsSaved = false;
  saved->FPath = std::move(AState->FPath);
  if (!saved->FPath) saved->FPath = std::make_unique<TgtPDPath>();
  saved->FCurX = AState->FCurX, saved->FCurY = AState->FCurY;
  saved->FLineX = AState->FLineX, saved->FLineY = AState->FLineY;
  return saved;
}

void TgtPDState::ConcatCTM(const TgtPDMatrix& Matrix) {
  std::unique_ptr<TgtPDMatrix> m = FCTM->PreMultiply(Matrix);
  const auto lim = [](double v) { return std::isnan(v) ? v : std::clamp(v, -kMaxCTMValue, kMaxCTMValue); };
  m->SetValues(lim(m->M11()), lim(m->M12()), lim(m->M21()), lim(m->M22()), lim(m->Dx()), lim(m->Dy()));
  FCTM = std::move(m);
}

void TgtPDState::Transform(double X1, double Y1, double& X2, double& Y2) const {
  const TgtPDMatrix& m = *FCTM;
  X2 = m.M11() * X1 + m.M21() * Y1 + m.Dx();
  Y2 = m.M12() * X1 + m.M22() * Y1 + m.Dy();
}

void TgtPDState::TransformDelta(double X1, double Y1, double& X2, double& Y2) const {
  const TgtPDMatrix& m = *FCTM;
  X2 = m.M11() * X1 + m.M21() * Y1;
  Y2 = m.M12() * X1 + m.M22() * Y1;
}

void TgtPDState::TextTransformDelta(double X1, double Y1, double& X2, double& Y2) const {
  const TgtPDMatrix& m = *FTextMatrix;
  X2 = m.M11() * X1 + m.M21() * Y1;
  Y2 = m.M12() * X1 + m.M22() * Y1;
}

std::unique_ptr<TgtPDMatrix> TgtPDState::GetFontTransMatrix() const {
  const TgtPDMatrix &T = *FTextMatrix, &C = *FCTM;
  const double s = FFontSize;
  return std::make_unique<TgtPDMatrix>((T.M11() * C.M11() + T.M12() * C.M21()) * s,
                                       (T.M11() * C.M12() + T.M12() * C.M22()) * s,
                                       (T.M21() * C.M11() + T.M22() * C.M21()) * s,
                                       (T.M21() * C.M12() + T.M22() * C.M22()) * s, 0, 0);
}

double TgtPDState::GetTransformedFontSize() const {
  const TgtPDMatrix &T = *FTextMatrix, &C = *FCTM;
  const double u = T.M21() * FFontSize, w = T.M22() * FFontSize;
  const double x = C.M11() * u + C.M21() * w, y = C.M12() * u + C.M22() * w;
  return std::sqrt(x * x + y * y);
}

void TgtPDState::MoveTo(double X, double Y) {
  Y = AdjustY(Y);
  FPath->MoveTo(X, Y);
  FCurX = X, FCurY = Y;
}

void TgtPDState::LineTo(double X, double Y) {
  Y = AdjustY(Y);
  FPath->LineTo(X, Y);
  FCurX = X, FCurY = Y;
}

void TgtPDState::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  FPath->CurveTo(X1, Y1, X2, Y2, X3, Y3);
  FCurX = X3, FCurY = Y3;
}

void TgtPDState::ClosePath() {
  FPath->Close();
  FCurX = FPath->LastX(), FCurY = FPath->LastY();
}

void TgtPDState::ClearPath() { FPath = std::make_unique<TgtPDPath>(); }

void TgtPDState::TextMoveTo(double Tx, double Ty) {
  Ty = AdjustY(Ty);
  FLineX = FCurX = Tx;
  FLineY = FCurY = Ty;
}

void TgtPDState::SetStrokeColor(const TgtColor& Value) {
  std::copy_n(Value.Comps.begin(), 4, FStrokeColor.Comps.begin());
}

TgtColorComp TgtPDState::GetFillGray() const {
  TgtColorComp g = 0;
  if (FFillColorSpace) FFillColorSpace->GetGray(FFillColor, g);
  return g;
}

TgtRGB TgtPDState::GetFillRGB() const {
  if (!FFillColorSpace || FFillColorSpace->GetMode() == csPattern)
    return {FFillColor.Comps[0], FFillColor.Comps[1], FFillColor.Comps[2]};
  TgtRGB c;
  FFillColorSpace->GetRGB(FFillColor, c);
  return c;
}

TgtCMYK TgtPDState::GetFillCMYK() const {
  TgtCMYK c;
  if (FFillColorSpace) FFillColorSpace->GetCMYK(FFillColor, c);
  return c;
}

TgtColorComp TgtPDState::GetStrokeGray() const {
  TgtColorComp g = 0;
  if (FStrokeColorSpace) FStrokeColorSpace->GetGray(FStrokeColor, g);
  return g;
}

TgtRGB TgtPDState::GetStrokeRGB() const {
  if (!FStrokeColorSpace) return {};
  if (FStrokeColorSpace->GetMode() == csPattern)
    return {FStrokeColor.Comps[0], FStrokeColor.Comps[1], FStrokeColor.Comps[2]};
  TgtRGB c;
  FStrokeColorSpace->GetRGB(FStrokeColor, c);
  return c;
}

TgtCMYK TgtPDState::GetStrokeCMYK() const {
  TgtCMYK c;
  if (FStrokeColorSpace) FStrokeColorSpace->GetCMYK(FStrokeColor, c);
  return c;
}

void TgtPDState::GetLineDash(const TgtDashArray*& Dash, int32_t& Length, double& Start) const {
  Dash = &FLineDash;
  Length = FLineLength;
  Start = FLineStart;
}

void TgtPDState::SetLineDash(const float* Dash, int32_t Length, double Start) {
  Length = std::max(Length, 0);
  FLineDash.assign(Dash, Dash + (Dash ? Length : 0));
  FLineDash.resize(static_cast<size_t>(Length));
  FLineLength = Length;
  FLineStart = Start;
}

void TgtPDState::SetFillColorSpace(TgtPDColorSpace* Value) {
  if (FFillCSOwned && FFillColorSpace && FFillColorSpace != Value) delete FFillColorSpace;
  FFillColorSpace = Value;
}

void TgtPDState::SetStrokeColorSpace(TgtPDColorSpace* Value) {
  if (FStrokeCSOwned && FStrokeColorSpace && FStrokeColorSpace != Value) delete FStrokeColorSpace;
  FStrokeColorSpace = Value;
}

std::unique_ptr<TgtPDPath> TgtPDState::SetPath(std::unique_ptr<TgtPDPath> Value) {
  if (!Value) Value = std::make_unique<TgtPDPath>();
  std::swap(FPath, Value);
  return Value;
}

std::unique_ptr<TgtPDMatrix> TgtPDState::SetCTM(std::unique_ptr<TgtPDMatrix> Value) {
  if (!Value) Value = std::make_unique<TgtPDMatrix>();
  std::swap(FCTM, Value);
  return Value;
}

std::unique_ptr<TgtPDMatrix> TgtPDState::SetTextMatrix(std::unique_ptr<TgtPDMatrix> Value) {
  if (!Value) Value = std::make_unique<TgtPDMatrix>();
  std::swap(FTextMatrix, Value);
  return Value;
}

}  // namespace pdf
