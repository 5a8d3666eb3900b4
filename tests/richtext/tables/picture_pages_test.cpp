// A picture taller than the room left on a page: split between pages when
// it allows parts of its minimum height, each page drawing its own slice;
// moved whole to the next page otherwise.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/model/rv_rect_items.h"
#include "richtext/tables/printable.h"

namespace richtext {
namespace {

constexpr int kWidth = 600;

// A picture whose top half is red and bottom half blue.
std::unique_ptr<graphics::Bitmap> TwoColours(int w, int h) {
  auto b = std::make_unique<graphics::Bitmap>(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, y < h / 2 ? 0x0000FF : 0xFF0000);
  return b;
}

struct Pages {
  std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
  TDUZaduzeVavavu r;
  graphics::Bitmap bmp{kWidth, 400};
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bmp);

  explicit Pages(int minHeight) {
    r.DuvoZare().SetStyle(sheet.get());
    TCustomRVData& d = r.DuvoZare().ReportData();
    d.AddNL(u"before", 0, 0);
    d.AddPictureEx("", TwoColours(40, 500), 0, rvvaBaseline);
    auto* pic = static_cast<TRVGraphicItemInfo*>(d.GetItem(1));
    pic->Spacing = 0;
    pic->FMinHeightOnPage = minHeight;
    d.AddNL(u"after", 0, 0);
    r.Init(*canvas, kWidth);
    while (r.FormatNextPage(400)) {
    }
  }
  ~Pages() {
    r.Clear();
    r.DuvoZare().SetStyle(nullptr);
  }
  // The first of the picture's two colours down its column on the drawn page.
  graphics::Color TopColourOfPage(int page) {
    graphics::Bitmap b(kWidth, 400);
    b.Fill(graphics::clWhite);
    {
      auto c = gdi::BitmapCanvas(b);
      r.DrawPage(page, *c, true, 400);
    }
    for (int y = 0; y < 400; ++y) {
      const graphics::Color c = b.Pixel(20, y) & 0xFFFFFF;
      if (c == 0x0000FF || c == 0xFF0000) return c;
    }
    return graphics::clWhite;
  }
};

TEST(PicturePages, ATallPictureSplitsBetweenPagesWithItsSlices) {
  Pages t(50);
  ASSERT_EQ(t.r.PagesCount(), 2);
  auto* m = dynamic_cast<TRVMultiImagePrintInfo*>(t.r.DuvoZare().ReportData().DrawItems[1]);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->PartsList.size(), 2u);
  auto* first = static_cast<TRVImagePrintPart*>(m->PartsList[0].get());
  auto* second = static_cast<TRVImagePrintPart*>(m->PartsList[1].get());
  EXPECT_EQ(first->ImgHeight + second->ImgHeight, 500);
  EXPECT_EQ(second->ImgTop, first->ImgHeight);
  EXPECT_GE(second->ImgHeight, 50);
  EXPECT_EQ(t.TopColourOfPage(1), graphics::Color(0x0000FF));  // red rows first
  EXPECT_EQ(t.TopColourOfPage(2), graphics::Color(0xFF0000));  // the blue rest
}

TEST(PicturePages, WithoutAMinimumHeightThePictureIsNeverSplit) {
  Pages t(0);
  EXPECT_FALSE(dynamic_cast<TRVMultiImagePrintInfo*>(t.r.DuvoZare().ReportData().DrawItems[1]));
  EXPECT_GE(t.r.PagesCount(), 2);
  EXPECT_EQ(t.TopColourOfPage(2), graphics::Color(0x0000FF));  // whole, from its top
}

}  // namespace
}  // namespace richtext
