#include "docs/readers/layout/table_layout_engine.h"

#include <algorithm>
#include <cmath>

#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_tags.h"

namespace readers {

using namespace framework;

namespace {

bool IsSet(int32_t v) { return v != kNotSetValue && v != kNotSetMargin; }
// Lengths stay far inside the integer range whatever a document says.
int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -int64_t{1} << 30, int64_t{1} << 30)); }
int32_t RoundHalf(int64_t v) { return static_cast<int32_t>(std::nearbyint(static_cast<double>(v) / 2)); }

TgtMergeCellsOption MergeOf(const TgtTableCell& ACell) {
  return ACell.TableCellProperties() ? ACell.TableCellProperties()->VMergeCells() : mcoNone;
}

// Moves a laid-out item: a text line with everything on it, a border line
// by both ends, anything else by its position.
void Shift(TgtDocItem* AItem, int32_t AX, int32_t AY) {
  if (auto* line = dynamic_cast<TgtTextLine*>(AItem)) line->ShiftElementsByOffset(AX, AY, true);
  else if (auto* border = dynamic_cast<TgtLine*>(AItem)) border->ShiftByOffset(AX, AY);
  else AItem->ShiftByOffset(AX, AY);
}

const TgtBorder* BorderOf(const std::map<TgtBorderType, std::shared_ptr<TgtBorder>>& ABorders, TgtBorderType AType) {
  const auto it = ABorders.find(AType);
  return it == ABorders.end() ? nullptr : it->second.get();
}

}  // namespace

TgtTableLayoutEngine::TgtTableLayoutEngine(TgtSection* ASection, TgtPageLayoutEngine& Apl, TgtPageStatus& Astate,
                                           int32_t ApageTop)
    : FPageState(Astate), FPageTop(ApageTop), FPl(Apl), FSection(ASection) {}

int32_t TgtTableLayoutEngine::RowHeightToPixels(int32_t ATwips) {
  return Clamp(static_cast<int64_t>(std::nearbyint(static_cast<double>(ATwips) * 96 / 1440)));
}

bool TgtTableLayoutEngine::IsHeaderRow(int32_t ARow) const {
  return FRenderHeaders && std::find(FHeaderRows.begin(), FHeaderRows.end(), ARow) != FHeaderRows.end();
}

void TgtTableLayoutEngine::PrepareMerges(TgtTable& ATable) {
  ATable.SetProcessed(true);
  auto* tag = dynamic_cast<TgtTableTag*>(ATable.Tag());
  std::vector<int32_t>& headers = tag ? tag->HeaderRowIndices() : ATable.HeaderRowIndices();
  // A table of header rows only has nothing to repeat them over.
  if (!headers.empty() && headers.size() >= ATable.Rows().size()) {
    bool all = true;
    for (size_t r = 0; r < ATable.Rows().size() && all; ++r)
      all = std::find(headers.begin(), headers.end(), static_cast<int32_t>(r)) != headers.end();
    if (all) {
      headers.clear();
      if (tag) tag->SetRenderHeaderRows(false);
      ATable.SetRenderHeaderRows(false);
    }
  }
  const auto& rows = ATable.Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& cells = rows[r]->Cells();
    for (size_t c = 0; c < cells.size(); ++c) {
      TgtTableCellProperties* props = cells[c]->TableCellProperties();
      if (!props || props->VMergeCells() != mcoRestart) continue;
      TgtTableCellProperties* last = nullptr;
      for (size_t below = r + 1; below < rows.size(); ++below) {
        const auto& next = rows[below]->Cells();
        if (c >= next.size()) continue;
        TgtTableCellProperties* p = next[c]->TableCellProperties();
        if (!p || p->VMergeCells() != mcoContinue) break;
        last = p;
      }
      // A merge that is never continued is a cell of its own: as a merge
      // start its content would not count for its row's height.
      if (last) last->SetVMergeCells(mcoEnd);
      else props->SetVMergeCells(mcoNone);
    }
  }
}

bool TgtTableLayoutEngine::ProcessTable(TgtTable* Atable, bool AleftOutTable, int32_t APageNum,
                                        std::vector<TgtDocItem*>* AdestList, bool AnewSection) {
  if (!Atable) return false;
  TgtTable& table = *Atable;
  FLeftOverTable = AleftOutTable;
  FOriginalDisplayRegion = FPl.displayRegion();
  FWindowHt = FOriginalDisplayRegion.bottom - FOriginalDisplayRegion.top;
  const bool freshAtStart = FPl.FreshPage();
  int32_t y = FPl.Y();
  const int32_t startY = y;
  const TgtTableProperties& props = *table.TableProperties();
  int64_t x = FOriginalDisplayRegion.left;
  switch (props.HorizontalAnchor()) {
    case taMargin:
      x += props.XPos();
      break;
    case taPage:
      x = props.XPos();
      break;
    case taText:
      break;
  }
  if (IsSet(props.Indent())) x += props.Indent();
  const int32_t tableX = Clamp(x);
  if (!AleftOutTable && props.VerticalAnchor() == taText) y = Clamp(int64_t{y} + props.YPos());

  // The row to go on with is this page's to set afresh.
  const int32_t savedLeftOverRow = FPageState.LeftOverRowIndex();
  FPageState.SetLeftOverRowIndex(-1);
  FPageNum = APageNum;
  if (!table.Processed()) PrepareMerges(table);
  auto* tag = dynamic_cast<TgtTableTag*>(table.Tag());
  FHeaderRows = tag ? tag->HeaderRowIndices() : table.HeaderRowIndices();
  FRenderHeaders = tag ? tag->RenderHeaderRows() : table.RenderHeaderRows();
  FEndX = tableX;
  FLaidRows.clear();
  FItems.clear();
  FMeasured.clear();

  const int32_t rowCount = static_cast<int32_t>(table.Rows().size());
  int32_t startRow = 0;
  const int32_t continueAt = AleftOutTable ? std::max(0, savedLeftOverRow) : 0;
  if (AleftOutTable) {
    startRow = continueAt;
    if (FRenderHeaders && !FHeaderRows.empty() && FHeaderRows.front() < startRow) startRow = FHeaderRows.front();
  }

  bool notFit = false;
  bool firstRow = true;
  bool bodyRowLaid = false;
  bool moveWhole = false;
  for (int32_t r = startRow; r < rowCount; ++r) {
    TgtTableRow& row = *table.Rows()[r];
    row.SetPageNumber(APageNum);
    const bool header = IsHeaderRow(r);
    // The first body row at the top of a fresh region is placed whatever
    // it holds: pushed on, it would not fit on any later page either.
    const bool force = freshAtStart && !bodyRowLaid;
    const bool rowNotFit = LayoutRow(table, r, tableX, y, firstRow, force);
    FLaidRows.push_back(r);
    if (row.ActRowHeight() >= 1) firstRow = false;
    y = Clamp(int64_t{y} + row.ActRowHeight());
    if (!header) bodyRowLaid = true;
    if (rowNotFit) {
      notFit = true;
      if (header && !AnewSection) {
        // The whole table starts again on the next page.
        moveWhole = true;
        FPageState.SetLeftOverTable(&table);
        FPageState.SetLeftOverRowIndex(startRow);
      } else if (header) {
        int32_t next = r;
        while (next < rowCount && IsHeaderRow(next)) ++next;
        FRenderHeaders = false;
        if (tag) tag->SetRenderHeaderRows(false);
        table.SetRenderHeaderRows(false);
        if (next < rowCount) {
          FPageState.SetLeftOverTable(&table);
          FPageState.SetLeftOverRowIndex(next);
        } else {
          notFit = false;
        }
      } else {
        FPageState.SetLeftOverTable(&table);
        if (FPageState.LeftOverRowIndex() < 0) FPageState.SetLeftOverRowIndex(r);
      }
      break;
    }
    // Repeated header rows lead on to where the table stopped.
    if (AleftOutTable && header && r < continueAt && r + 1 < rowCount && !IsHeaderRow(r + 1) && r + 1 < continueAt)
      r = continueAt - 1;
  }

  if (moveWhole) {
    if (!AleftOutTable) DropRows(table);
    else FItems.clear();
    y = startY;
  } else {
    if (!AleftOutTable) table.SetPageNumber(APageNum);
    AlignCellsVertically(table);
    if (props.TableAlignment() != haLeft) {
      int64_t offset = int64_t{FOriginalDisplayRegion.right} - FEndX;
      if (props.TableAlignment() == haCenter) offset = RoundHalf(offset);
      if (offset != 0) ShiftCells(table, Clamp(offset));
    }
    Emit(table, AdestList ? *AdestList : FPl.PageElements());
  }

  for (const auto& [item, height] : FMeasured) item->SetHeight(height);
  FMeasured.clear();
  FPl.SetdisplayRegion(FOriginalDisplayRegion);
  FPl.ClearContinuation();
  FPl.SetY(y);
  if (!notFit) {
    FPageState.SetLeftOverTable(nullptr);
    FPageState.SetLeftOverRowIndex(-1);
  }
  return notFit;
}

bool TgtTableLayoutEngine::LayoutRow(TgtTable& ATable, int32_t ARowIndex, int32_t AX, int32_t AY, bool AFirstRow,
                                     bool AForce) {
  TgtTableRow& row = *ATable.Rows()[ARowIndex];
  const TgtTableRowProperties& rp = *row.TableRowProperties();
  row.SetstartY(AY);
  row.SetActRowHeight(0);
  const std::vector<int32_t>& grid = ATable.GridColumnWidths();
  const int64_t gridCount = static_cast<int64_t>(grid.size());
  int64_t column = std::max(0, rp.GridBefore);
  const auto& cells = row.Cells();
  std::vector<CellState> saved;
  saved.reserve(cells.size());
  for (const auto& c : cells)
    saved.push_back({c->CompletelyRendered(), c->ItemIndex(), c->RunIndex(), c->RunItemIndex(), c->RowIndex()});
  auto restore = [&] {
    for (size_t i = 0; i < cells.size(); ++i) {
      TgtTableCell& c = *cells[i];
      c.SetCompletelyRendered(saved[i].CompletelyRendered);
      c.SetItemIndex(saved[i].ItemIndex);
      c.SetRunIndex(saved[i].RunIndex);
      c.SetRunItemIndex(saved[i].RunItemIndex);
      c.SetRowIndex(saved[i].RowIndex);
      FItems[&c].Lines.clear();
    }
  };

  const bool header = IsHeaderRow(ARowIndex);
  const bool exact = rp.HeightSpacingRule == srExact;
  const int32_t rowPx = RowHeightToPixels(rp.Height);
  const int32_t bottom = FOriginalDisplayRegion.bottom;
  bool notFit = false;
  bool anyLaid = false;
  bool anyContent = false;
  bool anyIncomplete = false;
  bool sized = false;
  int32_t height = 0;
  int64_t x = AX;
  for (const auto& cp : cells) {
    TgtTableCell& cell = *cp;
    FItems[&cell].Lines.clear();
    const int32_t span = cell.TableCellProperties() ? cell.TableCellProperties()->GridSpan() : 1;
    int32_t width;
    if (column < gridCount) {
      int64_t w = grid[static_cast<size_t>(column)];
      if (span > 1 && span <= gridCount - column) {
        w = 0;
        for (int64_t k = column; k < column + span; ++k) w += grid[static_cast<size_t>(k)];
      }
      width = Clamp(w);
      cell.SetActCellWidth(Clamp(std::max<int64_t>(0, std::min<int64_t>(width, FOriginalDisplayRegion.right - x))));
      column += std::max(1, span);
    } else {
      width = cell.Width();
      cell.SetActCellWidth(width);
    }
    cell.SetStartX(Clamp(x));
    if (header) {
      // A repeated header row is laid out from its start every time.
      cell.SetCompletelyRendered(false);
      cell.SetItemIndex(0);
      cell.SetRunIndex(0);
      cell.SetRunItemIndex(0);
    }
    if (!cell.CompletelyRendered()) {
      int32_t available;
      if (exact) {
        available = rowPx;
        if (int64_t{AY} + rowPx > bottom && !AForce) {
          restore();
          return true;
        }
      } else {
        available = Clamp(int64_t{bottom} - AY);
      }
      FPl.SetX(Clamp(x));
      FPl.SetY(AY);
      FPl.SetPrevParaAfterSpace(0);
      if (AForce) FPl.SetFreshPage(true);
      int32_t content = 0;
      const bool cellNotFit = LayoutCell(ATable, row, ARowIndex, cell, Clamp(x), width, AY, available, AForce, content);
      if (!FItems[&cell].Lines.empty()) anyContent = true;
      const TgtMergeCellsOption merge = MergeOf(cell);
      if (merge == mcoNone || merge == mcoEnd) {
        height = std::max(height, content);
        sized = true;
      }
      anyLaid = true;
      if (!cell.CompletelyRendered()) anyIncomplete = true;
      if (cellNotFit) {
        FPageState.SetLeftOverTable(&ATable);
        notFit = true;
        if (rp.CantSplit && !AForce) {
          restore();
          if (FPageState.LeftOverRowIndex() < 0) FPageState.SetLeftOverRowIndex(ARowIndex);
          return true;
        }
      }
    }
    FEndX = Clamp(std::max<int64_t>(FEndX, x + cell.ActCellWidth()));
    x += width;
  }
  if (AForce) FPl.SetFreshPage(false);

  const TgtMargin& margins = *ATable.TableProperties()->Margins();
  if (IsSet(margins.Bottom)) height = Clamp(int64_t{height} + margins.Bottom);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (MergeOf(*cells[i]) != mcoEnd) continue;
    const int32_t end = MergeStartEnd(ATable, ARowIndex, i);
    if (end < 0) notFit = true;
    else if (end > int64_t{AY} + height) height = end - AY;
  }
  if ((exact || rp.HeightSpacingRule == srAtleast) && sized) {
    if (exact) height = Clamp(int64_t{rowPx} + (IsSet(margins.Bottom) ? margins.Bottom : 0));
    else height = std::max(height, rowPx);
    height = std::max(0, std::min(height, Clamp(int64_t{bottom} - FPageTop)));
    if (int64_t{AY} + height > bottom && !AForce) {
      restore();
      FPageState.SetLeftOverTable(&ATable);
      if (FPageState.LeftOverRowIndex() < 0) FPageState.SetLeftOverRowIndex(ARowIndex);
      return true;
    }
  }
  FPl.SetY(Clamp(int64_t{AY} + height));
  row.SetActRowHeight(height);
  if (!anyLaid) return false;
  if (notFit && anyIncomplete && !anyContent) {
    restore();
    row.SetActRowHeight(0);
    if (FPageState.LeftOverRowIndex() < 0) FPageState.SetLeftOverRowIndex(ARowIndex);
    return true;
  }
  MakeShadingAndBorders(ATable, ARowIndex, AFirstRow, notFit);
  return notFit;
}

bool TgtTableLayoutEngine::LayoutCell(TgtTable& ATable, TgtTableRow& ARow, int32_t ARowIndex, TgtTableCell& ACell,
                                      int32_t AX, int32_t AWidth, int32_t AY, int32_t AAvailable, bool AForce,
                                      int32_t& AContentHeight) {
  ACell.SetstartY(AY);
  ACell.SetPageNumber(FPageNum);
  ACell.SetCompletelyRendered(true);
  const TgtTableRowProperties& rp = *ARow.TableRowProperties();
  const bool exact = rp.HeightSpacingRule == srExact;

  int64_t x = AX, width = AWidth, top = AY;
  const TgtMargin& tm = *ATable.TableProperties()->Margins();
  if (IsSet(tm.Left)) {
    x += tm.Left;
    width -= tm.Left;
  }
  if (IsSet(tm.Right)) width -= tm.Right;
  if (IsSet(tm.Top)) top += tm.Top;
  if (const TgtMargin* cm = ACell.TableCellProperties() ? ACell.TableCellProperties()->CellMargins() : nullptr) {
    const bool left = IsSet(cm->Left) && cm->Left > 0;
    if (left) {
      x = int64_t{AX} + cm->Left;
      width = int64_t{AWidth} - cm->Left;
    }
    if (IsSet(cm->Right) && cm->Right > 0) width = (left ? width : int64_t{AWidth}) - cm->Right;
    if (IsSet(cm->Top) && cm->Top > 0) top = int64_t{AY} + cm->Top;
  }
  width = std::max<int64_t>(width, 0);
  const gdi::Rect box{Clamp(x), Clamp(top), Clamp(x + width), Clamp(top + AAvailable)};
  FPl.SetdisplayRegion(box);
  FPl.ClearContinuation();

  std::vector<TgtDocItem*>& lines = FItems[&ACell].Lines;
  const TgtCellItems& items = ACell.DocItems();
  int32_t lastAfter = 0;
  int32_t stoppedAt = -1;
  int32_t stopRun = 0, stopRunItem = 0;
  bool pageBreakAtEnd = false;
  AContentHeight = 0;
  const int32_t first = std::max(0, ACell.ItemIndex());
  for (int32_t i = first; i < items.Count() && stoppedAt < 0; ++i) {
    TgtDocItem* item = items.GetItem(i);
    if (auto* paragraph = dynamic_cast<TgtParagraph*>(item)) {
      if (paragraph->ParagraphProperties()) paragraph->ParagraphProperties()->SetPageBreakBefore(false);
      if (paragraph->FinalParagraphProperties()) paragraph->FinalParagraphProperties()->SetPageBreakBefore(false);
      if (IsHeaderRow(ARowIndex) && FPl.Canvas()) {
        TgtparagraphTag& tag = ParagraphTag(*paragraph);
        tag.BreakTextRuns();
        if (tag.NeedRecalculation()) tag.Measure(FPl.displayRegion(), *FPl.Canvas());
        for (const auto& child : paragraph->Items())
          if (auto* r = dynamic_cast<TgtRun*>(child.get()))
            for (const auto& piece : r->Items())
              if (auto* text = dynamic_cast<TgtTextitem*>(piece.get())) FMeasured.emplace_back(text, text->Height());
      }
      int32_t run = i == first ? std::max(0, ACell.RunIndex()) : 0;
      int32_t runItem = i == first ? std::max(0, ACell.RunItemIndex()) : 0;
      // A page break inside a cell ends nothing: the paragraph goes on in
      // the cell. Each break is applied once, so this ends.
      for (;;) {
        ParagraphTag(*paragraph).SetOverflowedParagraph(run > 0 || runItem > 0);
        FPl.ClearContinuation();
        TgtCauseForCompletion cause = cfcRegionEnd;
        const bool paraNotFit = FPl.ProcessParagraph(paragraph, cause, &lines, run, -1, runItem);
        FPl.FinalizeLayout();
        const bool left = FPl.PrevPara() == paragraph && FPl.LeftOverRunIndex() < paragraph->Count();
        if (paraNotFit && left) {
          stoppedAt = i;
          stopRun = FPl.LeftOverRunIndex();
          stopRunItem = FPl.LeftOverRunItemIndex();
          break;
        }
        if (paraNotFit) {
          stoppedAt = i;
          break;
        }
        if (FPl.PageBreakEncountered() && left) {
          pageBreakAtEnd = i + 1 == items.Count();
          run = FPl.LeftOverRunIndex();
          runItem = FPl.LeftOverRunItemIndex();
          continue;
        }
        break;
      }
      ParagraphTag(*paragraph).SetOverflowedParagraph(false);
      lastAfter = FPl.PrevParaAfterSpace();
    } else if (auto* nested = dynamic_cast<TgtTable*>(item)) {
      TgtTableProperties& np = *nested->TableProperties();
      const TgtTableCellProperties* cp = ACell.TableCellProperties();
      if (!np.ShadeApplied()) {
        if (cp && cp->ShadeApplied()) np.SetFillColor(cp->FillColor());
        else if (ATable.TableProperties()->ShadeApplied()) np.SetFillColor(ATable.TableProperties()->FillColor());
      }
      const int32_t outerRow = FPageState.LeftOverRowIndex();
      TgtTable* outerTable = FPageState.LeftOverTable();
      const bool continues = FLeftOverTable && i == first && ACell.RowIndex() > 0;
      FPageState.SetLeftOverRowIndex(continues ? ACell.RowIndex() : -1);
      const gdi::Rect region = FPl.displayRegion();
      TgtTableLayoutEngine inner(FSection, FPl, FPageState, FPageTop);
      const bool innerNotFit = inner.ProcessTable(nested, continues, FPageNum, &lines, false);
      ACell.SetRowIndex(innerNotFit ? std::max(0, FPageState.LeftOverRowIndex()) : 0);
      FPageState.SetLeftOverRowIndex(outerRow);
      FPageState.SetLeftOverTable(outerTable);
      const int32_t innerY = FPl.Y();
      FPl.SetdisplayRegion(region);
      FPl.SetY(innerY);
      FPl.SetPrevParaAfterSpace(0);
      lastAfter = 0;
      if (innerNotFit) stoppedAt = i;
    }
    AContentHeight = std::max(AContentHeight, Clamp(int64_t{FPl.Y()} - AY));
    ACell.SetendY(FPl.Y());
  }
  if (stoppedAt < 0) {
    FPl.SetY(Clamp(int64_t{FPl.Y()} + lastAfter));
    ACell.SetItemIndex(0);
    ACell.SetRunIndex(0);
    ACell.SetRunItemIndex(0);
    return false;
  }
  if (pageBreakAtEnd) return false;
  // An exact row cuts off what does not fit into it.
  if (exact) return false;
  if (rp.CantSplit && !AForce) {
    ACell.SetCompletelyRendered(false);
    return true;
  }
  ACell.SetCompletelyRendered(false);
  ACell.SetItemIndex(stoppedAt);
  ACell.SetRunIndex(stopRun);
  ACell.SetRunItemIndex(stopRunItem);
  if (FPageState.LeftOverRowIndex() < 0) FPageState.SetLeftOverRowIndex(ARowIndex);
  const TgtMergeCellsOption merge = MergeOf(ACell);
  return merge != mcoRestart && merge != mcoContinue;
}

int32_t TgtTableLayoutEngine::MergeStartEnd(TgtTable& ATable, int32_t ARowIndex, size_t ACellIndex) const {
  const TgtMergeCellsOption own = MergeOf(*ATable.Rows()[ARowIndex]->Cells()[ACellIndex]);
  if (own != mcoContinue && own != mcoEnd) return 0;
  for (int32_t r = ARowIndex - 1; r >= 0; --r) {
    const TgtTableRow& row = *ATable.Rows()[r];
    if (row.PageNumber() != FPageNum) break;
    if (ACellIndex >= row.Cells().size()) continue;
    const TgtTableCell& cell = *row.Cells()[ACellIndex];
    if (MergeOf(cell) != mcoRestart) continue;
    if (!cell.CompletelyRendered()) return -1;
    if (cell.PageNumber() != FPageNum) return 0;
    return cell.endY();
  }
  return 0;
}

void TgtTableLayoutEngine::MakeShadingAndBorders(TgtTable& ATable, int32_t ARowIndex, bool AFirstRow, bool ANotFit) {
  TgtTableRow& row = *ATable.Rows()[ARowIndex];
  const TgtTableProperties& tp = *ATable.TableProperties();
  const TgtTableProperties& source =
      row.TablePropertiesException() && !row.TablePropertiesException()->borders().empty()
          ? *row.TablePropertiesException()
          : tp;
  const auto& tb = source.borders();
  const int32_t y0 = row.startY();
  const int32_t height = row.ActRowHeight();
  const int32_t y1 = Clamp(int64_t{y0} + height);
  const bool lastRow = ARowIndex + 1 == static_cast<int32_t>(ATable.Rows().size());
  const auto& cells = row.Cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    TgtTableCell& cell = *cells[i];
    CellItems& made = FItems[&cell];
    const TgtTableCellProperties* cp = cell.TableCellProperties();
    const int32_t x0 = cell.StartX();
    const int32_t x1 = Clamp(int64_t{x0} + cell.ActCellWidth());
    const TgtRGBColor* fill = cp && cp->ShadeApplied() ? &cp->FillColor()
                              : tp.ShadeApplied()          ? &tp.FillColor()
                                                           : nullptr;
    if (fill) {
      auto rect = std::make_unique<TgtGraphicRect>(x0, y0, cell.ActCellWidth(), height);
      auto brush = std::make_unique<TgtBrush>();
      brush->Color = *fill;
      rect->SetBrush(std::move(brush));
      rect->SetIsStroke(false);
      made.Shading.push_back(FPl.Adopt(std::move(rect)));
    }
    const TgtMergeCellsOption merge = cp ? cp->VMergeCells() : mcoNone;
    auto pick = [&](TgtBorderType ATableSide, bool AInside, TgtBorderType AInsideSide) -> const TgtBorder* {
      const TgtBorder* b = BorderOf(tb, ATableSide);
      if (AInside)
        if (const TgtBorder* inside = BorderOf(tb, AInsideSide)) b = inside;
      if (cp) {
        const auto it = cp->borders().find(ATableSide);
        if (it != cp->borders().end() && it->second) b = it->second.get();
      }
      return b;
    };
    auto line = [&](const TgtBorder* ABorder, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
      if (!ABorder || ABorder->BorderWidth <= 0) return;
      auto l = std::make_unique<TgtLine>(sx, sy, ex, ey);
      auto pen = std::make_unique<TgtPen>();
      pen->Color = ABorder->Color;
      pen->Width = ABorder->BorderWidth;
      l->SetPen(std::move(pen));
      l->SetWidth(ABorder->BorderWidth);
      made.Borders.push_back(FPl.Adopt(std::move(l)));
    };
    // The table's outer top edge keeps its own border; inner edges take
    // the inside one.
    if ((merge != mcoContinue && merge != mcoEnd) || AFirstRow)
      line(pick(TgtBorderType::Top, ARowIndex > 0, TgtBorderType::InsideH), x0, y0, x1, y0);
    if ((merge != mcoRestart && merge != mcoContinue) || ANotFit)
      line(pick(TgtBorderType::Bottom, !lastRow, TgtBorderType::InsideH), x0, y1, x1, y1);
    line(pick(TgtBorderType::Left, i > 0, TgtBorderType::InsideV), x0, y1, x0, y0);
    line(pick(TgtBorderType::Right, i + 1 < cells.size(), TgtBorderType::InsideV), x1, y1, x1, y0);
  }
}

void TgtTableLayoutEngine::AlignCellsVertically(TgtTable& ATable) {
  const auto& rows = ATable.Rows();
  for (size_t k = 0; k < FLaidRows.size(); ++k) {
    const TgtTableRow& row = *rows[FLaidRows[k]];
    for (size_t i = 0; i < row.Cells().size(); ++i) {
      TgtTableCell& cell = *row.Cells()[i];
      const TgtTableCellProperties* cp = cell.TableCellProperties();
      if (!cp) continue;
      const TgtVAlignment va = cp->CellVerticalAlignment();
      if (va != vaCenter && va != vaBottom) continue;
      auto found = FItems.find(&cell);
      if (found == FItems.end() || found->second.Lines.empty()) continue;
      int64_t span;
      if (cp->VMergeCells() == mcoRestart) {
        // Down to the merge's last cell among the rows of this page.
        span = int64_t{row.startY()} + row.ActRowHeight() - cell.startY();
        for (size_t j = k + 1; j < FLaidRows.size(); ++j) {
          const TgtTableRow& below = *rows[FLaidRows[j]];
          const TgtMergeCellsOption m = i < below.Cells().size() ? MergeOf(*below.Cells()[i]) : mcoContinue;
          if (m != mcoContinue && m != mcoEnd) break;
          span += below.ActRowHeight();
          if (m == mcoEnd) break;
        }
        span += cell.startY();
      } else if (cp->VMergeCells() == mcoNone) {
        span = int64_t{row.startY()} + row.ActRowHeight();
      } else {
        continue;
      }
      int64_t dy = span - cell.endY();
      if (va == vaCenter) dy = RoundHalf(dy);
      if (dy <= 0) continue;
      for (TgtDocItem* item : found->second.Lines) Shift(item, 0, Clamp(dy));
    }
  }
}

void TgtTableLayoutEngine::ShiftCells(TgtTable& ATable, int32_t AOffsetX) {
  for (int32_t r : FLaidRows)
    for (const auto& cell : ATable.Rows()[r]->Cells()) {
      auto found = FItems.find(cell.get());
      if (found == FItems.end()) continue;
      for (auto* list : {&found->second.Lines, &found->second.Shading, &found->second.Borders})
        for (TgtDocItem* item : *list) Shift(item, AOffsetX, 0);
    }
}

void TgtTableLayoutEngine::Emit(TgtTable& ATable, std::vector<TgtDocItem*>& ATarget) {
  for (std::vector<TgtDocItem*> CellItems::*list : {&CellItems::Shading, &CellItems::Lines, &CellItems::Borders})
    for (int32_t r : FLaidRows) {
      // Header rows are placed again on later pages: the page keeps copies.
      const bool header = IsHeaderRow(r) ||
                          std::find(FHeaderRows.begin(), FHeaderRows.end(), r) != FHeaderRows.end();
      for (const auto& cell : ATable.Rows()[r]->Cells()) {
        auto found = FItems.find(cell.get());
        if (found == FItems.end()) continue;
        for (TgtDocItem* item : found->second.*list) {
          if (!header) {
            ATarget.push_back(item);
          } else if (std::unique_ptr<TgtDocItem> copy = item->Clone()) {
            ATarget.push_back(FPl.Adopt(std::move(copy)));
          }
        }
      }
    }
  FItems.clear();
}

void TgtTableLayoutEngine::DropRows(TgtTable& ATable) {
  // Nothing made here is placed; the rows start again from their
  // beginning on the next page.
  for (int32_t r : FLaidRows)
    for (const auto& cell : ATable.Rows()[r]->Cells()) RestartCell(*cell);
  FItems.clear();
}

void TgtTableLayoutEngine::RestartRows(TgtTable& ATable, int32_t AFromRow) {
  const auto& rows = ATable.Rows();
  for (size_t r = static_cast<size_t>(std::max(0, AFromRow)); r < rows.size(); ++r)
    for (const auto& cell : rows[r]->Cells()) {
      RestartCell(*cell);
      // Nesting is bounded by the readers' depth cap.
      for (const auto& item : cell->DocItems().Items())
        if (auto* inner = dynamic_cast<TgtTable*>(item.get())) RestartRows(*inner);
    }
}

void TgtTableLayoutEngine::RestartCell(TgtTableCell& ACell) {
  ACell.SetCompletelyRendered(false);
  ACell.SetItemIndex(0);
  ACell.SetRunIndex(0);
  ACell.SetRunItemIndex(0);
  ACell.SetRowIndex(0);
}

}  // namespace readers
