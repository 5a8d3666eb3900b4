#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

using namespace rtl;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, TryValToIntAcceptsOnlyWholeTexts) {
  const struct {
    const char16_t* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {u"12", true, 12},          {u"  -7", true, -7},      {u"$ff", true, 255},
      {u"0X1f", true, 31},        {u"-2147483648", true, INT32_MIN},
      {u"2147483648", false, 0},  {u"$FFFFFFFF", true, -1}, {u"", false, 0},
      {u"12 ", false, 0},         {u"$", false, 0},         {u"1.5", false, 0},
      {u"-", false, 0},
  };
  for (const auto& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(rtl::TryValToInt(c.text, value), c.ok) << rtl::ToUtf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << rtl::ToUtf8(c.text);
    }
    // The byte form reads the same texts the same way.
    const std::string bytes(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    int32_t byteValue = 0;
    EXPECT_EQ(rtl::TryValToInt(bytes, byteValue), c.ok) << bytes;
    if (c.ok) {
      EXPECT_EQ(byteValue, c.value) << bytes;
    }
    // StrToInt is the raising form of the same rule.
    if (c.ok) {
      EXPECT_EQ(rtl::StrToInt(c.text), c.value);
    } else {
      try {
        rtl::StrToInt(c.text);
        ADD_FAILURE() << "no error for " << bytes;
      } catch (const rtl::ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + bytes + "' is not a valid integer value");
      }
    }
  }
}


TEST(Numbers, HexTextsAreUpperCaseHighNibbleFirst) {
  EXPECT_EQ(rtl::BytesToHex(std::string("\x00\x7f\xff\x0a", 4)), "007FFF0A");
  EXPECT_EQ(rtl::BytesToHex(""), "");
  EXPECT_EQ(rtl::CodeUnitsToHex(u"A\u00e9\U0001F600"), "004100E9D83DDE00");
}

}  // namespace

// Rows of the cross-reference table: fixed widths inside the range, printf's
// widening form (sign, more digits) outside it.
TEST(Numbers, XRefRowsAtTheEdgesOfTheirWidths) {
  const struct {
    int64_t offset;
    int32_t generation;
    char kind;
    const char* row;
  } cases[] = {
      {0, 0, 'n', "0000000000 00000 n"},
      {9, 7, 'n', "0000000009 00007 n"},
      {9999999999, 99999, 'f', "9999999999 99999 f"},
      {10000000000, 0, 'n', "10000000000 00000 n"},
      {12, 100000, 'n', "0000000012 100000 n"},
      {-1, 0, 'f', "-000000001 00000 f"},
      {5, -1, 'n', "0000000005 -0001 n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatXRefEntry(c.offset, c.generation, c.kind), c.row) << c.row;
}

TEST(FloatText, GeneralFormTable) {
  struct Case {
    double value;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {-0.0, u"0"},
      {-0.5, u"-0.5"},
      {100, u"100"},
      {12345.678, u"12345.678"},
      {1.0 / 3, u"0.333333333333333"},
      {0.1 + 0.2, u"0.3"},
      {2.675, u"2.675"},
      {123456789012345678.0, u"1.23456789012346E17"},
      {999999999999999, u"999999999999999"},
      {1e15, u"1E15"},
      // Rounding to 15 digits adds an integer digit: scientific after all.
      {999999999999999.9, u"1E15"},
      {1e20, u"1E20"},
      {0.0001, u"0.0001"},
      {0.00012345, u"0.00012345"},
      {0.00001, u"0.00001"},
      {0.0000099, u"9.9E-6"},
      {0.00009, u"0.00009"},
      {1.5e-10, u"1.5E-10"},
      {-1.5e-10, u"-1.5E-10"},
      {kNaN, u"NAN"},
      {kInf, u"INF"},
      {-kInf, u"-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToTextDot(c.value), c.text) << c.value;
  EXPECT_EQ(FloatToTextDotA(1.5e-10), "1.5E-10");
}

TEST(FloatText, FormattedTable) {
  struct Case {
    long double value;
    FloatFormat format;
    int precision, digits;
    const char* text;
  } cases[] = {
      {1.5L, ffFixed, 18, 4, "1.5000"},
      {-0.00001L, ffFixed, 18, 4, "0.0000"},  // no "-0.0000"
      {128 / 255.0L, ffFixed, 18, 4, "0.5020"},
      {0.0078125L, ffFixed, 18, 6, "0.007813"},  // a tie rounds away from zero
      {-0.0078125L, ffFixed, 18, 6, "-0.007813"},
      {0.5L, ffFixed, 18, 0, "1"},
      {0.06L, ffFixed, 18, 1, "0.1"},
      {9.9999L, ffFixed, 15, 2, "10.00"},
      {2 / 3.0L, ffFixed, 10, 3, "0.667"},
      {1.23456789L, ffFixed, 3, 8, "1.23000000"},  // precision limits the digits
      {345.6789L, ffFixed, 5, 3, "345.680"},
      {1e17L, ffFixed, 18, 2, "100000000000000000.00"},
      {123456.789L, ffFixed, 5, 2, "1.2346E5"},  // more integer digits than precision
      {1234567.891L, ffNumber, 18, 2, "1,234,567.89"},
      {-1234.5L, ffNumber, 18, 0, "-1,235"},
      {123.0L, ffNumber, 18, 1, "123.0"},
      {1234.5L, ffExponent, 4, 2, "1.235E+03"},
      {0.00012L, ffExponent, 3, 0, "1.20E-4"},
      {0.0L, ffExponent, 4, 2, "0.000E+00"},
      {1e20L, ffGeneral, 15, 0, "1E20"},
      {(long double)kNaN, ffFixed, 18, 2, "NAN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToTextFDotA(c.value, c.format, c.precision, c.digits), c.text)
        << (double)c.value << " format " << c.format;
  }
  EXPECT_EQ(FloatToTextFDot(1.5L, ffFixed, 18, 4), u"1.5000");
}

TEST(FloatText, DecimalDigitsAndExponent) {
  FloatDecimal d = FloatToDecimal(-123.45L, 18);
  EXPECT_EQ(d.digits, "12345");
  EXPECT_EQ(d.exponent, 3);
  EXPECT_TRUE(d.negative);
  // Rounding to the second decimal carries into a new leading digit.
  d = FloatToDecimal(0.996L, 18, 2);
  EXPECT_EQ(d.digits, "1");
  EXPECT_EQ(d.exponent, 1);
  d = FloatToDecimal(-0.004L, 18, 2);
  EXPECT_TRUE(d.digits.empty());
  EXPECT_FALSE(d.negative);
}

TEST(FloatText, IgnoresCommaLocaleAndLeavesItAlone) {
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
    EXPECT_EQ(FloatToTextFDot(0.5L, ffFixed, 18, 2), u"0.50");
    EXPECT_EQ(Format(u"%1.4f %g %e", 0.5, 0.25, 0.5), u"0.5000 0.25 5.00000000000000E-001");
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
  }
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
  unsetenv("LC_ALL");
  if (!switched) FAIL() << "the de_DE.UTF-8 locale is missing (scripts/setup generates it)";
}

TEST(Arithmetic, MulDivRoundsHalvesAwayAndFlagsFailure) {
  struct Case {
    int32_t a, b, c, result;
  } cases[] = {
      {7, 3, 2, 11},
      {-7, 3, 2, -11},
      {7, -3, 2, -11},
      {-7, -3, -2, -11},
      {5, 1, 3, 2},
      {4, 1, 3, 1},
      {1, 1, 0, -1},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // needs the 64-bit product
      {INT32_MAX, 2, 1, -1},
      {INT32_MIN, 1, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Arithmetic, RoundToEvenAndTrunc) {
  struct Case {
    double value;
    int64_t rounded;
  } cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999999, 2}, {-0.6, -1},
      {4503599627370497.0, 4503599627370497}, {-9223372036854775808.0, INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.value), c.rounded) << c.value;
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  for (double bad : {kNaN, kInf, 9.3e18, -1e19}) {
    EXPECT_THROW(Round(bad), ConvertError) << bad;
    EXPECT_THROW(Trunc(bad), ConvertError) << bad;
  }
}

TEST(Arithmetic, IntegerTexts) {
  EXPECT_EQ(IntToStr(-42), u"-42");
  EXPECT_EQ(IntToStrA(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");  // an int keeps its own width
  EXPECT_EQ(IntToHexA(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHexA(uint8_t{10}, 1), "A");
}

TEST(Format, IntegersWidthsAndPrecisions) {
  EXPECT_EQ(Format(u"%d|%5d|%-5d|%.3d|%.2d", 42, 42, 42, 7, -3), u"42|   42|42   |007|-03");
  EXPECT_EQ(Format("%.10d %.5d %s", 10, 0, "n"), "0000000010 00000 n");
  EXPECT_EQ(Format(u"%x %.4x %X %u", 255, 255, -1, -1), u"FF 00FF FFFFFFFF 4294967295");
  EXPECT_EQ(Format(u"%d %d %x", INT64_MIN, UINT64_MAX, UINT64_MAX),
            u"-9223372036854775808 18446744073709551615 FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Format(u"100%% of %D", short{3}), u"100% of 3");
}

TEST(Format, FloatsAndTexts) {
  EXPECT_EQ(Format(u"%1.4f %f %.0f %8.2f|", 128 / 255.0, 1.0, 2.5, -3.14159), u"0.5020 1.00 3    -3.14|");
  EXPECT_EQ(Format(u"%e|%.3e|%n", 1234.5, 1234.5, 1234567.891), u"1.23450000000000E+003|1.23E+003|1,234,567.89");
  EXPECT_EQ(Format(u"%g|%.2g|%.15g|%g", 2.0, 123456789.123456789, 123456789.123456789, 1e-10),
            u"2|1.2E008|123456789.123457|1E-010");
  std::u16string owned = u"ab";
  std::u16string_view view = u"cd";
  std::string bytes = "ef";
  EXPECT_EQ(Format(u"%s%s%s%s%s", owned, view, bytes, u"gh", "ij"), u"abcdefghij");
  EXPECT_EQ(Format(u"[%.3s][%5s][%-5s]", u"abcdef", u"ab", u"ab"), u"[abc][   ab][ab   ]");
  // Byte texts are ANSI: each form converts the other kind through code page 1252.
  EXPECT_EQ(Format("%s=%d", std::u16string(u"\u00e9\u20ac"), 5), "\xE9\x80=5");
  EXPECT_EQ(Format(u"%s", "\xE9\x80"), u"\u00e9\u20ac");
}

TEST(Format, IndexSpecifiersReorderAndContinue) {
  EXPECT_EQ(Format(u"%1:s %0:s %s", u"a", u"b"), u"b a b");
  EXPECT_EQ(Format(u"%d %d %0:d %1:d", 10, 20), u"10 20 10 20");
  EXPECT_EQ(Format(u"Function not found: %0:s.%1:s", u"libz.so", u"inflate"), u"Function not found: libz.so.inflate");
  EXPECT_EQ(Format(u"%0:-4d|", 7), u"7   |");
}

TEST(Format, BadSpecifiersAndArgumentsRaise) {
  struct Case {
    const char16_t* fmt;
    const char16_t* message;
  } mismatched[] = {
      {u"%d", u"Format '%d' invalid or incompatible with argument"},
      {u"%q", u"Format '%q' invalid or incompatible with argument"},
      {u"abc %", u"Format 'abc %' invalid or incompatible with argument"},
  };
  for (const Case& c : mismatched) {
    try {
      Format(c.fmt, u"text");
      ADD_FAILURE() << "no error for a mismatch";
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_THROW(Format(u"%s", 1), ConvertError);
  EXPECT_THROW(Format(u"%f", 1), ConvertError);
  EXPECT_THROW(Format(u"%x", 1.5), ConvertError);
  try {
    Format(u"%d %d", 1);
    ADD_FAILURE() << "no error for a missing argument";
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.Message(), u"No argument for format '%d %d'");
  }
  EXPECT_THROW(Format("%5:d", 1), ConvertError);
}
