#include "platform/rtl/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
    s += ' ';
  }
  return s;
}

std::vector<uint16_t> Types(unsigned infoType, std::u16string_view text) {
  std::vector<uint16_t> types(text.size(), 0xEEEE);
  EXPECT_TRUE(GetStringTypeEx(infoType, text, types.data()));
  return types;
}

}  // namespace

TEST(CodePage, EveryCodePageRoundTripsItsOwnScript) {
  EXPECT_NO_THROW(CheckCodePageConverters());
  struct Case {
    unsigned cp;
    std::u16string text;
  };
  const Case cases[] = {
      {874, u"ภาษาไทย 1,2"},
      {932, u"日本語のテキスト ｶﾀｶﾅ C:\\dir ~"},
      {936, u"简体中文，测试 €"},
      {949, u"한국어 텍스트 가"},
      {950, u"繁體中文測試"},
      {1250, u"Zażółć gęślą jaźń"},
      {1251, u"Съешь же ещё этих булок €"},
      {1252, u"Ça coûte 5 € – “quoted” Œuvre"},
      {1253, u"Ελληνικά ΩΣ"},
      {1254, u"İstanbul ğüşıöç"},
      {1255, u"עברית שלום"},
      {1256, u"العربية مرحبا"},
      {1257, u"Ąžuolas ēūīšķ"},
      {1258, u"Vi\u00EA\u0323t \u0110\u01B0\u01A1\u0300ng"},
      {1361, u"한국어 가나다 \\"},
      {437, u"Ç ü ░▒▓ ½ ╬"},
      {850, u"Ñandú ÿ ß Ø"},
      {10000, u"Café ™ π ∞"},
      {10001, u"お読みください 日本"},
      {28592, u"Łódź Żółć"},
      {65001, u"mixed \U0001F600 ж 中"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_TRUE(IsValidCodePage(c.cp));
    bool usedDefault = true;
    std::string bytes = WideToMultiByte(c.cp, c.text, &usedDefault);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(MultiByteToWide(c.cp, bytes), c.text) << Hex(bytes);
  }
}

TEST(CodePage, KnownBytesBothWays) {
  struct Case {
    unsigned cp;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {1252, u"\u20AC\u0178", "\x80\x9F"},
      {1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // unassigned bytes
      {1250, u"\u0081", "\x81"},
      {932, u"\u3000a\uFF71", "\x81\x40" "a\xB1"},
      {936, u"\u4E2D", "\xD6\xD0"},
      {949, u"\uAC00", "\xB0\xA1"},
      {950, u"\u4E2D", "\xA4\xA4"},
      {1361, u"\uAC00\\", "\x88\x61\x5C"},
      {1251, u"\u0416\u20AC", "\xC6\x88"},
      {1253, u"\u03A9", "\xD9"},
      {1255, u"\u05D0", "\xE0"},
      {1256, u"\u0639", "\xDA"},
      {874, u"\u0E01", "\xA1"},
      {437, u"\u2591", "\xB0"},
      {10000, u"\u00C4", "\x80"},
      {28592, u"\u0141", "\xA3"},
      {65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
      {CP_ACP, u"\u20AC", "\x80"},
      {CP_THREAD_ACP, u"\u20AC", "\x80"},
      {CP_OEMCP, u"\u2591", "\xB0"},
      {CP_MACCP, u"\u00C4", "\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(Hex(WideToMultiByte(c.cp, c.text)), Hex(c.bytes));
    EXPECT_EQ(MultiByteToWide(c.cp, c.bytes), c.text);
  }
  EXPECT_EQ(Acp(), 1252u);
  EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
  EXPECT_EQ(WideToAnsi(u"\u20AC"), "\x80");
}

TEST(CodePage, MissingCharactersBecomeTheDefaultCharacter) {
  struct Case {
    unsigned cp;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {1251, u"a\u00E9b", "a?b"},
      {1252, u"\u0416", "?"},
      {1252, u"x\U0001F600y", "x?y"},       // one "?" for the pair
      {1252, u"a\xD800" u"b", "a?b"},       // lone high surrogate
      {28592, u"\u20AC", "?"},
      {932, u"\u0416\u00E9", "\x84\x47?"},  // iconv path: mapped, then missing
      {932, u"\U0001F600x", "?x"},
      {932, u"a\xDC00", "a?"},               // lone low surrogate at the end
      {932, u"\xD800", "?"},                 // lone high surrogate at the end
      {949, u"\u0E01\uAC00", "?\xB0\xA1"},
      {65001, u"a\xD800" u"b", "a\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    bool usedDefault = false;
    EXPECT_EQ(Hex(WideToMultiByte(c.cp, c.text, &usedDefault)), Hex(c.bytes));
    EXPECT_TRUE(usedDefault);
  }
  bool usedDefault = true;
  EXPECT_EQ(WideToMultiByte(1252, u"", &usedDefault), "");
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, UndecodableBytesBecomeReplacementCharacters) {
  struct Case {
    unsigned cp;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {932, "a\x81", u"a\uFFFD"},              // lead byte cut off at the end
      {932, "\x81\x20z", u"\uFFFD z"},         // a lead byte before a non-trail
      {932, "\x85\x40z", u"\uFFFDz"},          // an unassigned pair is one character
      {932, "\xA0\x81\x40", u"\uFFFD\u3000"},  // resynchronises after the bad byte
      {1253, "\xAA", u"\uFFFD"},
      {874, "\x81\xA1", u"\u0081\u0E01"},
      {65001, "a\xC3", u"a\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(MultiByteToWide(c.cp, c.bytes), c.text);
  }
  EXPECT_EQ(MultiByteToWide(932, ""), u"");
}

TEST(CodePage, UnknownCodePagesAreRefused) {
  CPInfo info{};
  for (unsigned cp : {4u, 1200u, 12345u, 65000u}) {
    SCOPED_TRACE(cp);
    EXPECT_FALSE(IsValidCodePage(cp));
    EXPECT_FALSE(GetCPInfo(cp, info));
    EXPECT_FALSE(IsDBCSLeadByteEx(cp, 0x81));
    EXPECT_THROW(MultiByteToWide(cp, "a"), ConvertError);
    EXPECT_THROW(WideToMultiByte(cp, u"a"), ConvertError);
  }
}

TEST(CodePage, InfoAndLeadBytes) {
  struct Case {
    unsigned cp;
    unsigned maxCharSize;
    std::vector<unsigned char> leads;
  };
  const Case cases[] = {
      {1252, 1, {}},
      {CP_ACP, 1, {}},
      {28592, 1, {}},
      {65001, 4, {}},
      {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
      {936, 2, {0x81, 0xFE}},
      {949, 2, {0x81, 0xFE}},
      {950, 2, {0x81, 0xFE}},
      {1361, 2, {0x84, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    CPInfo info;
    std::memset(&info, 0xCC, sizeof info);
    ASSERT_TRUE(GetCPInfo(c.cp, info));
    EXPECT_EQ(info.MaxCharSize, c.maxCharSize);
    EXPECT_EQ(info.DefaultChar[0], '?');
    EXPECT_EQ(info.DefaultChar[1], 0);
    std::vector<unsigned char> expected = c.leads;
    expected.resize(12, 0);
    EXPECT_EQ(std::vector<unsigned char>(info.LeadByte, info.LeadByte + 12), expected);
  }
  // The ends of each range count; the bytes beside them do not.
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x9F));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xB1));  // half-width katakana
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xFD));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0x40));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
  EXPECT_FALSE(IsDBCSLeadByte(0x81));  // the ANSI code page is single-byte
}

TEST(CharSteps, KeepPairsAndCombiningMarksTogether) {
  const std::u16string text = u"e\u0301\U0001F600";
  EXPECT_EQ(CharNext(text, 0), 2u);
  EXPECT_EQ(CharNext(text, 2), 4u);
  EXPECT_EQ(CharNext(text, 4), 4u);
  EXPECT_EQ(CharNext(text, 99), 4u);
  EXPECT_EQ(CharPrev(text, 4), 2u);
  EXPECT_EQ(CharPrev(text, 2), 0u);
  EXPECT_EQ(CharPrev(text, 0), 0u);
  EXPECT_EQ(CharPrev(text, 99), 2u);

  // Several marks, a supplementary base with a mark, a mark with no base, and
  // lone surrogates (one unit each).
  struct Case {
    std::u16string text;
    std::vector<size_t> starts;
  };
  const Case cases[] = {
      {u"a\u0308\u0323b", {0, 3, 4}},
      {u"\U0001D400\u0301x", {0, 3, 4}},
      {u"\u0301\u0302a", {0, 2, 3}},
      {u"\xDC00\xD800" u"a", {0, 1, 2, 3}},
      {u"\u0915\u093E\u0916", {0, 2, 3}},  // a spacing vowel sign stays with its consonant
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    std::vector<size_t> forward{0}, backward{c.text.size()};
    for (size_t i = 0; i < c.text.size();) forward.push_back(i = CharNext(c.text, i));
    for (size_t i = c.text.size(); i > 0;) backward.insert(backward.begin(), i = CharPrev(c.text, i));
    EXPECT_EQ(forward, c.starts);
    EXPECT_EQ(backward, c.starts);
  }
}

TEST(CaseMapping, FollowsUnicodeAndKeepsLength) {
  struct Case {
    std::u16string text, upper, lower;
  };
  const Case cases[] = {
      {u"straße", u"STRAßE", u"straße"},
      {u"Été", u"ÉTÉ", u"été"},
      {u"ΣΊσυφος", u"ΣΊΣΥΦΟΣ", u"σίσυφος"},
      {u"Жук", u"ЖУК", u"жук"},
      {u"İı", u"İI", u"iı"},
      {u"\U00010428\U00010400", u"\U00010400\U00010400", u"\U00010428\U00010428"},  // outside the BMP
      {u"a\xD800" u"b\xDC00", u"A\xD800" u"B\xDC00", u"a\xD800" u"b\xDC00"},         // lone surrogates
      {u"123 ½ 中", u"123 ½ 中", u"123 ½ 中"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(Upper(c.text), c.upper);
    EXPECT_EQ(Lower(c.text), c.lower);
  }
  EXPECT_EQ(UpperChar(u'é'), u'É');
  EXPECT_EQ(LowerChar(u'Ä'), u'ä');
  EXPECT_EQ(UpperChar(u'ß'), u'ß');
  EXPECT_EQ(UpperChar(0xD800), 0xD800);
}

TEST(CaseMapping, CompareTextOrdersByLowerCasedCodePoints) {
  struct Case {
    std::u16string a, b;
    int sign;
  };
  const Case cases[] = {
      {u"", u"", 0},
      {u"Hello", u"hELLO", 0},
      {u"ÉCOLE", u"école", 0},
      {u"Ärger", u"ärger", 0},
      {u"a", u"B", -1},  // ordinal would put "B" first
      {u"[", u"a", -1},  // upper-casing would put "[" after "A"
      {u"abc", u"ab", 1},
      {u"ab", u"abc", -1},
      {u"straße", u"STRASSE", 1},
      {u"\uFF5E", u"\U0001F600", -1},  // code points, not UTF-16 units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a) + " / " + ToUtf8(c.b));
    int r = CompareText(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    int back = CompareText(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    EXPECT_EQ(SameText(c.a, c.b), c.sign == 0);
  }
}

TEST(StringType, BidiClasses) {
  const std::u16string text = u"a\u05D01\u0661 \t\n,+%!\u0627\u200D\U00010900";
  const std::vector<uint16_t> expected = {
      C2_LEFTTORIGHT,     C2_RIGHTTOLEFT,      C2_EUROPENUMBER,     C2_ARABICNUMBER,
      C2_WHITESPACE,      C2_SEGMENTSEPARATOR, C2_BLOCKSEPARATOR,   C2_COMMONSEPARATOR,
      C2_EUROPESEPARATOR, C2_EUROPETERMINATOR, C2_OTHERNEUTRAL,     C2_RIGHTTOLEFT,
      C2_NOTAPPLICABLE,   C2_RIGHTTOLEFT,      C2_RIGHTTOLEFT};
  EXPECT_EQ(Types(CT_CTYPE2, text), expected);
}

TEST(StringType, CharacterAndTextClasses) {
  struct Case {
    char16_t c;
    uint16_t ctype1, ctype3;
  };
  const Case cases[] = {
      {u'A', C1_UPPER | C1_XDIGIT | C1_ALPHA | C1_DEFINED, C3_HALFWIDTH | C3_ALPHA},
      {u'z', C1_LOWER | C1_ALPHA | C1_DEFINED, C3_HALFWIDTH | C3_ALPHA},
      {u'7', C1_DIGIT | C1_XDIGIT | C1_DEFINED, C3_HALFWIDTH},
      {u' ', C1_SPACE | C1_BLANK | C1_DEFINED, C3_HALFWIDTH},
      {u'\t', C1_SPACE | C1_CNTRL | C1_BLANK | C1_DEFINED, 0},
      {u'\n', C1_SPACE | C1_CNTRL | C1_DEFINED, 0},
      {u'!', C1_PUNCT | C1_DEFINED, C3_HALFWIDTH},
      {u'+', C1_PUNCT | C1_DEFINED, C3_SYMBOL | C3_HALFWIDTH},
      {u'-', C1_PUNCT | C1_DEFINED, C3_HALFWIDTH | C3_LEXICAL},
      {u'(', C1_PUNCT | C1_DEFINED, C3_HALFWIDTH},
      {0x00A0, C1_SPACE | C1_BLANK | C1_DEFINED, 0},
      {0x00E9, C1_LOWER | C1_ALPHA | C1_DEFINED, C3_ALPHA},
      {0x0661, C1_DIGIT | C1_DEFINED, 0},
      {0x0301, C1_PUNCT | C1_DEFINED, C3_NONSPACING | C3_DIACRITIC},
      {0x05B4, C1_ALPHA | C1_DEFINED, C3_NONSPACING | C3_VOWELMARK | C3_ALPHA},
      {0x0640, C1_ALPHA | C1_DEFINED, C3_KASHIDA | C3_LEXICAL | C3_ALPHA},
      {0x20AC, C1_PUNCT | C1_DEFINED, C3_SYMBOL},
      {0x2264, C1_PUNCT | C1_DEFINED, C3_SYMBOL},
      {0x3042, C1_ALPHA | C1_DEFINED, C3_HIRAGANA | C3_FULLWIDTH | C3_ALPHA},
      {0x30A2, C1_ALPHA | C1_DEFINED, C3_KATAKANA | C3_FULLWIDTH | C3_ALPHA},
      {0xFF71, C1_ALPHA | C1_DEFINED, C3_KATAKANA | C3_HALFWIDTH | C3_ALPHA},
      {0x4E00, C1_ALPHA | C1_DEFINED, C3_IDEOGRAPH | C3_FULLWIDTH | C3_ALPHA},
      {0xFF11, C1_DIGIT | C1_DEFINED, C3_FULLWIDTH},
      {0x0378, 0, 0},  // unassigned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << unsigned(c.c));
    std::u16string one(1, c.c);
    EXPECT_EQ(Types(CT_CTYPE1, one)[0], c.ctype1);
    EXPECT_EQ(Types(CT_CTYPE3, one)[0], c.ctype3);
  }
}

TEST(StringType, SurrogatesAndBadRequests) {
  // A pair describes its character in both units; lone surrogates are nothing but surrogates.
  const std::u16string text = u"\U00020000\xD800";
  EXPECT_EQ(Types(CT_CTYPE3, text),
            (std::vector<uint16_t>{C3_IDEOGRAPH | C3_FULLWIDTH | C3_ALPHA | C3_HIGHSURROGATE,
                                   C3_IDEOGRAPH | C3_FULLWIDTH | C3_ALPHA | C3_LOWSURROGATE, C3_HIGHSURROGATE}));
  EXPECT_EQ(Types(CT_CTYPE1, text), (std::vector<uint16_t>{C1_ALPHA | C1_DEFINED, C1_ALPHA | C1_DEFINED, 0}));

  uint16_t types[2] = {};
  EXPECT_FALSE(GetStringTypeEx(0, u"a", types));
  EXPECT_FALSE(GetStringTypeEx(CT_CTYPE1 | CT_CTYPE2, u"a", types));
  EXPECT_FALSE(GetStringTypeEx(CT_CTYPE1, u"a", nullptr));
  EXPECT_TRUE(GetStringTypeEx(CT_CTYPE1, u"", nullptr));
}

TEST(TextFile, ByteOrderMarkChoosesTheEncoding) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" "a\xC3\xA9\xE2\x82\xAC", u"aé€"},
      {"\xFF\xFE" "a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE"s, u"aé€\U0001F600"},
      {"\xFE\xFF" "\0a\0\xE9\x20\xAC\xD8\x00"s, u"aé€\xD800"},  // a lone surrogate stays
      {"a\xE9\x80", u"aé€"},                                  // no mark: ANSI
      {"\xFF\xFE" "a\0b"s, u"a\uFFFD"},                       // odd byte left over
      {"\xFF\xFE", u""},
      {"\xEF\xBB", u"ï»"},  // an incomplete mark is ANSI text
      {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF"},  // only the first mark goes
      {"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(DecodeText(c.bytes), c.text);
  }
}
