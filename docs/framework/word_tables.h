#pragma once
// Tables of the Word model: a table of rows of cells, each cell holding
// paragraphs and nested tables, with the property records of table, row
// and cell, and the layout's tag on a table.
//
// Widths are pixels, read with their width type: a wtPercent width holds
// the source's fiftieths of a percent unchanged, and wtAuto and wtNoWidth
// widths mean nothing.
//
// Ownership: a table owns its rows, a row its cells, a cell everything
// still in its four item lists (its content and what the layout made of
// it). The layout takes laid-out items out of a cell's lists when it puts
// them on a page (into the page's store), so that a cell frees only what
// it still holds. The borders of table properties are shared: copies of
// the properties, and the style merges, refer to the same border objects.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_properties.h"

namespace framework {

class TgtStyle;
class TgtTableTag;

// The table-level formatting; also a row's exceptions to it.
class TgtTableProperties {
 public:
  TgtTableProperties();
  ~TgtTableProperties();
  TgtTableProperties(const TgtTableProperties&) = delete;
  TgtTableProperties& operator=(const TgtTableProperties&) = delete;

  // Every setting (the shade flag as ASource has it, although the fill
  // colour's setter raises it), a copy of the margins, and the same Look
  // entries and border objects as ASource; not the table style.
  static void Assign(const TgtTableProperties& ASource, TgtTableProperties& ADest);
  std::unique_ptr<TgtTableProperties> Clone() const;

  int32_t TableWidth() const { return FTableWidth; }
  void SetTableWidth(int32_t value) { FTableWidth = value; }
  int32_t XPos() const { return FxPos; }
  void SetXPos(int32_t value) { FxPos = value; }
  int32_t YPos() const { return FyPos; }
  void SetYPos(int32_t value) { FyPos = value; }
  // Borrowed from the style table. A style also brings its id and name.
  TgtStyle* TableStyle() const { return FTableStyle; }
  void SetTableStyle(TgtStyle* value);
  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  const std::u16string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::u16string& value) { FStyleName = value; }
  TgtWidthType WidthType() const { return FWidthType; }
  void SetWidthType(TgtWidthType value) { FWidthType = value; }
  // Which conditional regions of the table style apply.
  std::map<TgtTableRegions, bool>& Look() { return FLook; }
  const std::map<TgtTableRegions, bool>& Look() const { return FLook; }
  std::map<TgtBorderType, std::shared_ptr<TgtBorder>>& borders() { return FBorders; }
  const std::map<TgtBorderType, std::shared_ptr<TgtBorder>>& borders() const { return FBorders; }
  // Default cell margins; never null, a null value is ignored.
  TgtMargin* Margins() const { return FMargins.get(); }
  void SetMargins(std::unique_ptr<TgtMargin> value);
  const TgtRGBColor& FillColor() const { return FFillColor; }
  // Also marks the shading as applied.
  void SetFillColor(const TgtRGBColor& value);
  bool ShadeApplied() const { return FShadeApplied; }
  void SetShadeApplied(bool value) { FShadeApplied = value; }
  bool IsFloatingTable() const { return FIsFloatTable; }
  void SetIsFloatingTable(bool value) { FIsFloatTable = value; }
  TgtTableAnchor HorizontalAnchor() const { return FHoriAnchor; }
  void SetHorizontalAnchor(TgtTableAnchor value) { FHoriAnchor = value; }
  TgtTableAnchor VerticalAnchor() const { return FVertAnchor; }
  void SetVerticalAnchor(TgtTableAnchor value) { FVertAnchor = value; }
  TgtHAlignment TableAlignment() const { return FTableAlignment; }
  void SetTableAlignment(TgtHAlignment value) { FTableAlignment = value; }
  int32_t Indent() const { return FIndent; }
  void SetIndent(int32_t value) { FIndent = value; }
  const std::u16string& TableCaption() const { return FTableCaption; }
  void SetTableCaption(const std::u16string& value) { FTableCaption = value; }

 private:
  int32_t FTableWidth = 0;
  int32_t FxPos = 0;
  int32_t FyPos = 0;
  TgtStyle* FTableStyle = nullptr;
  std::u16string FStyleID;
  std::u16string FStyleName;
  TgtWidthType FWidthType = wtAuto;
  std::map<TgtTableRegions, bool> FLook;
  std::map<TgtBorderType, std::shared_ptr<TgtBorder>> FBorders;
  std::unique_ptr<TgtMargin> FMargins;
  TgtRGBColor FFillColor;
  bool FShadeApplied = false;
  bool FIsFloatTable = false;
  TgtTableAnchor FHoriAnchor = taMargin;
  TgtTableAnchor FVertAnchor = taMargin;
  TgtHAlignment FTableAlignment = haLeft;
  int32_t FIndent = 0;
  std::u16string FTableCaption;
};

class TgtTableRowProperties {
 public:
  // In the unit the reader gives, read with HeightSpacingRule.
  int32_t Height = 0;
  // Grid columns skipped before and after the row's cells.
  int32_t GridBefore = 0;
  int32_t GridAfter = 0;
  TgtSpacingRule HeightSpacingRule = srAuto;
  bool IsHeader = false;
  bool CantSplit = false;
  // The conditional regions the row belongs to.
  std::map<TgtTableRegions, bool> CNFStyles;
  TgtHAlignment TableRowAlignment = haLeft;
  int32_t CellSpacing = 0;
  TgtWidthType CellSpacingRule = wtAuto;

  // Every setting; ADest's regions are replaced by ASource's.
  static void Assign(const TgtTableRowProperties& ASource, TgtTableRowProperties& ADest);
  std::unique_ptr<TgtTableRowProperties> Clone() const;
};

class TgtTableCellProperties {
 public:
  TgtTableCellProperties();
  ~TgtTableCellProperties();
  TgtTableCellProperties(const TgtTableCellProperties&) = delete;
  TgtTableCellProperties& operator=(const TgtTableCellProperties&) = delete;

  // Every setting (the shade flag as ASource has it), ASource's regions
  // added to ADest's, a copy of the margins when ASource has them, and
  // ADest's borders replaced by copies of ASource's.
  static void Assign(const TgtTableCellProperties& ASource, TgtTableCellProperties& ADest);
  std::unique_ptr<TgtTableCellProperties> Clone() const;

  TgtWidthType WidthType() const { return FWidthType; }
  void SetWidthType(TgtWidthType value) { FWidthType = value; }
  bool Nowrap() const { return FNowrap; }
  void SetNowrap(bool value) { FNowrap = value; }
  std::map<TgtTableRegions, bool>& CNFStyles() { return FCNFStyles; }
  const std::map<TgtTableRegions, bool>& CNFStyles() const { return FCNFStyles; }
  // White until set.
  const TgtRGBColor& FillColor() const { return FFillColor; }
  // Also marks the shading as applied.
  void SetFillColor(const TgtRGBColor& value);
  bool ShadeApplied() const { return FShadeApplied; }
  void SetShadeApplied(bool value) { FShadeApplied = value; }
  int32_t GridSpan() const { return FGridSpan; }
  void SetGridSpan(int32_t value) { FGridSpan = value; }
  // Owned by the properties.
  std::map<TgtBorderType, std::unique_ptr<TgtBorder>>& borders() { return FBorders; }
  const std::map<TgtBorderType, std::unique_ptr<TgtBorder>>& borders() const { return FBorders; }
  // Owned; null until a reader sets them.
  TgtMargin* CellMargins() const { return FCellMargins.get(); }
  void SetCellMargins(std::unique_ptr<TgtMargin> value) { FCellMargins = std::move(value); }
  // The style property updater has resolved the cell.
  bool IsPropertyUpdated() const { return FIsPropertyUpdated; }
  void SetIsPropertyUpdated(bool value) { FIsPropertyUpdated = value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value) { FWidth = value; }
  TgtTextDirection TextDirection() const { return FTextDirection; }
  void SetTextDirection(TgtTextDirection value) { FTextDirection = value; }
  TgtVAlignment CellVerticalAlignment() const { return FCellVerticalAlignment; }
  void SetCellVerticalAlignment(TgtVAlignment value) { FCellVerticalAlignment = value; }
  TgtMergeCellsOption VMergeCells() const { return FVMergeCells; }
  void SetVMergeCells(TgtMergeCellsOption value) { FVMergeCells = value; }
  bool FitWidth() const { return FFitWidth; }
  void SetFitWidth(bool value) { FFitWidth = value; }

 private:
  TgtWidthType FWidthType = wtAuto;
  bool FNowrap = false;
  std::map<TgtTableRegions, bool> FCNFStyles;
  TgtRGBColor FFillColor{255, 255, 255};
  bool FShadeApplied = false;
  int32_t FGridSpan = 1;
  std::map<TgtBorderType, std::unique_ptr<TgtBorder>> FBorders;
  std::unique_ptr<TgtMargin> FCellMargins;
  bool FIsPropertyUpdated = false;
  int32_t FWidth = 0;
  TgtTextDirection FTextDirection = tdLeftToRight;
  TgtVAlignment FCellVerticalAlignment = vaTop;
  TgtMergeCellsOption FVMergeCells = mcoNone;
  bool FFitWidth = false;
};

// Items a cell owns, in order.
class TgtCellItems {
 public:
  const std::vector<std::unique_ptr<TgtDocItem>>& Items() const { return FItems; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr outside 0..Count() - 1.
  TgtDocItem* GetItem(int32_t AIndex) const;
  // Appends and returns the item; a null item is ignored (nullptr).
  TgtDocItem* Add(std::unique_ptr<TgtDocItem> AItem);
  // Hands every item over and leaves the list empty: the layout moves what
  // it puts on a page into the page's store; what a caller drops is freed.
  std::vector<std::unique_ptr<TgtDocItem>> Take();
  // Frees every item.
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TgtDocItem>> FItems;
};

class TgtTableCell {
 public:
  explicit TgtTableCell(int32_t ACellWidth);
  ~TgtTableCell();
  TgtTableCell(const TgtTableCell&) = delete;
  TgtTableCell& operator=(const TgtTableCell&) = delete;

  // Every setting and layout field, new pen, brush and frame like
  // ASource's, a copy of the cell properties (none when ASource has none),
  // and ADest's content, shading and border items replaced by copies of
  // ASource's. The laid-out text stays ADest's.
  static void Assign(const TgtTableCell& ASource, TgtTableCell& ADest);
  std::unique_ptr<TgtTableCell> Clone() const;

  // Appends to the content; a null item is ignored.
  void InsertItem(std::unique_ptr<TgtDocItem> AItem) { FDocItems.Add(std::move(AItem)); }

  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value) { FWidth = value; }
  // The row's height once the cell is put into a row.
  int32_t Height() const { return FHeight; }
  int32_t CellLeftMargin() const { return FCellLeftmargin; }
  void SetCellLeftMargin(int32_t value) { FCellLeftmargin = value; }
  int32_t CellTopMargin() const { return FCellTopMargin; }
  void SetCellTopMargin(int32_t value) { FCellTopMargin = value; }
  int32_t CellRightMargin() const { return FCellRightMargin; }
  void SetCellRightMargin(int32_t value) { FCellRightMargin = value; }
  int32_t CellBottomMargin() const { return FCellBottomMargin; }
  void SetCellBottomMargin(int32_t value) { FCellBottomMargin = value; }
  int32_t ActCellWidth() const { return FActCellWidth; }
  void SetActCellWidth(int32_t value) { FActCellWidth = value; }
  int32_t startY() const { return FstartY; }
  void SetstartY(int32_t value) { FstartY = value; }
  int32_t endY() const { return FendY; }
  void SetendY(int32_t value) { FendY = value; }
  int32_t StartX() const { return FStartX; }
  void SetStartX(int32_t value) { FStartX = value; }
  // Border colour, black until set; never null, a null value is ignored.
  TgtPen* Pen() const { return Fpen.get(); }
  void SetPen(std::unique_ptr<TgtPen> value);
  // Background colour, white until set; never null, a null value is ignored.
  TgtBrush* Brush() const { return FBrush.get(); }
  void SetBrush(std::unique_ptr<TgtBrush> value);
  TgtHAlignment HAlignment() const { return FHAlignment; }
  void SetHAlignment(TgtHAlignment value) { FHAlignment = value; }
  TgtVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TgtVAlignment value) { FVAlignment = value; }
  // The content: paragraphs and nested tables.
  const TgtCellItems& DocItems() const { return FDocItems; }
  // The content as laid out on the current page, the background shapes and
  // the border lines.
  TgtCellItems& InternalElements() { return FInternalElements; }
  const TgtCellItems& InternalElements() const { return FInternalElements; }
  TgtCellItems& ShadingElements() { return FShadingElements; }
  const TgtCellItems& ShadingElements() const { return FShadingElements; }
  TgtCellItems& BorderElements() { return FBorderElements; }
  const TgtCellItems& BorderElements() const { return FBorderElements; }
  // Black until set; never null, a null value is ignored.
  TgtBorder* Frame() const { return FFrame.get(); }
  void SetFrame(std::unique_ptr<TgtBorder> value);
  TgtWidthType WidthType() const { return FWidthType; }
  void SetWidthType(TgtWidthType value) { FWidthType = value; }
  // Owned; the readers always set it, a copied cell copies it when present.
  TgtTableCellProperties* TableCellProperties() const { return FTableCellProperties.get(); }
  void SetTableCellProperties(std::unique_ptr<TgtTableCellProperties> value) {
    FTableCellProperties = std::move(value);
  }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }
  // Where the layout of the content stopped: content item, run of a
  // paragraph, row of a nested table, item of a run.
  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t value) { FItemIndex = value; }
  int32_t RunIndex() const { return FRunIndex; }
  void SetRunIndex(int32_t value) { FRunIndex = value; }
  int32_t RowIndex() const { return FRowIndex; }
  void SetRowIndex(int32_t value) { FRowIndex = value; }
  int32_t RunItemIndex() const { return FRunItemIndex; }
  void SetRunItemIndex(int32_t value) { FRunItemIndex = value; }
  bool CompletelyRendered() const { return FCompletelyRendered; }
  void SetCompletelyRendered(bool value) { FCompletelyRendered = value; }

 private:
  friend class TgtTableRow;
  int32_t FWidth;
  int32_t FHeight = 0;
  int32_t FCellLeftmargin = 0;
  int32_t FCellTopMargin = 0;
  int32_t FCellRightMargin = 0;
  int32_t FCellBottomMargin = 0;
  int32_t FActCellWidth = 0;
  int32_t FstartY = 0;
  int32_t FendY = 0;
  int32_t FStartX = 0;
  std::unique_ptr<TgtPen> Fpen;
  std::unique_ptr<TgtBrush> FBrush;
  TgtHAlignment FHAlignment = haLeft;
  TgtVAlignment FVAlignment = vaTop;
  TgtCellItems FDocItems;
  TgtCellItems FInternalElements;
  TgtCellItems FShadingElements;
  TgtCellItems FBorderElements;
  std::unique_ptr<TgtBorder> FFrame;
  TgtWidthType FWidthType = wtAuto;
  std::unique_ptr<TgtTableCellProperties> FTableCellProperties;
  int32_t FPageNumber = 0;
  int32_t FItemIndex = 0;
  int32_t FRunIndex = 0;
  int32_t FRowIndex = 0;
  int32_t FRunItemIndex = 0;
  bool FCompletelyRendered = false;
};

class TgtTableRow {
 public:
  TgtTableRow();
  // A row of AHeight with ACellCount cells of width 0 (none for a count
  // below 1); the second form colours each cell's pen and brush.
  TgtTableRow(int32_t AHeight, int32_t ACellCount);
  TgtTableRow(int32_t AHeight, int32_t ACellCount, const TgtRGBColor& ABorderColor, const TgtRGBColor& ABackground);
  ~TgtTableRow();
  TgtTableRow(const TgtTableRow&) = delete;
  TgtTableRow& operator=(const TgtTableRow&) = delete;

  // Copies of the row properties and of ASource's exceptions (ADest keeps
  // its own when ASource has none), the layout fields, and copies of
  // ASource's cells appended to ADest's.
  static void Assign(const TgtTableRow& ASource, TgtTableRow& ADest);
  std::unique_ptr<TgtTableRow> Clone() const;

  const std::vector<std::unique_ptr<TgtTableCell>>& Cells() const { return FCells; }
  // The cell takes the row's height and is appended; a null cell is ignored.
  void InsertCell(std::unique_ptr<TgtTableCell> ACell);

  // The row's height is the Height of these. Never null, a null value is
  // ignored.
  TgtTableRowProperties* TableRowProperties() const { return FTableRowProperties.get(); }
  void SetTableRowProperties(std::unique_ptr<TgtTableRowProperties> value);
  int32_t ActRowHeight() const { return FActRowHeight; }
  void SetActRowHeight(int32_t value) { FActRowHeight = value; }
  // Table properties that differ for this row; owned, null when none.
  TgtTableProperties* TablePropertiesException() const { return FTablePropertiesException.get(); }
  void SetTablePropertiesException(std::unique_ptr<TgtTableProperties> value) {
    FTablePropertiesException = std::move(value);
  }
  int32_t startY() const { return FstartY; }
  void SetstartY(int32_t value) { FstartY = value; }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }

 private:
  std::vector<std::unique_ptr<TgtTableCell>> FCells;
  std::unique_ptr<TgtTableRowProperties> FTableRowProperties;
  int32_t FActRowHeight = 0;
  std::unique_ptr<TgtTableProperties> FTablePropertiesException;
  int32_t FstartY = 0;
  int32_t FPageNumber = 0;
};

// A table among the paragraphs of a section, header, footer or cell. It
// draws nothing itself: the layout draws its rows' items.
class TgtTable : public TgtDocItem {
 public:
  TgtTable();
  explicit TgtTable(int32_t ATableWidth);
  // ARowCount rows of ARowHeight, each of AColCount cells (none in the
  // first form), coloured in the last.
  TgtTable(int32_t ARowCount, int32_t ARowHeight);
  TgtTable(int32_t ARowCount, int32_t AColCount, int32_t ARowHeight);
  TgtTable(int32_t ARowCount, int32_t AColCount, int32_t ARowHeight, const TgtRGBColor& ABorderColor,
           const TgtRGBColor& ABackgroundColor);
  ~TgtTable() override;

  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, the switches, a copy of the table properties, ADest's
  // rows freed and replaced by copies, a copy of ASource's tag (when it has
  // one) tagging ADest, and the header row indices and grid widths by
  // value.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  const std::vector<std::unique_ptr<TgtTableRow>>& Rows() const { return FRows; }
  // Appends the row; a null row is ignored.
  void InsertRow(std::unique_ptr<TgtTableRow> ATableRow);
  std::vector<int32_t>& GridColumnWidths() { return FGridColumnWidths; }
  const std::vector<int32_t>& GridColumnWidths() const { return FGridColumnWidths; }
  // Rows to repeat at the top of following pages.
  std::vector<int32_t>& HeaderRowIndices() { return FHeaderRowIndices; }
  const std::vector<int32_t>& HeaderRowIndices() const { return FHeaderRowIndices; }
  // Never null, a null value is ignored.
  TgtTableProperties* TableProperties() const { return FTableProperties.get(); }
  void SetTableProperties(std::unique_ptr<TgtTableProperties> value);
  bool CantSplit() const { return FCantSplit; }
  void SetCantSplit(bool value) { FCantSplit = value; }
  bool Processed() const { return FProcessed; }
  void SetProcessed(bool value) { FProcessed = value; }
  bool RenderHeaderRows() const { return FRenderHeaderRows; }
  void SetRenderHeaderRows(bool value) { FRenderHeaderRows = value; }

 private:
  std::vector<std::unique_ptr<TgtTableRow>> FRows;
  std::vector<int32_t> FGridColumnWidths;
  std::vector<int32_t> FHeaderRowIndices;
  std::unique_ptr<TgtTableProperties> FTableProperties;
  bool FCantSplit = false;
  bool FProcessed = false;
  bool FRenderHeaderRows = true;
};

// The layout's tag on a table; its associated item is the table.
class TgtTableTag : public TgtDocItem {
 public:
  explicit TgtTableTag(TgtTable* ATable);

  // A tag of the same table.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, the switches and the header row indices.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The associated item when it is a table.
  TgtTable* Table() const;
  bool Processed() const { return FProcessed; }
  void SetProcessed(bool value) { FProcessed = value; }
  bool RenderHeaderRows() const { return FRenderHeaderRows; }
  void SetRenderHeaderRows(bool value) { FRenderHeaderRows = value; }
  std::vector<int32_t>& HeaderRowIndices() { return FHeaderRowIndices; }
  const std::vector<int32_t>& HeaderRowIndices() const { return FHeaderRowIndices; }

 private:
  bool FProcessed = false;
  bool FRenderHeaderRows = true;
  std::vector<int32_t> FHeaderRowIndices;
};

}  // namespace framework
