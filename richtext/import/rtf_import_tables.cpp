// Tables from RTF. RTF describes a table row by row, each row with its own
// cell boundaries; the importer keeps the sorted list of every boundary seen
// so far, inserts a column where a row brings a new one and merges cells so
// that each row keeps its own cell widths. A row's cells are read into a
// one-row collecting table first and moved into the real cells at the row's
// end. Nested tables are read inside collecting cells, through the stack of
// open tables.
#include <algorithm>
#include <cmath>

#include "richtext/import/base_lists.h"
#include "richtext/import/rtf_import.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/rv_data.h"
#include "richtext/model/rv_item.h"
#include "richtext/tables/table.h"

namespace richtext {

struct TTableSubDataInfo : TSubDataInfo {
  bool HasBookmark = false;
  std::u16string BookmarkName;
  TRVIntegerList HRules;  // column boundaries in twips; the first is the left edge
  std::unique_ptr<TRVTableItemInfo> table;
  std::unique_ptr<TRVTableItemInfo> lastrow;  // the row being read, one cell per RTF cell and a spare
  TRVRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false;
  int64_t VSpacingTw = 0, VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0, HSpacingTw = 0;
  int64_t CellHPaddingTw = 0, CellVPaddingTw = 0, CellHPaddingCount = 0, CellVPaddingCount = 0;
  int32_t BestWidth = 0;
  int64_t BorderWidthTw = 0, BorderCount = 0, CellBorderWidthTw = 0, CellBorderCount = 0, CellCount = 0;
  bool UseHSpacing = false, UseCellVSpacing = false, UseBorderVSpacing = false, UsePrevBottomSpacing = false;
  bool Word2000 = false, CellFlatBorder = true, DuvoZareSpecial = false;
  bool RowFinished = false, IsLastRow = false, Hidden = true, PageBreakBefore = false;
};

namespace {

[[noreturn]] void TooLarge() { throw EDuvoZareError(u"RTF table is too large"); }

const TRVRTFBorderSide* BorderOf(const TRVRTFParaBorder& b, TRVRTFSide s) {
  const TRVRTFBorderSide* side = b.FindSide(s);
  return side && side->BorderType != 0 ? side : nullptr;
}

TColor ColorOf(const TRVRTFParaBorder& b, TRVRTFSide first, TRVRTFSide second) {
  if (auto* s = BorderOf(b, first)) return s->Color;
  if (auto* s = BorderOf(b, second)) return s->Color;
  return clNone;
}

TRVAlignment ParaAlignment(TRVRTFAlignment a) {
  switch (a) {
    case rtf_al_Right: return rvaRight;
    case rtf_al_Center: return rvaCenter;
    default: return rvaLeft;
  }
}

int32_t RoundDiv(int64_t sum, int64_t count) {
  return count == 0 ? 0 : static_cast<int32_t>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

// One RTF cell of the row being built: its properties and right boundary.
struct RowCell {
  const TRVRTFCellProperties* props;
  int32_t right;
};

// The row's cells in order, one for each cell read. Boundaries never go
// left of the one before (a decreasing one is taken 2 twips right of it),
// and a cell read beyond the row's definitions gets a boundary one
// last-cell width further right, so that its text has a column to go to.
std::vector<RowCell> RowCells(const TRVRTFRowProperties& P, int cellsRead, int32_t left) {
  std::vector<RowCell> cells;
  static const TRVRTFCellProperties plain;
  const int n = std::max(static_cast<int>(P.CellProps.size()), cellsRead);
  int32_t prev = left;
  int32_t lastWidth = 1440;
  for (int k = 0; k < n; ++k) {
    const bool defined = k < static_cast<int>(P.CellProps.size());
    const TRVRTFCellProperties* props = defined ? P.CellProps[size_t(k)].get() : (cells.empty() ? &plain : cells.back().props);
    int64_t right = defined ? props->RightBoundaryTw : int64_t{prev} + lastWidth;
    if (right < int64_t{prev} + 2) right = int64_t{prev} + 2;
    right = std::min<int64_t>(right, INT32_MAX / 2);
    if (defined && right - prev >= 2) lastWidth = static_cast<int32_t>(right - prev);
    cells.push_back({props, static_cast<int32_t>(right)});
    prev = static_cast<int32_t>(right);
  }
  return cells;
}

}  // namespace

TTableSubDataInfo* TRVRTFReaderProperties::TopTable() const {
  return SubDataList.empty() ? nullptr : dynamic_cast<TTableSubDataInfo*>(SubDataList.back().get());
}

void TRVRTFReaderProperties::HandleReaderTable(TRVRTFReader&, TRVRTFTableEventKind WhatHappens, bool& Processed) {
  Processed = true;
  if (WhatHappens == rvf_tbl_TableStart) return TableStart();
  TTableSubDataInfo* d = TopTable();
  if (!d) return;
  switch (WhatHappens) {
    case rvf_tbl_CellEnd: TableCellEnd(); break;
    case rvf_tbl_RowEnd: TableRowEnd(); break;
    case rvf_tbl_TableEnd:
      if (!d->RowFinished) {
        Processed = false;
        return;
      }
      TableEnd(WhatHappens);
      break;
    default: TableEnd(WhatHappens); break;
  }
}

void TRVRTFReaderProperties::NoteCellItem() {
  TTableSubDataInfo* d = TopTable();
  if (!d || CurrentCol < 0 || CurrentCol >= d->lastrow->ColCount() || CurrentRVData != d->lastrow->GetCell(0, CurrentCol))
    return;
  if (CurrentCol == 0 && CurrentRVData->ItemCount() == 0 && Reader->RTFState().ParaProps.PageBreakBefore)
    d->PageBreakBefore = true;
  d->RowFinished = false;
}

void TRVRTFReaderProperties::TableStart() {
  int depth = 0;
  for (auto& rec : SubDataList)
    if (dynamic_cast<TTableSubDataInfo*>(rec.get())) ++depth;
  if (depth >= kMaxTableDepth) TooLarge();
  auto d = std::make_unique<TTableSubDataInfo>();
  d->table = TRVTableItemInfo::CreateEx(0, 0, CurrentRVData);
  TRVTableItemInfo& t = *d->table;
  if (PageBreak && PageBreakRVData == CurrentRVData) {
    t.SetPageBreakBefore(true);
    PageBreak = false;
    PageBreakRVData = nullptr;
  }
  d->HasBookmark = HasBookmark;
  d->BookmarkName = std::move(FBookmarkName);
  HasBookmark = false;
  FBookmarkName.clear();
  t.BeforeLoading(rvlfRTF);
  t.SetColor(rvtcColor, clNone);
  t.BorderStyle = rvtbRaisedColor;
  t.CellBorderStyle = rvtbLoweredColor;
  for (auto c : {rvtcBorderColor, rvtcBorderLightColor, rvtcCellBorderColor, rvtcCellBorderLightColor})
    t.SetColor(c, clWindowText);
  // A row kept from a table that ended at its marked last row already
  // holds the first cell of this table: it is taken as it is.
  const bool kept = LastRowForNewTable != nullptr;
  d->lastrow = kept ? std::move(LastRowForNewTable) : TRVTableItemInfo::CreateEx(1, 1, CurrentRVData);
  d->lastrow->BeforeLoading(rvlfRTF);
  d->ParentRow = CurrentRow;
  d->ParentCol = CurrentCol;
  d->PrevRVData = CurrentRVData;
  CurrentRow = 0;
  CurrentCol = 0;
  CurrentRVData = d->lastrow->GetCell(0, 0);
  if (!kept) CurrentRVData->Clear();
  SubDataList.push_back(std::move(d));
}

void TRVRTFReaderProperties::TableCellEnd() {
  TTableSubDataInfo* d = TopTable();
  if (!Reader->RTFState().CharProps.Hidden) d->Hidden = false;
  if (d->IsLastRow) {
    d->IsLastRow = false;
    // The kept row already holds this cell's text, in its cell 0.
    TableEnd(rvf_tbl_TableLastRowEnd);
    TableStart();
    d = TopTable();
  }
  TRVTableItemInfo& L = *d->lastrow;
  if (CurrentRVData->ItemCount() == 0) {
    const std::u16string empty;
    AddText(&empty, nullptr, rtf_ts_NewPara);
  }
  ++CurrentCol;
  if (CurrentCol >= kMaxTableColumns) TooLarge();
  if (L.ColCount() <= CurrentCol) L.Rows().InsertCols(L.ColCount(), 1, -1, false);
  CurrentRVData = L.GetCell(0, CurrentCol);
  CurrentRVData->Clear();
}

void TRVRTFReaderProperties::TableRowEnd() {
  TTableSubDataInfo* d = TopTable();
  BuildRow(*d);
  if (!Reader->RTFState().CharProps.Hidden) d->Hidden = false;
  d->RowFinished = true;
  ++CurrentRow;
  CurrentCol = 0;
  d->lastrow->Rows().Reset(1, 1);
  d->IsLastRow = Reader->RTFState().RowProps().LastRow;
  d->PageBreakBefore = false;
  CurrentRVData = d->lastrow->GetCell(0, 0);
  CurrentRVData->Clear();
}

void TRVRTFReaderProperties::BuildRow(TTableSubDataInfo& d) {
  TRVTableItemInfo& T = *d.table;
  TRVTableItemInfo& L = *d.lastrow;
  TRVTableRows& rows = T.Rows();
  const int r = CurrentRow;
  const TRVRTFRowProperties& P = Reader->RTFState().RowProps();
  TRVIntegerList& H = d.HRules;
  auto conv = [&](int64_t tw) { return RVStyle->TwipsToUnits(static_cast<int>(std::clamp<int64_t>(tw, -INT32_MAX / 2, INT32_MAX / 2))); };

  int32_t leftTw = P.LeftTw;
  // Step 8: a left edge right of the first boundary is taken just before it.
  if (!P.CellProps.empty() && leftTw > P.CellProps[0]->RightBoundaryTw + 1) leftTw = P.CellProps[0]->RightBoundaryTw - 10;
  const std::vector<RowCell> cells = RowCells(P, CurrentCol, leftTw);
  const int ncells = static_cast<int>(cells.size());
  if (ncells + 1 >= kMaxTableColumns) TooLarge();
  if (int64_t{T.RowCount() + 1} * std::max(T.ColCount(), ncells + 2) > kMaxTableCells) TooLarge();
  for (const RowCell& c : cells)
    if (c.props->BestWidth != 0) d.Word2000 = true;

  auto merge = [&](int top, int left, int cs, int rs) {
    if (cs < 1 || rs < 1 || (cs == 1 && rs == 1)) return;
    rows.MergeCells(top, left, cs, rs, true, false);
  };
  auto cell = [&](int row, int col) -> TRVTableCellData* {
    return row < T.RowCount() && col < rows[row].Count() ? rows[row][col] : nullptr;
  };
  auto reset = [&](int row, int col) {
    TRVTableCellData* c = cell(row, col);
    if (!c) return;
    c->VisibleBorders.SetAll(false);
    c->Clear();
    c->AddNLR("", GetEmptyTextStyleNo(), GetEmptyParaStyleNo(rvaLeft, 0));
  };
  auto insertCol = [&](int at) {
    if (H.Count() > kMaxTableColumns || int64_t{T.RowCount()} * (T.ColCount() + 1) > kMaxTableCells) TooLarge();
    T.InsertCols(at, 1, -1, false);
  };
  // After column s was inserted to split a boundary, the rows above keep
  // their cells: each new cell joins its right neighbour.
  auto join = [&](int s) {
    if (s >= T.ColCount() - 2) return;
    for (int row = 0; row < r; ++row) {
      TRVTableCellData* c = cell(row, s);
      if (!c) continue;
      c->Clear();
      TRVTableCellData* nb = cell(row, s + 1);
      if (!nb) continue;
      c->AssignAttributesFrom(*nb, true, 1, 1);
      merge(row, s, nb->ColSpan() + 1, nb->RowSpan());
    }
  };
  auto boundaryIndex = [&](int32_t x) {
    int i = 0;
    while (i < H.Count() && H[i] < int64_t{x} - 1) ++i;
    return i;
  };
  auto isNew = [&](int32_t x, int i) { return i == H.Count() || H[i] > int64_t{x} + 1; };
  auto cellProps = [&](TRVTableCellData& c, const TRVRTFCellProperties& cp, int left, int right) {
    ++d.CellCount;
    c.Color = cp.Color;
    if (d.DuvoZareSpecial) c.BestHeight = cp.BestHeightTw > 0 ? conv(cp.BestHeightTw) : cp.BestHeightTw;
    else if (P.HeightTw > 0) c.BestHeight = conv(P.HeightTw);
    bool vis[4];
    for (int s = 0; s < 4; ++s) {
      const TRVRTFBorderSide* b = BorderOf(cp.Border, static_cast<TRVRTFSide>(s));
      vis[s] = b != nullptr;
      if (b) {
        ++d.CellBorderCount;
        d.CellBorderWidthTw += b->WidthTw;
      }
    }
    c.VisibleBorders.SetValues(vis[rtf_side_Left], vis[rtf_side_Top], vis[rtf_side_Right], vis[rtf_side_Bottom]);
    c.BorderColor = ColorOf(cp.Border, rtf_side_Left, rtf_side_Top);
    c.BorderLightColor = ColorOf(cp.Border, rtf_side_Right, rtf_side_Bottom);
    if (c.BorderColor != clNone && c.BorderLightColor != clNone && c.BorderColor != c.BorderLightColor)
      d.CellFlatBorder = false;
    if (d.DuvoZareSpecial) c.BestWidth = cp.BestWidth > 0 ? conv(cp.BestWidth) : cp.BestWidth;
    else if (d.Word2000) c.BestWidth = cp.BestWidth <= 0 ? cp.BestWidth / 50 : conv(cp.BestWidth);
    else c.BestWidth = conv(int64_t{H[right]} - H[left]);
    c.Rotation = cp.TextFlow == rtf_ctf_TopDown ? rvrot90 : cp.TextFlow == rtf_ctf_BottomUp ? rvrot270 : rvrotNone;
    c.VAlign = cp.VAlign == rtf_val_Bottom ? rvcBottom : cp.VAlign == rtf_val_Center ? rvcMiddle : rvcTop;
  };
  auto fill = [&](int row, int col, const RowCell& rc, int left, int right, int k) {
    TRVTableCellData* c = cell(row, col);
    if (!c) return;
    cellProps(*c, *rc.props, left, right);
    c->Clear();
    if (k < L.ColCount()) c->DrainFrom(L.GetCell(0, k));
  };

  // Step 1: the row, and columns for a row wider than the grid.
  T.InsertRows(T.RowCount(), 1, -1, false);
  const int wanted = std::max(L.ColCount(), ncells + 1);
  if (T.ColCount() < wanted) {
    const int first = T.ColCount();
    const int n = wanted + 1 - first;
    T.InsertCols(first, n, -1, false);
    if (r > 1) {
      merge(0, first, n, T.RowCount());
      reset(0, first);
    }
  }
  if (P.Heading) T.SetHeadingRowCount(T.RowCount());
  if (r == 0) {
    d.Alignment = P.Alignment;
    d.AlignmentDefined = P.AlignmentDefined;
  }
  // Step 4: spacing between rows and cells.
  auto sp = P.SpacingTw;
  auto used = P.UseSpacing;
  const auto border = [&](TRVRTFSide s) { return BorderOf(P.Border, s) != nullptr; };
  if (used[rtf_side_Top]) {
    if (r > 0) d.VSpacingTw += sp[rtf_side_Top];
    else {
      d.VBorderSpacing1Tw = sp[rtf_side_Top];
      d.UseBorderVSpacing = true;
      T.VisibleBorders.Top = border(rtf_side_Top);
      T.VisibleBorders.Left = border(rtf_side_Left);
      T.VisibleBorders.Right = border(rtf_side_Right);
    }
  }
  T.VisibleBorders.Bottom = border(rtf_side_Bottom);
  d.VSpacingTw += d.VBorderSpacing2Tw;
  if ((used[rtf_side_Left] && sp[rtf_side_Left] >= 0) || (used[rtf_side_Right] && sp[rtf_side_Right] >= 0))
    d.UseHSpacing = true;
  if (r > 0 && ((used[rtf_side_Top] && sp[rtf_side_Top] >= 0) || d.UsePrevBottomSpacing)) d.UseCellVSpacing = true;
  d.UsePrevBottomSpacing = used[rtf_side_Bottom] && sp[rtf_side_Bottom] >= 0;
  for (int s = 0; s < 4; ++s)
    if (sp[size_t(s)] < 0) used[size_t(s)] = false;
  if (used[rtf_side_Bottom]) d.VBorderSpacing2Tw = sp[rtf_side_Bottom];
  for (TRVRTFSide s : {rtf_side_Left, rtf_side_Right}) {
    if (used[s]) d.HSpacingTw += sp[s];
    else if (P.UsePadding[s]) d.HSpacingTw += int64_t{P.GapHTw} - P.PaddingTw[s];
  }
  // Step 5: row borders and cell padding.
  for (int s = 0; s < 4; ++s)
    if (auto* b = BorderOf(P.Border, static_cast<TRVRTFSide>(s))) {
      d.BorderWidthTw += b->WidthTw;
      ++d.BorderCount;
    }
  // Without its own left and right padding a row's cells keep half the gap
  // between cells on each side, as Word lays them out; otherwise the texts
  // of neighbouring cells would touch.
  for (TRVRTFSide s : {rtf_side_Left, rtf_side_Right}) {
    if (P.UsePadding[s]) d.CellHPaddingTw += P.PaddingTw[s];
    else if (P.GapHTw > 0) d.CellHPaddingTw += P.GapHTw;
    ++d.CellHPaddingCount;
  }
  for (TRVRTFSide s : {rtf_side_Top, rtf_side_Bottom}) {
    if (P.UsePadding[s]) d.CellVPaddingTw += P.PaddingTw[s];
    ++d.CellVPaddingCount;
  }
  // Step 6: the first kind of preferred width given wins, then the largest.
  if (P.DuvoZareSpecial) {
    d.BestWidth = P.BestWidth;
    d.DuvoZareSpecial = true;
  } else if ((d.BestWidth <= 0 && P.BestWidth < d.BestWidth) || (d.BestWidth >= 0 && P.BestWidth > d.BestWidth)) {
    d.BestWidth = P.BestWidth;
  }
  // Step 7: the table's border colours.
  if (TColor light = ColorOf(P.Border, rtf_side_Left, rtf_side_Top); light != clNone)
    T.SetColor(rvtcBorderLightColor, light);
  if (TColor dark = ColorOf(P.Border, rtf_side_Right, rtf_side_Bottom); dark != clNone)
    T.SetColor(rvtcBorderColor, dark);
  rows[r].KeepTogether = P.KeepTogether;
  rows[r].PageBreakBefore = d.PageBreakBefore;

  if (r == 0) {
    H.Clear();
    H.Add(leftTw);
    for (const RowCell& c : cells) H.Add(c.right);
    for (int k = 0; k < ncells; ++k) {
      if (k > 0 && cells[size_t(k)].props->HMerge == rtf_cm_Merged) {
        int m = 0, mc = 0;
        if (rows.GetMainCell(0, k - 1, m, mc)) merge(m, mc, k - mc + 1, 1);
      }
      fill(0, k, cells[size_t(k)], k, k + 1, k);
    }
    return;
  }

  // Step 12: later rows.
  int p = boundaryIndex(leftTw);
  if (p > 0 && p == H.Count()) {
    // The row starts right of every boundary.
    if (H.Count() + 2 > kMaxTableColumns) TooLarge();
    H.Add(leftTw);
    insertCol(p - 1);
    insertCol(p - 1);
    merge(0, p, 1, r);
    reset(0, p);
    join(p - 1);
    merge(r, 0, p, 1);
    reset(r, 0);
    if (TRVTableCellData* c = cell(r, 0)) c->BestWidth = conv(int64_t{H[p]} - H[0] - 2 * int64_t{P.GapHTw});
  } else if (p > 0) {
    if (isNew(leftTw, p)) {
      H.Insert(p, leftTw);
      insertCol(p - 1);
      reset(r, p - 1);
      join(p - 1);
    }
    merge(r, 0, p, 1);
    if (TRVTableCellData* c = cell(r, 0)) c->BestWidth = conv(int64_t{H[p]} - H[0]);
    reset(r, 0);
  } else if (isNew(leftTw, 0)) {
    // The row starts left of the table.
    H.Insert(0, leftTw);
    insertCol(0);
    if (TRVTableCellData* c = cell(r, 0)) {
      c->Clear();
      if (TRVTableCellData* next = cell(r, 1)) c->AssignAttributesFrom(*next, true, 1, 1);
    }
    merge(0, 0, 1, r);
    reset(0, 0);
  }
  int c = p;
  for (int k = 0; k < ncells; ++k) {
    const RowCell& rc = cells[size_t(k)];
    const int32_t next = k + 1 < ncells ? cells[size_t(k) + 1].right : rc.right;
    int32_t right = rc.right;
    if (rc.props->HMerge == rtf_cm_First)
      right = c < H.Count() - 1 ? std::min(H[c + 1], next) : next;
    int q = boundaryIndex(right);
    if (q == H.Count()) {
      insertCol(q - 1);
      H.Add(right);
      merge(0, q - 1, 1, r);
      if (TRVTableCellData* top = cell(0, q - 1)) top->BestWidth = conv(int64_t{H[q]} - H[q - 1]);
      reset(0, q - 1);
    } else if (isNew(right, q)) {
      H.Insert(q, right);
      try {
        insertCol(q - 1);
      } catch (const EDuvoZareError&) {
        throw;
      } catch (...) {
        // A refused split leaves the grid as it was.
      }
      join(q - 1);
    }
    if (q <= c) continue;  // a cell of no width (its boundary is already behind)
    merge(r, c, q - c, 1);
    int m = 0, mc = 0;
    if (c > 0 && rc.props->HMerge == rtf_cm_Merged && rows.GetMainCell(r, c - 1, m, mc))
      merge(m, mc, q - mc, r - m + 1);
    if (rc.props->VMerge == rtf_cm_Merged) {
      if (TRVTableCellData* above = rows.GetMainCell(r - 1, c, m, mc))
        merge(m, mc, std::max(above->ColSpan(), q - mc), r - m + 1);
    }
    fill(r, c, rc, c, q, k);
    c = q;
  }
  for (int col = c; col < rows[r].Count(); ++col) reset(r, col);
}

void TRVRTFReaderProperties::TableEnd(TRVRTFTableEventKind Kind) {
  std::unique_ptr<TSubDataInfo> owned = std::move(SubDataList.back());
  SubDataList.pop_back();
  auto& d = static_cast<TTableSubDataInfo&>(*owned);
  TRVTableItemInfo& T = *d.table;
  const int defText = GetEmptyTextStyleNo(), defPara = GetEmptyParaStyleNo(rvaLeft, 0);

  // Finalize: the sums of the rows become table properties.
  {
    auto conv = [&](int64_t tw) {
      return RVStyle->TwipsToUnits(static_cast<int>(std::clamp<int64_t>(tw, -INT32_MAX / 2, INT32_MAX / 2)));
    };
    if (d.CellFlatBorder) T.CellBorderStyle = rvtbColor;
    if (T.GetColor(rvtcBorderColor) == T.GetColor(rvtcBorderLightColor)) T.BorderStyle = rvtbColor;
    if (useSingleCellPadding_) {
      T.SetCellPadding(conv(RoundDiv(d.CellHPaddingTw + d.CellVPaddingTw, d.CellHPaddingCount + d.CellVPaddingCount)));
    } else {
      T.SetCellHPadding(conv(RoundDiv(d.CellHPaddingTw, d.CellHPaddingCount)));
      T.SetCellVPadding(conv(RoundDiv(d.CellVPaddingTw, d.CellVPaddingCount)));
    }
    for (int r = 0; r < T.RowCount(); ++r)
      for (int c = 0; c < T.Rows()[r].Count(); ++c) {
        TRVTableCellData* cell = T.Rows()[r][c];
        if (!cell) continue;
        if (!d.DuvoZareSpecial && cell->BestWidth > 2 * T.CellHPadding()) cell->BestWidth -= 2 * T.CellHPadding();
        if (cell->ItemCount() == 0) cell->AddNLR("", defText, defPara);
      }
    if (d.DuvoZareSpecial) T.SetBestWidth(d.BestWidth <= 0 ? d.BestWidth : conv(d.BestWidth));
    else if (d.BestWidth < 0) T.SetBestWidth(d.BestWidth / 50);
    else if (d.BestWidth == 0) {
      if (ExplicitTableWidth && d.HRules.Count() > 0) T.SetBestWidth(conv(int64_t{d.HRules[d.HRules.Count() - 1]} - d.HRules[0]));
    } else if (d.BorderCount > 0) {
      T.SetBestWidth(conv(RoundDiv(int64_t{d.BestWidth} * d.BorderCount - d.BorderWidthTw, d.BorderCount)));
    } else {
      T.SetBestWidth(conv(d.BestWidth));
    }
    // Pixel borders never vanish when they are wider than 4 twips on average.
    auto borderWidth = [&](int64_t sum, int64_t count) {
      int v = conv(RoundDiv(sum, count));
      if (v == 0 && RVStyle->Units() == rvstuPixels && sum > 4 * count) v = 1;
      return v;
    };
    if (d.CellBorderCount > 0) T.SetCellBorderWidth(borderWidth(d.CellBorderWidthTw, d.CellBorderCount));
    if (d.BorderCount > 0) T.SetBorderWidth(borderWidth(d.BorderWidthTw, d.BorderCount));
    if (d.UsePrevBottomSpacing) d.UseBorderVSpacing = true;
    if (d.UseCellVSpacing && T.RowCount() > 1) T.SetCellVSpacing(conv(RoundDiv(d.VSpacingTw, T.RowCount() - 1)));
    else T.SetCellVSpacing(-T.CellBorderWidth());
    if (d.UseBorderVSpacing) T.SetBorderVSpacing(conv(d.VBorderSpacing1Tw + d.VBorderSpacing2Tw));
    else T.SetBorderVSpacing(-std::min(T.CellBorderWidth(), T.BorderWidth()));
    if (d.UseHSpacing) {
      T.SetCellHSpacing(conv(RoundDiv(d.HSpacingTw, std::max(1, T.RowCount()))));
      T.SetBorderHSpacing(T.CellHSpacing());
    } else {
      T.SetCellHSpacing(-T.CellBorderWidth());
      T.SetBorderHSpacing(-std::min(T.CellBorderWidth(), T.BorderWidth()));
    }
    if (!d.UseHSpacing && !d.UseCellVSpacing && !d.UseBorderVSpacing && T.BorderWidth() == T.CellBorderWidth()) {
      T.SetBorderWidth(0);
      T.SetBorderHSpacing(0);
      T.SetBorderVSpacing(0);
    }
    if (autoHideTableGridLines_) T.Options |= TableOpt(rvtoHideGridLines);
  }

  // The page break asked for in a collecting cell goes to the document
  // that receives the table; it waits there until the table is added.
  const bool asidePageBreak = PageBreak && PageBreakRVData == CurrentRVData;
  if (asidePageBreak) {
    PageBreak = false;
    PageBreakRVData = nullptr;
  }
  CurrentRow = d.ParentRow;
  CurrentCol = d.ParentCol;
  CurrentRVData = d.PrevRVData;

  if (d.HRules.Count() > 0 && T.RowCount() > 0) {
    const int spare = d.HRules.Count() - 1;
    if (spare >= 1 && T.ColCount() > spare) T.DeleteCols(spare, T.ColCount() - spare, false);
    T.ParaNo = GetEmptyParaStyleNo(ParaAlignment(d.AlignmentDefined ? d.Alignment : rtf_al_Left), d.HRules[0]);
  }
  const bool asideBookmark = HasBookmark;
  std::u16string asideName = std::move(FBookmarkName);
  HasBookmark = d.HasBookmark;
  FBookmarkName = d.BookmarkName;
  if (T.RowCount() > 0 && T.Rows()[0].Count() > 0) {
    T.DeleteEmptyRows();
    T.Hidden = d.Hidden;
    std::string raw;
    AddImportedItem(raw, std::move(d.table), rtf_ts_NewPara);
  }
  HasBookmark = false;
  FBookmarkName.clear();

  if (Kind == rvf_tbl_TableLastRowEnd) {
    LastRowForNewTable = std::move(d.lastrow);
  } else if (!d.RowFinished) {
    // Every collecting cell of the unfinished row is kept, in order, as
    // paragraphs of the document the table went to.
    TRVTableItemInfo& L = *d.lastrow;
    for (int k = 0; k < L.ColCount(); ++k) {
      TRVTableCellData* from = L.GetCell(0, k);
      if (!from) continue;
      std::vector<TCustomRVItemInfo*> items;
      for (int i = 0; i < from->ItemCount(); ++i) {
        // An item owns its checkpoint; the document it goes to links it anew.
        items.push_back(from->GetItem(i));
      }
      from->Items().Clear();
      from->Clear();
      for (size_t i = 0; i < items.size(); ++i) {
        std::unique_ptr<TCustomRVItemInfo> item(items[i]);
        if (i == 0) {
          item->SetSameAsPrev(false);
          item->SetBR(false);
        }
        std::string raw = item->ItemText;
        const TRVRTFPosition pos = item->SameAsPrev() ? rtf_ts_ContinuePara : item->BR() ? rtf_ts_NewLine : rtf_ts_NewPara;
        // No bookmark is pending here, so the item's own stays with it.
        AddImportedItem(raw, std::move(item), pos);
      }
    }
    LastMarkerIndex = -1;
    LastNoteRefIndex = -1;
  }
  if (asidePageBreak) {
    PageBreak = true;
    PageBreakRVData = CurrentRVData;
  }
  HasBookmark = asideBookmark;
  FBookmarkName = std::move(asideName);
}

void TRVRTFReaderProperties::EndOpenTables() {
  while (TopTable()) TableEnd(rvf_tbl_TableForcedEnd);
  SubDataList.clear();
}

}  // namespace richtext
