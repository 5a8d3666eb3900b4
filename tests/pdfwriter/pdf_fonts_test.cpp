#include "pdfwriter/pdf_fonts.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/gdi/truetype.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

graphics::Font MakeFont(const char16_t* name, int size, graphics::FontStyles style = {}) {
  graphics::Font f;
  f.SetName(name);
  f.SetSize(size);
  f.SetStyle(style);
  return f;
}

// Glyph ids with their advances in pixels at 1000 points.
TgtGlyphInfoList Glyphs(std::initializer_list<std::pair<uint16_t, int32_t>> glyphs) {
  TgtGlyphInfoList list;
  for (const auto& [id, advance] : glyphs) list.emplace_back(id, advance, TgtABCWidth{}, 0, u"Arial");
  return list;
}

TEST(PDFFont, FlagsAndBaseNamesOfTheStandardFaces) {
  struct Case { const char16_t* face; graphics::FontStyles style; int flags; const char* base; };
  using graphics::FontStyle;
  for (const Case& c : {Case{u"Arial", {}, 32, "Arial"}, Case{u"Times New Roman", {}, 34, "TimesNewRoman"},
                        Case{u"Courier New", {}, 35, "CourierNew"},
                        Case{u"Arial", FontStyle::fsBold | FontStyle::fsItalic, 96, "Arial,BoldItalic"}}) {
    TgtPDFFont font(MakeFont(c.face, 12, c.style), 7, false, false, true);
    EXPECT_EQ(font.FontInfo().FfiType, ftTrueType);
    EXPECT_EQ(font.FontInfo().FfiFlags, c.flags) << c.base;
    EXPECT_EQ(font.BaseFont(), c.base);
  }
}

TEST(PDFFont, WidthsFollowTheWinAnsiCharacters) {
  TgtPDFFont font(MakeFont(u"Arial", 12), 7, false, false, true);
  const auto& w = font.FontInfo().FfiWidths;
  EXPECT_NEAR(w[' '], 278, 2);
  EXPECT_NEAR(w['W'], 944, 2);
  EXPECT_NEAR(w[0x80], 556, 2);  // the euro sign, not U+0080
  EXPECT_NEAR(w[0x97], 1000, 2);  // em dash
}

TEST(PDFFont, EqualityAndReuse) {
  TgtPDFFont font(MakeFont(u"Arial", 12), 7, false, false, true);
  EXPECT_TRUE(font.IsEqual(MakeFont(u"Arial", 12), feWinAnsi, true));
  EXPECT_FALSE(font.IsEqual(MakeFont(u"Arial", 14), feWinAnsi, true));
  EXPECT_TRUE(font.IsEqual(MakeFont(u"Arial", 14)));
  EXPECT_FALSE(font.IsEqual(MakeFont(u"Arial", 12), feCID, true));
  EXPECT_FALSE(font.IsEqual(MakeFont(u"Arial", 12, graphics::FontStyle::fsBold)));
}

TEST(PDFFont, FullAndSubsetPrograms) {
  TgtPDFFont full(MakeFont(u"Arial", 12), 7, false, false, true);
  const std::string face = full.GetFontFile2();
  ASSERT_GT(face.size(), 10000u);
  EXPECT_EQ(face.substr(0, 4), std::string("\0\1\0\0", 4));

  TgtPDFFont subset(MakeFont(u"Arial", 12), 7, false, true, true);
  subset.AddUsedCharacters(u"Hello Hello");
  EXPECT_EQ(subset.UsedGlyphs().size(), 4u);  // H e l o; blanks never count
  const std::string program = subset.GetFontFile2Subset();
  EXPECT_LT(program.size(), face.size());
  EXPECT_EQ(gdi::TableChecksum(program), 0xB1B0AFBAu);
}

TEST(PDFFont, CompositeTexts) {
  TgtPDFFont font(MakeFont(u"Arial", 12), 7, true, true, true);
  EXPECT_EQ(font.GetCMap(), "");  // no glyphs yet
  // Glyph 3 met twice: its first character stays; right to left reverses the text.
  font.AddUsedGlyphs(u"ab", Glyphs({{17, 667}, {3, 333}}), true);
  font.AddUsedGlyphs(u"x", Glyphs({{3, 333}}), false);
  const std::string cid = font.GetCIDFontDictionary("9 0 R", "<41>", "<49>");
  EXPECT_NE(cid.find("/BaseFont/QRLSUB+Arial/FontDescriptor 9 0 R/CIDSystemInfo<</Registry<41>/Ordering<49>"
                     "/Supplement 0>>/W [17[500]3[250]]/DW "),
            std::string::npos)
      << cid;
  const std::string cmap = font.GetCMap();
  EXPECT_NE(cmap.find("<0003><0011>\r\nendcodespacerange\r\n2 beginbfrange\r\n<0011><0011><0062>\r\n"
                      "<0003><0003><0061>\r\n"),
            std::string::npos)
      << cmap;
  EXPECT_EQ(font.GetType0FontDictionary(2, "10 0 R", "11 0 R"),
            "/Type/Font/Subtype/Type0/Name/F2/BaseFont/QRLSUB+Arial/Encoding/Identity-H/ToUnicode 10 0 R"
            "/DescendantFonts [11 0 R]\r\n");
  const std::string descriptor = font.GetFontDescriptor("");
  EXPECT_EQ(descriptor.find("/FontFile2"), std::string::npos);
  EXPECT_EQ(descriptor.substr(0, 47), "/Type/FontDescriptor/FontName/QRLSUB+Arial/Flag");
}

TEST(PDFFont, GlyphTextsFollowTheClusterMap) {
  TgtPDFFont font(MakeFont(u"Arial", 12), 7, true, true, true);
  // Right to left, in display order: a one-glyph ligature of code units 1-2
  // and a two-glyph cluster for code unit 0 (the glyph read first names it).
  font.AddUsedGlyphs(u"a\u0644\u0627", Glyphs({{9, 500}, {5, 500}, {6, 0}}), true, {1, 0, 0});
  // Left to right, one glyph per code unit; glyph 5, met without text
  // before, takes "c".
  font.AddUsedGlyphs(u"bc", Glyphs({{7, 500}, {5, 500}}), false, {0, 1});
  const std::string cmap = font.GetCMap();
  EXPECT_NE(cmap.find("4 beginbfrange\r\n<0009><0009><06440627>\r\n<0005><0005><0063>\r\n"
                      "<0006><0006><0061>\r\n<0007><0007><0062>\r\nendbfrange"),
            std::string::npos)
      << cmap;
}

TEST(PDFFont, MoreGlyphsThanCharactersStayWithinTheText) {
  TgtPDFFont font(MakeFont(u"Arial", 12), 7, true, true, true);
  font.AddUsedGlyphs(u"c", Glyphs({{40, 667}, {41, 667}}), true);
  font.AddUsedGlyphs(u"", Glyphs({{42, 667}}), false);  // nothing to name it by
  const std::string cmap = font.GetCMap();
  EXPECT_NE(cmap.find("2 beginbfrange\r\n<0028><0028><0063>\r\n<0029><0029><0063>\r\n"), std::string::npos)
      << cmap;
}

TEST(SortedWordArray, InsertsSortedOnceAndGrows) {
  TgtSortedWordArray a;
  for (uint16_t v = 300; v > 0; --v) a.Add(static_cast<uint16_t>(v * 2));
  EXPECT_EQ(a.Count, 300);
  EXPECT_EQ(a.Add(4), -2);
  EXPECT_EQ(a.Add(5), 2);
  EXPECT_EQ(a.IndexOf(5), 2);
  EXPECT_EQ(a.IndexOf(7), -1);
  EXPECT_EQ(a.IndexOf(600), 300);
  EXPECT_TRUE(std::is_sorted(a.Values.begin(), a.Values.begin() + a.Count));
}

}  // namespace
}  // namespace pdfwriter
