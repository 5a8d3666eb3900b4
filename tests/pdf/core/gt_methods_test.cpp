#include "pdf/core/gt_methods.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "pdf/core/pd_date.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf::gtMethods;

std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }

TEST(GtMethods, FloatToPDFStrRoundsTheDecimalExpansion) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {2.0, "2"},
      {-3.25, "-3.25"},
      {100, "100"},
      {1.0 / 3, "0.333333"},
      {1.23456789, "1.234568"},
      {0.0078125, "0.007813"},
      {-0.0078125, "-0.007813"},
      {0.1234565, "0.123456"},  // the double lies just below the tie
      {1e-7, "0"},
      {-1e-7, "0"},
      {-0.0000004, "0"},
      {999999.9999999, "1000000"},
      {123456789012.5, "123456789012.5"},
      {1e17, "100000000000000000"},
      {1e18, "1E18"},
      {-1e20, "-1E20"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToPDFStr(c.value), c.text) << c.value;
}

TEST(GtMethods, FixedFormatsAndColours) {
  EXPECT_EQ(FloatToStrFixed4(1.5), "1.5000");
  EXPECT_EQ(FloatToStrFixed4(-0.00001), "0.0000");
  EXPECT_EQ(FloatToStrFPDF(rtl::ffFixed, 10, 3, 2.0 / 3), "0.667");
  EXPECT_EQ(FloatToStrFPDF(rtl::ffFixed, 18, 8, 0.125), "0.12500000");
  EXPECT_EQ(RGBToPDFColorStr(255, 128, 0), "1.0000 0.5020 0.0000");
  EXPECT_EQ(RGBToPDFColorStr(0, 0, 0), "0.0000 0.0000 0.0000");
  EXPECT_EQ(HexToColorComponent("0000007F"), "0.4980");
}

TEST(GtMethods, PDFStrToFloatReadsDecimalTextOnly) {
  const struct {
    const char* text;
    long double value;
  } good[] = {{"1.5", 1.5L}, {"-0.25", -0.25L}, {" 3 ", 3}, {".5", 0.5L}, {"2.", 2}, {"+4", 4}, {"1E3", 1000}};
  for (const auto& c : good) EXPECT_EQ(PDFStrToFloat(c.text), c.value) << c.text;
  for (const char* bad : {"abc", "", "1.2.3", "1,5", "inf", "nan", "1e", "0x10", "- 1"}) {
    EXPECT_THROW(PDFStrToFloat(bad), rtl::ConvertError) << bad;
  }
}

// A C++ locale whose decimal point is a comma.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

void ExpectDotNumbers() {
  EXPECT_EQ(FloatToPDFStr(1.5), "1.5");
  EXPECT_EQ(FloatToStrFixed4(2.25), "2.2500");
  EXPECT_EQ(FloatToStrFPDF(rtl::ffFixed, 10, 3, 0.5), "0.500");
  EXPECT_EQ(RGBToPDFColorStr(255, 128, 0), "1.0000 0.5020 0.0000");
  EXPECT_EQ(PDFStrToFloat("1.5"), 1.5L);
  EXPECT_THROW(PDFStrToFloat("1,5"), rtl::ConvertError);
  EXPECT_THROW(PDFStrToFloat("abc"), rtl::ConvertError);
}

TEST(GtMethods, NumbersIgnoreTheLocale) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  ExpectDotNumbers();
  std::locale::global(saved);

  const std::string cLocale = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 missing (scripts/setup makes it)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  ExpectDotNumbers();
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");  // nothing switched it
  std::setlocale(LC_ALL, cLocale.c_str());
}

TEST(GtMethods, IntegersAndAngles) {
  EXPECT_EQ(IntToStrSafe(-9223372036854775807LL - 1), "-9223372036854775808");
  const struct {
    const char* text;
    int32_t value;
  } ints[] = {{"$1F", 31}, {"x", 0}, {"42", 42}, {" -7", -7}, {"0x10", 16}, {"99999999999", 0}, {"", 0}};
  for (const auto& c : ints) EXPECT_EQ(StrToIntSafe(c.text), c.value) << c.text;
  const int32_t angles[][2] = {{-90, 270}, {450, 90}, {-360, 0}, {0, 0}, {359, 359}, {-1, 359}};
  for (const auto& a : angles) EXPECT_EQ(NormalizeAngle(a[0]), a[1]) << a[0];
}

TEST(GtMethods, HexWriters) {
  EXPECT_EQ(TextToUTF16BEHex(u"A"), "FEFF0041");
  EXPECT_EQ(TextToUTF16BEHex(u""), "FEFF");
  EXPECT_EQ(TextToHex(std::string("\x00\xAB", 2)), "00AB");
  const uint8_t bytes[] = {0x01, 0xFE, 0x7F};
  EXPECT_EQ(BytesToHex(bytes, 2), "01FE");
  EXPECT_TRUE(IsHexDigitText(""));
  EXPECT_TRUE(IsHexDigitText("09afAF"));
  EXPECT_FALSE(IsHexDigitText("0g"));
  uint8_t b = 9;
  EXPECT_EQ(HexPairToByte("1F", b), 0);
  EXPECT_EQ(b, 0x1F);
  EXPECT_EQ(HexPairToByte("123", b), 0);
  EXPECT_EQ(b, 0x23);  // kept to eight bits
  EXPECT_EQ(HexPairToByte("G1", b), -1);
  EXPECT_EQ(b, 0);
}

TEST(GtMethods, HexDecoders) {
  const struct {
    const char* hex;
    const char16_t* wide;
  } wide[] = {
      {"FEFF00410042", u"AB"}, {"feff0041", u"A"},    {"FEFF0041.0042", u"A.B"}, {"FEFFFEFF0041", u"A"},
      {"FEFF004100", u"A"},    {"FEFF0G41", u"A"}, {"4142", u"AB"},          {"41 4>", u"A"},
      {"FEFF20AC", u"\u20AC"},
  };
  for (const auto& c : wide) EXPECT_EQ(U8(HexToWideText(c.hex)), U8(c.wide)) << c.hex;

  EXPECT_EQ(HexToText("414"), std::string("\x04\x14", 2));
  EXPECT_EQ(HexToText("4142"), "AB");
  EXPECT_EQ(HexToText("4G42"), std::string("\0B", 2));  // a pair that is not hex is 0
  EXPECT_EQ(HexToText("FEFF20AC"), "\x80");              // through the code page
  EXPECT_EQ(HexToAnsiText("41 42>"), "AB");
  EXPECT_EQ(HexToAnsiText("414"), "A");
  EXPECT_EQ(U8(HexToWideString("80")), U8(u"\u20AC"));
  EXPECT_EQ(U8(HexToWideString("FEFF0041.")), "A.");
  EXPECT_EQ(HexToBytes("0a B>c"), (std::vector<uint8_t>{0x0A, 0xBC}));
  EXPECT_TRUE(HexToBytes("").empty());
}

TEST(GtMethods, TextStringCodecs) {
  EXPECT_EQ(U8(UTF16BEToWideStr(std::string("\xFE\xFF\x00\x41\xFE\xFF\x00\x42\x43", 9))), "AB\x43");
  const struct {
    std::string in, out;
  } unescape[] = {
      {R"(a\(b\)\\\101)", "a(b)\\A"},
      {R"(\q)", R"(\q)"},
      {R"(\8)", R"(\8)"},
      {"\\n\\r\\t\\b\\f", "\n\r\t\b\f"},
      {R"(\0053)", std::string("\0053", 2)},  // three octal digits at most
      {R"(\777)", "\xFF"},
      {"a\\", "a\\"},
      {"a\\\nb", "a\\\nb"},
      {"", ""},
  };
  for (const auto& c : unescape) EXPECT_EQ(UnescapePDFString(c.in), c.out) << c.in;

  const struct {
    std::string token;
    const char16_t* text;
  } decode[] = {
      {"(Hello)", u"Hello"},
      {"<FEFF0048>", u"H"},
      {std::string("(\xFE\xFF\x00H)", 6), u"H"},
      {"()", u""},
      {"<>", u""},
      {"", u""},
      {std::string("(\xFE\xFF)", 4), u""},
      {std::string("\x00\x41\x00\x42", 4), u"AB"},
      {std::string("(\xFE\xFF.\x00\x41)", 7), u"A"},  // a "." starting a pair is skipped
      {"(\x80)", u"\u20AC"},
      {"(a\\)b)", u"a)b"},
  };
  for (const auto& c : decode) EXPECT_EQ(U8(DecodePDFTextString(c.token)), U8(c.text)) << c.token;
}

// Text strings as the toolkit writes them: PDFDocEncoding where every
// character has a byte there (its own bytes differ from Latin-1 at 0x18-0x1F
// and 0x80-0xA0), else FE FF and UTF-16BE; read back through the same table.
TEST(GtMethods, TextStringBytesAreDocEncodingOrUtf16) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"Plain (1)\t\r\n", "Plain (1)\t\r\n"},
      {u"Gr\u00FC\u00DFe", "Gr\xFC\xDF" "e"},
      {u"\u20AC \u2022 \u2014 \uFB01 \u017E", "\xA0 \x80 \x84 \x93 \x9E"},
      {u"\u02D8\u02DC", "\x18\x1F"},
      {u"\u00FF", "\xFF"},
      // No byte: U+00A0 (0xA0 is the euro sign), the soft hyphen, DEL, C1.
      {u"a\u00A0", std::string("\xFE\xFF\0a\0\xA0", 6)},
      {u"\u00AD", std::string("\xFE\xFF\0\xAD", 4)},
      {u"\u007F", std::string("\xFE\xFF\0\x7F", 4)},
      {u"\u0080", std::string("\xFE\xFF\0\x80", 4)},
      {u"\u20AC\u0416", "\xFE\xFF\x20\xAC\x04\x16"},
      {u"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\0", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(TextStringBytes(c.text), c.bytes);
    EXPECT_EQ(TextStringText(c.bytes), c.text);
  }
  // UTF-8 behind its mark; the byte without a character reads as U+FFFD;
  // an odd last byte of UTF-16 is dropped.
  EXPECT_EQ(TextStringText("\xEF\xBB\xBF\xD0\x96"), u"\u0416");
  EXPECT_EQ(TextStringText("\x9F"), u"\uFFFD");
  EXPECT_EQ(TextStringText("\xFE\xFF\x04\x16\x00"), u"\u0416");
  // Hex digits as the syntax reads them: blanks skipped, an odd last digit
  // followed by 0.
  EXPECT_EQ(HexDigitsToBytes("FE ff\n0 416 7"), "\xFE\xFF\x04\x16\x70");
}

TEST(GtMethods, ReplaceAllMakesOnePass) {
  EXPECT_EQ(ReplaceAll("1,5,6", ",", "."), "1.5.6");
  EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");  // would never end if searched again
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(U8(ReplaceAll(u"/a/b", u"/", u"")), "ab");
}

TEST(GtMethods, PDFDates) {
  const struct {
    const char* text;
    uint16_t y, mo, d, h, mi, s;
  } cases[] = {
      {"D:20210315083005+05'30'", 2021, 3, 15, 8, 30, 5},
      {"D:20211231235959Z", 2021, 12, 31, 23, 59, 59},
      {"D:20210101000000", 2021, 1, 1, 12, 0, 0},
      {"D:2021", 2021, 1, 1, 12, 0, 0},
      {"D:20211399256070", 2021, 1, 1, 0, 0, 0},
      {"D:2021031508-05'00'", 2021, 3, 15, 8, 0, 0},  // a zone at 11: no minutes
      {"D:202103150830", 2021, 3, 15, 8, 30, 0},
      {"D:20210704", 2021, 7, 4, 12, 0, 0},
  };
  for (const auto& c : cases) {
    TgtDateTimeRec r;
    ParsePDFDate(c.text, r);
    EXPECT_EQ((std::array<int, 6>{r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second}),
              (std::array<int, 6>{c.y, c.mo, c.d, c.h, c.mi, c.s}))
        << c.text;
  }
  TgtDateTimeRec kept{1999, 2, 3, 4, 5, 6, 7};
  ParsePDFDate("20210315", kept);
  EXPECT_EQ(kept.Year, 1999);
  EXPECT_EQ(kept.Second, 6);

  EXPECT_EQ(FormatPDFDate({2021, 3, 15, 8, 30, 5, 0}), "D:20210315083005");
  EXPECT_EQ(FormatPDFDate({999, 12, 1, 23, 0, 9, 0}), "D:9991201230009");  // the year without leading zeros

  const pdf::TgtPDDate year("D:2021");
  EXPECT_EQ(year.Year(), 2021);
  EXPECT_EQ(year.Month(), 1);
  EXPECT_EQ(year.Day(), 1);
  EXPECT_EQ(year.Hour(), 12);
  EXPECT_EQ(year.Minutes(), 0);
  EXPECT_EQ(year.Seconds(), 0);
  EXPECT_EQ(pdf::TgtPDDate("D:20210704").ToString(), "D:20210704120000");
  EXPECT_EQ(pdf::TgtPDDate("no date").ToString(), "D:00000000000");
}

TEST(GtMethods, FindWordInStream) {
  rtl::MemoryStream s(std::string("abc\r\nendstream"));
  EXPECT_EQ(FindWordInStream(s, "endstream", 0), 4);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(FindWordInStream(s, "endobj", 0), 0);
  EXPECT_EQ(FindWordInStream(s, "endstream", 4), 1);  // relative to the start, back onto the LF only
  EXPECT_EQ(FindWordInStream(s, "stream", 0), 9);     // no "e": no move back
  EXPECT_EQ(FindWordInStream(s, "", 0), 0);

  // Long data: a word cut by the internal block size, and its line end
  // before the cut, are still found.
  for (size_t lead : {65536u - 5u, 65536u - 1u, 65536u, 65536u * 3 + 2}) {
    std::string data(lead, 'x');
    data += "\r\nendobj tail";
    rtl::MemoryStream big(data);
    EXPECT_EQ(FindWordInStream(big, "endobj", 0), static_cast<int64_t>(lead) + 1) << lead;
    EXPECT_EQ(FindWordInStream(big, "endobj", 10), static_cast<int64_t>(lead) + 1 - 10) << lead;
  }
}

TEST(GtMethods, SmallScanners) {
  EXPECT_EQ(ReadLineValue(" 1234\r\n%%EOF", 1), "1234");
  EXPECT_EQ(ReadLineValue("1234", 1), "1234");
  EXPECT_EQ(ReadLineValue("startxref\n12 34\n", 10), "12 34");
  EXPECT_EQ(ReadLineValue("ab", 5), "");

  rtl::MemoryStream tag(std::string("<< /A 1 >>"));
  EXPECT_EQ(FindTagEnd(tag), 9);
  rtl::MemoryStream none(std::string("abc"));
  EXPECT_EQ(FindTagEnd(none), 0);

  for (int v : {0, 9, 10, 12, 13, 32}) EXPECT_TRUE(IsPDFWhiteSpace(v)) << v;
  for (int v : {-1, 8, 11, 33, 256, 256 + 32}) EXPECT_FALSE(IsPDFWhiteSpace(v)) << v;
}

TEST(GtMethods, HashStreamIsMurmurHash2) {
  const struct {
    std::string data;
    uint32_t seed, hash;
  } cases[] = {
      {"", 0, 0},
      {"", 1, 0x5BD15E36},
      {"abc", 0, 0x13577C9B},
      {"Hello, world!", 0x9747B28C, 0xBEBA9B12},
      {"The quick brown fox jumps over the lazy dog", 0, 0x212729D0},
  };
  for (const auto& c : cases) {
    rtl::MemoryStream s(c.data);
    s.SetPosition(static_cast<int64_t>(c.data.size() / 2));
    EXPECT_EQ(HashStream(s, c.seed), c.hash) << c.data;
    EXPECT_EQ(s.Position(), static_cast<int64_t>(c.data.size() / 2));
  }
}

}  // namespace
