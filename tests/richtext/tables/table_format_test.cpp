// Laying tables out on the screen: the table width for automatic, percent
// and fixed widths, the shares of the free width, spanning minimums and
// heights, the cells formatted at their column widths, and the cached
// layout when nothing changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

// A paragraph style with a left indent: an empty cell in it is that wide.
int Indent(test::FormattedRoot& doc, int left) {
  TParaInfo& p = doc.Sheet().ParaStyles().Add();
  p.LeftIndent = left;
  return doc.Sheet().ParaStyles().Count() - 1;
}

// A table in a document formatted at `width` (the table's available width).
struct Laid {
  test::FormattedRoot doc;
  TRVTableItemInfo* t = nullptr;
  explicit Laid(int rows, int cols, int width = 624) {
    doc.SetTextWidth(width);
    auto table = TRVTableItemInfo::CreateEx(rows, cols, &doc);
    t = table.get();
    doc.AddItem(u"", std::move(table));
  }
  void Format() { doc.Format(false); }
  void Text(int r, int c, const std::u16string& s) {
    t->GetCell(r, c)->Clear();
    t->GetCell(r, c)->AddNL(s, 0, 0);
  }
};

TEST(TableFormat, TablesWithoutRows) {
  test::FormattedRoot doc;
  auto t = TRVTableItemInfo::CreateEx(0, 0, &doc);
  t->FormatTable(600, t->Fmt, doc.Canvas(), true, false);
  EXPECT_EQ(t->Fmt.FWidth, 4);  // 2 x (0 + 2)
  EXPECT_EQ(t->Fmt.FHeight, 4);
  t->SetBorderWidth(3);
  t->SetBorderVSpacing(0);
  t->FormatTable(600, t->Fmt, doc.Canvas(), true, false);
  EXPECT_EQ(t->Fmt.FWidth, 10);
  EXPECT_EQ(t->Fmt.FHeight, 6);
  t->SetBorderWidth(0);
  t->FormatTable(600, t->Fmt, doc.Canvas(), true, false);
  EXPECT_EQ(t->Fmt.FHeight, 1);
}

TEST(TableFormat, AutomaticWidthTakesTheAvailableWidth) {
  Laid l(1, 1);
  l.Format();
  // Frame 4 with the initial spacings; the column starts at 2.
  EXPECT_EQ(l.t->Fmt.FWidth, 624);
  ASSERT_EQ(l.t->Fmt.ColStarts.size(), 1u);
  EXPECT_EQ(l.t->Fmt.ColStarts[0], 2);
  EXPECT_EQ(l.t->Fmt.ColWidths[0], 624 - 4 - 2);
  TRVTableCellData* cell = l.t->GetCell(0, 0);
  EXPECT_EQ(cell->FLeft, 2);
  EXPECT_EQ(cell->FWidth, 620);
  EXPECT_EQ(cell->GetWidth(), 618);
  EXPECT_EQ(cell->DocumentWidth, 618);
  EXPECT_EQ(l.doc.DrawItems[0]->Width, 624);
  EXPECT_EQ(l.doc.DrawItems[0]->Height, l.t->Fmt.FHeight);
  // Content wider than the page makes the table wider.
  l.t->GetCell(0, 0)->GetItem(0)->ParaNo = Indent(l.doc, 900);
  l.t->Changed();
  l.Format();
  EXPECT_EQ(l.t->Fmt.FWidth, 900 + 4 + 2);
}

TEST(TableFormat, PercentAndFixedWidths) {
  {
    // -50 % of 601 truncates.
    Laid l(1, 2, 601);
    l.t->SetBestWidth(-50);
    l.Format();
    EXPECT_EQ(l.t->Fmt.FWidth, 300);
  }
  {
    // Every column fixed by its cells: frame, paddings and widths only.
    Laid l(2, 2);
    l.t->GetCell(0, 0)->BestWidth = 100;
    l.t->GetCell(1, 1)->BestWidth = 50;
    EXPECT_TRUE(l.t->AllColumnsHaveFixedWidths());
    l.Format();
    EXPECT_EQ(l.t->Fmt.ColWidths, (std::vector<int>{100, 50}));
    EXPECT_EQ(l.t->Fmt.FWidth, 2 * 2 + 2 + 2 * 2 + 150);
  }
  {
    // A percent column of the cell room, a fixed one, a free one for the rest.
    Laid l(1, 3);
    l.t->GetCell(0, 0)->BestWidth = -25;
    l.t->GetCell(0, 1)->BestWidth = 100;
    l.t->SetBestWidth(410);
    l.Format();
    const int cellRoom = 410 - (4 + 2 * 2);
    EXPECT_EQ(l.t->Fmt.FWidth, 410);
    EXPECT_EQ(l.t->Fmt.ColWidths[0], cellRoom / 4 - 2);
    EXPECT_EQ(l.t->Fmt.ColWidths[1], 100);
    EXPECT_EQ(l.t->Fmt.ColWidths[0] + l.t->Fmt.ColWidths[1] + l.t->Fmt.ColWidths[2], cellRoom - 6);
  }
}

TEST(TableFormat, FreeWidthIsSharedLeftToRight) {
  // Frame 8, paddings 6: 10 pixels are free.
  Laid l(1, 3, 24);
  l.Format();
  EXPECT_EQ(l.t->Fmt.ColWidths, (std::vector<int>{3, 3, 4}));
}

TEST(TableFormat, SpanningMinimumsAreSharedEvenly) {
  {
    test::FormattedRoot doc;
    auto t = TRVTableItemInfo::CreateEx(1, 2, &doc);
    t->SetCellHPadding(0);
    t->SetCellHSpacing(0);
    std::vector<int> widths = {10, 10};
    int s = 20;
    t->DistributeSpanMinWidth(widths, 0, 2, 27, s);
    EXPECT_EQ(widths, (std::vector<int>{14, 13}));  // 13.5 to the even 14, then 13
    EXPECT_EQ(s, 27);
    widths = {20, 5};
    t->DistributeSpanMinWidth(widths, 0, 2, 27, s);
    EXPECT_EQ(widths, (std::vector<int>{20, 7}));  // the wide column is left alone
  }
  // Through the table: a cell over two columns needs its minimum.
  Laid l(2, 2, 100);
  l.t->MergeCells(0, 0, 2, 1, true);
  l.t->GetCell(0, 0)->GetItem(0)->ParaNo = Indent(l.doc, 300);
  const int min = l.t->CalcMinWidth(nullptr, &l.doc.Canvas(), true);
  EXPECT_EQ(min, 300 + 2 + 4);
  l.Format();
  EXPECT_EQ(l.t->Fmt.FWidth, min);
  EXPECT_GE(l.t->Fmt.ColWidths[0] + l.t->Fmt.ColWidths[1] + 2 + 2, 300);
}

TEST(TableFormat, RowsAndCellsArePlaced) {
  Laid l(2, 2);
  l.Text(0, 0, u"one");
  l.Text(1, 1, u"four");
  l.t->GetCell(0, 1)->BestHeight = 40;
  l.Format();
  const TRVTableItemFormattingInfo& f = l.t->Fmt;
  ASSERT_EQ(f.RowHeights.size(), 2u);
  EXPECT_EQ(f.RowHeights[0], 40);
  EXPECT_EQ(f.RowStarts[0], 2);
  EXPECT_EQ(f.RowStarts[1], 2 + 40 + 2 + 2);
  EXPECT_EQ(f.FHeight, 2 * (2 * 1 + 0 + 2) + 2 + f.RowHeights[0] + f.RowHeights[1]);
  TRVTableCellData* c = l.t->GetCell(1, 1);
  EXPECT_EQ(c->FTop, f.RowStarts[1]);
  EXPECT_EQ(c->FHeight, f.RowHeights[1] + 2);
  EXPECT_EQ(c->FLeft, f.ColStarts[1]);
  EXPECT_GT(c->DocumentHeight, 0);
  EXPECT_EQ(f.RowHeights[1], c->DocumentHeight);
}

TEST(TableFormat, RowSpanningCellsRaiseTheRowsWithoutTheirOwnCells) {
  Laid l(2, 2);
  l.t->MergeCells(0, 0, 1, 2, true);
  l.t->MergeCells(0, 1, 1, 2, true);
  l.t->GetCell(0, 0)->BestHeight = 54;  // 30 more than the two rows of 10 give
  l.Format();
  EXPECT_EQ(l.t->Fmt.RowHeights, (std::vector<int>{10, 40}));
}

TEST(TableFormat, AnUnchangedWidthKeepsTheLayout) {
  Laid l(1, 1);
  l.Format();
  const int height = l.t->Fmt.FHeight;
  l.Text(0, 0, u"first");
  l.t->GetCell(0, 0)->AddNL(u"another paragraph", 0, 0);
  l.Format();
  EXPECT_EQ(l.t->Fmt.FHeight, height);
  l.t->SetCellBestWidth(0, 0, 0);  // any change: calculated again
  l.Format();
  EXPECT_GT(l.t->Fmt.FHeight, height);
}

TEST(TableFormat, ReversedLineOrderMirrorsLinesInTheCell) {
  Laid l(1, 1);
  l.Text(0, 0, u"one");
  l.t->GetCell(0, 0)->AddNL(u"two", 0, 0);
  l.Format();
  TRVTableCellData* cell = l.t->GetCell(0, 0);
  ASSERT_EQ(cell->DrawItems.Count(), 2);
  const int first = cell->DrawItems[0]->Top, second = cell->DrawItems[1]->Top;
  EXPECT_EQ(cell->GetTransformedDItemTop(1), second);
  cell->Options = 1u << rvtcoReverseLineOrder;
  // The last line comes first, the first last.
  EXPECT_EQ(cell->GetTransformedDItemTop(1), first);
  EXPECT_EQ(cell->GetTransformedDItemTop(0), second);
  EXPECT_EQ(cell->GetTransformedY(5, 0, 20), cell->DocumentHeight + 5 - 20);
}

TEST(TableFormat, CellsPaintInsideTheirBoxesOnTheScreen) {
  Laid l(2, 2);
  l.Text(1, 1, u"WWWW");
  l.doc.AddNL(u"", 0, 0);
  l.Format();
  const TRVTableCellData* cell = l.t->GetCell(1, 1);
  // Painted as laid out, then with offsets that move everything 50 right and 20 down.
  for (const int shift : {0, 1}) {
    graphics::Bitmap b(700, 300);
    b.Fill(graphics::clWhite);
    l.doc.PaintTo(*gdi::BitmapCanvas(b), gdi::Rect{}, false, false, false, false, false, -50 * shift, -20 * shift, 0,
                  -1, nullptr, nullptr, false);
    const int left = l.doc.DrawItems[0]->Left + cell->FLeft + 50 * shift;
    const int top = l.doc.DrawItems[0]->Top + cell->FTop + 20 * shift;
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 700; ++x)
        if ((b.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
          ++(x >= left && x < left + cell->FWidth && y >= top && y < top + cell->FHeight ? inside : outside);
    EXPECT_GT(inside, 20) << shift;
    EXPECT_EQ(outside, 0) << shift;
  }
}

TEST(TableFormat, VerticalTextIsLaidAlongTheRowHeight) {
  Laid l(1, 2);
  l.Text(0, 0, u"turned words");
  l.t->GetCell(0, 0)->Rotation = rvrot90;
  l.t->GetCell(0, 1)->BestHeight = 120;
  l.Format();
  TRVTableCellData* cell = l.t->GetCell(0, 0);
  EXPECT_EQ(l.t->Fmt.RowHeights[0], 120);  // the turned text adds no height
  EXPECT_EQ(cell->GetHeight(), 120);
  EXPECT_EQ(cell->DocumentWidth, 120);
}

}  // namespace
}  // namespace richtext
