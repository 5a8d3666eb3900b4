#include "docs/framework/word_graphics.h"

#include "platform/rtl/numbers.h"

namespace framework {

TgtVGraphics::TgtVGraphics() : Fpen(std::make_unique<TgtPen>()), FBrush(std::make_unique<TgtBrush>()) {
  FBrush->Color = {255, 255, 255};
}

TgtVGraphics::~TgtVGraphics() = default;

std::unique_ptr<TgtDocItem> TgtVGraphics::Clone() const {
  auto copy = std::make_unique<TgtVGraphics>();
  Assign(*this, *copy);
  return copy;
}

void TgtVGraphics::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtVGraphics*>(&ASource);
  auto* dest = dynamic_cast<TgtVGraphics*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->Fpen = std::make_unique<TgtPen>();
  dest->Fpen->Assign(*source->Fpen);
  dest->FBrush = std::make_unique<TgtBrush>();
  dest->FBrush->Assign(*source->FBrush);
  dest->FIsFill = source->FIsFill;
  dest->FIsStroke = source->FIsStroke;
}

void TgtVGraphics::SetPen(std::unique_ptr<TgtPen> value) {
  if (!value) return;
  Fpen = std::move(value);
  FIsStroke = true;
}

void TgtVGraphics::SetBrush(std::unique_ptr<TgtBrush> value) {
  if (!value) return;
  FBrush = std::move(value);
  FIsFill = true;
}

TgtVGraphics::CanvasLoan::CanvasLoan(TgtBaseCanvas& ACanvas, const TgtPen& APen, const TgtBrush& ABrush)
    : FCanvas(ACanvas) {
  FPen.Assign(APen);
  FBrush.Assign(ABrush);
  FCanvas.SetPen(&FPen);
  FCanvas.SetBrush(&FBrush);
}

TgtVGraphics::CanvasLoan::~CanvasLoan() {
  FCanvas.SetPen(nullptr);
  FCanvas.SetBrush(nullptr);
}

TgtLine::TgtLine(int32_t AStartX, int32_t AStartY, int32_t AEndX, int32_t AEndY)
    : FStartX(AStartX), FstartY(AStartY), FEndX(AEndX), FendY(AEndY) {}

namespace {

// A coordinate outside the integer range stops at its end rather than
// wrapping; NaN becomes 0.
int32_t Coordinate(long double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0L) return 2147483647;
  if (v <= -2147483648.0L) return -2147483647 - 1;
  return static_cast<int32_t>(rtl::Round(static_cast<double>(v)));
}

}  // namespace

TgtLine::TgtLine(const TgtPoint& AStartP, const TgtPoint& AEndP)
    : FStartX(Coordinate(AStartP.X)), FstartY(Coordinate(AStartP.Y)), FEndX(Coordinate(AEndP.X)),
      FendY(Coordinate(AEndP.Y)) {}

void TgtLine::Draw(TgtBaseCanvas& ACanvas) {
  CanvasLoan loan(ACanvas, *Pen(), *Brush());
  loan.Pen().Width = Width();
  ACanvas.DrawLine({FStartX, FstartY}, {FEndX, FendY});
}

std::unique_ptr<TgtDocItem> TgtLine::Clone() const {
  auto copy = std::make_unique<TgtLine>();
  Assign(*this, *copy);
  return copy;
}

void TgtLine::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtVGraphics::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtLine*>(&ASource);
  auto* dest = dynamic_cast<TgtLine*>(&ADest);
  if (!source || !dest) return;
  dest->FStartX = source->FStartX;
  dest->FstartY = source->FstartY;
  dest->FEndX = source->FEndX;
  dest->FendY = source->FendY;
}

void TgtLine::ShiftByOffset(int32_t AxOffset, int32_t AyOffset) {
  FStartX += AxOffset;
  FEndX += AxOffset;
  FstartY += AyOffset;
  FendY += AyOffset;
  TgtDocItem::ShiftByOffset(AxOffset, AyOffset);
}

TgtGraphicRect::TgtGraphicRect() {
  SetIsFill(true);
  SetIsStroke(false);
}

TgtGraphicRect::TgtGraphicRect(const gdi::Rect& ARectangle) : TgtGraphicRect() { SetBoundingRect(ARectangle); }

TgtGraphicRect::TgtGraphicRect(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight) : TgtGraphicRect() {
  SetX(AX);
  SetY(AY);
  SetWidth(AWidth);
  SetHeight(AHeight);
}

void TgtGraphicRect::Draw(TgtBaseCanvas& ACanvas) {
  CanvasLoan loan(ACanvas, *Pen(), *Brush());
  ACanvas.DrawRect(BoundingRect(), IsFill(), IsStroke());
}

std::unique_ptr<TgtDocItem> TgtGraphicRect::Clone() const {
  auto copy = std::make_unique<TgtGraphicRect>();
  Assign(*this, *copy);
  return copy;
}

TgtClipRect::TgtClipRect(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight, TgtCombineMode ACombineMode)
    : TgtGraphicRect(AX, AY, AWidth, AHeight), FCombineMode(ACombineMode) {}

void TgtClipRect::Draw(TgtBaseCanvas&) {}

std::unique_ptr<TgtDocItem> TgtClipRect::Clone() const {
  auto copy = std::make_unique<TgtClipRect>();
  Assign(*this, *copy);
  return copy;
}

void TgtClipRect::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtGraphicRect::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtClipRect*>(&ASource);
  auto* dest = dynamic_cast<TgtClipRect*>(&ADest);
  if (source && dest) dest->FCombineMode = source->FCombineMode;
}

void TgtResetClip::Draw(TgtBaseCanvas&) {}
std::unique_ptr<TgtDocItem> TgtResetClip::Clone() const { return std::make_unique<TgtResetClip>(); }
void TgtResetClip::Assign(const TgtDocItem&, TgtDocItem&) const {}

std::unique_ptr<TgtDocItem> TgtPath::Clone() const {
  auto copy = std::make_unique<TgtPath>();
  Assign(*this, *copy);
  return copy;
}

void TgtPath::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtVGraphics::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtPath*>(&ASource);
  auto* dest = dynamic_cast<TgtPath*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->FFillMode = source->FFillMode;
  std::vector<std::unique_ptr<TgtDocItem>> items;
  for (const auto& item : source->FPathItems) items.push_back(item->Clone());
  dest->FPathItems = std::move(items);
}

void TgtPath::AddRectangle(const gdi::Rect& ARect) { FPathItems.push_back(std::make_unique<TgtGraphicRect>(ARect)); }

void TgtPath::AddRectangle(int32_t, int32_t, int32_t, int32_t) {}
void TgtPath::AddRectangles(const std::vector<gdi::Rect>&) {}
void TgtPath::AddLine(const TgtPoint&, const TgtPoint&) {}
void TgtPath::AddLine(int32_t, int32_t, int32_t, int32_t) {}
void TgtPath::AddLines(const std::vector<TgtPoint>&) {}
void TgtPath::AddPoint(const TgtPoint&) {}
void TgtPath::AddPath(const TgtPath&) {}
void TgtPath::AddEllipse(const gdi::Rect&) {}
void TgtPath::AddEllipse(int32_t, int32_t, int32_t, int32_t) {}
void TgtPath::AddPolygon(const std::vector<TgtPoint>&) {}
void TgtPath::AddPolygon(const std::vector<gdi::Point>&) {}
void TgtPath::AddArc(const gdi::Rect&, double, double) {}
void TgtPath::AddArc(int32_t, int32_t, int32_t, int32_t, double, double) {}
void TgtPath::AddCircle(const TgtPoint&, double) {}
void TgtPath::AddCircle(int32_t, int32_t, int32_t) {}

std::unique_ptr<TgtGraphicsWrap> TgtGraphicsWrap::Clone() const {
  auto copy = std::make_unique<TgtGraphicsWrap>();
  Assign(*this, *copy);
  return copy;
}

void TgtGraphicsWrap::Assign(const TgtGraphicsWrap& ASource, TgtGraphicsWrap& ADest) {
  ADest.WrapText = ASource.WrapText;
  ADest.BehindDoc = ASource.BehindDoc;
  ADest.DistL = ASource.DistL;
  ADest.DistR = ASource.DistR;
  ADest.DistT = ASource.DistT;
  ADest.DistB = ASource.DistB;
}

std::unique_ptr<TgtGraphicsWrap> TgtWrapSquare::Clone() const {
  auto copy = std::make_unique<TgtWrapSquare>();
  Assign(*this, *copy);
  return copy;
}

void TgtWrapSquare::Assign(const TgtWrapSquare& ASource, TgtWrapSquare& ADest) {
  TgtGraphicsWrap::Assign(ASource, ADest);
  ADest.EffectExtentRectangle = ASource.EffectExtentRectangle;
}

std::unique_ptr<TgtGraphicsWrap> TgtWrapTopAndBottom::Clone() const {
  auto copy = std::make_unique<TgtWrapTopAndBottom>();
  Assign(*this, *copy);
  return copy;
}

void TgtWrapTopAndBottom::Assign(const TgtWrapTopAndBottom& ASource, TgtWrapTopAndBottom& ADest) {
  TgtGraphicsWrap::Assign(ASource, ADest);
  ADest.EffectExtentRectangle = ASource.EffectExtentRectangle;
}

std::unique_ptr<TgtGraphicsWrap> TgtWrapTight::Clone() const {
  auto copy = std::make_unique<TgtWrapTight>();
  Assign(*this, *copy);
  return copy;
}

std::unique_ptr<TgtGraphicsWrap> TgtWrapThrough::Clone() const {
  auto copy = std::make_unique<TgtWrapThrough>();
  Assign(*this, *copy);
  return copy;
}

}  // namespace framework
