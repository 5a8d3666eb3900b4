#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

#include "docengine/font_charsets.h"
#include "docengine/utils.h"

using namespace docengine;

TEST(TextHelpers, EscapePDFStringTable) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"a(b)\\", u"a\\(b\\)\\\\"},
      {u"\t", u"        "},
      {u"ab\t", u"ab      "},
      {u"\b\t", u"\\b        "},
      {u"\f", u"\\f"},
      // Line breaks count as one character and do not restart the count.
      {u"\r\n\t", u"\\r\\n      "},
      {u"12345678\tx", u"12345678        x"},
      {u"(\t", u"\\(       "},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapePDFString(c.in), c.out) << testing::PrintToString(c.in);
  EXPECT_EQ(EscapePDFString(u"a(b)\\").size(), 8u);
}

TEST(TextHelpers, HexTexts) {
  EXPECT_EQ(UnicodeToHex(u"A\u20AC"), u"004120AC");
  EXPECT_EQ(AnsiToHex(std::string("\x0F\xA0", 2)), "0FA0");
  EXPECT_EQ(AnsiToHex(std::string("\0\xFF", 2)), "00FF");
}

TEST(TextHelpers, PositionsAndReplacement) {
  EXPECT_EQ(RightText(u"abcdef", 2), u"ef");
  EXPECT_EQ(RightText(u"ab", 5), u"ab");
  EXPECT_EQ(RightText(u"ab", -1), u"");
  EXPECT_EQ(MidText(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(MidText(u"abcdef", 5, 10), u"ef");
  EXPECT_EQ(MidText(u"abc", 4, 1), u"");
  EXPECT_EQ(PosFrom(u"b", u"abab", 1), 2);
  EXPECT_EQ(PosFrom(u"b", u"abab", 3), 4);
  EXPECT_EQ(PosFrom(u"b", u"abab", 5), 0);
  EXPECT_EQ(PosFrom(u"", u"abab", 1), 0);
  EXPECT_EQ(ReplaceAllText(u"aXbxc", u"x", u"--"), u"a--b--c");
  EXPECT_EQ(ReplaceAllText(u"\u00E4b\u00C4", u"\u00E4", u"e"), u"ebe");
  EXPECT_EQ(ReplaceAllText(u"abc", u"", u"z"), u"abc");
}

TEST(NumberText, GeneralFormTable) {
  struct Case {
    double value;
    const char16_t* text;
  } cases[] = {
      {0.5, u"0.5"},
      {1e20, u"1E20"},
      {1.5e-10, u"1.5E-10"},
      {-2.25, u"-2.25"},
      {1.0 / 3, u"0.333333333333333"},
      {0.0001, u"0.0001"},
      // Fixed notation reaches down to 0.00001; below it, scientific.
      {0.00001, u"0.00001"},
      {0.00009, u"0.00009"},
      {-0.000012345, u"-0.000012345"},
      {0.0000099, u"9.9E-6"},
      {1e15, u"1E15"},
      {0, u"0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToTextDot(c.value), c.text) << c.value;
  EXPECT_EQ(FloatToTextDotA(0.00005), "0.00005");
  EXPECT_EQ(FloatToTextFDot(12.34L, ffFixed, 15, 4), u"12.3400");
}

TEST(NumberText, PointUnderCommaLocaleWhichStaysInPlace) {
  ASSERT_EQ(setenv("LC_ALL", "de_DE.UTF-8", 1), 0);
  const char* set = std::setlocale(LC_ALL, "");
  bool switched = set && std::string(std::localeconv()->decimal_point) == ",";
  if (switched) {
    try {
      std::locale::global(std::locale(""));
    } catch (const std::exception&) {
      switched = false;
    }
  }
  if (switched) {
    EXPECT_EQ(FloatToTextDot(0.5), u"0.5");
    EXPECT_EQ(ColorToPDFRGB(0x808080), u"0.5020 0.5020 0.5020");
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
  }
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  unsetenv("LC_ALL");
  if (!switched) FAIL() << "the de_DE.UTF-8 locale is missing (scripts/setup generates it)";
}

TEST(ColourText, ComponentsAndSystemColours) {
  EXPECT_EQ(ColorToPDFRGB(255), u"1.0000 0.0000 0.0000");
  EXPECT_EQ(ColorToPDFRGB(graphics::clWhite), u"1.0000 1.0000 1.0000");
  EXPECT_EQ(ColorToPDFRGB(graphics::RGB(255, 128, 0)), u"1.0000 0.5020 0.0000");
  EXPECT_EQ(ColorToHexRGB(graphics::RGB(0x12, 0x34, 0x56)), u"123456");
  EXPECT_EQ(HexToColorComponent(u"FF"), u"1.0000");
  EXPECT_EQ(HexToColorComponent(u"zz"), u"0.0000");

  // 0xFF000005 is the window colour, 0xFF000008 the window text colour.
  const graphics::Color window = static_cast<graphics::Color>(0xFF000005u);
  graphics::Color c = window;
  SysColorToRGB(c);
  EXPECT_EQ(c, graphics::clWhite);
  c = static_cast<graphics::Color>(0xFF000008u);
  SysColorToRGB(c);
  EXPECT_EQ(c, graphics::clBlack);
  c = graphics::clRed;
  SysColorToRGB(c);
  EXPECT_EQ(c, graphics::clRed);
  EXPECT_EQ(ColorToPDFRGB(window), u"1.0000 1.0000 1.0000");
}

TEST(ScreenValues, ReferenceScreenAndPointConversions) {
  EXPECT_EQ(ScreenDpi(), 96);
  EXPECT_DOUBLE_EQ(PixelsPerPoint(), 96.0 / 72);
  EXPECT_DOUBLE_EQ(PointsToPixels(72), 96);
  EXPECT_DOUBLE_EQ(PixelsToPoints(96), 72);
}

TEST(FontCharsets, FaceNameIsCutAndCharsetsFilteredInOrder) {
  const std::u16string longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 units
  ASSERT_EQ(longName.size(), 40u);
  std::u16string asked;
  uint8_t askedCharset = 0;
  std::vector<int> list = {204};  // appended to, not replaced
  GetFontCharsets(longName, list, [&](const gdi::LogFont& lf, const gdi::FontEnumProc& proc) {
    asked = lf.FaceName();
    askedCharset = lf.lfCharSet;
    // 1 (default) and 5 are no character sets a font declares.
    for (uint8_t charset : {uint8_t{0}, uint8_t{1}, uint8_t{238}, uint8_t{0}, uint8_t{5}, uint8_t{204}, uint8_t{2}}) {
      gdi::EnumLogFontExW elf;
      elf.elfLogFont.lfCharSet = charset;
      proc(elf, gdi::NewTextMetricExW{}, gdi::TRUETYPE_FONTTYPE);
    }
  });
  EXPECT_EQ(asked, longName.substr(0, 31));
  EXPECT_EQ(askedCharset, gdi::DEFAULT_CHARSET);
  EXPECT_EQ(list, (std::vector<int>{204, 0, 238, 2}));
}

TEST(FontCharsets, InstalledFamily) {
  std::vector<int> list;
  GetFontCharsets(u"Arial", list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), 0);
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j) EXPECT_NE(list[i], list[j]);
  std::vector<int> none;
  GetFontCharsets(u"No Such Family Here", none);
  EXPECT_TRUE(none.empty());
}
