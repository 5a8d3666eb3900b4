// Tables of a rich-text document: a grid of cells, each cell a formatted
// sub-document of its own. A merged cell is an ordinary cell with spans
// above 1 at its top-left position; the positions it covers hold no cell.
// The table item owns the grid, formats it (column widths, cell contents,
// row heights) and prints it whole through one printable copy per cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "richtext/format/control_data.h"
#include "richtext/tables/printable.h"

namespace richtext {

class TRVTableItemInfo;
class TRVTableRow;
class TRVTableRows;
class TCellPtblRVData;

enum TRVCellVAlign : uint8_t { rvcTop, rvcMiddle, rvcBottom, rvcVDefault };

enum TRVTableCellOption : uint8_t { rvtcoReverseLineOrder, rvtcoUseVerticalFonts };
using TRVTableCellOptions = uint8_t;

enum TRVTableState : uint8_t {
  rvtsInserted, rvtsEditMode, rvtsModified, rvtsFormatInplace, rvtsVerticalDraggedRule, rvtsDRChangeTableWidth,
  rvtsJustCreated, rvtsInplaceIsReformatting, rvtsSelExists, rvtsSavingFragment
};
using TRVTableStates = uint16_t;
constexpr TRVTableStates TableStateBit(TRVTableState s) { return static_cast<TRVTableStates>(1u << s); }

enum TRVTableOption : uint8_t {
  rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect, rvtoNoCellSelect,
  rvtoRTFSaveCellPixelBestWidth, rvtoRTFAllowAutofit, rvtoHideGridLines, rvtoOverlappingCorners,
  rvtoCellBelowBorders, rvtoIgnoreContentWidth, rvtoIgnoreContentHeight
};
using TRVTableOptions = uint16_t;
constexpr TRVTableOptions TableOpt(TRVTableOption o) { return static_cast<TRVTableOptions>(1u << o); }

enum TRVTablePrintOption : uint8_t { rvtoHalftoneBorders, rvtoRowsSplit, rvtoWhiteBackground, rvtoContinue };
using TRVTablePrintOptions = uint8_t;
constexpr TRVTablePrintOptions TablePrintOpt(TRVTablePrintOption o) {
  return static_cast<TRVTablePrintOptions>(1u << o);
}

enum TRVTableBorderStyle : uint8_t { rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor };

enum TRVTableColorProperty : uint8_t {
  rvtcColor, rvtcBorderColor, rvtcBorderLightColor, rvtcCellBorderColor, rvtcCellBorderLightColor,
  rvtcHeadingRowColor, rvtcLastRowColor, rvtcOddRowsColor, rvtcEvenRowsColor, rvtcFirstColumnColor,
  rvtcLastColumnColor, rvtcOddColumnsColor, rvtcEvenColumnsColor, rvtcVRuleColor, rvtcHRuleColor
};
constexpr int kTableColorCount = 15;

// --- cells ---------------------------------------------------------------------------

class TRVTableCellData : public TRVItemFormattedData {
 public:
  // A cell of default properties holding one empty paragraph.
  explicit TRVTableCellData(TRVTableRow* ARow);
  ~TRVTableCellData() override;

  TColor Color = clNone;
  TRVCellVAlign VAlign = rvcVDefault;
  int32_t BestWidth = 0;   // > 0 style units, < 0 percent of the table width, 0 automatic
  int32_t BestHeight = 0;  // style units; 0 or less: none
  TColor BorderColor = clNone, BorderLightColor = clNone;
  TRVBooleanRect VisibleBorders{true};
  std::u16string BackgroundImageFileName, Hint, Tag;
  TRVDocRotation Rotation = rvrotNone;
  int32_t Opacity = 100000;
  TRVTableCellOptions Options = 0;
  // Set by the grid operations only.
  int32_t FRowSpan = 1, FColSpan = 1;
  // Set by the formatter: screen pixels inside the table, padding included.
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int32_t FCachedRow = 0, FCachedCol = 0;

  int RowSpan() const { return FRowSpan; }
  int ColSpan() const { return FColSpan; }
  TRVTableRow* Row() const;
  // nullptr while the cell has no row.
  TRVTableItemInfo* GetTable() const;

  void ResetProperties();
  // Copies the look (and, with IncludeSize, the best sizes divided by the spans).
  void AssignAttributesFrom(const TRVTableCellData& Cell, bool IncludeSize, int DivColSpan, int DivRowSpan);
  void AssignCoordsFrom(const TRVTableCellData& Cell);
  bool HasData(bool CheckStyles) const;
  // The cell's alignment, else its row's; rvcMiddle when both are default.
  TRVCellVAlign GetRealVAlign() const;
  int GetExtraVOffs();
  bool UsesContentHeight() const;
  bool IsVerticalText() const { return Rotation == rvrot90 || Rotation == rvrot270; }
  // Height the content needs, screen pixels, without padding and borders.
  int GetCellHeight();
  int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas);
  // With rvtcoReverseLineOrder lines stack from the bottom up: a line is
  // mirrored inside the cell; otherwise the values come back unchanged.
  int GetTransformedY(int Y, int LineTopY, int LineBottomY);
  int GetTransformedDItemTop(int DrawItemNo);
  int GetTransformedDItemObjectTop(int DrawItemNo);
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool ConvertItems);
  // Markers, sequences and page fields of a cell belong in the lists of
  // the outermost document; no such lists are kept yet, so nothing to add.
  void DoOnAddSpecialItem(int /*ItemNo*/) {}

  // --- what the cell answers itself ---
  TRVOptions GetOptions() override;
  bool AllowsPageBreaks() override { return false; }
  bool KeepTogether() override;
  bool UseVerticalFonts() override;
  TColor GetColor() override;
  int GetParentInfo(std::unique_ptr<TRVStoreSubRVData>& Location) override;
  TRVDocRotation GetRotation() override { return Rotation; }
  TRVVerticalAlign GetVerticalAlign() override;
  bool IsLineOrderReversed() override { return Options & (1u << rvtcoReverseLineOrder); }
  int GetAreaWidth() override { return GetWidth(); }
  int GetAreaHeight() override { return GetHeight(); }
  // Vertical text runs along the cell's height.
  int GetWidthRot() override { return IsVerticalText() ? GetHeight() : GetWidth(); }
  int GetWidth() override;
  int GetHeight() override;
  int GetHOffs() override;
  int GetVOffs() override;
  void GetOrigin(int& ALeft, int& ATop) override;
  void ResetSubCoords() override;

 private:
  int HPadding();
  int VPadding();
};

// --- rows and the grid ---------------------------------------------------------------

class TRVTableRow : public TRVDataList {
 public:
  TRVTableRow(int nCols, TRVTableRows* ARows, TCustomRVData* MainRVData);
  ~TRVTableRow() override;

  TRVCellVAlign VAlign = rvcTop;
  bool PageBreakBefore = false;
  bool KeepTogether = false;
  TRVTableRows* FRows;
  // One entry per grid column: a cell, or nullptr where a merged cell covers it.
  std::vector<std::unique_ptr<TRVTableCellData>> Cells;

  // A cell's parent document is the document that holds the table.
  TCustomRVData* GetParentRVData() override;
  int Count() const { return static_cast<int>(Cells.size()); }
  TRVTableCellData* operator[](int Col) const { return Cells[static_cast<size_t>(Col)].get(); }
  // The largest cell height among the cells not spanning rows; 10 when 0.
  int GetHeight();
  bool HasCellEndingWithin(int RowIndex, int StartRow, int Span) const;
};

// The results of formatting a table: per column and row, device pixels.
class TRVTableItemFormattingInfo {
 public:
  explicit TRVTableItemFormattingInfo(bool CreateRows);
  std::vector<int> ColWidths, RowHeights, ColStarts, RowStarts;
  int32_t FWidth = 0, FHeight = 0;
  // Printing only: the printable data of each main cell at row x columns + column.
  std::unique_ptr<std::vector<std::unique_ptr<TCellPtblRVData>>> Rows;
  ~TRVTableItemFormattingInfo();
  void Clear();
  void QuickClear();
};

class TRVTableRows {
 public:
  TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable);
  ~TRVTableRows();

  TCustomRVData* FMainRVData;
  TRVTableItemInfo* FTable;
  std::vector<std::unique_ptr<TRVTableRow>> Items;

  int Count() const { return static_cast<int>(Items.size()); }
  TRVTableRow& operator[](int Index) const { return *Items[static_cast<size_t>(Index)]; }
  // ListError "List index out of bounds (n)" outside the list.
  TRVTableRow& GetItem(int Index) const;
  int GetColCount() const { return Items.empty() ? 0 : Items[0]->Count(); }
  bool Empty() const { return GetColCount() == 0; }
  TRVTableCellData* Cell(int Row, int Col) const { return (*this)[Row][Col]; }
  void Reset(int nRows, int nCols);
  TRVTableRow& Add(int nCols);
  TRVTableRow& Insert(int Index, int nCols);
  // The cell covering (ARow, ACol) and its own position. EDuvoZareError
  // "Invalid row or column index" for a grid that breaks the invariants.
  TRVTableCellData* GetMainCell(int ARow, int ACol, int& MRow, int& MCol) const;
  void InsertNewRows(int Index, int Count);
  void InsertRows(int Index, int Count, int CopyIndex, bool DivideHeight);
  void InsertCols(int Index, int Count, int CopyIndex, bool DivideWidth);
  void DeleteRows(int Index, int Count, bool DecreaseHeight);
  void DeleteCols(int Index, int Count, bool DecreaseWidth);
  // False when there is nothing to merge; EDuvoZareError "Parameters for
  // cell merging are not correct" for a span clamped to 0 or less.
  bool AdjustMergeParams(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const;
  bool CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const;
  // A block that cannot be merged is left as it is (a beep when sounds are on).
  void MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC, bool ChangeBestWidth);
  int GetMergedBestWidth(int TopRow, int LeftCol, int RowSpan, int ColSpan) const;
  bool HasColWithoutCells(int LeftCol, int ColSpan, int TopRow, int RowSpan) const;
  bool HasRowWithoutCells(int TopRow, int RowSpan, int LeftCol, int ColSpan) const;
  // Column measures over the cells of one column that span no columns.
  int GetColMinWidth(int Col, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) const;
  int GetColBestWidth(int Col) const;
  int GetColPercentWidth(int Col, int TableWidth) const;
  bool HasPercentCellEndingAt(int Col) const;

 private:
  std::unique_ptr<TRVTableCellData> NewCell(TRVTableRow* Row) const;
  void ResetContentLike(TRVTableCellData& Cell, TRVTableCellData& Source) const;
  void SplitCellAtRow(int R, int C, bool DecreaseHeight, int CutRow);
  void SplitCellAtCol(int R, int C, bool DecreaseWidth, int CutCol);
};

// Where a cell sub-document lies in its table.
class TRVTableStoreSubRVData : public TRVStoreSubRVData {
 public:
  TRVTableStoreSubRVData(int ARow, int ACol) : Row(ARow), Col(ACol) {}
  int Row, Col;
  std::unique_ptr<TRVStoreSubRVData> Duplicate() const override {
    return std::make_unique<TRVTableStoreSubRVData>(Row, Col);
  }
  // Row by row, then by column.
  int Compare(const TRVStoreSubRVData& Other) const override;
};

// --- the table item ------------------------------------------------------------------

class TRVTableItemInfo : public TRVFullLineItemInfo {
 public:
  // One row with one empty cell (the class registry's constructor).
  explicit TRVTableItemInfo(TCustomRVData* RVData = nullptr);
  TRVTableItemInfo(int nRows, int nCols, TCustomRVData* AMainRVData);
  ~TRVTableItemInfo() override;
  static std::unique_ptr<TRVTableItemInfo> CreateEx(int nRows, int nCols, TCustomRVData* AMainRVData) {
    return std::make_unique<TRVTableItemInfo>(nRows, nCols, AMainRVData);
  }

  TRVTableRows& Rows() { return *FRows; }
  const TRVTableRows& Rows() const { return *FRows; }
  int RowCount() const { return FRows->Count(); }
  int ColCount() const { return FRows->GetColCount(); }
  // nullptr where a merged cell covers the position; ListError
  // "List index out of bounds (n)" outside the grid.
  TRVTableCellData* GetCell(int Row, int Col) const;
  TRVTableStates State = 0;
  TRVTableItemFormattingInfo Fmt{false};
  // The resolution record of the formatting or printing pass in force.
  const TRVScreenAndDevice* cursad = nullptr;
  int CachedItemNo = -1;
  int MyClientLeft = 0, MyClientTop = 0;
  int FPrintCellRow = -1, FPrintCellCol = -1;
  gdi::Rect FPrintCellRect{};

  // --- structure ---
  void InsertRows(int Index, int Count, int CopyIndex, bool Select);
  void InsertCols(int Index, int Count, int CopyIndex, bool Select);
  void DeleteRows(int Index, int Count, bool DecreaseHeight);
  void DeleteCols(int Index, int Count, bool DecreaseWidth);
  void DeleteEmptyRows();
  void DeleteEmptyCols();
  void MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC);
  bool CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const {
    return FRows->CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC);
  }

  // --- properties (style units unless said) ---
  int32_t BestWidth() const { return FBestWidth; }
  void SetBestWidth(int32_t v) { SetInt(FBestWidth, v, "BestWidth"); }
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t v) { SetInt(FBorderWidth, v, "BorderWidth"); }
  int32_t BorderHSpacing() const { return FBorderHSpacing; }
  void SetBorderHSpacing(int32_t v) { SetInt(FBorderHSpacing, v, "BorderHSpacing"); }
  int32_t BorderVSpacing() const { return FBorderVSpacing; }
  void SetBorderVSpacing(int32_t v) { SetInt(FBorderVSpacing, v, "BorderVSpacing"); }
  int32_t CellBorderWidth() const { return FCellBorderWidth; }
  void SetCellBorderWidth(int32_t v) { SetInt(FCellBorderWidth, v, "CellBorderWidth"); }
  int32_t CellHSpacing() const { return FCellHSpacing; }
  void SetCellHSpacing(int32_t v) { SetInt(FCellHSpacing, v, "CellHSpacing"); }
  int32_t CellVSpacing() const { return FCellVSpacing; }
  void SetCellVSpacing(int32_t v) { SetInt(FCellVSpacing, v, "CellVSpacing"); }
  int32_t CellHPadding() const { return FCellHPadding; }
  void SetCellHPadding(int32_t v) { SetInt(FCellHPadding, v, "CellHPadding"); }
  int32_t CellVPadding() const { return FCellVPadding; }
  void SetCellVPadding(int32_t v) { SetInt(FCellVPadding, v, "CellVPadding"); }
  // The mean of the two paddings, halves to even; writing sets both.
  int32_t CellPadding() const;
  void SetCellPadding(int32_t v);
  int32_t HRuleWidth() const { return FHRuleWidth; }
  void SetHRuleWidth(int32_t v) { SetInt(FHRuleWidth, v, "HRuleWidth"); }
  int32_t VRuleWidth() const { return FVRuleWidth; }
  void SetVRuleWidth(int32_t v) { SetInt(FVRuleWidth, v, "VRuleWidth"); }
  int32_t Opacity() const { return FOpacity; }
  void SetOpacity(int32_t v) { SetInt(FOpacity, v, "Opacity"); }
  TRVTableBorderStyle BorderStyle = rvtbRaised, CellBorderStyle = rvtbLowered;
  bool HOutermostRule = false, VOutermostRule = false;
  TRVTableOptions Options = 0;
  TRVTablePrintOptions PrintOptions = 0;
  TRVBooleanRect VisibleBorders{true};
  std::u16string TextRowSeparator, TextColSeparator, BackgroundImageFileName;
  TColor GetColor(TRVTableColorProperty c) const { return FColors[c]; }
  void SetColor(TRVTableColorProperty c, TColor v);
  static TColor GetDefaultColorValue(TRVTableColorProperty c);
  int32_t HeadingRowCount() const { return FIntegerProperties[2]; }
  void SetHeadingRowCount(int32_t v) { SetInt(FIntegerProperties[2], v, "HeadingRowCount"); }
  int32_t RowBandSize() const { return FIntegerProperties[0]; }
  void SetRowBandSize(int32_t v) { SetInt(FIntegerProperties[0], v, "RowBandSize"); }
  int32_t ColBandSize() const { return FIntegerProperties[1]; }
  void SetColBandSize(int32_t v) { SetInt(FIntegerProperties[1], v, "ColBandSize"); }
  // The setters of an inserted table come here: the property is written
  // by name with rvtsInserted cleared, and the table marked changed.
  void SetTablePropertyByName(const std::string& Name, int32_t Value);

  // Cell properties by position; each marks the table changed.
  void SetCellBestWidth(int32_t Value, int Row, int Col);
  void SetCellBestHeight(int32_t Value, int Row, int Col);
  void SetCellVAlign(TRVCellVAlign Value, int Row, int Col);
  void SetCellColor(TColor Value, int Row, int Col);
  void SetRowVAlign(TRVCellVAlign Value, int Row);

  // --- queries ---
  // The cell's own colour, else the table's (UseTableColor), else what
  // lies under the table (UseParentBackground).
  TColor GetCellColor(int Row, int Col, bool UseTableColor, bool UseParentBackground);
  bool IsCellTransparent(int Row, int Col);
  int GetRealHeadingRowCount() const;
  bool IsCleanRowEnd(int ARow) const;
  bool CanUseHeadingRowCount() const;
  int GetMyItemNo();
  // -1, -1 for a cell that is not in the grid.
  void GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const;
  void Changed() { State |= TableStateBit(rvtsModified); }
  // The next (or previous) position in reading order that holds a cell;
  // false when there is none.
  bool NextCell(int& Row, int& Col, bool Backwards) const;

  // --- item slots ---
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVTableItemInfo>(RVData);
  }
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  void Inserting(TCustomRVData* RVData, std::string& Text, bool Safe) override;
  void Inserted(TCustomRVData* RVData, int ItemNo) override;
  void BeforeLoading(int FileFormat) override;
  void AfterLoading(int FileFormat) override;
  void Hiding() override;
  void ResetSubCoords() override;
  int GetWidth(TRVStyle*) const override { return Fmt.FWidth; }
  int GetHeight(TRVStyle*) const override { return Fmt.FHeight; }
  int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData* RVData) override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                        TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift, int& Desc, bool NoCaching,
                        bool Reformatting, bool UseFormatCanvas) override;
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* RVData, const TParaInfo& ParaStyle,
                                                          const TRVScreenAndDevice& sad) override;
  void PaintFullWidth(int Left, int Right, int Top, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVStyle& Style,
                      const gdi::Rect& ClipRect, TCustomRVData* RVData, TRVDrawLineInfo& dli, int ExtraX, int ExtraY,
                      const TRVPaintItemPart* PaintPart, bool ForMetafile) override;
  void Print(gdi::Canvas& Canvas, int X, int Y, int x2, bool Preview, bool Correction, const TRVScreenAndDevice& sad,
             int Part, TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int PageNo,
             bool ForMetafile) override;
  // The cells in reading order (first, last, next, previous); the record
  // names the cell given, and is freed when there is none.
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState, int Position) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& Data) override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool Recursive) override;

  // --- formatting (screen pixels, or device pixels while printing) ---
  int CalcMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, bool IncludeBest);
  void FormatTable(int DocWidth, TRVTableItemFormattingInfo& Info, gdi::Canvas& Canvas, bool NoCaching,
                   bool Reformatting);
  bool AllColumnsHaveFixedWidths() const;
  // Raises the content widths of the columns a spanning cell covers until
  // they hold MinWidth, sharing evenly; S grows by the increase.
  void DistributeSpanMinWidth(std::vector<int>& Widths, int FirstCol, int Span, int MinWidth, int& S);
  int ScreenToDeviceY(int Value) const;

  TRVStyle* GetRVStyle() const;

 private:
  friend class TRVTableRows;
  friend struct TableFormatter;
  friend struct TablePainter;
  void Init(int nRows, int nCols, TCustomRVData* AMainRVData);
  void SetInt(int32_t& Field, int32_t Value, const char* Name);

  std::unique_ptr<TRVTableRows> FRows;
  int32_t FCellVSpacing = 2, FCellHSpacing = 2, FCellHPadding = 1, FCellVPadding = 1, FBorderWidth = 0;
  int32_t FBestWidth = 0;
  TColor FColors[kTableColorCount]{};
  int32_t FIntegerProperties[3] = {1, 1, 0};
  int32_t FCellBorderWidth = 0, FHRuleWidth = 0, FVRuleWidth = 0, FBorderHSpacing = 2, FBorderVSpacing = 2;
  int32_t FOpacity = 100000;
};

// The table's item kind number in the class registry; called once at start.
void RegisterTableItemClass();

// --- printing ------------------------------------------------------------------------

// The printable copy of one cell: the cell's items drawn in a rectangle of
// the page the table prints on.
class TCellPtblRVData : public TCustomMultiPagePtblRVData {
 public:
  TCellPtblRVData(TCustomDuvoZare* Control, TRVTableCellData* Source, TCustomPrintableRVData* Parent);

  TRVTableCellData* FSourceDataForPrinting;
  TCustomPrintableRVData* FParentPrintData;
  int32_t Left = 0, Top = 0, DX = 0, DY = 0, Width = 0, Height = 0, VOffsInRotatedCell = 0;
  bool Transparent = false;
  TColor FColor = clNone;

  TCustomRVData* GetParentData() override { return FParentPrintData; }
  TCustomRVData* GetAbsoluteParentData() override { return FParentPrintData; }
  TCustomRVData* GetRootData() override { return FParentPrintData->GetRootData(); }
  TCustomRVData* GetAbsoluteRootData() override { return FParentPrintData->GetAbsoluteRootData(); }
  TRVStyle* GetRVStyle() override { return FSourceDataForPrinting->GetRVStyle(); }
  TRVFlags GetFlags() override { return TCustomMultiPagePtblRVData::GetFlags() & ~FlagBit(rvflRoot); }
  TRVDocRotation GetRotation() override { return FSourceDataForPrinting->GetRotation(); }
  bool IsLineOrderReversed() override { return FSourceDataForPrinting->IsLineOrderReversed(); }
  TColor GetColor() override { return FColor; }
  TCustomRVFormattedData* GetSourceRVDataForPrinting() override { return FSourceDataForPrinting; }
  void InitScreenAndDeviceRecord(TRVScreenAndDevice& sad, gdi::Canvas& Canvas) override;
  int GetPrintableAreaLeft(int) override { return Left + DX; }
  int GetPrintableAreaTop(int) override { return Top + DY; }
  int GetPageStartY(int PageNo, int GlobalPageNo) override;
  int GetWidth() override { return Width; }
  int GetHeight() override { return Height; }
  int GetWidthRot() override { return FSourceDataForPrinting->IsVerticalText() ? Height : Width; }
  int GetAreaWidth() override { return Width; }
  int GetAreaHeight() override { return Height; }
  int GetLeftMargin() override { return 0; }
  int GetRightMargin() override { return 0; }
  int GetTopMargin() override { return 0; }
  int GetBottomMargin() override { return 0; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  void SetDocumentAreaSize(int, int, bool, bool) override {}
  void AdjustVScrollUnits() override {}
  bool AllowTransparentDrawing() override { return FParentPrintData->AllowTransparentDrawing(); }
  void NotifyHyperlinkDrawn(TCustomRVData* RVData, int ItemNo, const gdi::Rect& R) override {
    FParentPrintData->NotifyHyperlinkDrawn(RVData, ItemNo, R);
  }
  void NotifyCheckpointDrawn(TCustomRVData* RVData, int ItemNo, int X, int Y) override {
    FParentPrintData->NotifyCheckpointDrawn(RVData, ItemNo, X, Y);
  }
};

// The draw item of a table in a printed document: its own layout in
// device pixels and the printable copies of its cells. It is never split
// over pages: the table prints whole.
class TRVTablePrintInfo : public TRVMultiDrawItemInfo {
 public:
  explicit TRVTablePrintInfo(TRVTableItemInfo* ATable) : FTable(ATable) {}
  TRVScreenAndDevice sad{};
  TRVTableItemInfo* FTable;
  int FHeadingRowCount = 0;
  TRVTableItemFormattingInfo Fmt{true};
  bool InitSplit(const TRVScreenAndDevice&, bool) override { return false; }
};

}  // namespace richtext
