#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/rtl/streams.h"

using namespace graphics;

namespace {

Bitmap RoundTrip(const Bitmap& b) {
  rtl::MemoryStream s;
  b.SaveToStream(s);
  s.SetPosition(0);
  Bitmap out;
  out.LoadFromStream(s);
  return out;
}

}  // namespace

TEST(Bitmap, NewBitmapsAreWhiteWithPaddedRows) {
  // Rows are padded to 4 bytes: 10 pixels of 24 bits take 32 bytes.
  Bitmap b(10, 5, pf24bit);
  EXPECT_EQ(b.BytesPerLine(), 32);
  EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), 32);
  for (PixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    Bitmap n(3, 2, f);
    EXPECT_EQ(n.Pixel(2, 1), clWhite) << f;
  }
  EXPECT_EQ(Bitmap(1, 1, pfDevice).PixelFormat(), pf32bit);
  EXPECT_THROW(b.ScanLine(5), InvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), InvalidGraphicOperation);
  EXPECT_THROW(Bitmap(70000, 70000), InvalidGraphic);
}

TEST(Bitmap, CreatedAt8BitsIsGrayButConvertedTo8BitsIsHalftone) {
  // Gray bytes written into a new 8-bit bitmap mean gray, also after saving.
  Bitmap gray(2, 1, pf8bit);
  EXPECT_EQ(gray.Palette(), GrayPalette256());
  gray.ScanLine(0)[0] = 100;
  gray.ScanLine(0)[1] = 37;
  Bitmap loaded = RoundTrip(gray);
  EXPECT_EQ(loaded.Pixel(0, 0), RGB(100, 100, 100));
  EXPECT_EQ(loaded.Pixel(1, 0), RGB(37, 37, 37));

  // An empty bitmap switched to 8 bits counts as created.
  Bitmap later;
  later.SetPixelFormat(pf8bit);
  later.SetSize(1, 1);
  EXPECT_EQ(later.Palette(), GrayPalette256());

  // A converted bitmap gets the halftone palette and the nearest colours.
  Bitmap rgb(3, 1, pf24bit);
  rgb.SetPixel(0, 0, clRed);
  rgb.SetPixel(1, 0, RGB(102, 153, 204));  // a cube colour
  rgb.SetPixel(2, 0, RGB(250, 10, 5));
  rgb.SetPixelFormat(pf8bit);
  EXPECT_EQ(rgb.Palette(), HalftonePalette256());
  EXPECT_EQ(HalftonePalette256().size(), 256u);
  EXPECT_EQ(rgb.Pixel(0, 0), clRed);
  EXPECT_EQ(rgb.Pixel(1, 0), RGB(102, 153, 204));
  EXPECT_EQ(rgb.Pixel(2, 0), clRed);
}

TEST(Bitmap, FormatConversions) {
  Bitmap b(4, 1, pf32bit);
  b.SetPixel(0, 0, RGB(200, 200, 200));
  b.SetPixel(1, 0, RGB(50, 60, 70));
  b.SetPixel(2, 0, clYellow);
  b.SetPixel(3, 0, clNavy);

  // Exact colours survive the truecolour formats (yellow and black are
  // exact in 5 and 6 bits too).
  Bitmap t = b;
  for (PixelFormat f : {pf24bit, pf16bit, pf15bit, pf32bit}) {
    t.SetPixelFormat(f);
    EXPECT_EQ(t.Pixel(2, 0), clYellow) << f;
  }
  Bitmap t24 = b;
  t24.SetPixelFormat(pf24bit);
  EXPECT_EQ(t24.Pixel(1, 0), RGB(50, 60, 70));
  // Widening to 32 bits leaves alpha 0, so alpha-aware code can tell a
  // converted bitmap from one that carries real alpha.
  t24.SetPixelFormat(pf32bit);
  EXPECT_EQ(t24.ScanLine(0)[3], 0);

  Bitmap mono = b;
  mono.SetMonochrome(true);
  EXPECT_EQ(mono.PixelFormat(), pf1bit);
  EXPECT_TRUE(mono.Monochrome());
  EXPECT_EQ(mono.Pixel(0, 0), clWhite);  // light gray over the threshold
  EXPECT_EQ(mono.Pixel(1, 0), clBlack);
  EXPECT_EQ(mono.Pixel(2, 0), clWhite);
  EXPECT_EQ(mono.Pixel(3, 0), clBlack);
  mono.SetMonochrome(false);
  EXPECT_EQ(mono.PixelFormat(), pf32bit);

  Bitmap four = b;
  four.SetPixelFormat(pf4bit);
  EXPECT_EQ(four.Palette(), DefaultPalette16());
  EXPECT_EQ(four.Pixel(0, 0), clSilver);
  EXPECT_EQ(four.Pixel(2, 0), clYellow);
  EXPECT_EQ(four.Pixel(3, 0), clNavy);
  // Writing into an indexed bitmap picks the nearest entry.
  four.SetPixel(1, 0, RGB(240, 10, 10));
  EXPECT_EQ(four.Pixel(1, 0), clRed);

  EXPECT_THROW(b.SetPixelFormat(pfCustom), InvalidGraphicOperation);
}

TEST(Bitmap, SetSizeKeepsPixelsAndTransparentColourFollowsMode) {
  Bitmap b(2, 2, pf24bit);
  b.SetPixel(0, 1, clRed);  // lower left
  b.SetPixel(1, 0, clBlue);
  b.SetSize(3, 3);
  EXPECT_EQ(b.Pixel(0, 1), clRed);
  EXPECT_EQ(b.Pixel(1, 0), clBlue);
  EXPECT_EQ(b.Pixel(2, 2), clWhite);
  b.SetSize(1, 2);
  EXPECT_EQ(b.Pixel(0, 1), clRed);
  EXPECT_EQ(b.Pixel(1, 0), clNone);  // outside
  // Growing a 1-bit row: pixels past the old width are white, whatever the
  // old row's padding bits held.
  Bitmap m(3, 1, pf1bit);
  m.Fill(clBlack);
  m.SetSize(10, 1);
  EXPECT_EQ(m.Pixel(2, 0), clBlack);
  EXPECT_EQ(m.Pixel(3, 0), clWhite);
  EXPECT_EQ(m.Pixel(9, 0), clWhite);

  EXPECT_EQ(b.TransparentMode(), tmAuto);
  EXPECT_EQ(b.TransparentColor(), clRed);
  b.SetTransparentColor(clLime);
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  EXPECT_EQ(b.TransparentColor(), clLime);
  b.SetTransparentMode(tmAuto);
  EXPECT_EQ(b.TransparentColor(), clRed);

  Bitmap copy = b;
  copy.SetCopyMode(cmSrcInvert);
  copy.SetTransparent(true);
  Bitmap assigned;
  assigned.Assign(copy);
  EXPECT_EQ(assigned.CopyMode(), 0x660046u);
  EXPECT_TRUE(assigned.Transparent());
  EXPECT_EQ(assigned.Pixel(0, 1), clRed);
  EXPECT_EQ(b.CopyMode(), cmSrcCopy);
}

TEST(Brush, ColourMakesClearBrushSolid) {
  Brush brush;
  brush.SetStyle(bsClear);
  brush.SetColor(clRed);
  EXPECT_EQ(brush.Style(), bsSolid);
  brush.SetStyle(bsDiagCross);
  brush.SetColor(clBlue);
  EXPECT_EQ(brush.Style(), bsDiagCross);
}

namespace {

// A bitmap of every byte pattern the format can hold (random rows, a
// palette shorter than the format allows so that some indices have none).
Bitmap Scrambled(PixelFormat format, int width, int height, uint32_t seed) {
  Bitmap b(width, height, format);
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    std::vector<Color> palette;
    const size_t n = format == pf1bit ? 2 : format == pf4bit ? 11 : 200;
    for (size_t i = 0; i < n; ++i) palette.push_back(static_cast<Color>((i * 0x3B1F27u + seed) & 0xFFFFFF));
    b.SetPalette(palette);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int i = 0; i < b.BytesPerLine(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  return b;
}

}  // namespace

TEST(Bitmap, RowsReadAndWriteAsPixelsDoInEveryFormatAndOddWidth) {
  for (PixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    for (int w : {1, 3, 5, 7, 9, 13}) {
      SCOPED_TRACE(::testing::Message() << "format " << f << " width " << w);
      const Bitmap source = Scrambled(f, w, 3, 17u * w + f);
      std::vector<uint32_t> words(static_cast<size_t>(w));
      for (int y = 0; y < 3; ++y) {
        source.GetRow(y, words.data());
        for (int x = 0; x < w; ++x) {
          const Color c = source.Pixel(x, y);
          const uint32_t rgb = GetBValue(c) | GetGValue(c) << 8 | uint32_t{GetRValue(c)} << 16;
          ASSERT_EQ(words[x] & 0xFFFFFF, rgb) << x << "," << y;
          ASSERT_EQ(words[x] >> 24, f == pf32bit ? source.ScanLine(y)[4 * x + 3] : 0u);
        }
      }
      // Writing: every word lands as SetPixel puts its colour (nearest
      // palette entry, the 32-bit alpha byte kept).
      Bitmap byRow = Scrambled(f, w, 3, 5u * w + f), byPixel = byRow;
      const Bitmap colours = Scrambled(pf32bit, w, 3, 99u + w);
      for (int y = 0; y < 3; ++y) {
        colours.GetRow(y, words.data());
        byRow.SetRow(y, words.data());
        for (int x = 0; x < w; ++x) {
          const uint32_t v = words[x];
          byPixel.SetPixel(x, y, RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)));
        }
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(byRow.ScanLine(y)), byRow.BytesPerLine()),
                  std::string(reinterpret_cast<const char*>(byPixel.ScanLine(y)), byPixel.BytesPerLine()))
            << "row " << y;
      }
    }
  }
  Bitmap b(2, 2, pf24bit);
  uint32_t row[2] = {0, 0};
  EXPECT_THROW(b.GetRow(2, row), InvalidGraphicOperation);
  EXPECT_THROW(b.SetRow(-1, row), InvalidGraphicOperation);
}
