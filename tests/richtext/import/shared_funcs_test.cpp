// The engine's shared operations: units, colours, numbering and URL texts,
// styled lines and turned bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/win_graphic_interface.h"
#include "richtext/import/shared_funcs.h"

namespace richtext {
namespace {

TEST(SharedFuncs, EdgeCases) {
  EXPECT_EQ(FormatRomanNumber(1994), u"MCMXCIV");
  EXPECT_EQ(FormatRomanNumber(0), u"?");
  EXPECT_EQ(FormatRomanNumber(99999).size(), 99u + 6);  // 99 "M", then CMXCIX
  EXPECT_EQ(FormatRomanNumber(100000), u"100000");
  EXPECT_EQ(FormatRomanNumber(2147483647), u"2147483647");
  struct Letter {
    int n;
    const char16_t* text;
  } letters[] = {{26, u"Z"}, {27, u"AA"}, {702, u"ZZ"}, {703, u"AAA"}, {0, u"?"}, {-5, u"?"}};
  for (const Letter& l : letters) EXPECT_EQ(FormatLetterNumber(l.n), l.text) << l.n;
  EXPECT_EQ(FormatLetterNumber(2147483647), u"FXSHRXW");

  EXPECT_EQ(UnitsToTwips(rvuInches, 1), 1440);
  EXPECT_EQ(UnitsToTwips(rvuCentimeters, 1), 567);
  EXPECT_EQ(UnitsToTwips(rvuPoints, 0.125), 2);  // 2.5 twips: halves go to even
  EXPECT_EQ(UnitsToTwips(rvuPoints, 0.375), 8);
  EXPECT_EQ(UnitsToTwips(rvuPixels, 1), 15);
  EXPECT_DOUBLE_EQ(TwipsToUnitsFloat(720, rvuPoints), 36);

  const TRVScreenAndDevice sad{96, 96, 600, 300, 0, 0};
  EXPECT_EQ(ScreenToDeviceX(100, sad), 625);
  EXPECT_EQ(ScreenToDeviceY(100, sad), 313);  // 312.5 rounds away from zero
  EXPECT_EQ(DeviceToScreenX(625, sad), 100);
  EXPECT_EQ(ScreenToDeviceX(100, TRVScreenAndDevice{}), -1);  // no resolution yet

  EXPECT_EQ(ColorSimilarityScore(0x123456, 0x123456, 10, 7), 7);
  EXPECT_EQ(ColorSimilarityScore(clNone, clBlack, 10, 7), 0);
  EXPECT_EQ(ColorSimilarityScore(clNone, clNone, 10, 7), 37);
  EXPECT_EQ(ColorSimilarityScore(clBlack, clWhite, 255, 7), -3 * 255);
  EXPECT_EQ(ApplyColorModeA(clBtnFace, rvcmPrinterColor), 0xC0C0C0u);
  EXPECT_EQ(ApplyColorModeA(clBtnFace, rvcmGrayScale), 0xC0C0C0u);
  EXPECT_EQ(ApplyColorModeA(clBtnFace, rvcmBlackAndWhite), clBlack);
  EXPECT_EQ(ApplyColorModeA(clWindow, rvcmBlackAndWhite), clWhite);
  EXPECT_EQ(ApplyColorModeA(clNone, rvcmGrayScale), clNone);
  EXPECT_EQ(ApplyColorModeB(0x0000FF, rvcmBlackAndWhite), clWhite);
  EXPECT_EQ(ColorToGray(0x0000FF), 0x4C4C4Cu);  // 0.3 x 255 = 76.5, to even
  EXPECT_EQ(ColorToGray(clNone), clNone);
  EXPECT_EQ(OpacityToAlpha(50000), 128);
  EXPECT_EQ(MixShadingColors(clWhite, clBlack, 2500), 0xBFBFBFu);
  EXPECT_EQ(ScaleColorLuminance(0x808080, 1.5), 0xBFBFBFu);  // luminance 120 of 240 becomes 180

  EXPECT_EQ(ExtractURLRoot(u"https://example.org/a/b?c"), u"https://example.org");
  EXPECT_EQ(ExtractURLRoot(u"example.org?q=1"), u"example.org");
  EXPECT_EQ(DecodeURLText(u"a%20b+c", false), u"a b c");
  EXPECT_EQ(DecodeURLText(u"%C3%A9t%C3%A9", false), u"\u00E9t\u00E9");
  EXPECT_EQ(DecodeURLText(u"a%0Db%0A", false), u"a%0Db%0A");
  EXPECT_EQ(DecodeURLText(u"a%0Db%0A", true), u"a\rb\n");
  EXPECT_EQ(DecodeURLText(u"50%", false), u"50%");
  EXPECT_EQ(DecodeURLText(u"%4", false), u"%4");
  EXPECT_FALSE(IsURLText(u"www."));
  EXPECT_TRUE(IsURLText(u"WWW.x"));
  EXPECT_TRUE(IsURLText(u"mailto:a@b"));
  EXPECT_FALSE(IsURLText(u"http:/x"));
  EXPECT_TRUE(IsEmailAddress(u"a@b.c"));
  EXPECT_FALSE(IsEmailAddress(u"a.b@c"));
  EXPECT_EQ(FileURLToPath(u"FILE:///home/a\\b"), u"/home/a/b");
  EXPECT_EQ(FileURLToPath(u"notes.txt"), u"notes.txt");

  for (auto [size, thickness] : {std::pair{22, 1}, {23, 2}, {38, 3}, {-22, 1}})
    EXPECT_EQ(LineThicknessForFontSize(size), thickness) << size;
  EXPECT_EQ(EnsureAtPrefix(u"Arial"), u"@Arial");
  EXPECT_EQ(EnsureAtPrefix(u"@Arial"), u"@Arial");
  EXPECT_FALSE(HasNoAtPrefix(u""));

  std::u16string text = u"aaa";
  ReplaceAllW(text, u"aa", u"a");
  EXPECT_EQ(text, u"a");  // a replacement that makes a new occurrence is replaced again
  text = u"xax";
  ReplaceAllW(text, u"a", u"aa");
  EXPECT_EQ(text, u"xaax");  // one that holds the old text does not loop
  EXPECT_EQ(ReplaceTabsRawUnicode(std::string("a\0\t\0", 4), 2), std::string("a\0 \0 \0", 6));
  EXPECT_EQ(PrepareDisplayTextSimple(u"x\u00AD", true, true, false), u"X-");
  EXPECT_EQ(PrepareDisplayTextSimple(u"\u00ADa\u2011", false, false, true), u"\u00ACa-");
}

TEST(SharedFuncs, RotationTransformAndTurnedBitmaps) {
  gdi::XForm x;
  EXPECT_EQ(MakeRotationTransform(x, 1, 2, 3, 100, 50, 40, 2), 60);
  EXPECT_EQ(x, (gdi::XForm{0, 1, -1, 0, 100 - 2 - 3 - 60, 2 - 3}));
  EXPECT_EQ(MakeRotationTransform(x, 0, 0, 0, 100, 50, 40, 1), 10);
  EXPECT_EQ(x, (gdi::XForm{1, 0, 0, 1, 0, 5}));

  TRVWinGraphicInterface gi;
  // 4 x 3 with a one-pixel border: only the 2 x 1 inside turns.
  graphics::Bitmap b(4, 3);
  b.Fill(graphics::clWhite);
  b.SetPixel(1, 1, graphics::clRed);
  b.SetPixel(2, 1, graphics::clBlue);
  struct Case {
    int rotation, width, height;
    std::vector<graphics::Color> pixels;  // row by row
  } cases[] = {
      {1, 1, 2, {graphics::clBlue, graphics::clRed}},
      {2, 2, 1, {graphics::clBlue, graphics::clRed}},
      {3, 1, 2, {graphics::clRed, graphics::clBlue}},
  };
  for (const Case& c : cases) {
    graphics::Bitmap t = b;
    RotateBitmap(t, c.rotation, gi);
    ASSERT_EQ(t.Width(), c.width) << c.rotation;
    ASSERT_EQ(t.Height(), c.height) << c.rotation;
    for (int i = 0; i < c.width * c.height; ++i)
      EXPECT_EQ(t.Pixel(i % c.width, i / c.width), c.pixels[size_t(i)]) << c.rotation << " " << i;
  }
  // Bitmaps too small for a border turn whole.
  graphics::Bitmap one(1, 1), wide(2, 1), square(2, 2);
  one.SetPixel(0, 0, graphics::clRed);
  wide.SetPixel(0, 0, graphics::clRed);
  square.SetPixel(1, 0, graphics::clRed);
  RotateBitmap(one, 1, gi);
  RotateBitmap(wide, 3, gi);
  RotateBitmap(square, 2, gi);
  EXPECT_EQ(one.Pixel(0, 0), graphics::clRed);
  ASSERT_EQ(wide.Width(), 1);
  ASSERT_EQ(wide.Height(), 2);
  EXPECT_EQ(wide.Pixel(0, 0), graphics::clRed);
  ASSERT_EQ(square.Width(), 2);
  EXPECT_EQ(square.Pixel(0, 1), graphics::clRed);
  EXPECT_EQ(square.Pixel(1, 0), graphics::clWhite);
}

// The coloured runs of row y, as (start, length).
std::vector<std::pair<int, int>> Runs(const graphics::Bitmap& b, int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < b.Width(); ++x)
    if (b.Pixel(x, y) != graphics::clWhite) {
      if (!runs.empty() && runs.back().first + runs.back().second == x) ++runs.back().second;
      else runs.push_back({x, 1});
    }
  return runs;
}

TEST(SharedFuncs, StyledLinesDashAndDotLengths) {
  TRVWinGraphicInterface gi;
  struct Case {
    int style, width, fontSize, right;
    std::vector<std::pair<int, int>> runs;
  } cases[] = {
      {0, 3, 0, 20, {{0, 20}}},
      {2, 2, 0, 10, {{0, 2}, {4, 2}, {8, 2}}},
      {3, 2, 0, 14, {{0, 4}, {6, 4}, {12, 2}}},  // the last dash is cut at Right
      {2, 2, 14, 30, {{0, 7}, {14, 7}, {28, 2}}},  // lengths from the font size
      {3, 1, 12, 24, {{0, 8}, {12, 8}}},
      {4, 2, 0, 12, {{0, 4}, {6, 2}, {10, 2}}},
      {6, 2, 0, 13, {{0, 2}, {6, 2}, {12, 1}}},
  };
  for (const Case& c : cases) {
    graphics::Bitmap b(40, 10);
    b.Fill(graphics::clWhite);
    {
      auto canvas = gdi::BitmapCanvas(b);
      DrawStyledHorizontalLine(*canvas, clBlack, c.style, c.width, 0, c.right, 5, c.fontSize, gi);
    }
    EXPECT_EQ(Runs(b, 5), c.runs) << "style " << c.style << " width " << c.width << " font " << c.fontSize;
  }
}

TEST(SharedFuncs, ScreenAndDeviceFromTheCanvases) {
  TRVWinGraphicInterface gi;
  auto screen = gi.CreateScreenCanvas();
  TRVScreenAndDevice sad;
  sad.LeftMargin = 7;
  InitScreenAndDevice(sad, *screen, gi);
  EXPECT_EQ(sad.ppixScreen, 96);
  EXPECT_EQ(sad.ppiyDevice, 96);
  EXPECT_EQ(sad.LeftMargin, 7);
  EXPECT_EQ(GetScreenLogPixels(), 96);
  ScreenPixelsPerInch = 120;
  EXPECT_EQ(GetScreenLogPixels(), 120);
  EXPECT_DOUBLE_EQ(MeasureUnitsPerInch(rvuPixels), 120);
  ScreenPixelsPerInch = 0;
}

}  // namespace
}  // namespace richtext
