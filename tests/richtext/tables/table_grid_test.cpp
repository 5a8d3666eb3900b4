// The table's merged-cell grid built as the RTF import builds it: rows and
// columns inserted and deleted through spanning cells, blocks merged or
// refused, the errors; the cell's own answers and the table's properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/tables/table_text.h"

namespace richtext {
namespace {

using test::Grid;

std::unique_ptr<TRVTableItemInfo> Table(test::FormattedRoot& doc, int rows, int cols) {
  return TRVTableItemInfo::CreateEx(rows, cols, &doc);
}

void SetText(TRVTableCellData* cell, const std::u16string& text) {
  cell->Clear();
  cell->AddNL(text, 0, 0);
}

// The cell's paragraphs joined by "|".
std::string Text(TRVTableCellData* cell) {
  std::string s;
  for (int i = 0; i < cell->ItemCount(); ++i) {
    if (i > 0) s += cell->IsParaStart(i) ? "|" : "";
    s += rtl::ToUtf8(cell->GetItemTextW(i));
  }
  return s;
}

template <class F>
std::string Raised(F f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return rtl::ToUtf8(e.Message());
  }
  return "";
}

TEST(TableGrid, MergingJoinsTheCoveredTextsInReadingOrder) {
  test::FormattedRoot doc;
  auto t = Table(doc, 3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) SetText(t->GetCell(r, c), u"r" + rtl::FromUtf8(std::to_string(r * 10 + c)));
  SetText(t->GetCell(1, 0), u"");  // an empty cell adds nothing
  t->GetCell(0, 1)->BestWidth = 50;
  t->GetCell(0, 0)->BestWidth = 100;
  t->MergeCells(0, 0, 2, 2, false);
  EXPECT_EQ(Grid(*t), "22.X/..X/XXX");
  EXPECT_EQ(Text(t->GetCell(0, 0)), "r0|r1|r11");
  EXPECT_EQ(t->GetCell(0, 0)->BestWidth, 150);
  int mr = -1, mc = -1;
  EXPECT_EQ(t->Rows().GetMainCell(1, 1, mr, mc), t->GetCell(0, 0));
  EXPECT_EQ(mr, 0);
  EXPECT_EQ(mc, 0);
  EXPECT_TRUE(t->State & TableStateBit(rvtsModified));
}

TEST(TableGrid, MergesThatWouldBreakTheGridAreRefused) {
  test::FormattedRoot doc;
  {
    // Column 2 would keep no cell of its own.
    auto t = Table(doc, 2, 3);
    t->MergeCells(0, 1, 2, 2, false);
    EXPECT_EQ(Grid(*t), "XXX/XXX");
    t->MergeCells(0, 1, 2, 2, true);
    EXPECT_EQ(Grid(*t), "X22./X..");
  }
  {
    // A block cutting through a merged cell changes nothing.
    auto t = Table(doc, 3, 3);
    t->MergeCells(0, 1, 2, 1, true);
    const std::string before = Grid(*t);
    t->MergeCells(0, 0, 2, 2, true);
    t->MergeCells(0, 2, 1, 2, true);
    EXPECT_EQ(Grid(*t), before);
    EXPECT_FALSE(t->CanMergeCells(0, 0, 2, 2, true));
  }
  {
    // Spans past the grid are clamped.
    auto t = Table(doc, 3, 3);
    t->MergeCells(1, 1, 10, 10, true);
    EXPECT_EQ(Grid(*t), "XXX/X22./X..");
  }
}

TEST(TableGrid, MergeParameters) {
  test::FormattedRoot doc;
  auto t = Table(doc, 3, 3);
  int cs = 1, rs = 0;
  EXPECT_FALSE(t->Rows().AdjustMergeParams(0, 0, cs, rs));
  cs = 3;
  rs = 0;
  EXPECT_EQ(Raised([&] { t->Rows().AdjustMergeParams(0, 0, cs, rs); }), "Parameters for cell merging are not correct");
  EXPECT_EQ(Raised([&] { t->MergeCells(0, 0, 3, 0, true); }), "Parameters for cell merging are not correct");
  EXPECT_EQ(Grid(*t), "XXX/XXX/XXX");
}

TEST(TableGrid, MergedBestWidths) {
  struct Case {
    std::vector<std::vector<int>> rows;
    int expected;
  };
  const Case cases[] = {
      {{{100, 50}, {120, 0}}, 150},  // the largest sum of lengths
      {{{100, -20}}, -20},           // a percent beats any length
      {{{-20, 0}, {-30, 0}}, -30},   // the largest percent
      {{{-20, -10}}, -30},           // percents of one row add up
      {{{0, 0}}, 0},
  };
  test::FormattedRoot doc;
  for (const Case& k : cases) {
    auto t = Table(doc, int(k.rows.size()), 2);
    for (size_t r = 0; r < k.rows.size(); ++r)
      for (int c = 0; c < 2; ++c) t->GetCell(int(r), c)->BestWidth = k.rows[r][size_t(c)];
    EXPECT_EQ(t->Rows().GetMergedBestWidth(0, 0, int(k.rows.size()), 2), k.expected);
  }
}

TEST(TableGrid, InsertingThroughSpanningCellsWidensThem) {
  test::FormattedRoot doc;
  auto t = Table(doc, 3, 3);
  t->MergeCells(0, 0, 2, 2, true);
  t->InsertCols(1, 2, -1, false);
  EXPECT_EQ(Grid(*t), "24...X/....X/XXXXX");
  t->InsertRows(1, 1, -1, false);
  EXPECT_EQ(Grid(*t), "34...X/....X/....X/XXXXX");
  // Copies take the source's look and vertical span.
  auto u = Table(doc, 2, 2);
  u->MergeCells(0, 0, 1, 2, true);
  u->GetCell(0, 0)->BestWidth = 80;
  u->GetCell(0, 0)->VAlign = rvcBottom;
  u->InsertCols(2, 1, 0, false);
  EXPECT_EQ(Grid(*u), "21X21/.X.");
  EXPECT_EQ(u->GetCell(0, 2)->BestWidth, 80);
  EXPECT_EQ(u->GetCell(0, 2)->VAlign, rvcBottom);
  EXPECT_FALSE(u->GetCell(0, 2)->HasData(true));
}

TEST(TableGrid, DeletingThroughSpanningCellsShortensOrCutsThem) {
  test::FormattedRoot doc;
  auto t = Table(doc, 4, 2);
  t->MergeCells(0, 0, 1, 3, true);
  t->GetCell(0, 0)->BestHeight = 90;
  SetText(t->GetCell(0, 0), u"kept");
  t->DeleteRows(1, 1, true);
  EXPECT_EQ(Grid(*t), "21X/.X/XX");
  EXPECT_EQ(t->GetCell(0, 0)->BestHeight, 60);
  // Deleting the start of the cell leaves a new empty cell for the rest.
  auto u = Table(doc, 3, 2);
  u->MergeCells(0, 0, 1, 3, true);
  u->GetCell(0, 0)->BestHeight = 90;
  u->DeleteRows(0, 2, false);
  EXPECT_EQ(Grid(*u), "XX");
  EXPECT_EQ(u->GetCell(0, 0)->BestHeight, 30);
  EXPECT_FALSE(u->GetCell(0, 0)->HasData(false));
  // Columns likewise.
  auto v = Table(doc, 2, 4);
  v->MergeCells(0, 0, 3, 1, true);
  v->GetCell(0, 0)->BestWidth = 99;
  v->DeleteCols(0, 2, true);
  EXPECT_EQ(Grid(*v), "XX/XX");
  EXPECT_EQ(v->GetCell(0, 0)->BestWidth, 33);
}

TEST(TableGrid, ColumnMeasures) {
  test::FormattedRoot doc;
  auto t = Table(doc, 2, 1);
  t->GetCell(0, 0)->BestWidth = 80;
  t->GetCell(1, 0)->BestWidth = -25;
  EXPECT_EQ(t->Rows().GetColBestWidth(0), 0);
  EXPECT_EQ(t->Rows().GetColPercentWidth(0, 400), 100);
  EXPECT_TRUE(t->Rows().HasPercentCellEndingAt(0));
}

TEST(TableGrid, StructureErrors) {
  test::FormattedRoot doc;
  const std::string bad = "Invalid row or column index";
  auto t = Table(doc, 0, 0);
  EXPECT_EQ(t->RowCount(), 0);
  EXPECT_EQ(t->ColCount(), 0);
  EXPECT_EQ(Raised([&] { t->InsertRows(0, 1, 0, true); }), bad);
  EXPECT_EQ(Raised([&] { t->InsertCols(0, 3, -1, true); }), "List index out of bounds (0)");
  EXPECT_NO_THROW(t->DeleteRows(0, 1, false));  // no rows: nothing to do
  t->InsertRows(0, 1, -1, true);
  EXPECT_EQ(t->ColCount(), 0);
  EXPECT_EQ(Raised([&] { t->InsertCols(1, 3, -1, true); }), bad);
  t->InsertCols(0, 3, -1, true);
  EXPECT_EQ(Grid(*t), "XXX");
  t->InsertRows(t->RowCount(), 2, -1, false);
  EXPECT_EQ(t->RowCount(), 3);
  EXPECT_EQ(Raised([&] { t->InsertRows(t->RowCount() + 1, 1, -1, false); }), bad);
  EXPECT_EQ(Raised([&] { t->DeleteRows(0, t->RowCount() + 1, false); }), bad);
  EXPECT_EQ(Raised([&] { t->DeleteCols(3, 1, false); }), bad);
  EXPECT_EQ(Grid(*t), "XXX/XXX/XXX");
  t->DeleteRows(1, t->RowCount(), false);  // runs past the end: what there is
  EXPECT_EQ(Grid(*t), "XXX");
  // A grid that breaks the tiling has no owner for a covered position.
  t->Rows()[0].Cells[1].reset();
  t->Rows()[0].Cells[0].reset();
  int mr = 0, mc = 0;
  EXPECT_EQ(Raised([&] { t->Rows().GetMainCell(0, 1, mr, mc); }), bad);
  EXPECT_EQ(Raised([&] { t->Rows().GetMainCell(5, 0, mr, mc); }), "List index out of bounds (5)");
  EXPECT_EQ(Raised([&] { t->GetCell(0, 3); }), "List index out of bounds (3)");
  EXPECT_NO_THROW(t->SetCellBestWidth(10, 0, 1));  // a covered position takes nothing
}

TEST(TableGrid, DeleteEmptyRowsKeepsRowsWithCells) {
  test::FormattedRoot doc;
  auto t = Table(doc, 3, 2);
  t->MergeCells(0, 0, 1, 3, true);
  t->MergeCells(1, 1, 1, 2, true);
  EXPECT_EQ(Grid(*t), "31X/.21/..");
  t->DeleteEmptyRows();
  EXPECT_EQ(Grid(*t), "21X/.X");
  t->DeleteEmptyCols();
  EXPECT_EQ(t->ColCount(), 2);
}

TEST(TableCell, NewCellsAndTheirAnswers) {
  test::FormattedRoot doc;
  auto t = Table(doc, 1, 1);
  TRVTableCellData* cell = t->GetCell(0, 0);
  EXPECT_EQ(cell->RowSpan(), 1);
  EXPECT_EQ(cell->VAlign, rvcVDefault);
  EXPECT_EQ(cell->Opacity, 100000);
  EXPECT_EQ(cell->Color, clNone);
  EXPECT_TRUE(cell->VisibleBorders.Left && cell->VisibleBorders.Bottom);
  ASSERT_EQ(cell->ItemCount(), 1);
  EXPECT_EQ(cell->GetItem(0)->StyleNo, 0);
  EXPECT_FALSE(cell->HasData(true));
  EXPECT_FALSE(cell->HasData(false));
  cell->GetItem(0)->StyleNo = 3;  // empty text in another style
  EXPECT_TRUE(cell->HasData(true));
  EXPECT_FALSE(cell->HasData(false));
  EXPECT_EQ(cell->GetParentData(), &doc);
  EXPECT_EQ(cell->GetRVStyle(), &doc.Sheet());
  EXPECT_FALSE(cell->AllowsPageBreaks());

  // Alignment: the cell's, else the row's (a new row's is top).
  EXPECT_EQ(cell->GetRealVAlign(), rvcTop);
  t->Rows()[0].VAlign = rvcVDefault;
  EXPECT_EQ(cell->GetRealVAlign(), rvcMiddle);
  cell->VAlign = rvcBottom;
  EXPECT_EQ(cell->GetRealVAlign(), rvcBottom);

  // Offsets: height 41, content 20, padding 2.
  t->SetCellVPadding(2);
  cell->FHeight = 41;
  cell->DocumentHeight = 20;
  cell->VAlign = rvcMiddle;
  EXPECT_EQ(cell->GetExtraVOffs(), 8);
  cell->VAlign = rvcBottom;
  EXPECT_EQ(cell->GetExtraVOffs(), 17);
  cell->Rotation = rvrot90;
  EXPECT_EQ(cell->GetExtraVOffs(), 0);
  cell->Rotation = rvrotNone;

  // Heights: content 30, best 50; best wins over 200 of content only when
  // the table ignores content heights.
  cell->DocumentHeight = 30;
  cell->BestHeight = 50;
  EXPECT_EQ(cell->GetCellHeight(), 50);
  cell->DocumentHeight = 200;
  EXPECT_EQ(cell->GetCellHeight(), 200);
  t->Options |= TableOpt(rvtoIgnoreContentHeight);
  EXPECT_EQ(cell->GetCellHeight(), 50);
  cell->BestHeight = 0;
  EXPECT_EQ(cell->GetCellHeight(), 200);

  // Copies: sizes divided by the spans, truncating.
  TRVTableCellData* other = Table(doc, 1, 1).release()->GetCell(0, 0);
  std::unique_ptr<TRVTableItemInfo> owner(other->GetTable());
  cell->BestWidth = 101;
  cell->Hint = u"h";
  other->AssignAttributesFrom(*cell, true, 2, 1);
  EXPECT_EQ(other->BestWidth, 50);
  EXPECT_EQ(other->VAlign, rvcBottom);
  EXPECT_EQ(other->Hint, u"h");

  // Units: percent widths stay.
  cell->BestWidth = -50;
  cell->ConvertToDifferentUnits(rvstuTwips, doc.Sheet(), false);
  EXPECT_EQ(cell->BestWidth, -50);
  cell->BestWidth = 100;
  cell->ConvertToDifferentUnits(rvstuTwips, doc.Sheet(), false);
  EXPECT_EQ(cell->BestWidth, 1500);
}

TEST(TableCell, MinimumWidths) {
  test::FormattedRoot doc;
  auto t = Table(doc, 1, 1);
  TRVTableCellData* cell = t->GetCell(0, 0);
  TParaInfo& p = doc.Sheet().ParaStyles().Add();
  p.LeftIndent = 10;
  p.RightIndent = 5;
  cell->GetItem(0)->ParaNo = doc.Sheet().ParaStyles().Count() - 1;
  EXPECT_EQ(cell->GetMinWidth(nullptr, &doc.Canvas()), 15);
  cell->Rotation = rvrot270;
  EXPECT_EQ(cell->GetMinWidth(nullptr, &doc.Canvas()), 0);
  cell->Rotation = rvrotNone;
  SetText(cell, u"wide");  // text may wrap anywhere: the 5-pixel text minimum
  EXPECT_EQ(cell->GetMinWidth(nullptr, &doc.Canvas()), 5);
}

TEST(TableItem, PropertiesAndTheirDefaults) {
  test::FormattedRoot doc;
  auto t = Table(doc, 1, 1);
  EXPECT_EQ(t->StyleNo, rvsnTable);
  EXPECT_EQ(t->CellHPadding(), 1);
  EXPECT_EQ(t->CellHSpacing(), 2);
  EXPECT_EQ(t->BorderVSpacing(), 2);
  EXPECT_EQ(t->GetColor(rvtcColor), clWindow);
  EXPECT_EQ(t->GetColor(rvtcOddRowsColor), clNone);
  EXPECT_EQ(t->PrintOptions, TablePrintOpt(rvtoHalftoneBorders) | TablePrintOpt(rvtoRowsSplit));
  EXPECT_EQ(t->TextRowSeparator, u"\r\n");
  EXPECT_TRUE(t->GetBoolValue(rvbpFullWidth));
  EXPECT_FALSE(t->GetBoolValueEx(rvbpPrintToBMP, &doc.Sheet()));
  t->SetCellHPadding(1);
  t->SetCellVPadding(3);
  EXPECT_EQ(t->CellPadding(), 2);
  t->SetCellHPadding(2);
  EXPECT_EQ(t->CellPadding(), 2);  // 2.5 to the even neighbour
  t->SetCellPadding(4);
  EXPECT_EQ(t->CellVPadding(), 4);
  // Outside a document a setter writes the field only.
  t->State = 0;
  t->SetBorderWidth(3);
  EXPECT_EQ(t->BorderWidth(), 3);
  EXPECT_EQ(t->State, 0);
  // Inside one it goes by name and marks the table changed.
  SetText(t->GetCell(0, 0), u"x");
  TRVTableItemInfo* inserted = t.get();
  doc.AddItem(u"", std::move(t));
  EXPECT_TRUE(inserted->State & TableStateBit(rvtsInserted));
  EXPECT_FALSE(inserted->State & TableStateBit(rvtsJustCreated));
  inserted->State &= static_cast<TRVTableStates>(~TableStateBit(rvtsModified));
  inserted->SetBorderWidth(5);
  EXPECT_EQ(inserted->BorderWidth(), 5);
  EXPECT_TRUE(inserted->State & TableStateBit(rvtsModified));
  EXPECT_TRUE(inserted->State & TableStateBit(rvtsInserted));
  inserted->SetColor(rvtcHRuleColor, clRed);
  EXPECT_EQ(inserted->GetColor(rvtcHRuleColor), clRed);
  EXPECT_EQ(inserted->GetMyItemNo(), 0);
  EXPECT_EQ(Text(inserted->GetCell(0, 0)), "x");
  // The registry makes tables for their kind number.
  std::unique_ptr<TCustomRVItemInfo> made = CreateItemByStyleNo(rvsnTable, &doc);
  ASSERT_NE(dynamic_cast<TRVTableItemInfo*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<TRVTableItemInfo&>(*made).RowCount(), 1);
}

TEST(TableItem, InsertingGivesEmptyCellsOneLine) {
  test::FormattedRoot doc;
  auto t = Table(doc, 1, 2);
  t->GetCell(0, 0)->Clear();
  SetText(t->GetCell(0, 1), u"a");
  t->GetCell(0, 1)->AddNL(u"b", 0, 0);
  TRVTableItemInfo* table = t.get();
  doc.AddItem(u"", std::move(t));
  EXPECT_EQ(table->GetCell(0, 0)->ItemCount(), 1);
  EXPECT_EQ(Text(table->GetCell(0, 1)), "a|b");
}

TEST(TableItem, HeadingRowsAndPositions) {
  test::FormattedRoot doc;
  auto t = Table(doc, 3, 2);
  t->SetHeadingRowCount(2);
  EXPECT_EQ(t->GetRealHeadingRowCount(), 2);
  t->MergeCells(1, 0, 1, 2, true);  // crosses the heading block's bottom
  EXPECT_FALSE(t->CanUseHeadingRowCount());
  EXPECT_EQ(t->GetRealHeadingRowCount(), 0);
  auto u = Table(doc, 3, 2);
  u->SetHeadingRowCount(9);
  u->MergeCells(0, 0, 1, 2, true);
  EXPECT_EQ(u->GetRealHeadingRowCount(), 3);  // never more than the rows
  // A cell's cached position follows it when rows are inserted above.
  TRVTableCellData* cell = u->GetCell(2, 1);
  int r = -1, c = -1;
  u->GetCellPosition(cell, r, c);
  EXPECT_EQ(r, 2);
  u->InsertRows(0, 2, -1, false);
  u->GetCellPosition(cell, r, c);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 1);
  TRVTableCellData stray(nullptr);
  u->GetCellPosition(&stray, r, c);
  EXPECT_EQ(r, -1);
}

TEST(TableItem, CellsInReadingOrder) {
  test::FormattedRoot doc;
  auto t = Table(doc, 2, 3);
  t->MergeCells(1, 1, 2, 1, true);  // the bottom-right position is covered
  std::unique_ptr<TRVStoreSubRVData> at;
  EXPECT_EQ(t->GetSubRVData(at, rvdLast), t->GetCell(1, 1));
  auto* pos = dynamic_cast<TRVTableStoreSubRVData*>(at.get());
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->Col, 1);
  EXPECT_EQ(t->GetSubRVData(at, rvdNext), nullptr);  // the last cell: the record stays
  EXPECT_EQ(pos->Col, 1);
  std::vector<TCustomRVData*> order;
  for (TCustomRVData* d = t->GetSubRVData(at, rvdFirst); d; d = t->GetSubRVData(at, rvdNext)) order.push_back(d);
  EXPECT_EQ(order, (std::vector<TCustomRVData*>{t->GetCell(0, 0), t->GetCell(0, 1), t->GetCell(0, 2),
                                                 t->GetCell(1, 0), t->GetCell(1, 1)}));
  EXPECT_EQ(TRVTableStoreSubRVData(1, 0).Compare(TRVTableStoreSubRVData(0, 2)), 1);
  auto empty = Table(doc, 0, 0);
  EXPECT_EQ(empty->GetSubRVData(at, rvdFirst), nullptr);
  EXPECT_EQ(at, nullptr);
}

}  // namespace
}  // namespace richtext
