#include "docs/readers/doc/doc_tables.h"

#include "docs/framework/utils.h"
#include "platform/rtl/numbers.h"
#include "docs/readers/doc/doc_binary.h"
#include "docs/readers/doc/doc_parser.h"

namespace readers {

using namespace framework;

namespace {

// Reads an operand; past its end it raises EDOCDamaged.
class Operand {
 public:
  explicit Operand(std::string_view ABytes) : FBytes(ABytes) {}
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(FBytes[FAt++]);
  }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  void Skip(size_t AHowMany) {
    Need(AHowMany);
    FAt += AHowMany;
  }
  size_t Size() const { return FBytes.size(); }

 private:
  void Need(size_t AHowMany) const {
    if (FBytes.size() - FAt < AHowMany) throw EDOCDamaged("a table modifier's operand is cut short");
  }
  std::string_view FBytes;
  size_t FAt = 0;
};

// Eighths of a point, rounded up to whole points; a border of type none
// (0) or nil (255) has no width.
int32_t BorderWidth(uint8_t AWidth, uint8_t AType, bool APerCell) {
  if (AType == 0 || AType == 0xFF) return 0;
  if (APerCell && AWidth == 0xFF) return 0;
  if (AWidth >= 64) return AWidth;
  return (AWidth + 7) / 8;
}

TgtDashStyle DashOf(uint8_t AType) {
  switch (AType) {
    case 6: return dsDot;
    case 7: return dsDash;
    case 8: return dsDashDot;
    case 9: return dsDashDotDot;
    default: return dsSolid;
  }
}

TgtTableRow& LastRow(TgtTable& ATable) {
  if (ATable.Rows().empty()) throw EDOCDamaged("a table modifier comes before any row");
  return *ATable.Rows().back();
}

TgtTableCell& CellAt(TgtTableRow& ARow, size_t AIndex) {
  if (AIndex >= ARow.Cells().size()) throw EDOCDamaged("a table modifier names a cell beyond its row");
  return *ARow.Cells()[AIndex];
}

TgtTableCellProperties& CellProps(TgtTableCell& ACell) {
  if (!ACell.TableCellProperties()) ACell.SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  return *ACell.TableCellProperties();
}

// The six table borders in the order the modifiers give them.
constexpr TgtBorderType kTableSides[] = {TgtBorderType::Top,    TgtBorderType::Left,    TgtBorderType::Bottom,
                                         TgtBorderType::Right,  TgtBorderType::InsideH, TgtBorderType::InsideV};

TgtBorder& TableBorder(TgtTable& ATable, TgtBorderType ASide) {
  std::shared_ptr<TgtBorder>& border = ATable.TableProperties()->borders()[ASide];
  if (!border) border = std::make_shared<TgtBorder>();
  return *border;
}

void ApplyOne(TgtTable& ATable, const TgtTableSprm& ASprm) {
  Operand op(ASprm.Operand);
  switch (ASprm.Code & 0x1FF) {
    case 0x04: {  // header row, repeated on every page
      TgtTableRow& row = LastRow(ATable);
      if (op.U8() != 0) row.TableRowProperties()->IsHeader = true;
      break;
    }
    case 0x05:  // six 4-byte borders
      for (TgtBorderType side : kTableSides) {
        const uint8_t width = op.U8(), type = op.U8(), ico = op.U8(), flags = op.U8();
        TgtBorder& b = TableBorder(ATable, side);
        b.BorderWidth = BorderWidth(width, type, false);
        b.PenStyle = DashOf(type);
        b.Color = TgtDOCHelperFunctions::GetColorFromIco(ico);
        b.space = flags >> 3 & 0x1F;
      }
      break;
    case 0x07: {  // row height in twips: the layout converts it
      TgtTableRow& row = LastRow(ATable);
      int32_t h = op.I16();
      TgtTableRowProperties& rp = *row.TableRowProperties();
      rp.HeightSpacingRule = h > 0 ? srAtleast : h < 0 ? srExact : srAuto;
      if (h < 0) h = -h;
      rp.Height = h;
      row.SetActRowHeight(h);
      break;
    }
    case 0x08: {  // cell count and column boundaries
      TgtTableRow& row = LastRow(ATable);
      const uint8_t n = op.U8();
      int32_t previous = op.I16();
      for (size_t i = 0; i < n; ++i) {
        const int32_t boundary = op.U16();
        TgtTableCell& cell = CellAt(row, i);
        if (cell.Width() == 0) {
          cell.SetWidth(Px(std::abs(boundary - previous)));
          cell.SetActCellWidth(cell.Width());
        }
        previous = boundary;
      }
      break;
    }
    case 0x12:
    case 0x70: {  // cell shading, one 10-byte record per cell from the first
      TgtTableRow& row = LastRow(ATable);
      for (size_t i = 0; i < op.Size() / 10; ++i) {
        op.Skip(4);
        const uint8_t r = op.U8(), g = op.U8(), b = op.U8(), automatic = op.U8();
        op.Skip(2);
        TgtTableCellProperties& props = CellProps(CellAt(row, i));
        if (automatic == 0xFF) {
          props.SetShadeApplied(false);
        } else {
          props.SetFillColor(MakeRGB(r, g, b));
          props.SetShadeApplied(true);
        }
      }
      break;
    }
    case 0x13:  // six 8-byte borders
      for (TgtBorderType side : kTableSides) {
        const uint8_t r = op.U8(), g = op.U8(), b = op.U8();
        op.Skip(1);
        const uint8_t width = op.U8(), type = op.U8(), flags = op.U8();
        op.Skip(1);
        TgtBorder& border = TableBorder(ATable, side);
        border.Color = MakeRGB(r, g, b);
        border.BorderWidth = BorderWidth(width, type, false);
        border.PenStyle = DashOf(type);
        border.space = flags >> 3 & 0x1F;
      }
      break;
    case 0x14: {  // preferred table width
      const uint8_t type = op.U8();
      const uint16_t width = op.U16();
      TgtTableProperties& props = *ATable.TableProperties();
      if (type == 1) props.SetWidthType(wtAuto);
      if (type == 2) props.SetWidthType(wtPercent);
      if (type == 3) props.SetWidthType(wtUnits);
      // Fiftieths of a percent stay as written, as on the DOCX road.
      if (width != 0) props.SetTableWidth(type == 2 ? width : Px(width));
      break;
    }
    case 0x17:
    case 0x18: {  // width before and after the row's cells
      TgtTableRow& row = LastRow(ATable);
      op.Skip(1);
      const int32_t width = PxDown(op.U16());
      ((ASprm.Code & 0x1FF) == 0x17 ? row.TableRowProperties()->GridBefore : row.TableRowProperties()->GridAfter) =
          width;
      break;
    }
    case 0x23: {  // one width for a range of cells
      TgtTableRow& row = LastRow(ATable);
      const uint8_t first = op.U8(), limit = op.U8();
      const int32_t width = Px(op.U16());
      for (size_t i = first; i < limit; ++i) {
        TgtTableCell& cell = CellAt(row, i);
        cell.SetWidth(width);
        cell.SetActCellWidth(width);
        CellProps(cell).SetWidth(width);
      }
      break;
    }
    case 0x2B: {  // vertical merge of one cell
      TgtTableRow& row = LastRow(ATable);
      const uint8_t index = op.U8(), value = op.U8();
      CellProps(CellAt(row, index)).SetVMergeCells(value == 1 ? mcoContinue : value == 3 ? mcoRestart : mcoNone);
      break;
    }
    case 0x2C: {  // vertical alignment of a range of cells
      TgtTableRow& row = LastRow(ATable);
      const uint8_t first = op.U8(), limit = op.U8(), value = op.U8();
      for (size_t i = first; i < limit; ++i)
        CellProps(CellAt(row, i)).SetCellVerticalAlignment(value == 1 ? vaCenter : value == 2 ? vaBottom : vaTop);
      break;
    }
    case 0x2F: {  // borders of a range of cells
      TgtTableRow& row = LastRow(ATable);
      const uint8_t first = op.U8(), limit = op.U8(), mask = op.U8();
      const uint8_t r = op.U8(), g = op.U8(), b = op.U8(), automatic = op.U8();
      const uint8_t width = op.U8(), type = op.U8(), flags = op.U8();
      static const std::pair<uint8_t, TgtBorderType> kSides[] = {{1, TgtBorderType::Top},
                                                                 {2, TgtBorderType::Left},
                                                                 {4, TgtBorderType::Bottom},
                                                                 {8, TgtBorderType::Right}};
      for (size_t i = first; i < limit; ++i) {
        TgtTableCellProperties& props = CellProps(CellAt(row, i));
        for (const auto& [bit, side] : kSides) {
          if (!(mask & bit)) continue;
          std::unique_ptr<TgtBorder>& border = props.borders()[side];
          if (!border) border = std::make_unique<TgtBorder>();
          if (automatic != 0xFF) border->Color = MakeRGB(r, g, b);
          border->BorderWidth = BorderWidth(width, type, true);
          border->PenStyle = DashOf(type);
          border->space = flags >> 3 & 0x1F;
        }
      }
      break;
    }
    case 0x32:
    case 0x34: {  // cell padding: every cell of the row
      TgtTableRow& row = LastRow(ATable);
      op.Skip(2);
      const uint8_t mask = op.U8();
      op.Skip(1);
      const int32_t p = Px(op.U16());
      for (const auto& cell : row.Cells()) {
        TgtTableCellProperties& props = CellProps(*cell);
        // Word gives each side in a modifier of its own: the sides add up.
        if (!props.CellMargins()) props.SetCellMargins(std::make_unique<TgtMargin>());
        TgtMargin& m = *props.CellMargins();
        if (mask & 1) cell->SetCellTopMargin(m.Top = p);
        if (mask & 2) cell->SetCellLeftMargin(m.Left = p);
        if (mask & 4) cell->SetCellBottomMargin(m.Bottom = p);
        if (mask & 8) cell->SetCellRightMargin(m.Right = p);
      }
      break;
    }
    case 0x35: {  // preferred width of a range of cells
      TgtTableRow& row = LastRow(ATable);
      const uint8_t first = op.U8(), limit = op.U8(), type = op.U8();
      const int32_t width = Px(op.U16());
      for (size_t i = first; i < limit; ++i) {
        TgtTableCell& cell = CellAt(row, i);
        TgtTableCellProperties& props = CellProps(cell);
        if (type == 1) props.SetWidthType(wtAuto);
        if (type == 2) props.SetWidthType(wtPercent);
        if (type == 3) props.SetWidthType(wtFixed);
        if (type == 19) props.SetWidthType(wtUnits);
        cell.SetWidthType(props.WidthType());
        if (cell.Width() == 0) {
          cell.SetWidth(width);
          cell.SetActCellWidth(width);
          props.SetWidth(width);
        }
      }
      break;
    }
    case 0x3A:  // the table style
      ATable.TableProperties()->SetStyleID(rtl::IntToStr(op.U16()));
      break;
    default: break;
  }
}

}  // namespace

void ApplyTableSprm(TgtTable& ATable, const TgtTableSprm& ASprm) {
  try {
    ApplyOne(ATable, ASprm);
  } catch (const std::exception&) {
    // What the modifier reached stays; the next one runs.
  }
}

TgtTableInfo::TgtTableInfo() : FTable(std::make_unique<TgtTable>()) {
  FTable->SetTag(std::make_unique<TgtTableTag>(FTable.get()));
  for (TgtBorderType side : kTableSides) FTable->TableProperties()->borders()[side] = std::make_shared<TgtBorder>();
}

void TgtDOCTablePlacer::Open() {
  if (FTableList.size() >= kMaxTableNesting)
    throw EDOCDamaged("tables are nested more than " + std::to_string(kMaxTableNesting) + " deep");
  // A table waiting for its cell goes there before a sibling opens.
  PlaceWaiting();
  auto info = std::make_unique<TgtTableInfo>();
  info->FParent = static_cast<int32_t>(FTableList.size());
  FTableList.push_back(std::move(info));
}

void TgtDOCTablePlacer::CloseInnermost() {
  PlaceWaiting();
  std::unique_ptr<TgtTableInfo> inner = std::move(FTableList.back());
  FTableList.pop_back();
  Complete(*inner->FTable);
  FPreviousTable = std::move(inner->FTable);
}

TgtTableCell* TgtDOCTablePlacer::CurrentCell() {
  // Cells are made in order: the current one is the last.
  if (FTableList.empty()) return nullptr;
  const TgtTable& table = *FTableList.back()->FTable;
  if (table.Rows().empty() || table.Rows().back()->Cells().empty()) return nullptr;
  return table.Rows().back()->Cells().back().get();
}

void TgtDOCTablePlacer::PlaceWaiting() {
  if (!FPreviousTable) return;
  if (TgtTableCell* cell = CurrentCell())
    cell->InsertItem(std::move(FPreviousTable));
  else
    FPreviousTable.reset();  // no cell to hold it: a damaged file
}

void TgtDOCTablePlacer::Complete(TgtTable& ATable) {
  auto* tag = dynamic_cast<TgtTableTag*>(ATable.Tag());
  for (size_t i = 0; i < ATable.Rows().size(); ++i) {
    if (!ATable.Rows()[i]->TableRowProperties()->IsHeader) continue;
    ATable.HeaderRowIndices().push_back(static_cast<int32_t>(i));
    if (tag) tag->HeaderRowIndices().push_back(static_cast<int32_t>(i));
  }
}

void TgtDOCTablePlacer::Finish(std::vector<std::unique_ptr<TgtDocItem>>& AOut) {
  while (FTableList.size() > 1) CloseInnermost();
  if (FTableList.empty()) {
    FPreviousTable.reset();
    return;
  }
  PlaceWaiting();
  Complete(*FTableList.front()->FTable);
  AOut.push_back(std::move(FTableList.front()->FTable));
  FTableList.clear();
}

void TgtDOCTablePlacer::Place(std::unique_ptr<TgtParagraph> AParagraph, const TgtParagraphTableMarks& AMarks,
                              bool AHasContent, char16_t AMark, std::vector<std::unique_ptr<TgtDocItem>>& AOut) {
  const int32_t level = AMarks.Level();
  if (level == 0) {
    Finish(AOut);
    AOut.push_back(std::move(AParagraph));
    return;
  }
  if (level > kMaxTableNesting)
    throw EDOCDamaged("tables are nested more than " + std::to_string(kMaxTableNesting) + " deep");
  while (NestingLevel() < level) Open();
  while (NestingLevel() > level) CloseInnermost();
  TgtTableInfo& info = *FTableList.back();
  bool cellDue = false;
  if (info.FRowClose) {
    info.FTable->InsertRow(std::make_unique<TgtTableRow>());
    ++info.FRow;
    info.FRowClose = false;
  }
  if (info.FColumnClose) {
    ++info.FColumn;
    info.FColumnClose = false;
    cellDue = true;
  }
  // The row-end paragraph carries the row's modifiers.
  for (const TgtTableSprm& sprm : AMarks.TableSprms) ApplyTableSprm(*info.FTable, sprm);
  if (AMark == 0x07 || AMarks.LastParaOfCell) info.FColumnClose = true;
  if (AMarks.LastParaOfRow) {
    info.FColumnClose = true;
    info.FRowClose = true;
    info.FColumn = 0;
    // The row-end mark itself is no content.
    if (!AHasContent) {
      PlaceWaiting();
      return;
    }
  }
  TgtTableRow& row = *info.FTable->Rows().back();
  if (cellDue || row.Cells().empty()) {
    auto cell = std::make_unique<TgtTableCell>(0);
    cell->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
    cell->SetWidthType(wtAuto);
    row.InsertCell(std::move(cell));
  }
  PlaceWaiting();
  CurrentCell()->InsertItem(std::move(AParagraph));
}

}  // namespace readers
