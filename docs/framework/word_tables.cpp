#include "docs/framework/word_tables.h"

#include "docs/framework/word_style.h"

namespace framework {

TgtTableProperties::TgtTableProperties() : FMargins(std::make_unique<TgtMargin>()) {}
TgtTableProperties::~TgtTableProperties() = default;

void TgtTableProperties::SetTableStyle(TgtStyle* value) {
  FTableStyle = value;
  if (!value) return;
  FStyleID = value->StyleID();
  FStyleName = value->StyleName();
}

void TgtTableProperties::SetMargins(std::unique_ptr<TgtMargin> value) {
  if (value) FMargins = std::move(value);
}

void TgtTableProperties::SetFillColor(const TgtRGBColor& value) {
  FFillColor = value;
  FShadeApplied = true;
}

// The fill colour goes through its setter before the shade flag is
// copied, so a copy of unshaded properties stays unshaded.
void TgtTableProperties::Assign(const TgtTableProperties& ASource, TgtTableProperties& ADest) {
  if (&ASource == &ADest) return;
  const TgtTableProperties& s = ASource;
  ADest.SetFillColor(s.FillColor());
  ADest.SetHorizontalAnchor(s.HorizontalAnchor());
  ADest.SetIndent(s.Indent());
  ADest.SetIsFloatingTable(s.IsFloatingTable());
  ADest.SetMargins(s.Margins()->Clone());
  ADest.SetShadeApplied(s.ShadeApplied());
  ADest.SetStyleID(s.StyleID());
  ADest.SetStyleName(s.StyleName());
  ADest.SetTableAlignment(s.TableAlignment());
  ADest.SetTableCaption(s.TableCaption());
  ADest.SetTableWidth(s.TableWidth());
  ADest.SetVerticalAnchor(s.VerticalAnchor());
  ADest.SetWidthType(s.WidthType());
  ADest.SetXPos(s.XPos());
  ADest.SetYPos(s.YPos());
  ADest.FLook = s.FLook;
  ADest.FBorders = s.FBorders;
}

std::unique_ptr<TgtTableProperties> TgtTableProperties::Clone() const {
  auto copy = std::make_unique<TgtTableProperties>();
  Assign(*this, *copy);
  return copy;
}

void TgtTableRowProperties::Assign(const TgtTableRowProperties& ASource, TgtTableRowProperties& ADest) {
  ADest = ASource;
}

std::unique_ptr<TgtTableRowProperties> TgtTableRowProperties::Clone() const {
  return std::make_unique<TgtTableRowProperties>(*this);
}

TgtTableCellProperties::TgtTableCellProperties() = default;
TgtTableCellProperties::~TgtTableCellProperties() = default;

void TgtTableCellProperties::SetFillColor(const TgtRGBColor& value) {
  FFillColor = value;
  FShadeApplied = true;
}

void TgtTableCellProperties::Assign(const TgtTableCellProperties& ASource, TgtTableCellProperties& ADest) {
  if (&ASource == &ADest) return;
  const TgtTableCellProperties& s = ASource;
  if (s.CellMargins()) ADest.SetCellMargins(s.CellMargins()->Clone());
  ADest.SetCellVerticalAlignment(s.CellVerticalAlignment());
  ADest.SetFillColor(s.FillColor());
  ADest.SetFitWidth(s.FitWidth());
  ADest.SetGridSpan(s.GridSpan());
  ADest.SetIsPropertyUpdated(s.IsPropertyUpdated());
  ADest.SetNowrap(s.Nowrap());
  ADest.SetShadeApplied(s.ShadeApplied());
  ADest.SetTextDirection(s.TextDirection());
  ADest.SetVMergeCells(s.VMergeCells());
  ADest.SetWidth(s.Width());
  ADest.SetWidthType(s.WidthType());
  for (const auto& [region, on] : s.FCNFStyles) ADest.FCNFStyles.insert_or_assign(region, on);
  ADest.FBorders.clear();
  for (const auto& [side, border] : s.FBorders)
    if (border) ADest.FBorders.emplace(side, border->Clone());
}

std::unique_ptr<TgtTableCellProperties> TgtTableCellProperties::Clone() const {
  auto copy = std::make_unique<TgtTableCellProperties>();
  Assign(*this, *copy);
  return copy;
}

TgtDocItem* TgtCellItems::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return FItems[static_cast<size_t>(AIndex)].get();
}

TgtDocItem* TgtCellItems::Add(std::unique_ptr<TgtDocItem> AItem) {
  if (!AItem) return nullptr;
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

std::vector<std::unique_ptr<TgtDocItem>> TgtCellItems::Take() {
  std::vector<std::unique_ptr<TgtDocItem>> out;
  out.swap(FItems);
  return out;
}

namespace {

// ADest's items replaced by copies of ASource's, which may be the same list.
void CopyItems(const TgtCellItems& ASource, TgtCellItems& ADest) {
  std::vector<std::unique_ptr<TgtDocItem>> copies;
  for (const auto& item : ASource.Items()) copies.push_back(item->Clone());
  ADest.Clear();
  for (auto& copy : copies) ADest.Add(std::move(copy));
}

}  // namespace

TgtTableCell::TgtTableCell(int32_t ACellWidth)
    : FWidth(ACellWidth),
      Fpen(std::make_unique<TgtPen>()),
      FBrush(std::make_unique<TgtBrush>()),
      FFrame(std::make_unique<TgtBorder>()) {
  FBrush->Color = {255, 255, 255};
}

TgtTableCell::~TgtTableCell() = default;

void TgtTableCell::SetPen(std::unique_ptr<TgtPen> value) {
  if (value) Fpen = std::move(value);
}

void TgtTableCell::SetBrush(std::unique_ptr<TgtBrush> value) {
  if (value) FBrush = std::move(value);
}

void TgtTableCell::SetFrame(std::unique_ptr<TgtBorder> value) {
  if (value) FFrame = std::move(value);
}

void TgtTableCell::Assign(const TgtTableCell& ASource, TgtTableCell& ADest) {
  if (&ASource == &ADest) return;
  const TgtTableCell& s = ASource;
  ADest.FActCellWidth = s.FActCellWidth;
  auto brush = std::make_unique<TgtBrush>();
  brush->Assign(*s.FBrush);
  ADest.FBrush = std::move(brush);
  ADest.FCellLeftmargin = s.FCellLeftmargin;
  ADest.FCellTopMargin = s.FCellTopMargin;
  ADest.FCellRightMargin = s.FCellRightMargin;
  ADest.FCellBottomMargin = s.FCellBottomMargin;
  ADest.FCompletelyRendered = s.FCompletelyRendered;
  ADest.FendY = s.FendY;
  ADest.FFrame = s.FFrame->Clone();
  ADest.FHAlignment = s.FHAlignment;
  ADest.FHeight = s.FHeight;
  ADest.FItemIndex = s.FItemIndex;
  ADest.FPageNumber = s.FPageNumber;
  auto pen = std::make_unique<TgtPen>();
  pen->Assign(*s.Fpen);
  ADest.Fpen = std::move(pen);
  ADest.FRowIndex = s.FRowIndex;
  ADest.FRunIndex = s.FRunIndex;
  ADest.FRunItemIndex = s.FRunItemIndex;
  ADest.FStartX = s.FStartX;
  ADest.FstartY = s.FstartY;
  // The readers always set cell properties; a cell without them copies
  // as one without them.
  ADest.FTableCellProperties = s.FTableCellProperties ? s.FTableCellProperties->Clone() : nullptr;
  ADest.FVAlignment = s.FVAlignment;
  ADest.FWidth = s.FWidth;
  ADest.FWidthType = s.FWidthType;
  CopyItems(s.FBorderElements, ADest.FBorderElements);
  CopyItems(s.FShadingElements, ADest.FShadingElements);
  CopyItems(s.FDocItems, ADest.FDocItems);
}

std::unique_ptr<TgtTableCell> TgtTableCell::Clone() const {
  auto copy = std::make_unique<TgtTableCell>(0);
  Assign(*this, *copy);
  return copy;
}

TgtTableRow::TgtTableRow() : FTableRowProperties(std::make_unique<TgtTableRowProperties>()) {}

TgtTableRow::TgtTableRow(int32_t AHeight, int32_t ACellCount) : TgtTableRow() {
  FTableRowProperties->Height = AHeight;
  for (int32_t i = 0; i < ACellCount; ++i) InsertCell(std::make_unique<TgtTableCell>(0));
}

TgtTableRow::TgtTableRow(int32_t AHeight, int32_t ACellCount, const TgtRGBColor& ABorderColor,
                         const TgtRGBColor& ABackground)
    : TgtTableRow(AHeight, ACellCount) {
  for (const auto& cell : FCells) {
    cell->Pen()->Color = ABorderColor;
    cell->Brush()->Color = ABackground;
  }
}

TgtTableRow::~TgtTableRow() = default;

void TgtTableRow::InsertCell(std::unique_ptr<TgtTableCell> ACell) {
  if (!ACell) return;
  ACell->FHeight = FTableRowProperties->Height;
  FCells.push_back(std::move(ACell));
}

void TgtTableRow::SetTableRowProperties(std::unique_ptr<TgtTableRowProperties> value) {
  if (value) FTableRowProperties = std::move(value);
}

void TgtTableRow::Assign(const TgtTableRow& ASource, TgtTableRow& ADest) {
  if (&ASource == &ADest) return;
  ADest.FTableRowProperties = ASource.FTableRowProperties->Clone();
  if (ASource.FTablePropertiesException) ADest.FTablePropertiesException = ASource.FTablePropertiesException->Clone();
  ADest.FstartY = ASource.FstartY;
  ADest.FActRowHeight = ASource.FActRowHeight;
  ADest.FPageNumber = ASource.FPageNumber;
  for (const auto& cell : ASource.FCells) ADest.FCells.push_back(cell->Clone());
}

std::unique_ptr<TgtTableRow> TgtTableRow::Clone() const {
  auto copy = std::make_unique<TgtTableRow>();
  Assign(*this, *copy);
  return copy;
}

TgtTable::TgtTable() : FTableProperties(std::make_unique<TgtTableProperties>()) {}

TgtTable::TgtTable(int32_t ATableWidth) : TgtTable() { FTableProperties->SetTableWidth(ATableWidth); }

TgtTable::TgtTable(int32_t ARowCount, int32_t ARowHeight) : TgtTable(ARowCount, 0, ARowHeight) {}

TgtTable::TgtTable(int32_t ARowCount, int32_t AColCount, int32_t ARowHeight) : TgtTable() {
  for (int32_t i = 0; i < ARowCount; ++i) InsertRow(std::make_unique<TgtTableRow>(ARowHeight, AColCount));
}

TgtTable::TgtTable(int32_t ARowCount, int32_t AColCount, int32_t ARowHeight, const TgtRGBColor& ABorderColor,
                   const TgtRGBColor& ABackgroundColor)
    : TgtTable() {
  for (int32_t i = 0; i < ARowCount; ++i)
    InsertRow(std::make_unique<TgtTableRow>(ARowHeight, AColCount, ABorderColor, ABackgroundColor));
}

TgtTable::~TgtTable() = default;

// The layout draws a table's rows through the items it made of them.
void TgtTable::Draw(TgtBaseCanvas&) {}

std::unique_ptr<TgtDocItem> TgtTable::Clone() const {
  auto copy = std::make_unique<TgtTable>();
  Assign(*this, *copy);
  return copy;
}

void TgtTable::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTable*>(&ASource);
  auto* dest = dynamic_cast<TgtTable*>(&ADest);
  if (!source || !dest || source == dest) return;
  dest->FCantSplit = source->FCantSplit;
  dest->FProcessed = source->FProcessed;
  dest->FRenderHeaderRows = source->FRenderHeaderRows;
  dest->FTableProperties = source->FTableProperties->Clone();
  dest->FRows.clear();
  for (const auto& row : source->FRows) dest->FRows.push_back(row->Clone());
  if (source->Tag())
    if (std::unique_ptr<TgtDocItem> tag = source->Tag()->Clone()) {
      tag->SetAssociatedItem(dest);
      dest->SetTag(std::move(tag));
    }
  dest->FHeaderRowIndices = source->FHeaderRowIndices;
  dest->FGridColumnWidths = source->FGridColumnWidths;
}

void TgtTable::InsertRow(std::unique_ptr<TgtTableRow> ATableRow) {
  if (ATableRow) FRows.push_back(std::move(ATableRow));
}

void TgtTable::SetTableProperties(std::unique_ptr<TgtTableProperties> value) {
  if (value) FTableProperties = std::move(value);
}

TgtTableTag::TgtTableTag(TgtTable* ATable) { SetAssociatedItem(ATable); }

TgtTable* TgtTableTag::Table() const { return dynamic_cast<TgtTable*>(AssociatedItem()); }

std::unique_ptr<TgtDocItem> TgtTableTag::Clone() const {
  auto copy = std::make_unique<TgtTableTag>(nullptr);
  Assign(*this, *copy);
  copy->SetAssociatedItem(AssociatedItem());
  return copy;
}

void TgtTableTag::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTableTag*>(&ASource);
  auto* dest = dynamic_cast<TgtTableTag*>(&ADest);
  if (!source || !dest) return;
  dest->FProcessed = source->FProcessed;
  dest->FRenderHeaderRows = source->FRenderHeaderRows;
  dest->FHeaderRowIndices = source->FHeaderRowIndices;
}

}  // namespace framework
