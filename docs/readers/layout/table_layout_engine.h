#pragma once
// Lays one table out into the region of a page layout engine, row by row
// from the engine's Y: column widths from the table's grid, each cell's
// paragraphs and nested tables through the same engine inside the cell's
// box, row heights (automatic, at least, exact), vertically merged cells,
// vertical alignment, table alignment, shading and border lines. A table
// that does not fit leaves itself and the row to go on with in the page
// status; its header rows are laid out again at the top of the next page.
//
// The lines and graphics made for the page go into the page engine's store
// (Adopt); repeated header rows put copies there, since the same text
// items are placed again on every page.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"
#include "docs/readers/layout/element_extractor.h"
#include "docs/readers/layout/page_layout_engine.h"

namespace readers {

class TgtTableLayoutEngine {
 public:
  // All four are borrowed; APageTop is the top of the page body (0 in
  // headers, footers and text boxes).
  TgtTableLayoutEngine(framework::TgtSection* ASection, TgtPageLayoutEngine& Apl, TgtPageStatus& Astate,
                       int32_t ApageTop);

  // Lays the table out from the region engine's Y; true when it did not
  // fit completely (the page status then holds the table and the row to go
  // on with). AleftOutTable: the table continues from an earlier page.
  // AnewSection: nothing precedes the table in the region, so header rows
  // that do not fit stop repeating instead of moving the table. AdestList,
  // when given, receives the items instead of the engine's page elements.
  // The engine's region is restored, its continuation cleared and its Y
  // set below the rows laid out.
  bool ProcessTable(framework::TgtTable* Atable, bool AleftOutTable, int32_t APageNum,
                    std::vector<framework::TgtDocItem*>* AdestList, bool AnewSection);

  // Twentieths of a point to pixels, to the nearest with halves to even.
  static int32_t RowHeightToPixels(int32_t ATwips);
  // The cell back to its first item, as if never laid out.
  static void RestartCell(framework::TgtTableCell& ACell);
  // The cells of the rows from AFromRow on, and of the tables nested in
  // them, back to their first items.
  static void RestartRows(framework::TgtTable& ATable, int32_t AFromRow = 0);

 private:
  struct CellState {
    bool CompletelyRendered;
    int32_t ItemIndex, RunIndex, RunItemIndex, RowIndex;
  };
  struct CellItems {
    std::vector<framework::TgtDocItem*> Lines, Shading, Borders;
  };
  void PrepareMerges(framework::TgtTable& ATable);
  bool IsHeaderRow(int32_t ARow) const;
  // True when the row did not fit.
  bool LayoutRow(framework::TgtTable& ATable, int32_t ARowIndex, int32_t AX, int32_t AY, bool AFirstRow,
                 bool AForce);
  // True when the cell did not fit; AContentHeight receives its height.
  bool LayoutCell(framework::TgtTable& ATable, framework::TgtTableRow& ARow, int32_t ARowIndex,
                  framework::TgtTableCell& ACell, int32_t AX, int32_t AWidth, int32_t AY, int32_t AAvailable,
                  bool AForce, int32_t& AContentHeight);
  // The end of the merge's first cell: -1 when that cell is not complete
  // yet, 0 when there is none on this page.
  int32_t MergeStartEnd(framework::TgtTable& ATable, int32_t ARowIndex, size_t ACellIndex) const;
  void MakeShadingAndBorders(framework::TgtTable& ATable, int32_t ARowIndex, bool AFirstRow, bool ANotFit);
  void AlignCellsVertically(framework::TgtTable& ATable);
  void ShiftCells(framework::TgtTable& ATable, int32_t AOffsetX);
  void Emit(framework::TgtTable& ATable, std::vector<framework::TgtDocItem*>& ATarget);
  void DropRows(framework::TgtTable& ATable);

  TgtPageStatus& FPageState;
  int32_t FPageTop;
  TgtPageLayoutEngine& FPl;
  framework::TgtSection* FSection;
  int32_t FEndX = 0;
  bool FLeftOverTable = false;
  gdi::Rect FOriginalDisplayRegion{};
  int32_t FPageNum = 0;
  int32_t FWindowHt = 0;
  // The rows laid out on this page, in order, and what their cells made.
  std::vector<int32_t> FLaidRows;
  std::unordered_map<const framework::TgtTableCell*, CellItems> FItems;
  // Heights of the header rows' text as measured: placing text on its
  // baseline changes an item's height, and header rows are placed again.
  std::vector<std::pair<framework::TgtTextitem*, int32_t>> FMeasured;
  std::vector<int32_t> FHeaderRows;
  bool FRenderHeaders = false;
};

}  // namespace readers
