#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/codepage.h"
#include "platform/rtl/streams.h"
#include "richtext/import/raw_unicode.h"
#include "richtext/model/engine_error.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

std::string Raw(std::u16string_view s) { return StringToRawUnicode(s); }

TEST(RawUnicode, CharsetsToCodePagesAndLanguages) {
  struct Case {
    unsigned charset, codePage, language;
  } cases[] = {{0, 1252, 0},     {1, 0, 0},        {254, 1252, 1024}, {77, 2, 1024},
               {255, 1, 1024},   {204, 1251, 1049}, {161, 1253, 1032}, {128, 932, 1041},
               {130, 1361, 2066}, {186, 1257, 0},   {200, 0, 1024}};
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
    EXPECT_EQ(CharsetToLanguageId(c.charset), c.language) << c.charset;
  }
  EXPECT_EQ(LanguageIdToLocale(0x19), 0x419u);  // Russian
}

TEST(RawUnicode, ConversionsFallBackAndKeepControlCharacters) {
  EXPECT_EQ(AnsiToRawUnicode(1251, "\xC0"), Raw(u"\u0410"));
  // An unknown code page converts with the system ANSI code page.
  EXPECT_EQ(AnsiToRawUnicode(12345, "\xE9"), AnsiToRawUnicode(rtl::CP_ACP, "\xE9"));
  EXPECT_EQ(AnsiToRawUnicode(1252, std::string("\x02\x00", 2)), Raw(std::u16string(u"\u0002\u0000", 2)));
  EXPECT_EQ(AnsiToRawUnicode(1252, ""), "");
  EXPECT_EQ(RawUnicodeToAnsi(1253, Raw(u"\u03A9\u4E00")), "\xD9?");
  EXPECT_EQ(AnsiToUTF8(1252, "caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(RawItemTextToString("\xE9", false, 1252), u"\u00E9");
  EXPECT_EQ(StringToRawItemText(u"\u00E9", true, 1252), std::string("\xE9\x00", 2));
  for (auto op : {+[] { RawUnicodeToAnsi(1252, "abc"); }, +[] { RawUnicodeToString("a"); },
                  +[] { NormalizeSymbolFontText("abc"); }})
    EXPECT_THROW(op(), EDuvoZareError);
}

TEST(RawUnicode, SymbolAndWingdingsFonts) {
  EXPECT_EQ(SymbolFontToRawUnicode("ab"), Raw(u"\u03B1\u03B2"));
  EXPECT_EQ(SymbolFontToRawUnicode("\x0D\x0A\x80\xFF"), "");
  EXPECT_EQ(NormalizeSymbolFontText(Raw(u"\uF061")), Raw(u"\u03B1"));
  EXPECT_EQ(WingdingsFontToRawUnicode("\x0D\x8C\x95"), Raw(u"\u2022\u2776\u277F"));
  EXPECT_EQ(NormalizeWingdingsFontText(Raw(u"\uF0FC")), Raw(u"\u2713"));
  EXPECT_EQ(SymbolBytesToRawUnicode("A\xFF"), Raw(u"\uF041\uF0FF"));
  EXPECT_EQ(RawUnicodeToSymbolBytes(Raw(u"\uF041")), "A");
  EXPECT_EQ(RawUnicodeToSymbolBytes(Raw(u"\uF141")), "");
  EXPECT_EQ(RawUnicodeToSymbolBytes(Raw(u"b\u4E00")), "b?");
}

TEST(RawUnicode, ByteOrderMarks) {
  char16_t swapped[] = {0xFFFE, 0x4100};
  char16_t* p = swapped;
  size_t n = 2;
  SkipByteOrderMark(p, n);
  EXPECT_EQ(p, swapped + 1);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(p[0], 0x0041);
  char16_t plain[] = {0xFEFF, 0x0041};
  p = plain;
  n = 2;
  SkipByteOrderMark(p, n);
  EXPECT_EQ(p[0], 0x0041);
  n = 0;
  SkipByteOrderMark(p, n);  // nothing to look at

  rtl::MemoryStream bom("\xEF\xBB\xBF"), shortBom("\xEF\xBB");
  EXPECT_TRUE(HasUTF8ByteOrderMark(bom));
  EXPECT_FALSE(HasUTF8ByteOrderMark(shortBom));
  EXPECT_FALSE(HasUTF8ByteOrderMark((testsupport::TempDir() / "missing.txt").string()));
}

TEST(RawUnicode, UnicodeTest) {
  struct Case {
    std::string bytes;
    TRVUnicodeTestResult result, rawResult;  // raw text is looked at in its first 500 bytes only
  } cases[] = {{std::string("\xFF\xFE\x41\x00", 4), rvutUnicode, rvutUnicode},
               {std::string("\xFE\xFF\x00\x41", 4), rvutUnicode, rvutUnicode},
               {"ABCD", rvutNotUnicode, rvutNotUnicode},
               {"ABC", rvutOddSize, rvutOddSize},
               {"", rvutEmpty, rvutEmpty},
               {"AB" + std::string(500, 'x') + std::string("\0x", 2), rvutNotUnicode, rvutNotUnicode},
               {"AB" + std::string(498, 'x') + std::string("\0x", 2), rvutUnicode, rvutNotUnicode},
               {"AB" + std::string(496, 'x') + std::string("\0x", 2), rvutUnicode, rvutUnicode}};
  for (const auto& c : cases) {
    rtl::MemoryStream s(c.bytes);
    EXPECT_EQ(TestStreamUnicode(s), c.result) << c.bytes.size();
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(TestRawTextUnicode(c.bytes), c.rawResult) << c.bytes.size();
  }
  EXPECT_EQ(TestFileUnicode((testsupport::TempDir() / "missing.txt").string()), rvutError);
}

TEST(RawUnicode, RawTextPositions) {
  std::string uni = Raw(u"ab c");
  EXPECT_EQ(RawTextLength(uni, kItemOptionUnicode), 4u);
  EXPECT_EQ(CopyRawText(uni, 2, 2, kItemOptionUnicode), Raw(u"b "));
  EXPECT_TRUE(IsRawCharSpace(uni, 3, kItemOptionUnicode));
  EXPECT_FALSE(IsRawCharSpace(uni, 9, kItemOptionUnicode));
  DeleteRawText(uni, 1, 2, kItemOptionUnicode);
  EXPECT_EQ(uni, Raw(u" c"));
  InsertRawText(uni, Raw(u"x"), 2, kItemOptionUnicode);
  EXPECT_EQ(uni, Raw(u" xc"));
  std::string ansi = "abc";
  EXPECT_EQ(CopyRawText(ansi, 3, size_t(-1), 0), "c");
  EXPECT_EQ(CopyRawText(ansi, size_t(-1), 1, kItemOptionUnicode), "");
  DeleteRawText(ansi, size_t(-1), 1, 0);
  InsertRawText(ansi, "d", size_t(-1), 0);
  EXPECT_EQ(ansi, "abcd");

  std::u16string text = u"abcabd";
  EXPECT_EQ(FindWideChar(text.data(), u'c', 6), text.data() + 2);
  EXPECT_EQ(FindWideChar(text.data(), u'c', 2), nullptr);
  EXPECT_EQ(FindWideSubstring(text.data(), u"abd", 6, 3), text.data() + 3);
  EXPECT_EQ(FindWideSubstring(text.data(), u"abd", 2, 3), nullptr);
  EXPECT_EQ(FindWideSubstring(text.data(), u"", 6, 0), nullptr);
}

}  // namespace
}  // namespace richtext
