#include "docs/framework/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "docs/framework/errors.h"
#include "platform/rtl/unicode.h"

using namespace framework;

namespace {
std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }
}  // namespace

TEST(Units, ConvertBetweenUnits) {
  const struct {
    long double value;
    TgtMeasurementUnit from, to;
    long double expected;
  } cases[] = {
      {72, muPoints, muPixels, 96},
      {1, muInches, muTwips, 1440},
      {914400, muEMU, muMM, 25.4L},
      {1920, muPixels, muPoints, 1440},
      {1440, muPoints, muPixels, 1920},
      {3, muInches, muInches, 3},
      {5, static_cast<TgtMeasurementUnit>(9), muInches, 5},  // an unknown unit leaves its step out
  };
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(ConvertMeasurement(c.value, c.from, c.to)), static_cast<double>(c.expected), 1e-9)
        << c.from << "->" << c.to;

  EXPECT_DOUBLE_EQ(PointsToUnit(muTwips, 10), 200);
  EXPECT_DOUBLE_EQ(PointsToUnit(muPixels, 72), 96);
  EXPECT_DOUBLE_EQ(PointsToUnit(muEMU, 1), 12700);
  EXPECT_DOUBLE_EQ(PointsToUnit(muMM, 72), 25.4);
  EXPECT_DOUBLE_EQ(PointsToUnit(muInches, 36), 0.5);
  // The reference screen's 1920 pixels and back, exactly.
  const long double points = ConvertMeasurement(1920, muPixels, muPoints);
  EXPECT_EQ(points, 1440);
  EXPECT_EQ(PointsToPixels(points), 1920);
  EXPECT_EQ(PointsToUnit(muPixels, static_cast<double>(points)), 1920);
  EXPECT_TRUE(IsSameRGB(MakeRGB(1, 2, 3), TgtRGBColor{1, 2, 3}));
  EXPECT_FALSE(IsSameRGB(MakeRGB(1, 2, 3), MakeRGB(1, 2, 4)));
}

TEST(ListNumbers, LettersRomanAndWords) {
  const struct {
    int32_t value;
    const char* letters;
    const char* roman;
  } cases[] = {
      {0, "A", "N"},    {25, "Z", "XXV"},  {26, "AA", "XXVI"},           {51, "ZZ", "LI"},
      {52, "AAA", "LII"}, {3, "D", "III"}, {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(GetAlphabeticNumber(c.value, true)), c.letters) << c.value;
    EXPECT_EQ(U8(GetRomanNumber(c.value, true)), c.roman) << c.value;
  }
  EXPECT_EQ(GetAlphabeticNumber(27, false), u"bb");
  EXPECT_EQ(GetRomanNumber(1994, true), u"MCMXCIV");
  EXPECT_EQ(GetRomanNumber(4, false), u"iv");
  EXPECT_EQ(GetRomanNumber(0, false), u"N");

  const struct {
    int32_t value;
    const char* words;
  } words[] = {
      {0, "Zero"},
      {7, "Seven"},
      {19, "Nineteen"},
      {40, "Forty"},
      {45, "Forty-five"},
      {100, "One hundred"},
      {345, "Three hundred forty-five"},
      {21000, "Twenty one thousand"},
      {30000, "Thirty thousand"},
      {100000, "One lakh"},
      {1005000, "Ten lakh five thousand"},
      {9999999, "Ninety nine lakh ninety nine thousand nine hundred ninety-nine"},
      {10000000, "One crore"},
      {INT_MAX, "Two hundred fourteen crore seventy four lakh eighty three thousand six hundred forty-seven"},
      {-45, "Minus forty-five"},
      {INT_MIN, "Minus two hundred fourteen crore seventy four lakh eighty three thousand six hundred forty-eight"},
  };
  for (const auto& c : words) EXPECT_EQ(U8(GetNumberInWords(c.value)), c.words) << c.value;
}

TEST(StringRoutines, PositionsAreOneBased) {
  EXPECT_EQ(IndexOfChar(u"abc", u'c'), 3);
  EXPECT_EQ(IndexOfChar(u"abc", u'x'), -1);
  EXPECT_EQ(IndexOfString(u"abcbc", u"bc"), 2);
  EXPECT_EQ(IndexOfString(u"ab", u"abc"), -1);
  EXPECT_TRUE(ContainsChar(u"abc", u'b'));
  EXPECT_EQ(CountChar(u"a;b;;", u';'), 3);
  EXPECT_EQ(ReplaceFirst(u"a-b-c", u"-", u"+"), u"a+b-c");
  EXPECT_EQ(ReplaceFirst(u"abc", u"x", u"+"), u"");
  EXPECT_EQ(ReplaceChar(u"a-b-c", u'-', u'.'), u"a.b.c");
  EXPECT_EQ(CopyChars(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(CopyChars(u"abcdef", 5, 10), u"ef");
  EXPECT_EQ(CopyChars(u"abcdef", 0, 2), u"ab");
  EXPECT_EQ(CopyChars(u"abcdef", 7, 2), u"");
  EXPECT_EQ(LeftChars(u"abc", 2), u"ab");
  EXPECT_EQ(RightChars(u"abc", 2), u"bc");
  EXPECT_EQ(RightChars(u"abc", 9), u"abc");
  EXPECT_EQ(SplitString(u";a;;b;", u';'), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_TRUE(SplitString(u"", u';').empty());
  EXPECT_EQ(StrToIntOrZero(u"42"), 42);
  EXPECT_EQ(StrToIntOrZero(u"4x"), 0);
  EXPECT_EQ(StrToIntOrZero(u"99999999999"), 0);
  EXPECT_EQ(IntToStrOrEmpty(-7), u"-7");
  EXPECT_EQ(DateTimeToStampString(rtl::EncodeDate(2021, 3, 5) + rtl::EncodeTime(9, 7, 3, 0)), u"2021-03-05T09-07-03Z");
  EXPECT_EQ(DateTimeToStampString(rtl::EncodeDate(2009, 11, 20) + rtl::EncodeTime(10, 30, 0, 0)),
            u"2009-11-20T10-30-00Z");
}

TEST(HexTexts, DecodeAsDecimalTextAndCharacters) {
  const struct {
    const char16_t* hex;
    const char16_t* dec;
    std::u16string text;
  } cases[] = {
      {u"FF8000", u"2551280", std::u16string(u"\u00FF\u0080\0", 3)},
      {u"ff80", u"255128", u"\u00FF\u0080"},
      {u"F", u"15", u""},
      {u"", u"", u""},
      {u"41 42", nullptr, u"AB"},    // blanks are skipped between pairs
      {u"4142G43", nullptr, u"ABC"},  // G is skipped
      {u"414 243", nullptr, u"A"},    // "4 " is no pair: decoding stops
      {u"FEFF00410042", u"AB", u"AB"},  // UTF-16 after the mark
      {u"feff0041.0042", u"A.B", u"A.B"},
      {u"FEFF0041FEFF0042", u"AB", u"AB"},
      {u"FEFF00410", u"A", u"A"},  // an incomplete group ends the text
      {u"FEFF20AC", u"\u20AC", u"\u20AC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(HexToText(c.hex)), U8(c.text)) << U8(c.hex);
    EXPECT_EQ(U8(HexToUnicodeText(c.hex)), U8(c.text)) << U8(c.hex);
    if (c.dec) {
      EXPECT_EQ(U8(HexToDecString(c.hex)), U8(c.dec)) << U8(c.hex);
    }
  }
  // At most 999 characters after the mark are read.
  std::u16string longText = u"FEFF";
  for (int i = 0; i < 300; ++i) longText += u"0041";
  EXPECT_EQ(HexToUnicodeText(longText).size(), 249u);
}

TEST(PageRange, ExpandsItemsInOrder) {
  const struct {
    const char16_t* text;
    TgtPageRange pages;
  } cases[] = {
      {u"", {1, 2, 3, 4}},
      {u"2-", {2, 3, 4}},
      {u"-2", {1, 2}},
      {u"3,1,3", {3, 1, 3}},
      {u"1, 3-4", {1, 3, 4}},
      {u"1 - 3", {1, 1, 2, 3, 4, 3}},  // blanks split items
      {u"\"2-3\"", {2, 3}},
      {u"4", {4}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePageRange(c.text, 4), c.pages) << U8(c.text);
}

TEST(PageRange, RejectsWhatDoesNotFit) {
  const struct {
    const char16_t* text;
    int32_t count;
  } cases[] = {{u"0", 4}, {u"5", 4}, {u"3-2", 4}, {u"1-9", 4}, {u"x", 4}, {u"", 0}, {u"1,,2", 4}, {u"0-2", 4}};
  for (const auto& c : cases) {
    try {
      ParsePageRange(c.text, c.count);
      ADD_FAILURE() << "no error for " << U8(c.text);
    } catch (const ExInvalidPageError& e) {
      EXPECT_EQ(e.Message(), u"Invalid page range") << U8(c.text);
    }
  }
  // Raised as a framework error and as a general one.
  EXPECT_THROW(ParsePageRange(u"9", 1), ExgtException);
  EXPECT_THROW(ParsePageRange(u"9", 1), rtl::Exception);
}
