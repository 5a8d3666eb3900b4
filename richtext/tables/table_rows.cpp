// The merged-cell grid: rows of cells with nullptr where a merged cell
// covers a position, the lookup of the cell covering a position, and the
// operations that grow, shrink and merge the grid while keeping it tiled.
#include <algorithm>
#include <iterator>

#include "platform/rtl/lists.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/table.h"

namespace richtext {

namespace {
[[noreturn]] void BadIndex() { throw EDuvoZareError(u"Invalid row or column index"); }
}  // namespace

// ---------------------------------------------------------------- rows

TRVTableRow::TRVTableRow(int nCols, TRVTableRows* ARows, TCustomRVData* MainRVData)
    : TRVDataList(MainRVData), FRows(ARows) {
  Cells.reserve(static_cast<size_t>(std::max(0, nCols)));
  for (int i = 0; i < nCols; ++i) Cells.push_back(std::make_unique<TRVTableCellData>(this));
}

TRVTableRow::~TRVTableRow() = default;

TCustomRVData* TRVTableRow::GetParentRVData() { return FRows ? FRows->FMainRVData : nullptr; }

int TRVTableRow::GetHeight() {
  int h = 0;
  for (auto& c : Cells)
    if (c && c->FRowSpan <= 1) h = std::max(h, c->GetCellHeight());
  return h == 0 ? 10 : h;
}

bool TRVTableRow::HasCellEndingWithin(int RowIndex, int StartRow, int Span) const {
  if (StartRow > RowIndex) return false;
  for (const auto& c : Cells)
    if (c && RowIndex + c->FRowSpan - 1 <= StartRow + Span - 1) return true;
  return false;
}

// ---------------------------------------------------------------- formatting record

TRVTableItemFormattingInfo::TRVTableItemFormattingInfo(bool CreateRows) {
  if (CreateRows) Rows = std::make_unique<std::vector<std::unique_ptr<TCellPtblRVData>>>();
}

TRVTableItemFormattingInfo::~TRVTableItemFormattingInfo() = default;

void TRVTableItemFormattingInfo::Clear() {
  ColWidths = {};
  RowHeights = {};
  ColStarts = {};
  RowStarts = {};
}

void TRVTableItemFormattingInfo::QuickClear() {
  ColWidths.clear();
  RowHeights.clear();
  ColStarts.clear();
  RowStarts.clear();
}

// ---------------------------------------------------------------- the grid

TRVTableRows::TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable)
    : FMainRVData(AMainRVData), FTable(ATable) {
  Reset(nRows, nCols);
}

TRVTableRows::~TRVTableRows() = default;

TRVTableRow& TRVTableRows::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) rtl::ThrowListIndexError(Index);
  return (*this)[Index];
}

void TRVTableRows::Reset(int nRows, int nCols) {
  Items.clear();
  Items.reserve(static_cast<size_t>(std::max(0, nRows)));
  for (int i = 0; i < nRows; ++i) Add(nCols);
}

TRVTableRow& TRVTableRows::Add(int nCols) {
  Items.push_back(std::make_unique<TRVTableRow>(nCols, this, FMainRVData));
  return *Items.back();
}

TRVTableRow& TRVTableRows::Insert(int Index, int nCols) {
  auto it = Items.insert(Items.begin() + Index, std::make_unique<TRVTableRow>(nCols, this, FMainRVData));
  return **it;
}

std::unique_ptr<TRVTableCellData> TRVTableRows::NewCell(TRVTableRow* Row) const {
  return std::make_unique<TRVTableCellData>(Row);
}

TRVTableCellData* TRVTableRows::GetMainCell(int ARow, int ACol, int& MRow, int& MCol) const {
  const TRVTableRow& row = GetItem(ARow);
  if (ACol < 0 || ACol >= row.Count()) rtl::ThrowListIndexError(ACol);
  MRow = ARow;
  MCol = ACol;
  if (TRVTableCellData* c = row[ACol]) return c;
  // The walk ends at row 0: a grid that breaks the tiling has no owner to find.
  while (MRow >= 0) {
    const TRVTableRow& r = (*this)[MRow];
    MCol = std::min(ACol, r.Count() - 1);
    while (MCol > 0 && !r[MCol]) --MCol;
    TRVTableCellData* c = MCol >= 0 ? r[MCol] : nullptr;
    if (c && ACol - MCol < c->FColSpan && ARow - MRow < c->FRowSpan) return c;
    --MRow;
  }
  BadIndex();
}

void TRVTableRows::InsertNewRows(int Index, int Count_) {
  if (Count_ <= 0) return;
  if (Index < 0 || Index > Count()) rtl::ThrowListIndexError(Index);
  const int nCols = GetColCount();
  for (int i = 0; i < Count_; ++i) Insert(Index + i, nCols);
}

void TRVTableRows::ResetContentLike(TRVTableCellData& Cell, TRVTableCellData& Source) const {
  const int style = Source.GetFirstTextStyleNo(true), para = Source.GetFirstParaStyleNo();
  Cell.Clear();
  Cell.AddNL(u"", style, para);
}

void TRVTableRows::InsertCols(int Index, int Count_, int CopyIndex, bool DivideWidth) {
  // The columns are those of row 0.
  if (Items.empty()) rtl::ThrowListIndexError(0);
  const int cols = GetColCount();
  if (Index < 0 || Index > cols || CopyIndex < -1 || CopyIndex >= cols) BadIndex();
  if (Count_ <= 0) return;
  std::vector<char> marked(Items.size(), 0);
  if (Index != cols) {
    for (int r = Count() - 1; r >= 0;) {
      int mr = 0, mc = 0;
      TRVTableCellData* c = GetMainCell(r, Index, mr, mc);
      if (mc < Index && mc + c->FColSpan - 1 >= Index) {
        for (int k = mr; k < mr + c->FRowSpan; ++k) marked[size_t(k)] = 1;
        c->FColSpan += Count_;
      }
      r = mr - 1;
    }
  }
  auto insertEmpty = [&](TRVTableRow& row) {
    std::vector<std::unique_ptr<TRVTableCellData>> empty(static_cast<size_t>(Count_));
    row.Cells.insert(row.Cells.begin() + Index, std::make_move_iterator(empty.begin()),
                     std::make_move_iterator(empty.end()));
  };
  for (int i = 0; i < Count();) {
    TRVTableRow& row = (*this)[i];
    if (marked[size_t(i)]) {
      insertEmpty(row);
      ++i;
      continue;
    }
    TRVTableCellData* source = CopyIndex >= 0 ? row[CopyIndex] : nullptr;
    if (source && DivideWidth) source->BestWidth = source->BestWidth * source->FColSpan / (Count_ + source->FColSpan);
    for (int k = 0; k < Count_; ++k) {
      std::unique_ptr<TRVTableCellData> cell = NewCell(&row);
      if (source) {
        cell->AssignAttributesFrom(*source, true, source->FColSpan, 1);
        ResetContentLike(*cell, *source);
        cell->FRowSpan = source->FRowSpan;
      }
      row.Cells.insert(row.Cells.begin() + Index, std::move(cell));
    }
    if (source) {
      const int span = source->FRowSpan;
      for (int k = i + 1; k < i + span && k < Count(); ++k) insertEmpty((*this)[k]);
      i += std::max(1, span);
    } else {
      ++i;
    }
  }
}

void TRVTableRows::InsertRows(int Index, int Count_, int CopyIndex, bool DivideHeight) {
  const int rows = Count();
  if (Index < 0 || Index > rows || CopyIndex < -1 || CopyIndex >= rows) BadIndex();
  if (Count_ <= 0) return;
  const int cols = GetColCount();
  std::vector<char> marked(size_t(std::max(0, cols)), 0);
  if (Index != rows) {
    for (int c = cols - 1; c >= 0;) {
      int mr = 0, mc = 0;
      TRVTableCellData* cell = GetMainCell(Index, c, mr, mc);
      if (mr < Index && mr + cell->FRowSpan - 1 >= Index) {
        for (int k = mc; k < mc + cell->FColSpan; ++k) marked[size_t(k)] = 1;
        cell->FRowSpan += Count_;
      }
      c = mc - 1;
    }
  }
  if (CopyIndex >= Index) CopyIndex += Count_;
  InsertNewRows(Index, Count_);
  if (CopyIndex >= 0) {
    for (int k = Index; k < Index + Count_; ++k) {
      (*this)[k].VAlign = (*this)[CopyIndex].VAlign;
      (*this)[k].KeepTogether = (*this)[CopyIndex].KeepTogether;
    }
  }
  for (int c = 0; c < cols;) {
    if (marked[size_t(c)]) {
      for (int k = Index; k < Index + Count_; ++k) (*this)[k].Cells[size_t(c)].reset();
      ++c;
      continue;
    }
    TRVTableCellData* source = CopyIndex >= 0 ? Cell(CopyIndex, c) : nullptr;
    if (!source) {
      ++c;
      continue;
    }
    if (DivideHeight) source->BestHeight = source->BestHeight * source->FRowSpan / (Count_ + source->FRowSpan);
    const int span = std::max(1, std::min(source->FColSpan, cols - c));
    for (int k = Index; k < Index + Count_; ++k) {
      TRVTableCellData* cell = Cell(k, c);
      cell->AssignAttributesFrom(*source, true, 1, source->FRowSpan);
      ResetContentLike(*cell, *source);
      cell->FColSpan = span;
      for (int j = c + 1; j < c + span; ++j) (*this)[k].Cells[size_t(j)].reset();
    }
    c += span;
  }
}

void TRVTableRows::SplitCellAtRow(int R, int C, bool DecreaseHeight, int CutRow) {
  TRVTableCellData* old = Cell(R, C);
  TRVTableRow& row = (*this)[CutRow];
  std::unique_ptr<TRVTableCellData> cell = NewCell(&row);
  cell->AssignAttributesFrom(*old, true, 1, 1);
  const int oldSpan = old->FRowSpan, oldBest = old->BestHeight;
  cell->FColSpan = old->FColSpan;
  cell->FRowSpan = R + oldSpan - CutRow;
  cell->BestHeight = cell->FRowSpan * oldBest / oldSpan;
  if (DecreaseHeight) old->BestHeight = (oldSpan - cell->FRowSpan) * oldBest / oldSpan;
  old->FRowSpan -= cell->FRowSpan;
  row.Cells[size_t(C)] = std::move(cell);
}

void TRVTableRows::SplitCellAtCol(int R, int C, bool DecreaseWidth, int CutCol) {
  TRVTableCellData* old = Cell(R, C);
  TRVTableRow& row = (*this)[R];
  std::unique_ptr<TRVTableCellData> cell = NewCell(&row);
  cell->AssignAttributesFrom(*old, true, 1, 1);
  const int oldSpan = old->FColSpan, oldBest = old->BestWidth;
  cell->FRowSpan = old->FRowSpan;
  cell->FColSpan = C + oldSpan - CutCol;
  cell->BestWidth = cell->FColSpan * oldBest / oldSpan;
  if (DecreaseWidth) old->BestWidth = (oldSpan - cell->FColSpan) * oldBest / oldSpan;
  old->FColSpan -= cell->FColSpan;
  row.Cells[size_t(CutCol)] = std::move(cell);
}

void TRVTableRows::DeleteRows(int Index, int Count_, bool DecreaseHeight) {
  const int rows = Count();
  if (Index < 0 || Index >= rows || Count_ <= 0 || (Index == 0 && rows < Count_)) BadIndex();
  Count_ = std::min(Count_, rows - Index);
  const int last = Index + Count_ - 1, cols = GetColCount();
  for (int c = cols - 1; c >= 0;) {
    int mr = 0, mc = 0;
    TRVTableCellData* cell = GetMainCell(last, c, mr, mc);
    if (mr >= Index && mr + cell->FRowSpan - 1 > last) SplitCellAtRow(mr, mc, DecreaseHeight, Index + Count_);
    c = mc - 1;
  }
  for (int c = cols - 1; c >= 0;) {
    int mr = 0, mc = 0;
    TRVTableCellData* cell = GetMainCell(Index, c, mr, mc);
    if (mr < Index) {
      const int span = mr + cell->FRowSpan - 1 > last ? cell->FRowSpan - Count_ : Index - mr;
      if (DecreaseHeight) cell->BestHeight = cell->BestHeight * span / cell->FRowSpan;
      cell->FRowSpan = span;
    }
    c = mc - 1;
  }
  Items.erase(Items.begin() + Index, Items.begin() + last + 1);
}

void TRVTableRows::DeleteCols(int Index, int Count_, bool DecreaseWidth) {
  const int cols = GetColCount();
  if (Index < 0 || Index >= cols || Count_ <= 0 || (Index == 0 && cols < Count_)) BadIndex();
  Count_ = std::min(Count_, cols - Index);
  const int last = Index + Count_ - 1;
  for (int r = Count() - 1; r >= 0;) {
    int mr = 0, mc = 0;
    TRVTableCellData* cell = GetMainCell(r, last, mr, mc);
    if (mc >= Index && mc + cell->FColSpan - 1 > last) SplitCellAtCol(mr, mc, DecreaseWidth, Index + Count_);
    r = mr - 1;
  }
  for (int r = Count() - 1; r >= 0;) {
    int mr = 0, mc = 0;
    TRVTableCellData* cell = GetMainCell(r, Index, mr, mc);
    if (mc < Index) {
      const int span = mc + cell->FColSpan - 1 > last ? cell->FColSpan - Count_ : Index - mc;
      if (DecreaseWidth) cell->BestWidth = span * cell->BestWidth / cell->FColSpan;
      cell->FColSpan = span;
    }
    r = mr - 1;
  }
  for (auto& row : Items) row->Cells.erase(row->Cells.begin() + Index, row->Cells.begin() + last + 1);
}

bool TRVTableRows::AdjustMergeParams(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const {
  const TRVTableRow& row = GetItem(TopRow);
  if (LeftCol < 0 || LeftCol >= row.Count()) rtl::ThrowListIndexError(LeftCol);
  RowSpan = std::min(RowSpan, Count() - TopRow);
  ColSpan = std::min(ColSpan, row.Count() - LeftCol);
  if (RowSpan <= 1 && ColSpan <= 1) return false;
  if (RowSpan <= 0 || ColSpan <= 0) throw EDuvoZareError(u"Parameters for cell merging are not correct");
  const TRVTableCellData* c = row[LeftCol];
  return c && (c->FRowSpan < RowSpan || c->FColSpan < ColSpan);
}

bool TRVTableRows::HasColWithoutCells(int LeftCol, int ColSpan, int TopRow, int RowSpan) const {
  for (int c = LeftCol + 1; c < LeftCol + ColSpan; ++c) {
    bool found = false;
    for (int r = 0; r < Count() && !found; ++r)
      if ((r < TopRow || r >= TopRow + RowSpan) && Cell(r, c)) found = true;
    if (!found) return true;
  }
  return false;
}

bool TRVTableRows::HasRowWithoutCells(int TopRow, int RowSpan, int LeftCol, int ColSpan) const {
  for (int r = TopRow + 1; r < TopRow + RowSpan; ++r) {
    bool found = false;
    const TRVTableRow& row = (*this)[r];
    for (int c = 0; c < row.Count() && !found; ++c)
      if ((c < LeftCol || c >= LeftCol + ColSpan) && row[c]) found = true;
    if (!found) return true;
  }
  return false;
}

bool TRVTableRows::CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const {
  if (!AdjustMergeParams(TopRow, LeftCol, ColSpan, RowSpan)) return false;
  const TRVTableCellData* topLeft = Cell(TopRow, LeftCol);
  bool other = false;
  for (int r = TopRow; r < TopRow + RowSpan; ++r)
    for (int c = LeftCol; c < LeftCol + ColSpan; ++c) {
      int mr = r, mc = c;
      const TRVTableCellData* m = GetMainCell(r, c, mr, mc);
      if (mr < TopRow || mc < LeftCol || mr + m->FRowSpan > TopRow + RowSpan || mc + m->FColSpan > LeftCol + ColSpan)
        return false;
      if (m != topLeft) other = true;
    }
  if (AllowMergeRC) return other;
  if (ColSpan > 1 && HasColWithoutCells(LeftCol, ColSpan, TopRow, RowSpan)) return false;
  if (RowSpan <= 1) return true;
  return !HasRowWithoutCells(TopRow, RowSpan, LeftCol, ColSpan);
}

void TRVTableRows::MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC,
                              bool ChangeBestWidth) {
  if (!AdjustMergeParams(TopRow, LeftCol, ColSpan, RowSpan)) return;
  if (!CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC)) {
    if (FMainRVData) FMainRVData->Beep();
    return;
  }
  TRVTableCellData* main = Cell(TopRow, LeftCol);
  if (ChangeBestWidth) main->BestWidth = GetMergedBestWidth(TopRow, LeftCol, RowSpan, ColSpan);
  for (int r = TopRow; r < TopRow + RowSpan; ++r)
    for (int c = LeftCol; c < LeftCol + ColSpan; ++c) {
      std::unique_ptr<TRVTableCellData>& slot = (*this)[r].Cells[size_t(c)];
      if (!slot || slot.get() == main) continue;
      if (slot->HasData(false)) main->DrainFrom(slot.get());
      slot.reset();
    }
  main->FColSpan = ColSpan;
  main->FRowSpan = RowSpan;
}

int TRVTableRows::GetMergedBestWidth(int TopRow, int LeftCol, int RowSpan, int ColSpan) const {
  int b = 0;
  for (int r = TopRow; r < TopRow + RowSpan; ++r) {
    int w = 0;
    for (int c = LeftCol; c < LeftCol + ColSpan; ++c) {
      const TRVTableCellData* cell = Cell(r, c);
      if (!cell || cell->BestWidth == 0) continue;
      if (cell->BestWidth > 0) {
        if (w >= 0) w += cell->BestWidth;
      } else {
        if (w > 0) w = 0;
        w += cell->BestWidth;
      }
    }
    if (b >= 0) {
      if (w < 0 || w > b) b = w;
    } else if (w < b) {
      b = w;
    }
  }
  return b;
}

int TRVTableRows::GetColMinWidth(int Col, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) const {
  int w = 0;
  for (const auto& row : Items)
    if (TRVTableCellData* c = (*row)[Col]; c && c->FColSpan <= 1) w = std::max(w, c->GetMinWidth(sad, Canvas));
  return w;
}

int TRVTableRows::GetColBestWidth(int Col) const {
  int w = 0;
  for (const auto& row : Items)
    if (TRVTableCellData* c = (*row)[Col]; c && c->FColSpan <= 1) {
      if (c->BestWidth < 0) return 0;
      w = std::max(w, c->BestWidth);
    }
  return w;
}

int TRVTableRows::GetColPercentWidth(int Col, int TableWidth) const {
  int w = 0;
  for (const auto& row : Items)
    if (TRVTableCellData* c = (*row)[Col]; c && c->FColSpan <= 1 && c->BestWidth < 0)
      w = std::max(w, static_cast<int>(int64_t{TableWidth} * -c->BestWidth / 100));
  return w;
}

bool TRVTableRows::HasPercentCellEndingAt(int Col) const {
  for (int r = 0; r < Count(); ++r) {
    if (const TRVTableCellData* c = Cell(r, Col)) {
      if (c->FColSpan <= 1 && c->BestWidth < 0) return true;
      continue;
    }
    int mr = 0, mc = 0;
    const TRVTableCellData* m = GetMainCell(r, Col, mr, mc);
    if (m->BestWidth < 0 && mc + m->FColSpan - 1 == Col) return true;
  }
  return false;
}

}  // namespace richtext
