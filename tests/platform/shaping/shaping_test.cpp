// Itemizing, ordering, shaping and placing, judged where possible by the
// command-line tools of the libraries themselves (hb-shape, fribidi) and by
// gdi's own measurements of the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/shaping.h"
#include "tests/support/test_support.h"

namespace shaping {
namespace {

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint32_t(uint8_t(t[3]));
}

gdi::LogFont Font(std::u16string_view face, int32_t height = -16, int32_t weight = gdi::FW_NORMAL) {
  gdi::LogFont lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = gdi::DEFAULT_CHARSET;
  lf.SetFaceName(face);
  return lf;
}

// Runs a tool with the text in a file and gives its standard output.
std::string Tool(const std::string& command, std::u16string_view text) {
  const auto file = testsupport::MakeTempDir("tool") / "text.txt";
  testsupport::WriteFile(file, rtl::ToUtf8(text));
  std::string out;
  FILE* pipe = popen((command + " '" + file.string() + "'").c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The visual string the items and their order give: right-to-left runs
// reversed by code point.
std::u16string Visual(std::u16string_view text, const std::vector<Item>& items) {
  std::vector<uint8_t> levels;
  for (size_t i = 0; i + 1 < items.size(); ++i) levels.push_back(items[i].bidiLevel);
  std::u16string out;
  for (int logical : Layout(levels)) {
    const auto run = text.substr(items[logical].position, items[logical + 1].position - items[logical].position);
    if (!items[logical].fRTL) {
      out += run;
      continue;
    }
    std::vector<char32_t> cps;
    for (size_t i = 0; i < run.size();) {
      size_t units = 1;
      cps.push_back(rtl::CodePointAt(run, i, &units));
      i += units;
    }
    for (auto it = cps.rbegin(); it != cps.rend(); ++it) rtl::AppendCodePoint(out, *it);
  }
  return out;
}

TEST(Itemize, VisualOrderAgreesWithFribidi) {
  for (const bool rtl : {false, true}) {
    for (const std::u16string text : {u"abc שלום 123", u"שלום, world! עולם 42.5", u"a ב c", u"x 1.5, é; Ω 42!"}) {
      SCOPED_TRACE(rtl::ToUtf8(text) + (rtl ? " rtl" : " ltr"));
      const std::vector<Item> items = Itemize(text, rtl);
      ASSERT_GE(items.size(), 2u);
      EXPECT_EQ(items.back().position, static_cast<int32_t>(text.size()));
      for (size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_LT(items[i].position, items[i + 1].position);
        EXPECT_EQ(items[i].fRTL, (items[i].bidiLevel & 1) != 0);
        if (rtl) {
          EXPECT_GE(items[i].bidiLevel, 1) << "a run below the paragraph level";
        }
      }
      const std::string fribidi = Tool(std::string("fribidi --nopad ") + (rtl ? "--rtl" : "--ltr"), text);
      EXPECT_EQ(rtl::ToUtf8(Visual(text, items)), fribidi);
    }
  }
}

TEST(Itemize, SplitsAtScriptAndLevelAndJoinsNeutrals) {
  const std::u16string text = u"abc שלום 123";
  const std::vector<Item> items = Itemize(text, false);
  ASSERT_EQ(items.size(), 4u);  // three runs and the terminator
  EXPECT_EQ(items[0].position, 0);
  EXPECT_EQ(items[0].script, Tag("Latn"));
  EXPECT_EQ(items[1].position, 4);
  EXPECT_EQ(items[1].script, Tag("Hebr"));
  EXPECT_TRUE(items[1].fRTL);
  EXPECT_EQ(items[2].position, 9);
  EXPECT_EQ(items[2].bidiLevel, 2);
  EXPECT_EQ(items[3].bidiLevel, 0) << "the terminator must stay last in any order";

  // Same level, different scripts; leading spaces and a combining mark join
  // the letters around them.
  const auto mixed = Itemize(u"  abcПри\u0301вет", false);
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0].script, Tag("Latn"));
  EXPECT_EQ(mixed[1].position, 5);
  EXPECT_EQ(mixed[1].script, Tag("Cyrl"));

  const auto empty = Itemize(u"", true);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].position, 0);
}

TEST(Layout, ReordersLevels) {
  struct Case {
    std::vector<uint8_t> levels;
    std::vector<int> visual;
  };
  const Case cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{0, 1, 2}, {0, 2, 1}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{2, 2}, {0, 1}},
      {{1, 0, 1}, {0, 1, 2}},
      {{3, 0}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Layout(c.levels), c.visual);
}

TEST(IsComplex, ByScriptMarkAndControl) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"", false},          {u"Hello, world 123", false}, {u"Ελληνικά", false},   {u"Привет", false},
      {u"漢字かな", false},  {u"سلام", true},              {u"abc שלום", true},   {u"नमस्ते", true},
      {u"สวัสดี", true},      {u"e\u0301", true},           {u"ab\u200Fc", true},  {u"\U0001F600", false},
      {u"한국어", false},    {u"Հայերեն", false},          {u"ܫܠܡܐ", true},       {u"ދިވެހި", true},
      {u"ߒߞߏ", true},        {u"བོད", true},                {u"ລາວ", true},        {u"ខ្មែរ", true},
      {u"မြန်မာ", true},      {u"ᠮᠣᠩᠭᠣᠯ", true},             {u"বাংলা", true},      {u"සිංහල", true},
      {u"\uFEFB", true},     {u"ᬩᬮᬶ", true},
  };
  for (const auto& [text, complex] : cases) EXPECT_EQ(IsComplex(text), complex) << rtl::ToUtf8(text);
}

TEST(Shape, ArabicMatchesHbShapeOnTheEmbeddedFile) {
  // The font of a context, and the bytes GetFontData hands the PDF writers
  // for it: hb-shape must find the same glyph ids in those bytes.
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT hf = gdi::CreateFontIndirect(Font(u"Arial Unicode MS"));
  gdi::HFONT old = gdi::SelectObject(dc, hf);
  const gdi::SizedFont font(*gdi::SelectedFont(dc));
  std::string bytes(gdi::GetFontData(dc, 0, 0, nullptr, 0), '\0');
  ASSERT_EQ(gdi::GetFontData(dc, 0, 0, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(hf);
  gdi::ReleaseDC(dc);
  const auto fontFile = testsupport::MakeTempDir("font") / "embedded.ttf";
  testsupport::WriteFile(fontFile, bytes);

  const std::u16string text = u"سلام";
  const std::vector<Item> items = Itemize(text, false);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(items[0].fRTL);
  const ShapedRun run = Shape(font, text, items[0]);

  std::string ids;
  for (uint16_t g : run.glyphs) ids += (ids.empty() ? "" : "|") + std::to_string(g);
  const std::string expected =
      Tool("hb-shape --no-glyph-names --no-positions --no-clusters '" + fontFile.string() + "' --text-file", text);
  EXPECT_EQ("[" + ids + "]", expected);
  // Seen, lam-alef, meem in visual order: the two letters of the ligature
  // share its glyph, and the first character points at the rightmost glyph.
  ASSERT_EQ(run.glyphs.size(), 3u);
  EXPECT_EQ(run.logClust, (std::vector<uint16_t>{2, 1, 1, 0}));
  for (const VisAttr& v : run.visAttrs) EXPECT_TRUE(v.fClusterStart);
  EXPECT_FALSE(run.MissesGlyphs());
}

TEST(Shape, LigatureAndMarks) {
  const gdi::SizedFont dejavu(Font(u"DejaVu Sans"));
  const Item ltr = Itemize(u"fi", false)[0];
  const ShapedRun fi = Shape(dejavu, u"fi", ltr);
  ASSERT_EQ(fi.glyphs.size(), 1u);
  EXPECT_EQ(fi.logClust, (std::vector<uint16_t>{0, 0}));

  // A base and its combining mark: one cluster, the mark zero-width and
  // flagged as a diacritic.
  const std::u16string marked = u"q\u0301b";  // no precomposed form
  const ShapedRun m = Shape(dejavu, marked, Itemize(marked, false)[0]);
  ASSERT_EQ(m.glyphs.size(), 3u);
  EXPECT_EQ(m.logClust, (std::vector<uint16_t>{0, 0, 2}));
  EXPECT_TRUE(m.visAttrs[0].fClusterStart);
  EXPECT_FALSE(m.visAttrs[1].fClusterStart);
  EXPECT_TRUE(m.visAttrs[1].fDiacritic);
  EXPECT_TRUE(m.visAttrs[1].fZeroWidth);
  const Placement p = Place(dejavu, m);
  EXPECT_EQ(p.advances[1], 0);
  EXPECT_NE(p.offsets[1].du, 0) << "the mark is moved back over its base";
}

// hb-shape's glyphs as "gid=cluster@x_offset,y_offset+advance<x_bearing,y_bearing,width,height>",
// the offsets only where they are not zero.
struct ToolGlyph {
  int gid = 0, cluster = 0, advance = 0, xBearing = 0, width = 0;
};

std::vector<ToolGlyph> HbShape(const std::string& font, std::u16string_view text, const std::string& options) {
  const std::string out = Tool("hb-shape --no-glyph-names " + options + " '" + font + "' --text-file", text);
  std::vector<ToolGlyph> glyphs;
  if (out.size() < 2) return glyphs;
  const std::string body = out.substr(1, out.size() - 2);
  for (size_t at = 0; at <= body.size();) {
    size_t end = body.find('|', at);
    if (end == std::string::npos) end = body.size();
    ToolGlyph g;
    int yBearing = 0, height = 0;
    const std::string one = body.substr(at, end - at);
    std::sscanf(one.c_str(), "%d=%d", &g.gid, &g.cluster);
    if (const size_t plus = one.find('+'); plus != std::string::npos)
      std::sscanf(one.c_str() + plus, "+%d<%d,%d,%d,%d>", &g.advance, &g.xBearing, &yBearing, &g.width, &height);
    glyphs.push_back(g);
    at = end + 1;
  }
  return glyphs;
}

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(Shape, ClusterMapAndAttributesFollowHbShapeClusters) {
  const gdi::SizedFont dejavu(Font(u"DejaVu Sans"));
  ASSERT_EQ(dejavu.GetFace().file, kDejaVuSans);
  struct Case {
    std::u16string text;
    const char* diacritics;  // per glyph, in glyph order
  };
  const Case cases[] = {
      {u"q\u0301b", "010"},       // base and mark, left to right
      {u"e\u0301", "0"},          // composed into one glyph
      {u"fi", "0"},               // ligature
      {u"שָׁלוֹם", "0100110"},     // marks come before their base in a right-to-left run
      {u"بِسْم", "01010"},         // joined letters with vowel marks
      {u"لَا", "10"},              // lam-alef ligature with a fatha: fewer glyphs than characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    const Item item = Itemize(c.text, false)[0];
    const ShapedRun run = Shape(dejavu, c.text, item);
    const std::vector<ToolGlyph> tool = HbShape(kDejaVuSans, c.text, "--no-positions");
    ASSERT_EQ(run.glyphs.size(), tool.size());
    ASSERT_EQ(std::string(c.diacritics).size(), tool.size());
    for (size_t k = 0; k < tool.size(); ++k) {
      EXPECT_EQ(run.glyphs[k], tool[k].gid) << k;
      bool first = true;
      for (size_t j = 0; j < k; ++j) first = first && tool[j].cluster != tool[k].cluster;
      EXPECT_EQ(run.visAttrs[k].fClusterStart, first) << k;
      EXPECT_EQ(run.visAttrs[k].fDiacritic, c.diacritics[k] == '1') << k;
    }
    // Each character points at the first glyph, in the order hb-shape gives,
    // of the cluster it belongs to (the highest cluster value not after it).
    ASSERT_EQ(run.logClust.size(), c.text.size());
    for (size_t i = 0; i < c.text.size(); ++i) {
      int cluster = -1;
      for (const ToolGlyph& g : tool)
        if (g.cluster <= static_cast<int>(i)) cluster = std::max(cluster, g.cluster);
      size_t expected = 0;
      while (tool[expected].cluster != cluster) ++expected;
      EXPECT_EQ(run.logClust[i], expected) << i;
    }
  }
}

TEST(Shape, RunsTheClusterMapCannotDescribeFail) {
  // U+0344 has no glyph of its own in Liberation Sans and decomposes into
  // two marks: fewer than 65536 characters give more than 65535 glyphs.
  const gdi::SizedFont arial(Font(u"Arial"));
  const std::u16string marks(40000, u'\u0344');
  ASSERT_EQ(Shape(arial, marks.substr(0, 2), Itemize(marks.substr(0, 2), false)[0]).glyphs.size(), 4u);
  EXPECT_THROW(Shape(arial, marks, Itemize(marks, false)[0]), rtl::Exception);
  const std::u16string letters(70000, u'a');
  for (const char16_t* face : {u"Arial", u"Symbol"})
    EXPECT_THROW(Shape(gdi::SizedFont(Font(face)), letters, Itemize(letters, false)[0]), rtl::Exception);
}

// Shaped runs are remembered between calls: the same text asked again in
// another face, direction or size still comes out as hb-shape shapes it
// with that face's file.
TEST(Shape, RepeatedTextKeepsItsFaceAndDirection) {
  const std::u16string text = u"fi(a)";
  const gdi::SizedFont faces[] = {gdi::SizedFont(Font(u"DejaVu Sans")), gdi::SizedFont(Font(u"Droid Sans Fallback")),
                                  gdi::SizedFont(Font(u"DejaVu Sans", -40))};
  for (int round = 0; round < 2; ++round)
    for (const gdi::SizedFont& font : faces)
      for (const bool rtl : {false, true}) {
        Item item = Itemize(text, false)[0];
        item.fRTL = rtl;
        item.bidiLevel = rtl ? 1 : 0;
        const ShapedRun run = Shape(font, text, item);
        const auto want = HbShape(font.Data().path, text, rtl ? "--direction=rtl" : "--direction=ltr");
        SCOPED_TRACE(font.Data().path + (rtl ? " rtl" : " ltr"));
        ASSERT_EQ(run.glyphs.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(run.glyphs[k], want[k].gid) << k;
      }
}

TEST(Shape, VerticalFacesTakeTheVerticalForms) {
  // The file of the family, shaped with the face's vertical substitutions:
  // only the ideographic comma differs here.
  const std::string droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  const std::u16string text = u"（漢字、）";
  const gdi::SizedFont horizontal(Font(u"Droid Sans Fallback"));
  const gdi::SizedFont vertical(Font(u"@Droid Sans Fallback"));
  ASSERT_EQ(vertical.GetFace().file, droid);
  const Item item = Itemize(text, false)[0];
  for (const auto& [font, options] : {std::pair{&horizontal, std::string()}, {&vertical, "--features=vert,vrt2"}}) {
    const ShapedRun run = Shape(*font, text, item);
    const std::vector<ToolGlyph> tool = HbShape(droid, text, "--no-positions " + options);
    ASSERT_EQ(run.glyphs.size(), tool.size());
    for (size_t k = 0; k < tool.size(); ++k) EXPECT_EQ(run.glyphs[k], tool[k].gid) << k;
  }
  EXPECT_NE(Shape(horizontal, text, item).glyphs[3], Shape(vertical, text, item).glyphs[3]);
}

TEST(Place, GlyphWidthsAtTheAnalysisSizeFollowTheOutlines) {
  // 1000 points at 96 dpi: the size the PDF writers measure shaped runs at.
  const gdi::SizedFont font(Font(u"DejaVu Sans", -1333));
  const int upm = font.Data().unitsPerEm;
  auto scale = [&](int v) { return static_cast<int32_t>(std::lround(v * 1333.0 / upm)); };
  for (const std::u16string text : {u"بِسْم", u"Wave"}) {
    SCOPED_TRACE(rtl::ToUtf8(text));
    const ShapedRun run = Shape(font, text, Itemize(text, false)[0]);
    const Placement placed = Place(font, run);
    // Without kerning: placement keeps the fonts' own advances.
    const std::vector<ToolGlyph> tool = HbShape(kDejaVuSans, text, "--show-extents --features=-kern");
    ASSERT_EQ(run.glyphs.size(), tool.size());
    for (size_t k = 0; k < tool.size(); ++k) {
      EXPECT_EQ(placed.advances[k], scale(tool[k].advance)) << k;
      EXPECT_EQ(run.visAttrs[k].fZeroWidth, tool[k].advance == 0) << k;
      const Abc abc = GlyphABC(font, run.glyphs[k], placed.advances[k]);
      EXPECT_EQ(abc.abcA, scale(tool[k].xBearing)) << k;
      EXPECT_EQ(static_cast<int32_t>(abc.abcB), scale(tool[k].width)) << k;
      EXPECT_EQ(abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC, placed.advances[k]) << k;
    }
  }
}

TEST(Place, AdvancesEqualGdiExtents) {
  for (const gdi::LogFont& lf : {Font(u"Arial"), Font(u"Times New Roman", -13, gdi::FW_BOLD), Font(u"Courier New", 20)}) {
    SCOPED_TRACE(rtl::ToUtf8(lf.FaceName()));
    gdi::HDC dc = gdi::GetDC();
    gdi::HFONT hf = gdi::CreateFontIndirect(lf);
    gdi::HFONT old = gdi::SelectObject(dc, hf);
    const std::u16string text = u"Hello";
    std::vector<int> edges(text.size());
    gdi::Size size;
    ASSERT_TRUE(gdi::GetTextExtentExPointW(dc, text, -1, nullptr, edges.data(), size));
    const gdi::SizedFont font(*gdi::SelectedFont(dc));

    const ShapedRun run = Shape(font, text, Itemize(text, false)[0]);
    const Placement p = Place(font, run);
    ASSERT_EQ(p.advances.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(p.advances[i], edges[i] - (i ? edges[i - 1] : 0)) << i;
    EXPECT_EQ(p.abc.abcA + static_cast<int32_t>(p.abc.abcB) + p.abc.abcC, size.cx);

    gdi::AbcWidths h;
    ASSERT_TRUE(gdi::GetCharABCWidthsW(dc, u'H', u'H', &h));
    const Abc mine = GlyphABC(font, run.glyphs[0]);
    EXPECT_EQ(mine.abcA, h.abcA);
    EXPECT_EQ(mine.abcB, h.abcB);
    EXPECT_EQ(mine.abcC, h.abcC);
    EXPECT_EQ(p.abc.abcA, h.abcA);

    gdi::SelectObject(dc, old);
    gdi::DeleteObject(hf);
    gdi::ReleaseDC(dc);
  }
}

TEST(Fallback, WalksTheGivenFacesInOrder) {
  const std::vector<std::u16string> installed = gdi::InstalledFamilies();

  // Nothing pinned has Devanagari: glyph 0 in the requested face, and the
  // walk ends without a face, which drops the run.
  const std::u16string hindi = u"नमस्ते";
  const Item item = Itemize(hindi, false)[0];
  EXPECT_TRUE(Shape(gdi::SizedFont(Font(u"Arial")), hindi, item).MissesGlyphs());
  EXPECT_FALSE(ShapeWithFallback(Font(u"Arial"), hindi, item, installed).has_value());

  // Arabic: the first face of the list that has it, in regular style.
  const std::u16string arabic = u"سلام";
  const auto found = ShapeWithFallback(Font(u"Arial", -16, gdi::FW_BOLD), arabic, Itemize(arabic, false)[0], installed);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->fontMapped);
  EXPECT_EQ(found->faceName, u"DejaVu Sans") << "the broad-coverage alias comes last";
  EXPECT_EQ(found->font->Metrics().tmWeight, gdi::FW_NORMAL);
  EXPECT_FALSE(found->run.MissesGlyphs());

  // The requested face itself when it has every glyph.
  const auto own = ShapeWithFallback(Font(u"Courier New"), u"abc", Itemize(u"abc", false)[0], installed);
  ASSERT_TRUE(own.has_value());
  EXPECT_FALSE(own->fontMapped);
  EXPECT_EQ(own->faceName, u"Courier New");
}

}  // namespace
}  // namespace shaping
