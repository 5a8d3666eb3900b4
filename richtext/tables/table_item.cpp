// The table item: construction, the structure operations the RTF import
// calls, the properties and their defaults, and the hooks by which the
// document that holds the table drives it.
#include <algorithm>
#include <cstring>

#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/table.h"

namespace richtext {

namespace {

[[noreturn]] void BadIndex() { throw EDuvoZareError(u"Invalid row or column index"); }

std::unique_ptr<TCustomRVItemInfo> NewTable(TCustomRVData* RVData) {
  return std::make_unique<TRVTableItemInfo>(RVData);
}

// Registered with the library: any program that links tables reads them.
const bool registered = (RegisterTableItemClass(), true);

}  // namespace

void RegisterTableItemClass() { RegisterItemClass(rvsnTable, NewTable); }

TRVTableItemInfo::TRVTableItemInfo(TCustomRVData* RVData) : TRVFullLineItemInfo(RVData) {
  (void)registered;
  Init(1, 1, RVData);
  State |= TableStateBit(rvtsJustCreated);
}

TRVTableItemInfo::TRVTableItemInfo(int nRows, int nCols, TCustomRVData* AMainRVData)
    : TRVFullLineItemInfo(AMainRVData) {
  Init(nRows, nCols, AMainRVData);
  State |= TableStateBit(rvtsJustCreated);
}

TRVTableItemInfo::~TRVTableItemInfo() { Fmt.Clear(); }

void TRVTableItemInfo::Init(int nRows, int nCols, TCustomRVData* AMainRVData) {
  StyleNo = rvsnTable;
  FRows = std::make_unique<TRVTableRows>(std::max(0, nRows), std::max(0, nCols), AMainRVData, this);
  for (int i = 0; i < kTableColorCount; ++i) FColors[i] = GetDefaultColorValue(TRVTableColorProperty(i));
  Options = TableOpt(rvtoEditing) | TableOpt(rvtoRowSizing) | TableOpt(rvtoColSizing) | TableOpt(rvtoRowSelect) |
            TableOpt(rvtoColSelect);
  PrintOptions = TablePrintOpt(rvtoHalftoneBorders) | TablePrintOpt(rvtoRowsSplit);
  TextRowSeparator = TextColSeparator = u"\r\n";
  VisibleBorders.SetAll(true);
}

TColor TRVTableItemInfo::GetDefaultColorValue(TRVTableColorProperty c) {
  switch (c) {
    case rvtcColor: return clWindow;
    case rvtcBorderColor:
    case rvtcCellBorderColor:
    case rvtcVRuleColor:
    case rvtcHRuleColor: return clWindowText;
    case rvtcBorderLightColor:
    case rvtcCellBorderLightColor: return clBtnHighlight;
    default: return clNone;
  }
}

TRVStyle* TRVTableItemInfo::GetRVStyle() const {
  return FRows->FMainRVData ? FRows->FMainRVData->GetRVStyle() : nullptr;
}

// ---------------------------------------------------------------- structure

TRVTableCellData* TRVTableItemInfo::GetCell(int Row, int Col) const {
  const TRVTableRow& row = FRows->GetItem(Row);
  if (Col < 0 || Col >= row.Count()) rtl::ThrowListIndexError(Col);
  return row[Col];
}

void TRVTableItemInfo::InsertRows(int Index, int Count, int CopyIndex, bool) {
  if (Index < 0 || Index > RowCount() || CopyIndex < -1 || CopyIndex >= RowCount()) BadIndex();
  FRows->InsertRows(Index, Count, CopyIndex, false);
  Changed();
}

void TRVTableItemInfo::InsertCols(int Index, int Count, int CopyIndex, bool) {
  if (Index < 0 || Index > ColCount() || CopyIndex < -1 || CopyIndex >= ColCount()) BadIndex();
  FRows->InsertCols(Index, Count, CopyIndex, false);
  Changed();
}

void TRVTableItemInfo::DeleteRows(int Index, int Count, bool DecreaseHeight) {
  if (RowCount() == 0) return;
  if (Index < 0 || Index >= RowCount() || Count <= 0 || (Index == 0 && Count > RowCount())) BadIndex();
  FRows->DeleteRows(Index, Count, DecreaseHeight);
  Changed();
}

void TRVTableItemInfo::DeleteCols(int Index, int Count, bool DecreaseWidth) {
  if (RowCount() == 0) return;
  if (Index < 0 || Index >= ColCount() || Count <= 0 || (Index == 0 && Count > ColCount())) BadIndex();
  FRows->DeleteCols(Index, Count, DecreaseWidth);
  Changed();
}

void TRVTableItemInfo::DeleteEmptyRows() {
  for (int r = RowCount() - 1; r >= 0; --r) {
    const TRVTableRow& row = Rows()[r];
    if (std::all_of(row.Cells.begin(), row.Cells.end(), [](const auto& c) { return !c; })) DeleteRows(r, 1, false);
  }
}

void TRVTableItemInfo::DeleteEmptyCols() {
  if (RowCount() == 0) return;
  for (int c = ColCount() - 1; c >= 0; --c) {
    bool empty = true;
    for (int r = 0; r < RowCount() && empty; ++r) empty = !GetCell(r, c);
    if (empty) DeleteCols(c, 1, false);
  }
}

void TRVTableItemInfo::MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) {
  struct Mark {
    TRVTableItemInfo& t;
    ~Mark() { t.Changed(); }
  } mark{*this};
  FRows->MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC, true);
}

// ---------------------------------------------------------------- properties

int32_t TRVTableItemInfo::CellPadding() const {
  return static_cast<int32_t>(rtl::Round((double(FCellHPadding) + FCellVPadding) / 2));
}

void TRVTableItemInfo::SetCellPadding(int32_t v) {
  if (State & TableStateBit(rvtsInserted)) return SetTablePropertyByName("CellPadding", v);
  FCellHPadding = FCellVPadding = v;
}

void TRVTableItemInfo::SetColor(TRVTableColorProperty c, TColor v) {
  static const char* const names[kTableColorCount] = {
      "Color",           "BorderColor",      "BorderLightColor", "CellBorderColor", "CellBorderLightColor",
      "HeadingRowColor", "LastRowColor",     "OddRowsColor",     "EvenRowsColor",   "FirstColumnColor",
      "LastColumnColor", "OddColumnsColor",  "EvenColumnsColor", "VRuleColor",      "HRuleColor"};
  if (State & TableStateBit(rvtsInserted)) return SetTablePropertyByName(names[c], static_cast<int32_t>(v));
  FColors[c] = v;
}

void TRVTableItemInfo::SetInt(int32_t& Field, int32_t Value, const char* Name) {
  if (State & TableStateBit(rvtsInserted)) return SetTablePropertyByName(Name, Value);
  Field = Value;
}

void TRVTableItemInfo::SetTablePropertyByName(const std::string& Name, int32_t Value) {
  const bool inserted = State & TableStateBit(rvtsInserted);
  State &= static_cast<TRVTableStates>(~TableStateBit(rvtsInserted));
  struct Restore {
    TRVTableItemInfo& t;
    bool inserted;
    ~Restore() {
      if (inserted) t.State |= TableStateBit(rvtsInserted);
      t.Changed();
    }
  } restore{*this, inserted};
  struct Entry {
    const char* name;
    void (TRVTableItemInfo::*set)(int32_t);
  };
  static const Entry entries[] = {
      {"BestWidth", &TRVTableItemInfo::SetBestWidth},         {"BorderWidth", &TRVTableItemInfo::SetBorderWidth},
      {"BorderHSpacing", &TRVTableItemInfo::SetBorderHSpacing}, {"BorderVSpacing", &TRVTableItemInfo::SetBorderVSpacing},
      {"CellBorderWidth", &TRVTableItemInfo::SetCellBorderWidth}, {"CellHSpacing", &TRVTableItemInfo::SetCellHSpacing},
      {"CellVSpacing", &TRVTableItemInfo::SetCellVSpacing},   {"CellHPadding", &TRVTableItemInfo::SetCellHPadding},
      {"CellVPadding", &TRVTableItemInfo::SetCellVPadding},   {"CellPadding", &TRVTableItemInfo::SetCellPadding},
      {"HRuleWidth", &TRVTableItemInfo::SetHRuleWidth},       {"VRuleWidth", &TRVTableItemInfo::SetVRuleWidth},
      {"Opacity", &TRVTableItemInfo::SetOpacity},             {"HeadingRowCount", &TRVTableItemInfo::SetHeadingRowCount},
      {"RowBandSize", &TRVTableItemInfo::SetRowBandSize},     {"ColBandSize", &TRVTableItemInfo::SetColBandSize},
  };
  for (const Entry& e : entries)
    if (Name == e.name) return (this->*e.set)(Value);
  for (int c = 0; c < kTableColorCount; ++c) {
    const TRVTableColorProperty p = TRVTableColorProperty(c);
    static const char* const names[kTableColorCount] = {
        "Color",           "BorderColor",     "BorderLightColor", "CellBorderColor", "CellBorderLightColor",
        "HeadingRowColor", "LastRowColor",    "OddRowsColor",     "EvenRowsColor",   "FirstColumnColor",
        "LastColumnColor", "OddColumnsColor", "EvenColumnsColor", "VRuleColor",      "HRuleColor"};
    if (Name == names[c]) return SetColor(p, static_cast<TColor>(Value));
  }
}

// A covered position has no cell to take the value: nothing is written.
void TRVTableItemInfo::SetCellBestWidth(int32_t Value, int Row, int Col) {
  if (TRVTableCellData* cell = GetCell(Row, Col)) cell->BestWidth = Value;
  Changed();
}
void TRVTableItemInfo::SetCellBestHeight(int32_t Value, int Row, int Col) {
  if (TRVTableCellData* cell = GetCell(Row, Col)) cell->BestHeight = Value;
  Changed();
}
void TRVTableItemInfo::SetCellVAlign(TRVCellVAlign Value, int Row, int Col) {
  if (TRVTableCellData* cell = GetCell(Row, Col)) cell->VAlign = Value;
  Changed();
}
void TRVTableItemInfo::SetCellColor(TColor Value, int Row, int Col) {
  if (TRVTableCellData* cell = GetCell(Row, Col)) cell->Color = Value;
  Changed();
}
void TRVTableItemInfo::SetRowVAlign(TRVCellVAlign Value, int Row) { Rows().GetItem(Row).VAlign = Value; }

// ---------------------------------------------------------------- queries

TColor TRVTableItemInfo::GetCellColor(int Row, int Col, bool UseTableColor, bool UseParentBackground) {
  const TRVTableCellData* cell = GetCell(Row, Col);
  TColor c = cell && cell->Color != clNone ? cell->Color : clNone;
  if (c == clNone && UseTableColor) c = GetColor(rvtcColor);
  if (c == clNone && UseParentBackground && dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData))
    c = FRows->FMainRVData->GetColor();
  return c;
}

bool TRVTableItemInfo::IsCellTransparent(int Row, int Col) {
  const TRVTableCellData* cell = GetCell(Row, Col);
  return GetCellColor(Row, Col, false, false) == clNone || (cell && cell->Opacity < 100000);
}

bool TRVTableItemInfo::IsCleanRowEnd(int ARow) const {
  if (ARow == RowCount()) return true;
  for (int c = ColCount() - 1; c >= 0;) {
    int mr = 0, mc = 0;
    const TRVTableCellData* cell = FRows->GetMainCell(ARow, c, mr, mc);
    if (mr + cell->FRowSpan - 1 > ARow) return false;
    c = mc - 1;
  }
  return true;
}

bool TRVTableItemInfo::CanUseHeadingRowCount() const {
  const int h = std::min(HeadingRowCount(), RowCount());
  return h > 0 && IsCleanRowEnd(h - 1);
}

int TRVTableItemInfo::GetRealHeadingRowCount() const {
  return CanUseHeadingRowCount() ? std::min(HeadingRowCount(), RowCount()) : 0;
}

int TRVTableItemInfo::GetMyItemNo() {
  TCustomRVData* doc = FRows->FMainRVData;
  if (!doc) return -1;
  if (CachedItemNo >= 0 && CachedItemNo < doc->ItemCount() && doc->GetItem(CachedItemNo) == this) return CachedItemNo;
  CachedItemNo = doc->GetItemNo(this);
  return CachedItemNo;
}

void TRVTableItemInfo::GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const {
  auto* cell = const_cast<TRVTableCellData*>(Cell);
  if (cell->FCachedRow >= 0 && cell->FCachedRow < RowCount() && cell->FCachedCol >= 0 &&
      cell->FCachedCol < Rows()[cell->FCachedRow].Count() && GetCell(cell->FCachedRow, cell->FCachedCol) == Cell) {
    Row = cell->FCachedRow;
    Col = cell->FCachedCol;
    return;
  }
  Row = Col = -1;
  for (int r = 0; r < RowCount(); ++r) {
    const TRVTableRow& row = Rows()[r];
    for (int c = 0; c < row.Count(); ++c)
      if (row[c] == Cell) {
        Row = cell->FCachedRow = r;
        Col = cell->FCachedCol = c;
        return;
      }
  }
}

int TRVTableStoreSubRVData::Compare(const TRVStoreSubRVData& Other) const {
  const auto& o = static_cast<const TRVTableStoreSubRVData&>(Other);
  return Row != o.Row ? Row - o.Row : Col - o.Col;
}

bool TRVTableItemInfo::NextCell(int& Row, int& Col, bool Backwards) const {
  int r = Row, c = Col;
  const int n = ColCount();
  for (;;) {
    if (Backwards) {
      if (--c < 0) {
        if (--r < 0) return false;
        c = n - 1;
      }
    } else if (++c >= n) {
      if (++r >= RowCount()) return false;
      c = 0;
    }
    if (FRows->Cell(r, c)) {
      Row = r;
      Col = c;
      return true;
    }
  }
}

TCustomRVData* TRVTableItemInfo::GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState, int Position) {
  if (RowCount() == 0 || ColCount() == 0) {
    StoreState.reset();
    return nullptr;
  }
  int r = 0, c = 0;
  switch (Position) {
    case rvdFirst: break;
    case rvdLast:
      r = RowCount() - 1;
      c = ColCount() - 1;
      if (!FRows->Cell(r, c) && !NextCell(r, c, true)) {
        StoreState.reset();
        return nullptr;
      }
      break;
    case rvdNext:
    case rvdPrev: {
      auto* at = dynamic_cast<TRVTableStoreSubRVData*>(StoreState.get());
      if (!at) return nullptr;
      r = at->Row;
      c = at->Col;
      if (!NextCell(r, c, Position == rvdPrev)) return nullptr;
      at->Row = r;
      at->Col = c;
      return FRows->Cell(r, c);
    }
    default:  // no cell is ever chosen for editing here
      StoreState.reset();
      return nullptr;
  }
  StoreState = std::make_unique<TRVTableStoreSubRVData>(r, c);
  return FRows->Cell(r, c);
}

// ---------------------------------------------------------------- hooks

bool TRVTableItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpCanSaveUnicode:
    case rvbpAlwaysInText:
    case rvbpHasSubRVData:
    case rvbpNoHTML_P: return true;
    case rvbpDocXInRun: return false;
    default: return TRVFullLineItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTableItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  // A table is never printed as a picture.
  return Prop != rvbpPrintToBMP && TRVFullLineItemInfo::GetBoolValueEx(Prop, RVStyle);
}

void TRVTableItemInfo::Inserting(TCustomRVData* RVData, std::string& Text, bool Safe) {
  FRows->FMainRVData = RVData;
  if (RVData) State |= TableStateBit(rvtsInserted);
  else State &= static_cast<TRVTableStates>(~TableStateBit(rvtsInserted));
  // No document of this program is editable.
  State &= static_cast<TRVTableStates>(~TableStateBit(rvtsEditMode));
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells) {
      if (!cell) continue;
      if (cell->ItemCount() == 0) cell->AddNL(u"", 0, 0);
      cell->FList = row.get();
      cell->TCustomRVData::Inserting(cell.get(), Safe);
    }
  TRVFullLineItemInfo::Inserting(RVData, Text, Safe);
}

void TRVTableItemInfo::Inserted(TCustomRVData* RVData, int ItemNo) {
  TRVFullLineItemInfo::Inserted(RVData, ItemNo);
  if (!(State & TableStateBit(rvtsJustCreated))) return;
  struct Clear {
    TRVTableItemInfo& t;
    ~Clear() { t.State &= static_cast<TRVTableStates>(~TableStateBit(rvtsJustCreated)); }
  } clear{*this};
  if (RVData && !(RVData->GetFlags() & FlagBit(rvflRoot))) {
    std::unique_ptr<TRVStoreSubRVData> location;
    if (RVData->GetParentInfo(location) < 0) return;
  }
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells) {
      if (!cell) continue;
      for (int i = 0; i < cell->ItemCount(); ++i) {
        cell->DoOnAddSpecialItem(i);
        cell->GetItem(i)->Inserted(cell.get(), i);
      }
    }
}

void TRVTableItemInfo::BeforeLoading(int FileFormat) {
  if (FileFormat == rvlfRTF || FileFormat == rvlfRVF || FileFormat == rvlfOther)
    State &= static_cast<TRVTableStates>(~TableStateBit(rvtsJustCreated));
}

void TRVTableItemInfo::AfterLoading(int FileFormat) {
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells) {
      if (!cell) continue;
      for (int i = 0; i < cell->ItemCount(); ++i) {
        cell->DoOnAddSpecialItem(i);
        cell->GetItem(i)->AfterLoading(FileFormat);
      }
    }
}

void TRVTableItemInfo::Hiding() {
  TRVFullLineItemInfo::Hiding();
  Fmt.Clear();
}

void TRVTableItemInfo::ResetSubCoords() {
  if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->FMainRVData)) {
    const int no = GetMyItemNo();
    if (no >= 0) doc->GetItemClientCoords(no, MyClientLeft, MyClientTop);
  }
}

void TRVTableItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& Data) {
  TRVFullLineItemInfo::MarkStylesInUse(Data);
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells)
      if (cell) cell->DoMarkStylesInUse(Data);
}

void TRVTableItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& Data) {
  TRVFullLineItemInfo::UpdateStyles(Data);
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells)
      if (cell) cell->DoUpdateStyles(Data);
}

void TRVTableItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool Recursive) {
  TRVFullLineItemInfo::ConvertToDifferentUnits(NewUnits, RVStyle, Recursive);
  for (auto& row : FRows->Items)
    for (auto& cell : row->Cells)
      if (cell) cell->ConvertToDifferentUnits(NewUnits, RVStyle, Recursive);
  for (int32_t* f : {&FBorderWidth, &FBorderVSpacing, &FBorderHSpacing, &FCellBorderWidth, &FCellHPadding,
                     &FCellVPadding, &FVRuleWidth, &FHRuleWidth, &FCellVSpacing, &FCellHSpacing})
    *f = RVStyle.GetAsDifferentUnits(*f, NewUnits);
  if (FBestWidth > 0) FBestWidth = RVStyle.GetAsDifferentUnits(FBestWidth, NewUnits);
  Changed();
}

}  // namespace richtext
