// Backgrounds and scaled picture copies: the cubic resampler at its edges
// (a single pixel, a target of one), which pictures get thumbnails, tiles
// that follow scrolling or stay, composed colours on a printed page, and
// the picture of an embedded control.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/background.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/model/rv_style.h"

namespace richtext {
namespace {

graphics::Bitmap Solid24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  graphics::Bitmap bmp(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return bmp;
}

uint32_t Px32(const graphics::Bitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + 4 * x;
  return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
}

TEST(Resample, EdgeSizesStayFiniteAndKeepAFlatColour) {
  // The cubic's weights do not sum to one, so a flat colour comes back
  // within a few steps of itself, never black or saturated.
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{1, 1, 3, 3}, {5, 4, 1, 1}, {7, 3, 1, 9}, {40, 30, 13, 11}, {3, 3, 40, 40}};
  for (const Case& c : cases) {
    const graphics::Bitmap src = Solid24(c.sw, c.sh, 40, 120, 200);
    graphics::Bitmap dst(c.dw, c.dh, graphics::pf24bit);
    ResampleBitmap(src, dst, 2);
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) {
        const uint8_t* p = dst.ScanLine(y) + 3 * x;
        EXPECT_NEAR(p[0], 40, 12) << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
        EXPECT_NEAR(p[2], 200, 40) << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
      }
  }
  // 1 x 1 to 3 x 3 enlarges by 3: target columns sit 0, 1/3 and 2/3 of a
  // source pixel apart. Their unnormalized weights (the pixel and its
  // mirror) are f(0) + f(1) = 0.944 and f(2/3) + f(1/3) = 1.056, so the
  // corners get 90 * 0.944 * 0.944 = 80 and 90 * 1.056 * 1.056 = 100. A
  // scale from the ends' distance (2 / 0) would put every column on 0.
  const graphics::Bitmap one = Solid24(1, 1, 90, 90, 90);
  graphics::Bitmap nine(3, 3, graphics::pf24bit);
  ResampleBitmap(one, nine, 2);
  EXPECT_EQ(nine.ScanLine(0)[0], 80);
  EXPECT_EQ(nine.ScanLine(2)[6], 100);
}

TEST(Thumbnails, WhichPicturesGetOne) {
  TRVThumbnailMaker& maker = ThumbnailMaker();
  graphics::Bitmap pic = Solid24(40, 20, 0, 0, 255);
  auto t = maker.MakeThumbnail(pic, 1, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 1);
  EXPECT_EQ(t->PixelFormat(), graphics::pf24bit);
  EXPECT_TRUE(maker.MakeThumbnail(pic, 80, 1));
  EXPECT_FALSE(maker.MakeThumbnail(pic, 40, 20));  // same size: drawn directly
  EXPECT_FALSE(maker.MakeThumbnail(pic, 0, 5));
  pic.SetTransparent(true);
  EXPECT_FALSE(maker.MakeThumbnail(pic, 10, 5));
  pic.SetTransparent(false);
  // Huge targets are cut to the longest side's limit.
  int w = 6000, h = 1500;
  maker.AdjustThumbnailSize(w, h);
  EXPECT_EQ(w, 3000);
  EXPECT_EQ(h, 750);
}

TEST(Background, EmptyAndVisibleRules) {
  TRVBackground b;
  EXPECT_TRUE(b.Empty());
  b.Style = bsTiled;
  EXPECT_FALSE(b.Empty());
  EXPECT_FALSE(b.Visible());
  b.Style = bsNoBitmap;
  graphics::Bitmap pic = Solid24(4, 4, 0, 0, 0);
  b.AssignImage(&pic, nullptr, true, nullptr);
  EXPECT_FALSE(b.Empty());
  b.Style = bsTiledAndScrolled;
  EXPECT_TRUE(b.Visible());
  EXPECT_FALSE(b.ScrollRequiresFullRedraw());
  EXPECT_EQ(b.ItemBackStyle(), rvbsTiled);
  b.SetItemBackStyle(rvbsCentered);
  EXPECT_EQ(b.Style, bsCentered);
  EXPECT_TRUE(b.ScrollRequiresFullRedraw());
}

TEST(Background, ScrolledTilesMoveWithTheOffsetsFixedTilesDoNot) {
  auto sheet = MakeSharedStyleSheet();
  TRVGraphicInterface& gi = sheet->GraphicInterface();
  // A 4 x 4 tile: red in its top-left pixel, white elsewhere.
  graphics::Bitmap tile = Solid24(4, 4, 255, 255, 255);
  tile.ScanLine(0)[0] = 0, tile.ScanLine(0)[1] = 0, tile.ScanLine(0)[2] = 255;
  for (TBackgroundStyle style : {bsTiled, bsTiledAndScrolled}) {
    TRVBackground b;
    b.AssignImage(&tile, nullptr, true, nullptr);
    b.Style = style;
    graphics::Bitmap out(16, 16);
    {
      auto c = gdi::BitmapCanvas(out);
      b.Draw(*c, gdi::Rect{0, 0, 16, 16}, 1, 2, 0, 0, 16, 16, clNone, 100000, true, false, gi, nullptr, nullptr,
             false);
    }
    const int rx = style == bsTiled ? 0 : 3, ry = style == bsTiled ? 0 : 2;
    EXPECT_EQ(Px32(out, rx, ry), 0x0000FFu) << int(style);
    EXPECT_EQ(Px32(out, rx + 4, ry + 4), 0x0000FFu) << int(style);
    EXPECT_EQ(Px32(out, 1, 1), 0xFFFFFFu) << int(style);
  }
}

TEST(Background, PrintComposesASemitransparentColourOverTheWhitePage) {
  auto sheet = MakeSharedStyleSheet();
  TRVGraphicInterface& gi = sheet->GraphicInterface();
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = 96;
  sad.ppixDevice = sad.ppiyDevice = 96;
  TRVPrintedBackSource page;  // no transparent drawing, white behind
  TRVBackground b;
  graphics::Bitmap out(20, 20);
  {
    auto c = gdi::BitmapCanvas(out);
    gi.FillColorRect(*c, gdi::Rect{0, 0, 20, 20}, 0x00FF00);  // what the page must not show through
    b.Print(*c, gdi::Rect{2, 2, 12, 12}, gdi::Rect{2, 2, 12, 12}, sad, 0x0000FF, 50000, false, &page, 0, gi, 1);
  }
  const uint32_t p = Px32(out, 5, 5);
  EXPECT_NEAR(int(p & 0xFF), 255, 2);             // red stays
  EXPECT_NEAR(int((p >> 8) & 0xFF), 128, 3);      // half over white, not over green
  EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 3);
  EXPECT_EQ(Px32(out, 15, 15), 0x00FF00u);
}

TEST(Background, PrintedTransparentTilesGetThePageAndTheColourBehindThem) {
  auto sheet = MakeSharedStyleSheet();
  TRVGraphicInterface& gi = sheet->GraphicInterface();
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = 96;
  sad.ppixDevice = sad.ppiyDevice = 96;
  TRVPrintedBackSource page;
  // A 4 x 4 tile, white (its transparent colour) but for a blue top-left pixel.
  graphics::Bitmap tile = Solid24(4, 4, 255, 255, 255);
  tile.ScanLine(0)[0] = 255, tile.ScanLine(0)[1] = 0, tile.ScanLine(0)[2] = 0;
  tile.SetTransparentColor(0xFFFFFF);
  tile.SetTransparent(true);
  TRVBackground b;
  b.AssignImage(&tile, nullptr, true, nullptr);
  b.Style = bsTiled;
  struct Case {
    TColor color;
    int opacity;
    uint32_t behind;  // what the tile's transparent pixels show
  } cases[] = {
      {0x0000FF, 50000, 0x8080FFu},   // red at half over the white page
      {0x00FFFF, 100000, 0x00FFFFu},  // an opaque yellow
      {clNone, 0, 0xFFFFFFu},         // the page alone
  };
  for (const Case& c : cases) {
    graphics::Bitmap out(20, 20);
    {
      auto cv = gdi::BitmapCanvas(out);
      gi.FillColorRect(*cv, gdi::Rect{0, 0, 20, 20}, 0x00FF00);  // what must not show through
      // The printed part starts inside the first tile, which is cut there.
      b.Print(*cv, gdi::Rect{2, 2, 14, 14}, gdi::Rect{0, 0, 16, 16}, sad, c.color, c.opacity, false, &page, 0, gi, 1);
    }
    const uint32_t p = Px32(out, 5, 5);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(int((p >> (8 * k)) & 0xFF), int((c.behind >> (8 * k)) & 0xFF), 3) << c.color;
    EXPECT_EQ(Px32(out, 4, 4), 0xFF0000u) << c.color;  // the second tile's blue pixel
    EXPECT_EQ(Px32(out, 8, 8), 0xFF0000u) << c.color;
    EXPECT_NEAR(int(Px32(out, 2, 2) & 0xFF), int(c.behind & 0xFF), 3) << c.color;  // the cut first tile
    EXPECT_EQ(Px32(out, 1, 1), 0x00FF00u) << c.color;    // outside the printed part
    EXPECT_EQ(Px32(out, 15, 15), 0x00FF00u) << c.color;
  }
}

class Swatch : public TRVEmbeddedControl {
 public:
  int Width() const override { return 8; }
  int Height() const override { return 6; }
  void PaintTo(gdi::Canvas& Canvas, int X, int Y) override {
    gi->FillColorRect(Canvas, gdi::Rect{X + 2, Y + 2, X + 4, Y + 4}, 0xFF0000);
  }
  TRVGraphicInterface* gi = nullptr;
};

TEST(ControlImage, PaintsTheControlOverItsColour) {
  auto sheet = MakeSharedStyleSheet();
  Swatch s;
  s.gi = &sheet->GraphicInterface();
  auto bmp = MakeControlImage(s, 0x00FFFF, sheet->GraphicInterface());
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Width(), 8);
  EXPECT_EQ(Px32(*bmp, 0, 0), 0x00FFFFu);
  EXPECT_EQ(Px32(*bmp, 7, 5), 0x00FFFFu);
  EXPECT_EQ(Px32(*bmp, 3, 3), 0xFF0000u);
}

}  // namespace
}  // namespace richtext
