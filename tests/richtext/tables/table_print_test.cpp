// Tables in the report's printed layout: the printing draw item with a
// printable copy per main cell, the table never split, printed row heights,
// and the cells' text drawn inside their cells on the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/tables/table.h"

namespace richtext {
namespace {

struct Printed {
  std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
  TDUZaduzeVavavu r;
  graphics::Bitmap bmp{600, 400};
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bmp);
  TRVTableItemInfo* t = nullptr;

  Printed(int rows, int cols) {
    r.DuvoZare().SetStyle(sheet.get());
    auto table = TRVTableItemInfo::CreateEx(rows, cols, r.DuvoZare().RVData.get());
    t = table.get();
    r.DuvoZare().RVData->AddItem(u"", std::move(table));
  }
  ~Printed() {
    r.Clear();
    r.DuvoZare().SetStyle(nullptr);
  }
  TRVTablePrintInfo* Layout() {
    r.Init(*canvas, 600);
    return dynamic_cast<TRVTablePrintInfo*>(r.DuvoZare().ReportData().DrawItems[0]);
  }
};

TEST(TablePrint, EveryMainCellGetsAPrintableCopy) {
  Printed p(2, 2);
  p.t->MergeCells(0, 0, 1, 2, true);
  p.t->GetCell(0, 1)->Clear();
  p.t->GetCell(0, 1)->AddNL(u"text", 0, 0);
  TRVTablePrintInfo* pi = p.Layout();
  ASSERT_NE(pi, nullptr);
  ASSERT_EQ(pi->Fmt.Rows->size(), 4u);
  EXPECT_NE((*pi->Fmt.Rows)[0], nullptr);
  EXPECT_EQ((*pi->Fmt.Rows)[2], nullptr);  // covered by the merged cell
  TCellPtblRVData* pd = (*pi->Fmt.Rows)[1].get();
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(pd->ItemCount(), 1);
  EXPECT_EQ(pd->GetItemTextW(0), u"text");
  EXPECT_GT(pd->DrawItems.Count(), 0);
  EXPECT_EQ(pd->DX, pi->Fmt.ColStarts[1] + 1);
  EXPECT_EQ(pd->Width, pi->Fmt.ColWidths[1]);
  // Printed whole: never split, sized by its own layout.
  EXPECT_FALSE(pi->InitSplit(pi->sad, false));
  EXPECT_EQ(pi->Width, pi->Fmt.FWidth);
  EXPECT_EQ(pi->Height, pi->Fmt.FHeight);
  EXPECT_EQ(p.t->cursad, nullptr);
}

TEST(TablePrint, RowsWithoutContentHeightAreTenPixels) {
  Printed p(2, 2);
  for (int c = 0; c < 2; ++c) p.t->GetCell(0, c)->Rotation = rvrot90;  // vertical text has no content height
  p.t->GetCell(1, 0)->BestHeight = 33;
  TRVTablePrintInfo* pi = p.Layout();
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(pi->Fmt.RowHeights[0], 10);
  EXPECT_EQ(pi->Fmt.RowHeights[1], 33);
}

TEST(TablePrint, CellTextIsDrawnInsideItsCell) {
  Printed p(1, 2);
  p.t->GetCell(0, 1)->Clear();
  p.t->GetCell(0, 1)->AddNL(u"WWWW", 0, 0);
  p.t->GetCell(0, 1)->BestWidth = 200;
  TRVTablePrintInfo* pi = p.Layout();
  ASSERT_NE(pi, nullptr);
  p.r.FormatNextPage(400);
  ASSERT_EQ(p.r.PagesCount(), 1);
  graphics::Bitmap page(600, 400);
  page.Fill(graphics::clWhite);
  p.r.DrawPage(1, *gdi::BitmapCanvas(page), true, 400);
  // Ink only within the second cell.s box.
  const TRVDrawLineInfo* d = p.r.DuvoZare().ReportData().DrawItems[0];
  const int left = d->Left + pi->Fmt.ColStarts[1], right = left + pi->Fmt.ColWidths[1] + 2;
  int inside = 0, outside = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 600; ++x)
      if ((page.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++(x >= left && x < right ? inside : outside);
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace richtext
