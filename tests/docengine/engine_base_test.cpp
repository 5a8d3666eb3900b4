#include <gtest/gtest.h>

#include <string>

#include "docengine/engine_base.h"
#include "docengine/utils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

using namespace docengine;

TEST(EngineHelpers, FindPathEndTable) {
  struct Case {
    std::u16string text;
    int end;
  } cases[] = {
      {u"C:\\dir\\file.txt", 16},
      {u"C:\\dir\\file.t?t", 14},
      {u"see C:\\dir\\file.txt for", 20},  // the blank after the path
      {u"\"C:\\a\\b.doc\" x", 12},          // the closing quote
      {u"file.txt", 0},                     // no backslash
      {u"C:\\dir\\file", 0},                // no dot after the last backslash
      {u"C:\\dir.x\\file", 0},              // the dot before it does not count
      {u"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindPathEnd(c.text), c.end) << testing::PrintToString(c.text);
}

TEST(EngineHelpers, SmallTextAndUnitHelpers) {
  EXPECT_EQ(TrimTrailingCRLF(u"a\r\n\r\n"), u"a\r\n");
  EXPECT_EQ(TrimTrailingCRLF(u"a\n"), u"a\n");
  EXPECT_EQ(TrimTrailingCRLF(u"\r\n"), u"");
  EXPECT_EQ(ReverseText(u"abc"), u"cba");

  const double ppp = 96.0 / 72;
  EXPECT_DOUBLE_EQ(PixelsPerUnit(muPixels), 1);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(muInches), 96);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(muMM), ppp * 2.83464);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(muPoints), ppp);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(muTwips), ppp * 0.05);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(static_cast<TgtUnitType>(7)), 1);
}

TEST(EngineHelpers, JustifyTextFillsTheWidthWithBlanks) {
  graphics::Font font;
  font.SetName(u"Courier New");
  font.SetSize(10);
  const double blank = GetTextExtent(u" ", font).cx;
  ASSERT_GT(blank, 0);
  auto widthPlus = [&](std::u16string_view text, double blanks) { return GetTextExtent(text, font).cx + blanks * blank; };

  EXPECT_EQ(JustifyText(u"ab cd", font, widthPlus(u"ab cd", 3)), u"ab    cd");
  // Three words, five blanks: the remainder goes to the later gap.
  EXPECT_EQ(JustifyText(u"a b c", font, widthPlus(u"a b c", 5)), u"a   b    c");
  // One word: the blanks go between its characters.
  EXPECT_EQ(JustifyText(u"abc", font, widthPlus(u"abc", 5)), u"a  b   c");
  // Leading blanks stay with the first word.
  EXPECT_EQ(JustifyText(u"  ab cd", font, widthPlus(u"  ab cd", 1)), u"  ab  cd");
  EXPECT_EQ(JustifyText(u"ab cd", font, widthPlus(u"ab cd", -2)), u"ab cd");
  EXPECT_EQ(JustifyText(u"ab cd", font, widthPlus(u"ab cd", 0.9)), u"ab cd");
  EXPECT_EQ(JustifyText(u"", font, 500), u"");
  // A width far beyond any page does not build a giant string.
  EXPECT_LE(JustifyText(u"ab cd", font, 1e300).size(), 70000u);
}

TEST(EngineHelpers, SplitPNGAlphaWritesColourAndInvertedAlpha) {
  graphics::PngImage png;
  png.SetSize(2, 1);
  png.CreateAlpha();
  const uint8_t colours[6] = {1, 2, 3, 4, 5, 6};
  std::copy(colours, colours + 6, png.Scanline(0));
  png.AlphaScanline(0)[0] = 255;
  png.AlphaScanline(0)[1] = 0;

  rtl::MemoryStream colourStream(std::string(10, 'j')), maskStream(std::string(10, 'j'));
  colourStream.Seek(0, rtl::SeekOrigin::End);
  maskStream.Seek(0, rtl::SeekOrigin::End);
  SplitPNGAlpha(png, colourStream, maskStream);

  graphics::Bitmap colour, mask;
  colourStream.SetPosition(0);
  maskStream.SetPosition(0);
  colour.LoadFromStream(colourStream);
  mask.LoadFromStream(maskStream);
  ASSERT_EQ(colour.PixelFormat(), graphics::pf24bit);
  ASSERT_EQ(mask.PixelFormat(), graphics::pf8bit);
  ASSERT_EQ(mask.Width(), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(colour.ScanLine(0)), 6), std::string("\1\2\3\4\5\6", 6));
  EXPECT_EQ(mask.ScanLine(0)[0], 0);
  EXPECT_EQ(mask.ScanLine(0)[1], 255);

  // Without alpha the picture counts as opaque.
  png.RemoveAlpha();
  rtl::MemoryStream c2, m2;
  SplitPNGAlpha(png, c2, m2);
  m2.SetPosition(0);
  mask.LoadFromStream(m2);
  EXPECT_EQ(mask.ScanLine(0)[0], 0);
  EXPECT_EQ(mask.ScanLine(0)[1], 0);
}
