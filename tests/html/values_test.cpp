// CSS values as numbers: lengths, font sizes, colours and box values.
#include <gtest/gtest.h>

#include <cmath>

#include "html/utils.h"
#include "html/values.h"

namespace {

using namespace html;

TEST(HtmlValues, LengthsInPixels) {
  struct Case {
    const char16_t* text;
    bool relative;
    int base, em;
    int expected;
  } cases[] = {
      {u"12pt", false, 0, 0, 16},   {u"0.5in", false, 0, 0, 48},  {u"2em", false, 0, 13, 26},
      {u"50%", false, 300, 0, 150}, {u"auto", false, 0, 0, -77},  {u"1.5em", false, 0, 10, 15},
      {u"2.54cm", false, 0, 0, 96}, {u"3", true, 7, 0, 21},       {u"3", false, 7, 0, 3},
      {u"1e20px", false, 0, 0, -77},  // the unit starts at the first "e"
  };
  for (const Case& c : cases)
    EXPECT_EQ(CssLengthToPixels(c.text, c.relative, c.base, c.em, c.em / 2, -77), c.expected)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST(HtmlValues, HugeValuesSaturate) {
  const char16_t* texts[] = {u"1e20px", u"-1e20px", u"99999999999pt", u"1e400em", u"-99999999999in",
                             u"1e308%", u"99999999999999999999999px"};
  for (const char16_t* t : texts) {
    const int32_t px = CssLengthToPixels(t, true, 1'000'000, 1'000'000, 500'000, 7);
    EXPECT_LE(std::abs(px), kMaxCssPixels);
    const double pt = CssSizeToPoints(t, 1e6);
    EXPECT_GE(pt, kMinPointSize);
    EXPECT_LE(pt, kMaxPointSize);
  }
  EXPECT_EQ(CssLengthToPixels(u"99999999999pt", false, 0, 0, 0, 0), kMaxCssPixels);
  EXPECT_EQ(CssLengthToPixels(u"-99999999999pt", false, 0, 0, 0, 0), -kMaxCssPixels);
  EXPECT_EQ(CssSizeToPoints(u"99999999999pt", 12), kMaxPointSize);
}

TEST(HtmlValues, FontSizesInPoints) {
  DefaultPointSize() = 12;
  struct Case {
    const char16_t* text;
    double base, expected;
  } cases[] = {
      {u"12px", 10, 9}, {u"2em", 10, 20},     {u"small", 30, 12}, {u"nonsense", 30, 12},
      {u"larger", 12, 15}, {u"xx-large", 5, 36}, {u"75%", 12, 9},   {u"1pc", 0, 12},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CssSizeToPoints(c.text, c.base), c.expected);
}

TEST(HtmlValues, Colours) {
  struct Case {
    const char16_t* text;
    bool needPound, ok;
    Color expected;
  } cases[] = {
      {u"#abc", false, true, 0xCCBBAA},        {u"abc", false, true, 0xCCBBAA},
      {u"abc", true, false, 0},                {u"rgb(100%, 0%, 20%)", false, true, 0x3300FF},
      {u"rgb(300, -5, 7)", false, true, 0x0700FF}, {u"Red", false, true, 0x0000FF},
      {u"RED", false, true, 0x0000FF},         {u"highlighttext", false, true, SysColor(14)},
      {u"crimson", false, true, 0x3C14DC},     {u"transparent", false, true, clNone},
      {u"#zz", false, false, 0},               {u"", false, false, 0},
  };
  for (const Case& c : cases) {
    Color color = -1;
    EXPECT_EQ(ColorFromText(c.text, c.needPound, color), c.ok);
    if (c.ok) {
      EXPECT_EQ(color, c.expected);
    }
  }
}

TEST(HtmlValues, FontFamilies) {
  std::u16string list = u"'My Font', sans-serif";
  EXPECT_EQ(NextFontFamily(list), u"My Font");
  EXPECT_EQ(NextFontFamily(list), u"Arial");
  EXPECT_EQ(NextFontFamily(list), u"");
  EXPECT_EQ(FirstInstalledFamily(u"NoSuchFace, monospace"), u"Courier New");
  EXPECT_EQ(FirstInstalledFamily(u"NoSuchFace"), u"");
}

TEST(HtmlValues, BoxValues) {
  TVMarginArray vm;
  vm[BorderTopWidth] = std::u16string(u"3px");  // no style on that side
  vm[BorderLeftWidth] = std::u16string(u"thick");
  vm[BorderLeftStyle] = static_cast<int32_t>(bssSolid);
  vm[BorderTopStyle] = static_cast<int32_t>(bssNone);
  vm[BorderBottomWidth] = 1;
  vm[BorderBottomStyle] = static_cast<int32_t>(bssSolid);
  vm[PaddingTop] = 5;
  vm[PaddingBottom] = 5;
  vm[Height] = std::u16string(u"50%");
  vm[MarginLeft] = std::u16string(u"auto");
  vm[Width] = std::u16string(u"1e400em");
  vm[MarginTop] = AutoParagraphValue;
  TMarginArray m{};
  int autoCount = 0;
  ResolveBoxValues(vm, 400, 200, m, autoCount, 10, 5);
  EXPECT_EQ(m[BorderTopWidth], 0);
  EXPECT_EQ(m[BorderLeftWidth], 6);
  EXPECT_EQ(m[Height], 200 / 2 - 5 - 5 - 0 - 1);
  EXPECT_EQ(m[MarginLeft], AutoValue);
  EXPECT_EQ(m[Width], AutoValue);  // "e400em" is no unit
  EXPECT_EQ(autoCount, 2);
  EXPECT_EQ(m[BackgroundColor], clNone);
  bool topAuto = false, bottomAuto = true;
  ResolveVerticalMargins(vm, 400, 10, 5, m, topAuto, bottomAuto);
  EXPECT_EQ(m[MarginTop], 14);
  EXPECT_TRUE(topAuto);
  EXPECT_FALSE(bottomAuto);
}

}  // namespace

namespace {

TEST(HtmlTokens, CodePageTextKeepsTheIndexOfEachCharactersFirstByte) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::u16string text;
    std::vector<int32_t> indices;
  } cases[] = {
      {1252, "a\x96z", u"a\u2013z", {10, 11, 12}},
      {65001, "a\xC3\xA9\xE2\x82\xACz", u"a\u00E9\u20ACz", {10, 11, 13, 16}},
      {932, "\x82\xA0x", u"\u3042x", {10, 12}},
      {12345, "ab", u"ab", {10, 11}},  // unknown code page: the ANSI one
  };
  for (const Case& c : cases) {
    html::TCharCollection bytes;
    for (size_t i = 0; i < c.bytes.size(); ++i)
      bytes.Add(static_cast<unsigned char>(c.bytes[i]), static_cast<int32_t>(10 + i));
    html::TokenObj token;
    token.AddString(bytes, c.codePage);
    EXPECT_EQ(token.S(), c.text) << c.codePage;
    EXPECT_EQ(token.I, c.indices) << c.codePage;
  }
}

TEST(HtmlTokens, TextRoutines) {
  EXPECT_EQ(html::WidePos(u"cd", u"abcdcd"), 3);
  EXPECT_EQ(html::PosFrom(u"cd", u"abcdcd", 4), 5);
  EXPECT_EQ(html::PosFrom(u"cd", u"abcdcd", 9), 0);
  EXPECT_EQ(html::WidePos(u"", u"abc"), 0);
  EXPECT_EQ(html::WidePos(u"abcd", u"abc"), 0);
  EXPECT_EQ(html::TrimWide(u"\t x y \r\n"), u"x y");
  html::TokenObj t;
  t.AddUnicodeChar(u'a', 1);
  t.AddUnicodeChar(u'b', 2);
  t.Remove(3);
  t.Replace(2, u'c');
  t.Remove(1);
  EXPECT_EQ(t.S(), u"c");
  EXPECT_EQ(t.I, std::vector<int32_t>{2});
}

}  // namespace
