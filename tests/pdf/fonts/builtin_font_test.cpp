// The standard 14 metrics, the encoding vectors and the glyph-name lookups
// against the published tables they come from.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/fonts/builtin_font.h"

namespace {

using namespace pdf;

struct Face {
  const char* name;
  double ascent, descent, llx, lly, urx, ury;
  int widths;
  const char* encodingName;
};

TEST(BuiltInFont, EveryFaceHasTheMetricsOfItsAfm) {
  // Helvetica-Bold: 315 as in the AFM 4.1 file (no "dbldaggerumlaut").
  const Face faces[] = {
      {"Courier", 629, -157, -23, -250, 715, 805, 315, "StandardEncoding"},
      {"Courier-Bold", 629, -157, -113, -250, 749, 801, 315, "StandardEncoding"},
      {"Courier-BoldOblique", 629, -157, -57, -250, 869, 801, 315, "StandardEncoding"},
      {"Courier-Oblique", 629, -157, -27, -250, 849, 805, 315, "StandardEncoding"},
      {"Helvetica", 718, -207, -166, -225, 1000, 931, 315, "StandardEncoding"},
      {"Helv", 718, -207, -166, -225, 1000, 931, 315, "StandardEncoding"},
      {"Helvetica-Bold", 718, -207, -170, -228, 1003, 962, 315, "StandardEncoding"},
      {"Helvetica-BoldOblique", 718, -207, -174, -228, 1114, 962, 315, "StandardEncoding"},
      {"Helvetica-Oblique", 718, -207, -170, -225, 1116, 931, 315, "StandardEncoding"},
      {"Symbol", 1010, -293, -180, -293, 1090, 1010, 190, "CustomEncoding"},
      {"Times-Bold", 683, -217, -168, -218, 1000, 935, 315, "StandardEncoding"},
      {"Times-BoldItalic", 683, -217, -200, -218, 996, 921, 315, "StandardEncoding"},
      {"Times-Italic", 683, -217, -169, -217, 1010, 883, 315, "StandardEncoding"},
      {"Times-Roman", 683, -217, -168, -218, 1000, 898, 315, "StandardEncoding"},
      {"TiRo", 683, -217, -168, -218, 1000, 898, 315, "StandardEncoding"},
      {"ZapfDingbats", 820, -143, -1, -143, 981, 820, 202, "CustomEncoding"},
  };
  for (const Face& f : faces) {
    SCOPED_TRACE(f.name);
    auto font = TgtBuiltInFont::MakeBuiltInFont(f.name);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), f.name);
    EXPECT_EQ(font->Ascent(), f.ascent);
    EXPECT_EQ(font->Descent(), f.descent);
    EXPECT_EQ(font->BBox().Left, f.llx);
    EXPECT_EQ(font->BBox().Top, f.lly);
    EXPECT_EQ(font->BBox().Right, f.urx);
    EXPECT_EQ(font->BBox().Bottom, f.ury);
    EXPECT_EQ(font->Size(), f.widths);
    EXPECT_EQ(font->EncodingName(), f.encodingName);
    // Every glyph of the table is found again by the search.
    for (const auto& w : font->Widths()) ASSERT_EQ(font->GetWidth(w.Character), w.Width) << w.Character;
    if (std::string_view(f.name).starts_with("Courier")) {
      EXPECT_TRUE(std::all_of(font->Widths().begin(), font->Widths().end(),
                              [](const TgtBuiltInFontWidths& w) { return w.Width == 600; }));
    }
  }
}

TEST(BuiltInFont, NamesAndWidthLookups) {
  EXPECT_FALSE(TgtBuiltInFont::MakeBuiltInFont("helvetica"));
  EXPECT_FALSE(TgtBuiltInFont::MakeBuiltInFont("Arial"));
  EXPECT_FALSE(TgtBuiltInFont::MakeBuiltInFont(""));
  auto times = TgtBuiltInFont::MakeBuiltInFont("Times-Roman");
  EXPECT_EQ(times->GetWidth("space"), 250);
  EXPECT_EQ(times->GetWidth("A"), 722);
  EXPECT_EQ(times->GetWidth("a"), 444);  // case matters
  EXPECT_EQ(times->GetWidth(""), -1);
  EXPECT_EQ(times->GetWidth("a20"), -1);
  EXPECT_EQ(times->FDefaultBaseEnc[0x41], "A");
  EXPECT_EQ(times->FDefaultBaseEnc[0x27], "quoteright");
  auto zapf = TgtBuiltInFont::MakeBuiltInFont("ZapfDingbats");
  EXPECT_EQ(zapf->FDefaultBaseEnc[0x34], "a20");
  EXPECT_EQ(zapf->GetWidth("a20"), 846);
  auto symbol = TgtBuiltInFont::MakeBuiltInFont("Symbol");
  EXPECT_EQ(symbol->FDefaultBaseEnc[0x61], "alpha");
}

int Named(const TgtEncodingVector& v) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), [](std::string_view n) { return !n.empty(); }));
}

TEST(Encodings, VectorsHoldTheirNamedCodes) {
  struct {
    const TgtEncodingVector* v;
    int named;
  } vectors[] = {{&MacRomanEncoding, 224}, {&MacExpertEncoding, 165}, {&WinAnsiEncoding, 224},
                 {&StandardEncoding, 149}, {&CFFExpertEncoding, 165}, {&SymbolEncoding, 188},
                 {&ZapfDingbatsEncoding, 188}};
  for (const auto& e : vectors) {
    EXPECT_EQ(Named(*e.v), e.named);
    for (int c = 0; c < 32; ++c) EXPECT_TRUE((*e.v)[c].empty());
  }
  // The additions and notes on top of the published tables.
  EXPECT_EQ(MacRomanEncoding[0xCA], "space");
  EXPECT_EQ(MacRomanEncoding[0x7F], "UL");
  EXPECT_EQ(MacRomanEncoding[0xAD], "notequal");
  EXPECT_EQ(MacRomanEncoding[0xF0], "apple");
  EXPECT_EQ(MacRomanEncoding[0xDB], "currency");
  for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(WinAnsiEncoding[c], "bullet");
  EXPECT_EQ(WinAnsiEncoding[0x80], "Euro");
  EXPECT_EQ(WinAnsiEncoding[0xA0], "space");
  EXPECT_EQ(WinAnsiEncoding[0xAD], "hyphen");
  EXPECT_EQ(StandardEncoding[0x60], "quoteleft");
  EXPECT_EQ(CFFExpertEncoding[0x61], "Asmall");
  EXPECT_EQ(MacExpertEncoding[0x61], "Asmall");
  EXPECT_EQ(CFFExpertEncoding[0xBC], "onequarter");
  EXPECT_EQ(MacExpertEncoding[0x47], "onequarter");
  EXPECT_EQ(ZapfDingbatsEncoding[0x6C], "a71");
  EXPECT_TRUE(SymbolEncoding[0xA0].empty());
}

TEST(GlyphLists, NameToUnicode) {
  struct {
    const char* name;
    bool zapf;
    uint32_t value;
  } cases[] = {
      {"four", false, 0x34},      {"four", true, 0x2714},   {"l", true, 0x25CF},
      {"l", false, 0x6C},         {"a20", true, 0x2714},    {"a71", true, 0x25CF},
      {"a20", false, 0},          {"dalethatafpatah", false, 0x05D3},
      {"Omega", false, 0x2126},   {"A", false, 0x41},       {"a", false, 0x61},
      {"", false, 0},             {"", true, 0},            {"nosuchglyph", false, 0},
      {"nosuchglyph", true, 0},   {"a89", true, 0x2768},    {"a1", true, 0x2701},
      // Names that spell their value; lower-case digits, ligature groups,
      // surrogates and values beyond U+10FFFF spell none. A list entry wins
      // ("u" alone, "uni" forms the list holds are found there first).
      {"uni10E1", false, 0x10E1}, {"uni10E1", true, 0x10E1}, {"u1F600", false, 0x1F600},
      {"u10FFFF", false, 0x10FFFF}, {"u0041", false, 0x41},  {"uni00410042", false, 0},
      {"uni10e1", false, 0},      {"uniD800", false, 0},    {"u110000", false, 0},
      {"u123", false, 0},         {"u1234567", false, 0},   {"uniXYZW", false, 0},
      {"u", false, 0x75},         {"uni", false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphNameToUnicode(c.name, c.zapf), c.value) << c.name << " " << c.zapf;
  EXPECT_EQ(AdobeGlyphList.size(), 4281u);
  EXPECT_EQ(ZapfDingbatsGlyphList.size(), 201u);
  // Every entry is found through the search.
  for (const auto& g : AdobeGlyphList) ASSERT_EQ(GlyphNameToUnicode(g.GlyphName, false), g.ScalarValue);
  for (const auto& g : ZapfDingbatsGlyphList) ASSERT_EQ(GlyphNameToUnicode(g.GlyphName, true), g.ScalarValue);
}

TEST(GlyphLists, UnicodeToSymbolCode) {
  const std::pair<uint16_t, uint8_t> cases[] = {
      {0x03B1, 0x61}, {0x2206, 0x44}, {0x0394, 0x44}, {0x2126, 0x57}, {0x03A9, 0x57}, {0x00B5, 0x6D},
      {0x03BC, 0x6D}, {0x2044, 0xA4}, {0x2215, 0xA4}, {0x2022, 0xB7}, {0x00B7, 0xB7}, {0x0020, 0x20},
      {0x00A0, 0x20}, {0x20AC, 0xA0}, {0x0041, 0},    {0x0000, 0},    {0xFFFF, 0}};
  for (const auto& [u, code] : cases) EXPECT_EQ(UnicodeToSymbolCode(u), code) << std::hex << u;
  // Every named code of the Symbol vector comes back from its glyph's value.
  for (int c = 32; c < 256; ++c) {
    if (SymbolEncoding[c].empty()) continue;
    const uint32_t u = GlyphNameToUnicode(SymbolEncoding[c], false);
    ASSERT_NE(u, 0u) << SymbolEncoding[c];
    EXPECT_EQ(UnicodeToSymbolCode(static_cast<uint16_t>(u)), c) << SymbolEncoding[c];
  }
}

TEST(StdFontMap, EntriesResolveToStandardFonts) {
  EXPECT_EQ(StdFontMap[0].AlternateName, "Arial");
  EXPECT_EQ(StdFontMap[28].ProperName, "Symbol");
  EXPECT_EQ(StdFontMap[48].AlternateName, "TimesNewRomanPSMT,Italic");
  for (const auto& e : StdFontMap) EXPECT_TRUE(TgtBuiltInFont::MakeBuiltInFont(e.ProperName)) << e.ProperName;
}

}  // namespace
