#include "docengine/items.h"

#include <algorithm>
#include <cmath>

#include "docengine/settings.h"
#include "docengine/wide_strings.h"
#include "platform/rtl/streams.h"

namespace docengine {

namespace {

void CopyTextEffects(TgtTextEffects& to, const TgtTextEffects& from) {
  to.SetTextRenderMode(from.TextRenderMode());
  to.SetTextRise(from.TextRise());
  to.SetOpacity(from.Opacity());
}

}  // namespace

// --- text --------------------------------------------------------------------------------

TgtTextItem::TgtTextItem()
    : FLines(std::make_unique<TWideStrings>()), FTextEffects(std::make_unique<TgtTextEffects>()) {}
TgtTextItem::~TgtTextItem() = default;

void TgtTextItem::SetTextEffects(const TgtTextEffects& v) { CopyTextEffects(*FTextEffects, v); }

void TgtTextItem::SetIsClipRect(bool v) {
  FIsClipRect = v;
  if (!v) FClipRect = TgtRect{};
}

TgtTextBoxItem::TgtTextBoxItem() : FFrame(std::make_unique<TgtFrame>()) {}
TgtTextBoxItem::~TgtTextBoxItem() = default;

void TgtTextBoxItem::SetFrame(const TgtFrame& v) { FFrame->Assign(v); }

// --- images ------------------------------------------------------------------------------

TgtImageItem::TgtImageItem()
    : FFrame(std::make_unique<TgtFrame>()), FSettings(std::make_unique<TgtImageSettings>(this)) {}

TgtImageItem::TgtImageItem(double left, double top, double right, double bottom) : TgtImageItem() {
  FX = std::min(left, right);
  FY = std::min(top, bottom);
  FWidth = std::fabs(right - left);
  FHeight = std::fabs(bottom - top);
  FDisplayRect = TgtRect{FX, FY, FX + FWidth, FY + FHeight};
}

TgtImageItem::~TgtImageItem() = default;

void TgtImageItem::SetFrame(const TgtFrame& v) { FFrame->Assign(v); }
void TgtImageItem::SetSettings(const TgtImageSettings& v) { FSettings->Assign(v); }

TgtImageStream::TgtImageStream() : FStream(std::make_unique<rtl::MemoryStream>()) {}
TgtImageStream::TgtImageStream(double left, double top, double right, double bottom)
    : TgtImageItem(left, top, right, bottom), FStream(std::make_unique<rtl::MemoryStream>()) {}
TgtImageStream::~TgtImageStream() = default;

// --- shapes ------------------------------------------------------------------------------

TgtShapeItem::TgtShapeItem(bool isFill, TgtShapeType shapeType)
    : FShapeType(shapeType), FLineArtSettings(std::make_unique<TgtLineArtSettings>()) {
  if (isFill) FBrush = std::make_unique<graphics::Brush>();
}
TgtShapeItem::~TgtShapeItem() = default;

void TgtShapeItem::SetPoints(const TgtPoints& points) {
  FPoints = points;
  FNoPoints = static_cast<int32_t>(points.size());
}

void TgtShapeItem::SetBrush(const graphics::Brush& v) {
  if (FBrush) *FBrush = v;
}

void TgtShapeItem::SetLineArtSettings(const TgtLineArtSettings& v) { FLineArtSettings->SetOpacity(v.Opacity()); }

void TgtPolyPolygonItem::SetNoPoints() { FNoPoints.assign(static_cast<size_t>(std::max(FNoPoly, 0)) + 1, 0); }

void TgtPolyPolygonItem::SetPoints() {
  const int32_t total = FNoPoints.empty() ? 0 : std::max(FNoPoints[0], 0);
  FPoints.resize(static_cast<size_t>(total));
}

void TgtPolyDrawItem::SetPoints() {
  const size_t n = static_cast<size_t>(std::max(FNoPoints, 0));
  FOperations.resize(n);
  FPoints.resize(n);
}

void TgtClipItem::SetRects(int32_t count) {
  FNoRects = std::max(count, 0);
  FClipRects.resize(static_cast<size_t>(FNoRects));
}

TRect TgtClipItem::GetRects(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= FClipRects.size()) return TRect{};
  return FClipRects[static_cast<size_t>(index)];
}

// --- paragraphs --------------------------------------------------------------------------

TgtParaRun::TgtParaRun()
    : FFont(std::make_unique<graphics::Font>()),
      FTextEffects(std::make_unique<TgtTextEffects>()),
      FSettings(std::make_unique<TgtTextFormatting>()),
      FLines(std::make_unique<TWideStrings>()),
      FBrush(std::make_unique<graphics::Brush>()) {}
TgtParaRun::~TgtParaRun() = default;

void TgtParaRun::SetLines(std::unique_ptr<TWideStrings> v) { FLines = std::move(v); }
void TgtParaRun::SetTextEffects(const TgtTextEffects& v) { CopyTextEffects(*FTextEffects, v); }

TgtParagraphItem::TgtParagraphItem() { FParaRunList.push_back(std::make_unique<TgtParaRun>()); }
TgtParagraphItem::~TgtParagraphItem() = default;

// --- tables ------------------------------------------------------------------------------

void TgtColumn::SetWidth(double v) {
  FWidth = v;
  if (Onchange) Onchange(v);
}

TgtTableItem::TgtTableItem(int32_t colCount, TgtCustomDocumentEngine* engine)
    : FParent(engine),
      FColCount(std::max(colCount, 0)),
      FSettings(std::make_unique<TgtTableSettings>()),
      FTextEffects(std::make_unique<TgtTextEffects>()) {
  for (int32_t i = 0; i < FColCount; ++i) {
    auto column = std::make_unique<TgtColumn>();
    column->Onchange = [](double) {};
    FColumns.push_back(std::move(column));
  }
}
TgtTableItem::~TgtTableItem() = default;

TgtColumn* TgtTableItem::Columns(int32_t index) const {
  if (index < 0 || index >= FColCount || static_cast<size_t>(index) >= FColumns.size()) return nullptr;
  return FColumns[static_cast<size_t>(index)].get();
}

std::vector<std::unique_ptr<TgtDocumentItem>>* TgtTableItem::RowItems(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= FRowItemsList.size()) return nullptr;
  return &FRowItemsList[static_cast<size_t>(index)];
}

std::vector<std::unique_ptr<TgtColumn>>& TgtTableItem::GetColumnsList() {
  for (auto& column : FColumns) column->SetWidth(FSettings->ColumnWidth());
  return FColumns;
}

double TgtTableItem::CalculateRowHeight() const {
  double height = FSettings->EnableTitle() ? FSettings->TitleHeight() : 0;
  for (int32_t row = 0; row <= FRowCount && static_cast<size_t>(row) < FRowHeights.size(); ++row)
    height += FRowHeights[static_cast<size_t>(row)];
  return height;
}

void TgtTableItem::SetSettings(const TgtTableSettings& v) { FSettings->Assign(v); }
void TgtTableItem::SetTextEffects(const TgtTextEffects& v) { CopyTextEffects(*FTextEffects, v); }

// --- pages and states --------------------------------------------------------------------

TgtPageItem::TgtPageItem(TgtCustomDocumentEngine* engine)
    : FParent(engine), FSettings(std::make_unique<TgtPageSettings>()) {}
TgtPageItem::~TgtPageItem() = default;

void TgtPageItem::SetSettings(const TgtPageSettings& v) { FSettings->Assign(v); }

TgtEngineState::TgtEngineState()
    : FImageSettings(std::make_unique<TgtImageSettings>(this)),
      FTextFormatting(std::make_unique<TgtTextFormatting>()),
      FTableSettings(std::make_unique<TgtTableSettings>()),
      FPage(std::make_unique<TgtPageSettings>()),
      FTextEffects(std::make_unique<TgtTextEffects>()) {}
TgtEngineState::~TgtEngineState() = default;

}  // namespace docengine
