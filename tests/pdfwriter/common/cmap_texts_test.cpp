#include "pdfwriter/common/cmap_texts.h"

#include <gtest/gtest.h>

#include "pdfwriter/common/charsets.h"

namespace pdfwriter {
namespace {

TEST(CmapTexts, WidthsAndCMapOfTwoGlyphs) {
  const std::vector<CidGlyph> glyphs = {{3, u" ", 250}, {17, u"N", 500}};
  EXPECT_EQ(CidWidthsText(glyphs), "3[250]17[500]");
  const std::string cmap = ToUnicodeCMapText(glyphs);
  EXPECT_NE(cmap.find("1 begincodespacerange\r\n<0003><0011>\r\nendcodespacerange\r\n"
                      "2 beginbfrange\r\n<0003><0003><0020>\r\n<0011><0011><004E>\r\nendbfrange\r\n"),
            std::string::npos)
      << cmap;
  EXPECT_EQ(cmap.substr(0, 38), "/CIDInit /ProcSet findresource begin\r\n");
  EXPECT_EQ(cmap.substr(cmap.size() - 7), "end end");
}

TEST(CmapTexts, CodespaceSpansLowestToHighestWhateverTheOrder) {
  // First-use order is kept for the lines; the range still runs low to high.
  const std::string cmap = ToUnicodeCMapText({{0x1234, u"\u05D0", 600}, {2, u"\uFB01", 0}, {0x10, u"a", 1}});
  EXPECT_NE(cmap.find("<0002><1234>\r\nendcodespacerange"), std::string::npos);
  EXPECT_LT(cmap.find("<1234><1234><05D0>"), cmap.find("<0002><0002><FB01>"));
  // A ligature names all its characters; a glyph without text gets no line
  // but still counts for the codespace.
  const std::string lig = ToUnicodeCMapText({{1, u"", 0}, {7, u"\u0644\u0627", 500}});
  EXPECT_NE(lig.find("<0001><0007>\r\nendcodespacerange\r\n1 beginbfrange\r\n<0007><0007><06440627>\r\nendbfrange"),
            std::string::npos)
      << lig;
  EXPECT_TRUE(ToUnicodeCMapText({}).empty());
  EXPECT_EQ(CidWidthsText({}), "");
}

TEST(Charsets, CodePagesAndWinAnsiCodes) {
  struct Case { uint32_t codePage; uint8_t charset; };
  for (const Case& c : {Case{1252, 0}, Case{874, 222}, Case{932, 128}, Case{1251, 204}, Case{1361, 130}, Case{65001, 0}})
    EXPECT_EQ(CharsetOfCodePage(c.codePage), c.charset) << c.codePage;
  struct Code { uint8_t code; char16_t ch; };
  for (const Code& c : {Code{0x41, u'A'}, Code{0x80, u'\u20AC'}, Code{0x81, u'\u0081'}, Code{0x93, u'\u201C'},
                        Code{0x97, u'\u2014'}, Code{0x9F, u'\u0178'}, Code{0xA0, u'\u00A0'}, Code{0xFF, u'\u00FF'}})
    EXPECT_EQ(WinAnsiCharacter(c.code), c.ch) << int(c.code);
}

}  // namespace
}  // namespace pdfwriter
