#include "pdfwriter/common/text_analysis.h"

#include <gtest/gtest.h>

#include "platform/gdi/font_mapper.h"
#include "platform/rtl/unicode.h"

namespace pdfwriter {
namespace {

graphics::Font MakeFont(const char16_t* name, int size = 1000, graphics::FontStyles style = {}) {
  graphics::Font f;
  f.SetName(name);
  f.SetSize(size);
  f.SetStyle(style);
  return f;
}

struct AnalysedRun {
  std::u16string text;
  int index = 0, count = 0;
  TgtRunInfo info;
  TgtGlyphInfoList glyphs;
  TgtWordArray logClust;
};

std::vector<AnalysedRun> Analyze(const std::u16string& text, bool rtl, const graphics::Font& font, TgtMapFont& map) {
  std::vector<AnalysedRun> runs;
  TgtStringAnalyzer().StringAnalyze(
      text, rtl, font,
      [&](const std::u16string& t, int index, int count, TgtGlyphInfoList& glyphs, const TgtRunInfo& info,
          const TgtWordArray& logClust) { runs.push_back({t, index, count, info, std::move(glyphs), logClust}); },
      map);
  return runs;
}

const std::u16string kArabic = u"\u0645\u0631\u062D\u0628\u0627";  // five letters that join
const std::u16string kHebrew = u"\u05E9\u05DC\u05D5\u05DD";

TEST(MapFont, EmbeddableFaceNames) {
  TgtMapFont map;
  struct Case { const char16_t* in; const char16_t* out; };
  for (const Case& c : {Case{u"No Such Face", u"Arial"}, Case{u"Courier", u"Courier New"},
                        Case{u"courier", u"Courier New"}, Case{u"MS Sans Serif", u"Arial"},
                        Case{u"Times New Roman", u"Times New Roman"}, Case{u"DejaVu Sans", u"DejaVu Sans"},
                        Case{u"No Such Face", u"Arial"}}) {
    graphics::Font f = MakeFont(c.in, 12, graphics::FontStyle::fsBold);
    EXPECT_EQ(map.GetTrueTypeFont(u"x", f).Name(), c.out) << rtl::ToUtf8(c.in);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_TRUE(f.Style().Has(graphics::FontStyle::fsBold));
  }
  EXPECT_EQ(map.GetMappedFont(u"x", MakeFont(u"DejaVu Sans", 9)).Name(), u"Arial");
  EXPECT_TRUE(map.IsLatinUnicodeRangePresent(MakeFont(u"Arial")));
}

TEST(MapFont, FallbackCandidatesInOrder) {
  // "Arial Unicode MS" goes last; the seeds need their targets installed.
  TgtMapFont map({u"Arial", u"Arial Unicode MS", u"@Vertical", u"DejaVu Sans", u"Times New Roman"});
  EXPECT_EQ(map.SysFontList().back(), u"Arial Unicode MS");
  map.AddUsedFont(u"DejaVu Sans");
  map.AddUsedFont(u"Arial");
  map.AddUsedFont(u"DejaVu Sans");  // once only
  const graphics::Font bold = MakeFont(u"Arial", 1000, graphics::FontStyle::fsBold);

  std::vector<std::u16string> names;
  int used = 0, installed = 0;
  while (auto f = map.GetNextFontFromUsedList(bold, used)) {
    names.push_back(f->Name());
    EXPECT_EQ(f->Height(), bold.Height());
    EXPECT_EQ(f->Style().Bits(), 0);  // regular: name, size and character set only
  }
  while (auto f = map.GetNextInstalledFont(bold, installed)) names.push_back(f->Name());
  // Used faces most recent first (the requested face skipped), then the
  // installed ones not used yet, the last one included, "@" dropped.
  const std::vector<std::u16string> expected{u"DejaVu Sans", u"Vertical", u"Times New Roman", u"Arial Unicode MS"};
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(map.GetNextInstalledFont(bold, installed));
}

TEST(MapFont, SymbolFacesStandInForNoOtherFace) {
  // No text face has a tab; a symbol face maps every code to a picture and
  // would take the letters after the tab with it.
  TgtMapFont map({u"Marlett", u"Symbol", u"Wingdings"});
  map.AddUsedFont(u"Wingdings");
  int used = 0, installed = 0;
  EXPECT_FALSE(map.GetNextFontFromUsedList(MakeFont(u"Arial"), used));
  EXPECT_FALSE(map.GetNextInstalledFont(MakeFont(u"Arial"), installed));
  TgtMapFont all;
  for (const AnalysedRun& run : Analyze(u"\tSOFTWARE.", false, MakeFont(u"Arial"), all))
    EXPECT_FALSE(gdi::IsSymbolFaceName(run.info.MappedFontName)) << rtl::ToUtf8(run.info.MappedFontName);
}

TEST(StringAnalyzer, LatinLineIsOneUnshapedRun) {
  TgtMapFont map;
  const auto runs = Analyze(u"Hello (World) \u00E9\u00FF", false, MakeFont(u"Arial"), map);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].info.ScriptProcessingRequired);
  EXPECT_EQ(runs[0].info.MappedFontName, u"Arial");
  EXPECT_EQ(runs[0].info.EndPos, 16);
  EXPECT_TRUE(runs[0].glyphs.empty());
}

TEST(StringAnalyzer, ShapedRunsAfterTheFirstComplexOne) {
  TgtMapFont map;
  const std::u16string line = u"abc " + kArabic + u" def";
  const auto runs = Analyze(line, false, MakeFont(u"Arial"), map);
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, u"abc ");
  EXPECT_FALSE(runs[0].info.ScriptProcessingRequired);
  const AnalysedRun& arabic = runs[1];
  EXPECT_EQ(arabic.text, kArabic);
  EXPECT_TRUE(arabic.info.ScriptProcessingRequired);
  EXPECT_TRUE(arabic.info.IsFontMapped);  // Arial has no Arabic
  EXPECT_EQ(arabic.info.MappedFontName, u"DejaVu Sans");
  EXPECT_EQ(arabic.info.GlyphType, gdComplex | gdRTL);
  EXPECT_EQ(arabic.logClust.size(), kArabic.size());
  EXPECT_EQ(arabic.info.VisAttr.size(), arabic.glyphs.size());
  // The plain Latin after it is shaped too, in the requested face, and
  // glyph positions count on over the shaped runs.
  std::u16string rest;
  int expected = 0;
  for (size_t r = 1; r < runs.size(); ++r) {
    if (r > 1) rest += runs[r].text;
    EXPECT_TRUE(runs[r].info.ScriptProcessingRequired);
    EXPECT_EQ(runs[r].index, static_cast<int>(r));
    EXPECT_EQ(runs[r].count, static_cast<int>(runs.size()));
    if (r > 1) EXPECT_EQ(runs[r].info.MappedFontName, u"Arial");
    for (const TgtGlyphInfo& g : runs[r].glyphs) {
      EXPECT_EQ(g.Position(), expected++);
      EXPECT_EQ(g.AdvWidth(), g.ABCWidth().abcA + static_cast<int32_t>(g.ABCWidth().abcB) + g.ABCWidth().abcC);
      EXPECT_NE(g.ID(), 0);
    }
  }
  EXPECT_EQ(rest, u" def");
  // The next line counts from 0 again; the face that served is tried first.
  const auto next = Analyze(kArabic, false, MakeFont(u"Arial"), map);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].glyphs.front().Position(), 0);
  EXPECT_EQ(map.AllUsedFonts(), (std::vector<std::u16string>{u"DejaVu Sans", u"Arial"}));
}

TEST(StringAnalyzer, RightToLeftParagraphsAreShaped) {
  TgtMapFont map;
  const auto runs = Analyze(u"abc", true, MakeFont(u"Arial"), map);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].info.ScriptProcessingRequired);
  const auto hebrew = Analyze(kHebrew + u" 12", true, MakeFont(u"Arial"), map);
  ASSERT_EQ(hebrew.size(), 2u);
  // Display order: the digits (left to right) stand left of the Hebrew.
  EXPECT_EQ(hebrew[0].text, u"12");
  EXPECT_EQ(hebrew[1].index, 1);
  EXPECT_EQ(hebrew[1].count, 2);
  EXPECT_TRUE(hebrew[1].info.Has(gdRTL));
  EXPECT_EQ(hebrew[1].info.MappedFontName, u"Arial");  // its metric twin has Hebrew
}

TEST(StringAnalyzer, BoldFallbackIsShapedInRegularStyle) {
  TgtMapFont map({u"DejaVu Sans"});
  const auto bold = Analyze(kArabic, false, MakeFont(u"Arial", 1000, graphics::FontStyle::fsBold), map);
  TgtMapFont other({u"DejaVu Sans"});
  const auto regular = Analyze(kArabic, false, MakeFont(u"DejaVu Sans"), other);
  ASSERT_EQ(bold.size(), 1u);
  ASSERT_EQ(regular.size(), 1u);
  ASSERT_EQ(bold[0].glyphs.size(), regular[0].glyphs.size());
  for (size_t k = 0; k < bold[0].glyphs.size(); ++k) {
    EXPECT_EQ(bold[0].glyphs[k].ID(), regular[0].glyphs[k].ID());
    EXPECT_EQ(bold[0].glyphs[k].AdvWidth(), regular[0].glyphs[k].AdvWidth());
  }
}

TEST(StringAnalyzer, CharactersTheFaceLacksComeFromFacesThatHaveThem) {
  // No face has every character of these runs: the ideographs and the ditto
  // mark come from the CJK stand-in, the rest stays in the requested face;
  // the parts of a right-to-left run come in display order.
  const std::u16string cjk(gdi::CJKStandInFamily());
  struct Part {
    std::u16string text, face;
  };
  struct Case {
    std::u16string line;
    bool rtl;
    const char16_t* face;
    std::vector<Part> parts;
  };
  const std::u16string ditto = u"\u3003";
  const std::vector<Case> cases{
      {u"\u53EF\u4ECE19\u9875", false, u"Arial Unicode MS",
       {{u"\u53EF\u4ECE", cjk}, {u"19", u"Arial Unicode MS"}, {u"\u9875", cjk}}},
      {u"\u05E9\u05DC" + ditto + u"\u05D5\u05DD", true, u"Arial",
       {{u"\u05D5\u05DD", u"Arial"}, {ditto, cjk}, {u"\u05E9\u05DC", u"Arial"}}},
  };
  for (const Case& c : cases) {
    TgtMapFont map;
    const auto runs = Analyze(c.line, c.rtl, MakeFont(c.face), map);
    ASSERT_EQ(runs.size(), c.parts.size()) << rtl::ToUtf8(c.line);
    int position = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      const AnalysedRun& run = runs[k];
      EXPECT_EQ(run.text, c.parts[k].text) << k;
      EXPECT_EQ(run.info.MappedFontName, c.parts[k].face) << k;
      EXPECT_EQ(run.info.IsFontMapped, c.parts[k].face != c.face) << k;
      EXPECT_EQ(c.line.substr(run.info.StartPos, run.info.EndPos - run.info.StartPos), run.text) << k;
      EXPECT_EQ(run.index, static_cast<int>(k));
      EXPECT_EQ(run.count, static_cast<int>(runs.size()));
      ASSERT_FALSE(run.glyphs.empty());
      for (const TgtGlyphInfo& g : run.glyphs) {
        EXPECT_NE(g.ID(), 0) << rtl::ToUtf8(run.text);
        EXPECT_GT(g.AdvWidth(), 0);
        EXPECT_EQ(g.FontName(), c.parts[k].face);
        EXPECT_EQ(g.Position(), position++);
      }
      EXPECT_EQ(run.logClust.size(), run.text.size());
    }
  }
}

TEST(StringAnalyzer, RunNoFaceCanShowKeepsTheRequestedFace) {
  TgtMapFont map({u"Arial", u"DejaVu Sans"});
  const auto runs = Analyze(u"\U0010FFFD", false, MakeFont(u"Arial"), map);  // private use: no face has it
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].info.MappedFontName, u"Arial");
  EXPECT_FALSE(runs[0].info.IsFontMapped);
  ASSERT_FALSE(runs[0].glyphs.empty());
  EXPECT_EQ(runs[0].glyphs[0].ID(), 0);
  EXPECT_GT(runs[0].glyphs[0].AdvWidth(), 0);
  EXPECT_TRUE(map.AllUsedFonts().empty());
  EXPECT_TRUE(Analyze(u"", false, MakeFont(u"Arial"), map).empty());
}

}  // namespace
}  // namespace pdfwriter
