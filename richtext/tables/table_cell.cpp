// A table cell: a sub-document with the cell's look and the geometry the
// table formatter gives it; what it does not answer itself it asks its
// table and, through the table, the document the table lies in.
#include <algorithm>

#include "richtext/model/engine_error.h"
#include "richtext/tables/table.h"

namespace richtext {

TRVTableCellData::TRVTableCellData(TRVTableRow* ARow) : TRVItemFormattedData(ARow) {
  ResetProperties();
  AddNL(u"", 0, 0);
}

TRVTableCellData::~TRVTableCellData() = default;

TRVTableRow* TRVTableCellData::Row() const { return static_cast<TRVTableRow*>(FList); }

TRVTableItemInfo* TRVTableCellData::GetTable() const {
  TRVTableRow* row = Row();
  return row && row->FRows ? row->FRows->FTable : nullptr;
}

void TRVTableCellData::ResetProperties() {
  VisibleBorders.SetAll(true);
  Color = BorderColor = BorderLightColor = clNone;
  VAlign = rvcVDefault;
  Opacity = 100000;
  State = 0;
  BestWidth = BestHeight = 0;
  BackgroundImageFileName.clear();
  Hint.clear();
  Tag.clear();
  Rotation = rvrotNone;
  Options = 0;
}

void TRVTableCellData::AssignAttributesFrom(const TRVTableCellData& Cell, bool IncludeSize, int DivColSpan,
                                            int DivRowSpan) {
  Color = Cell.Color;
  BorderColor = Cell.BorderColor;
  BorderLightColor = Cell.BorderLightColor;
  VisibleBorders = Cell.VisibleBorders;
  VAlign = Cell.VAlign;
  BackgroundImageFileName = Cell.BackgroundImageFileName;
  Rotation = Cell.Rotation;
  Options = Cell.Options;
  Hint = Cell.Hint;
  Tag = Cell.Tag;
  if (IncludeSize) {
    BestWidth = DivColSpan != 0 ? Cell.BestWidth / DivColSpan : Cell.BestWidth;
    BestHeight = DivRowSpan != 0 ? Cell.BestHeight / DivRowSpan : Cell.BestHeight;
  }
}

void TRVTableCellData::AssignCoordsFrom(const TRVTableCellData& Cell) {
  FLeft = Cell.FLeft;
  FTop = Cell.FTop;
  FWidth = Cell.FWidth;
  FHeight = Cell.FHeight;
}

bool TRVTableCellData::HasData(bool CheckStyles) const {
  if (ItemCount() > 1) return true;
  if (ItemCount() == 0) return false;
  const TCustomRVItemInfo& item = *GetItem(0);
  if (item.Checkpoint) return true;
  if (CheckStyles) return !(item.StyleNo == 0 && item.ParaNo == 0 && item.ItemText.empty());
  return item.StyleNo < 0 || !item.ItemText.empty();
}

TRVCellVAlign TRVTableCellData::GetRealVAlign() const {
  if (VAlign != rvcVDefault) return VAlign;
  const TRVTableRow* row = Row();
  const TRVCellVAlign r = row ? row->VAlign : rvcTop;
  return r == rvcVDefault ? rvcMiddle : r;
}

TRVVerticalAlign TRVTableCellData::GetVerticalAlign() {
  switch (GetRealVAlign()) {
    case rvcMiddle: return rvveraMiddle;
    case rvcBottom: return rvveraBottom;
    default: return rvveraTop;
  }
}

int TRVTableCellData::HPadding() {
  TRVTableItemInfo* t = GetTable();
  TRVStyle* s = GetRVStyle();
  return t && s ? s->GetAsPixels(t->CellHPadding()) : 0;
}

int TRVTableCellData::VPadding() {
  TRVTableItemInfo* t = GetTable();
  TRVStyle* s = GetRVStyle();
  return t && s ? s->GetAsPixels(t->CellVPadding()) : 0;
}

int TRVTableCellData::GetExtraVOffs() {
  if (GetRotation() != rvrotNone) return 0;
  const int d = DocumentHeight, p = VPadding();
  switch (GetRealVAlign()) {
    case rvcMiddle: return (FHeight - d) / 2 - p;
    case rvcBottom: return FHeight - d - 2 * p;
    default: return 0;
  }
}

bool TRVTableCellData::UsesContentHeight() const {
  if (IsVerticalText()) return false;
  const TRVTableItemInfo* t = GetTable();
  return !(t && (t->Options & TableOpt(rvtoIgnoreContentHeight)) && BestHeight > 0);
}

int TRVTableCellData::GetCellHeight() {
  int h = UsesContentHeight() ? DocumentHeight : 0;
  if (BestHeight > 0) {
    TRVStyle* s = GetRVStyle();
    const int best = s ? s->GetAsPixels(BestHeight) : BestHeight;
    h = std::max(h, best);
  }
  return h;
}

int TRVTableCellData::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) {
  if (ItemCount() == 0 || IsVerticalText()) return 0;
  TRVStyle& sheet = *GetRVStyle();
  const TCustomRVItemInfo& first = *GetItem(0);
  if (ItemCount() == 1 && first.StyleNo >= 0 && first.ItemText.empty()) {
    const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(first.ParaNo);
    return sheet.GetAsDevicePixelsX(p.LeftIndent, sad) + sheet.GetAsDevicePixelsX(p.RightIndent, sad) +
           sheet.GetAsDevicePixelsX(p.FirstIndent, sad);
  }
  const int w = CalculateMinDocWidthPlus(0, sad, Canvas);
  return w == 0 ? 10 : w;
}

int TRVTableCellData::GetTransformedY(int Y, int LineTopY, int LineBottomY) {
  if (!IsLineOrderReversed()) return Y;
  return DocumentHeight + Y + GetTopMargin() - GetBottomMargin() - LineBottomY - LineTopY;
}

int TRVTableCellData::GetTransformedDItemTop(int DrawItemNo) {
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  if (!IsLineOrderReversed()) return d->Top;
  int top = 0, bottom = 0, first = 0, last = 0;
  GetLineVerticalBoundsOrigEx(DrawItemNo, top, bottom, first, last);
  return GetTransformedY(d->Top, top, bottom);
}

int TRVTableCellData::GetTransformedDItemObjectTop(int DrawItemNo) {
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  if (!IsLineOrderReversed()) return d->GetObjectTop();
  if (dynamic_cast<const TRVFloatingDrawLineInfo*>(d))
    return DocumentHeight + GetTopMargin() - GetBottomMargin() - d->GetObjectTop() - d->GetObjectHeight();
  return GetTransformedDItemTop(DrawItemNo);
}

void TRVTableCellData::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool ConvertItems) {
  TCustomRVData::ConvertToDifferentUnits(NewUnits, RVStyle, ConvertItems);
  BestHeight = RVStyle.GetAsDifferentUnits(BestHeight, NewUnits);
  // Percent and automatic widths are no lengths.
  if (BestWidth > 0) BestWidth = RVStyle.GetAsDifferentUnits(BestWidth, NewUnits);
}

TRVOptions TRVTableCellData::GetOptions() { return TRVItemFormattedData::GetOptions() & ~rvoClientTextWidth; }

bool TRVTableCellData::KeepTogether() { return Row() && Row()->KeepTogether; }

bool TRVTableCellData::UseVerticalFonts() {
  return IsVerticalText() && (Options & (1u << rvtcoUseVerticalFonts));
}

TColor TRVTableCellData::GetColor() {
  TRVTableItemInfo* t = GetTable();
  if (!t) return Color;
  int r = -1, c = -1;
  t->GetCellPosition(this, r, c);
  return r < 0 ? Color : t->GetCellColor(r, c, true, true);
}

int TRVTableCellData::GetParentInfo(std::unique_ptr<TRVStoreSubRVData>& Location) {
  Location.reset();
  TRVTableItemInfo* t = GetTable();
  return t ? t->GetMyItemNo() : -1;
}

int TRVTableCellData::GetWidth() { return FWidth - 2 * HPadding(); }
int TRVTableCellData::GetHeight() { return FHeight - 2 * VPadding(); }

int TRVTableCellData::GetHOffs() {
  TRVTableItemInfo* t = GetTable();
  return -(HPadding() + (t ? t->MyClientLeft : 0) + FLeft);
}

int TRVTableCellData::GetVOffs() {
  TRVTableItemInfo* t = GetTable();
  return -(VPadding() + (t ? t->MyClientTop : 0) + GetExtraVOffs() + FTop);
}

void TRVTableCellData::GetOrigin(int& ALeft, int& ATop) {
  ALeft = ATop = 0;
  TRVTableItemInfo* t = GetTable();
  auto* doc = t ? dynamic_cast<TCustomRVFormattedData*>(t->Rows().FMainRVData) : nullptr;
  if (!doc) return;
  int ol = 0, ot = 0, il = 0, it = 0;
  doc->GetOrigin(ol, ot);
  const int no = t->GetMyItemNo();
  if (no >= 0) doc->GetItemCoords(no, il, it);
  ALeft = il + HPadding() + ol + FLeft;
  ATop = it + VPadding() + ot + FTop + GetExtraVOffs();
}

void TRVTableCellData::ResetSubCoords() {
  TRVItemFormattedData::ResetSubCoords();
  if (auto* p = dynamic_cast<TCustomRVFormattedData*>(GetParentData())) p->ResetSubCoords();
  if (TRVTableItemInfo* t = GetTable()) t->ResetSubCoords();
}

}  // namespace richtext
