#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tables.h"

using namespace framework;

namespace word_tables_test {

TEST(WordTable, ConstructorsMakeRowsOfCellsOfTheRowHeight) {
  constexpr TgtRGBColor kRed{255, 0, 0}, kGreen{0, 255, 0};
  struct Case {
    const char* name;
    std::unique_ptr<TgtTable> table;
    size_t rows, cells;
    int32_t height;
  };
  Case cases[] = {
      {"empty", std::make_unique<TgtTable>(), 0, 0, 0},
      {"rows only", std::make_unique<TgtTable>(2, 15), 2, 0, 15},
      {"3 x 2", std::make_unique<TgtTable>(3, 2, 20), 3, 2, 20},
      {"coloured", std::make_unique<TgtTable>(1, 4, 8, kRed, kGreen), 1, 4, 8},
      {"negative counts", std::make_unique<TgtTable>(-1, -1, 5), 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.table->Rows().size(), c.rows);
    for (const auto& row : c.table->Rows()) {
      EXPECT_EQ(row->TableRowProperties()->Height, c.height);
      ASSERT_EQ(row->Cells().size(), c.cells);
      for (const auto& cell : row->Cells()) {
        EXPECT_EQ(cell->Height(), c.height);
        EXPECT_EQ(cell->Width(), 0);
        EXPECT_EQ(cell->TableCellProperties(), nullptr);
      }
    }
  }
  const TgtTableCell& coloured = *cases[3].table->Rows()[0]->Cells()[3];
  EXPECT_EQ(coloured.Pen()->Color, kRed);
  EXPECT_EQ(coloured.Brush()->Color, kGreen);
  const TgtTableCell& plain = *cases[2].table->Rows()[0]->Cells()[0];
  EXPECT_EQ(plain.Pen()->Color, (TgtRGBColor{0, 0, 0}));
  EXPECT_EQ(plain.Brush()->Color, (TgtRGBColor{255, 255, 255}));
  EXPECT_EQ(TgtTable(480).TableProperties()->TableWidth(), 480);
}

TEST(WordTableRow, InsertedCellTakesTheRowHeightAndANullCellIsIgnored) {
  TgtTableRow row(30, 0);
  row.InsertCell(nullptr);
  EXPECT_TRUE(row.Cells().empty());
  TgtTable other(1, 1, 99);
  auto cell = other.Rows()[0]->Cells()[0]->Clone();  // height 99
  cell->SetWidth(120);
  row.InsertCell(std::move(cell));
  ASSERT_EQ(row.Cells().size(), 1u);
  EXPECT_EQ(row.Cells()[0]->Height(), 30);
  EXPECT_EQ(row.Cells()[0]->Width(), 120);
}

TEST(WordTable, CopyIsATableWithItsOwnRowsListsAndTag) {
  TgtTable source(2, 2, 20);
  source.GridColumnWidths() = {100, 150};
  source.HeaderRowIndices() = {0};
  source.SetRenderHeaderRows(false);
  source.SetCantSplit(true);
  source.TableProperties()->SetIndent(12);
  source.Rows()[1]->Cells()[1]->InsertItem(std::make_unique<TgtParagraph>());
  auto tag = std::make_unique<TgtTableTag>(&source);
  tag->HeaderRowIndices() = {0};
  tag->SetProcessed(true);
  source.SetTag(std::move(tag));

  std::unique_ptr<TgtDocItem> item = static_cast<const TgtDocItem&>(source).Clone();
  auto* copy = dynamic_cast<TgtTable*>(item.get());
  ASSERT_NE(copy, nullptr);
  copy->GridColumnWidths().push_back(50);
  copy->HeaderRowIndices()[0] = 1;
  EXPECT_EQ(source.GridColumnWidths(), (std::vector<int32_t>{100, 150}));
  EXPECT_EQ(source.HeaderRowIndices(), (std::vector<int32_t>{0}));
  EXPECT_FALSE(copy->RenderHeaderRows());
  EXPECT_TRUE(copy->CantSplit());
  EXPECT_EQ(copy->TableProperties()->Indent(), 12);
  EXPECT_NE(copy->TableProperties(), source.TableProperties());
  ASSERT_EQ(copy->Rows().size(), 2u);
  EXPECT_NE(copy->Rows()[1].get(), source.Rows()[1].get());
  const TgtCellItems& content = copy->Rows()[1]->Cells()[1]->DocItems();
  ASSERT_EQ(content.Count(), 1);
  EXPECT_NE(content.GetItem(0), source.Rows()[1]->Cells()[1]->DocItems().GetItem(0));
  EXPECT_EQ(typeid(*content.GetItem(0)), typeid(TgtParagraph));

  auto* copiedTag = dynamic_cast<TgtTableTag*>(copy->Tag());
  ASSERT_NE(copiedTag, nullptr);
  EXPECT_NE(copiedTag, source.Tag());
  EXPECT_EQ(copiedTag->Table(), copy);
  EXPECT_TRUE(copiedTag->Processed());
  EXPECT_EQ(copiedTag->HeaderRowIndices(), (std::vector<int32_t>{0}));

  // A table without a tag copies without one; assigning replaces the rows
  // the destination had.
  TgtTable untagged(1, 1, 5);
  EXPECT_EQ(untagged.Clone()->Tag(), nullptr);
  untagged.Assign(untagged, *copy);
  EXPECT_EQ(copy->Rows().size(), 1u);
}

TEST(WordTableRow, CopyOwnsItsPropertiesExceptionsAndCells) {
  auto source = std::make_unique<TgtTableRow>(24, 2);
  source->TableRowProperties()->IsHeader = true;
  source->TableRowProperties()->CNFStyles[trFirstRow] = true;
  source->SetTablePropertiesException(std::make_unique<TgtTableProperties>());
  source->TablePropertiesException()->SetIndent(7);
  source->SetActRowHeight(31);
  source->SetPageNumber(3);
  std::unique_ptr<TgtTableRow> copy = source->Clone();
  EXPECT_NE(copy->TableRowProperties(), source->TableRowProperties());
  EXPECT_NE(copy->TablePropertiesException(), source->TablePropertiesException());
  source.reset();
  EXPECT_EQ(copy->TableRowProperties()->Height, 24);
  EXPECT_TRUE(copy->TableRowProperties()->IsHeader);
  EXPECT_TRUE(copy->TableRowProperties()->CNFStyles.at(trFirstRow));
  ASSERT_NE(copy->TablePropertiesException(), nullptr);
  EXPECT_EQ(copy->TablePropertiesException()->Indent(), 7);
  EXPECT_EQ(copy->ActRowHeight(), 31);
  EXPECT_EQ(copy->PageNumber(), 3);
  ASSERT_EQ(copy->Cells().size(), 2u);
  EXPECT_EQ(copy->Cells()[0]->Height(), 24);
}

TEST(WordTableProperties, CellPropertyCopiesOwnTheirBordersTablePropertyCopiesShareThem) {
  auto cellProps = std::make_unique<TgtTableCellProperties>();
  cellProps->borders()[TgtBorderType::Left] = std::make_unique<TgtBorder>(3);
  cellProps->SetCellMargins(std::make_unique<TgtMargin>());
  cellProps->CellMargins()->Left = 5;
  std::unique_ptr<TgtTableCellProperties> cellCopy = cellProps->Clone();
  EXPECT_NE(cellCopy->borders().at(TgtBorderType::Left).get(), cellProps->borders().at(TgtBorderType::Left).get());
  EXPECT_NE(cellCopy->CellMargins(), cellProps->CellMargins());
  cellProps.reset();
  EXPECT_EQ(cellCopy->borders().at(TgtBorderType::Left)->BorderWidth, 3);
  EXPECT_EQ(cellCopy->CellMargins()->Left, 5);

  auto tableProps = std::make_unique<TgtTableProperties>();
  auto shared = std::make_shared<TgtBorder>(2);
  tableProps->borders()[TgtBorderType::InsideH] = shared;
  tableProps->Look()[trBandedRows] = true;
  tableProps->Margins()->Bottom = 4;
  TgtStyle style(u"Grid");
  style.SetStyleName(u"Table Grid");
  tableProps->SetTableStyle(&style);
  std::unique_ptr<TgtTableProperties> tableCopy = tableProps->Clone();
  EXPECT_EQ(tableCopy->borders().at(TgtBorderType::InsideH).get(), shared.get());
  EXPECT_NE(tableCopy->Margins(), tableProps->Margins());
  EXPECT_EQ(tableCopy->TableStyle(), nullptr);
  EXPECT_EQ(tableCopy->StyleID(), u"Grid");
  EXPECT_EQ(tableCopy->StyleName(), u"Table Grid");
  shared.reset();
  tableProps.reset();
  // Still alive for the copy.
  EXPECT_EQ(tableCopy->borders().at(TgtBorderType::InsideH)->BorderWidth, 2);
  EXPECT_EQ(tableCopy->Margins()->Bottom, 4);
  EXPECT_TRUE(tableCopy->Look().at(trBandedRows));
}

TEST(WordTableProperties, FillSetsTheShadeAndACopyKeepsAnUnsetShadeUnset) {
  constexpr TgtRGBColor kTeal{0, 128, 128};
  TgtTableProperties table;
  TgtTableCellProperties cell;
  EXPECT_FALSE(table.ShadeApplied());
  EXPECT_FALSE(cell.ShadeApplied());
  EXPECT_EQ(cell.FillColor(), (TgtRGBColor{255, 255, 255}));
  table.SetFillColor(kTeal);
  cell.SetFillColor(kTeal);
  EXPECT_TRUE(table.ShadeApplied());
  EXPECT_TRUE(cell.ShadeApplied());
  EXPECT_TRUE(table.Clone()->ShadeApplied());
  EXPECT_TRUE(cell.Clone()->ShadeApplied());
  table.SetShadeApplied(false);
  cell.SetShadeApplied(false);
  EXPECT_FALSE(table.Clone()->ShadeApplied());
  EXPECT_FALSE(cell.Clone()->ShadeApplied());
  EXPECT_EQ(table.Clone()->FillColor(), kTeal);
  EXPECT_EQ(cell.Clone()->FillColor(), kTeal);
}

// An item that says when it goes.
struct Watched : TgtDocItem {
  explicit Watched(int* freed) : freed(freed) {}
  ~Watched() override { ++*freed; }
  std::unique_ptr<TgtDocItem> Clone() const override { return std::make_unique<Watched>(freed); }
  int* freed;
};

TEST(WordTableCell, FreesWhatItStillHoldsAndNothingItHandedOver) {
  int freed = 0;
  std::vector<std::unique_ptr<TgtDocItem>> page;
  {
    TgtTableCell cell(100);
    cell.InsertItem(std::make_unique<Watched>(&freed));
    cell.InsertItem(nullptr);
    cell.InternalElements().Add(std::make_unique<Watched>(&freed));
    cell.ShadingElements().Add(std::make_unique<Watched>(&freed));
    cell.BorderElements().Add(std::make_unique<Watched>(&freed));
    cell.BorderElements().Add(std::make_unique<Watched>(&freed));
    EXPECT_EQ(cell.DocItems().Count(), 1);
    for (auto& item : cell.BorderElements().Take()) page.push_back(std::move(item));
    EXPECT_EQ(cell.BorderElements().Count(), 0);
  }
  EXPECT_EQ(freed, 3);
  page.clear();
  EXPECT_EQ(freed, 5);
}

TEST(WordTableCell, CopyTakesContentShadingAndBordersAndNoPropertiesItLacks) {
  TgtTableCell source(80);
  source.InsertItem(std::make_unique<TgtParagraph>());
  source.ShadingElements().Add(std::make_unique<TgtGraphicRect>(0, 0, 80, 20));
  source.BorderElements().Add(std::make_unique<TgtLine>(0, 0, 80, 0));
  source.InternalElements().Add(std::make_unique<TgtTextitem>());
  source.Pen()->Color = {1, 2, 3};
  source.SetRunIndex(4);
  source.SetCompletelyRendered(true);
  std::unique_ptr<TgtTableCell> copy = source.Clone();
  EXPECT_EQ(copy->Width(), 80);
  EXPECT_EQ(copy->TableCellProperties(), nullptr);
  EXPECT_EQ(copy->Pen()->Color, (TgtRGBColor{1, 2, 3}));
  EXPECT_NE(copy->Pen(), source.Pen());
  EXPECT_EQ(copy->RunIndex(), 4);
  EXPECT_TRUE(copy->CompletelyRendered());
  ASSERT_EQ(copy->ShadingElements().Count(), 1);
  EXPECT_EQ(typeid(*copy->ShadingElements().GetItem(0)), typeid(TgtGraphicRect));
  EXPECT_NE(copy->ShadingElements().GetItem(0), source.ShadingElements().GetItem(0));
  ASSERT_EQ(copy->BorderElements().Count(), 1);
  EXPECT_EQ(typeid(*copy->BorderElements().GetItem(0)), typeid(TgtLine));
  EXPECT_EQ(copy->DocItems().Count(), 1);
  EXPECT_EQ(copy->InternalElements().Count(), 0);

  source.SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  source.TableCellProperties()->SetGridSpan(2);
  TgtTableCell::Assign(source, *copy);
  ASSERT_NE(copy->TableCellProperties(), nullptr);
  EXPECT_NE(copy->TableCellProperties(), source.TableCellProperties());
  EXPECT_EQ(copy->TableCellProperties()->GridSpan(), 2);
  EXPECT_EQ(copy->ShadingElements().Count(), 1);
}

}  // namespace word_tables_test
