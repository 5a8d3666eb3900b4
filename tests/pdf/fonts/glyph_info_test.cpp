// Text into shaped glyph runs for composite fonts: runs in display order,
// running glyph positions, and the installed face that takes over a run
// the requested font cannot show.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/fonts/glyph_info.h"
#include "platform/gdi/font_mapper.h"

namespace {

using namespace pdf;

// The font at 1000 points on the 96-dpi screen, as page text drawing
// shapes with it.
graphics::Font At1000(const std::u16string& name) {
  graphics::Font f;
  f.SetName(name);
  f.SetPixelsPerInch(96);
  f.SetSize(1000);
  return f;
}

struct ShapedText {
  std::u16string text;
  int index, count;
  bool complex;
  TgtGlyphInfoList glyphs;
};

std::vector<ShapedText> Analyze(const std::u16string& text, const std::u16string& face) {
  std::vector<ShapedText> runs;
  TgtGlyphInfo::StringAnalyze(text, At1000(face),
                              [&](const std::u16string& run, int index, int count, bool complex,
                                  TgtGlyphInfoList& glyphs) {
                                runs.push_back({run, index, count, complex, std::move(glyphs)});
                              });
  return runs;
}

TEST(GlyphInfo, NothingForEmptyTextOrNoCallback) {
  EXPECT_TRUE(Analyze(u"", u"Liberation Sans").empty());
  TgtGlyphInfo::StringAnalyze(u"abc", At1000(u"Liberation Sans"), nullptr);  // no callback: nothing to call
}

TEST(GlyphInfo, LatinRunsCountTheirGlyphsAcrossRuns) {
  const std::vector<ShapedText> runs = Analyze(u"Hello \u03B1\u03B2\u03B3 world", u"Liberation Sans");
  ASSERT_GE(runs.size(), 2u);
  int32_t position = 0;
  std::u16string all;
  for (size_t r = 0; r < runs.size(); ++r) {
    EXPECT_EQ(runs[r].index, static_cast<int>(r));
    EXPECT_EQ(runs[r].count, static_cast<int>(runs.size()));
    EXPECT_FALSE(runs[r].complex);
    ASSERT_EQ(runs[r].glyphs.size(), runs[r].text.size());
    for (const TgtGlyphInfo& g : runs[r].glyphs) {
      EXPECT_EQ(g.Position(), position++);
      EXPECT_NE(g.ID(), 0u);
      EXPECT_EQ(g.FontName(), u"Liberation Sans");
      // A, B and C add up to the glyph's advance, here its placed one.
      EXPECT_EQ(g.ABCWidth().abcA + static_cast<int32_t>(g.ABCWidth().abcB) + g.ABCWidth().abcC, g.AdvWidth());
    }
    all += runs[r].text;
  }
  EXPECT_EQ(all, u"Hello \u03B1\u03B2\u03B3 world");
  // "H" at 1000 points: 722 thousandths of the em, 1333 pixels to the em.
  EXPECT_EQ(runs[0].glyphs[0].AdvWidth(), 963);
}

TEST(GlyphInfo, RunsComeInVisualOrder) {
  // In a left-to-right paragraph, digits after Arabic letters form a run
  // of their own shown left of them.
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";
  const std::vector<ShapedText> runs = Analyze(arabic + u" 123", u"DejaVu Sans");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, u"123");
  EXPECT_FALSE(runs[0].complex);
  EXPECT_EQ(runs[1].text, arabic + u" ");
  EXPECT_TRUE(runs[1].complex);
  EXPECT_EQ(runs[1].index, 1);
  EXPECT_EQ(runs[1].glyphs.front().Position(), 3);
}

TEST(GlyphInfo, RunTheFontCannotShowTakesTheFirstInstalledFaceThatCan) {
  const std::vector<std::u16string> installed = gdi::InstalledFamilies();
  const auto dejavu = std::find(installed.begin(), installed.end(), u"DejaVu Sans");
  ASSERT_NE(dejavu, installed.end());
  const std::vector<ShapedText> runs = Analyze(u"Salam \u0633\u0644\u0627\u0645", u"Arial");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].glyphs.front().FontName(), u"Arial");
  ASSERT_FALSE(runs[1].glyphs.empty());
  EXPECT_TRUE(runs[1].complex);
  for (const TgtGlyphInfo& g : runs[1].glyphs) {
    EXPECT_EQ(g.FontName(), u"DejaVu Sans");
    EXPECT_NE(g.ID(), 0u);
  }

  // A run no installed face can show is left out.
  EXPECT_EQ(Analyze(u"\U0001D800", u"Arial").size(), 0u);
}

}  // namespace
