#include "pdfwriter/variant/text_analysis.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdfwriter/variant/pdf_engine.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace variant {
namespace {

graphics::Font MakeFont(const char16_t* name, int size = 1000) {
  graphics::Font f;
  f.SetName(name);
  f.SetSize(size);
  return f;
}

struct AnalysedRun {
  std::u16string text;
  int index = 0, count = 0;
  TgtRunInfo info;
  TgtGlyphInfoList glyphs;
  TgtWordArray logClust;
};

std::vector<AnalysedRun> Analyze(const std::u16string& text, const graphics::Font& font,
                                 pdfwriter::TgtMapFont& map) {
  std::vector<AnalysedRun> runs;
  TgtStringAnalyzer().StringAnalyze(
      text, false, font,
      [&](const std::u16string& t, int index, int count, TgtGlyphInfoList& glyphs, const TgtRunInfo& info,
          const TgtWordArray& logClust) { runs.push_back({t, index, count, info, std::move(glyphs), logClust}); },
      map);
  return runs;
}

// Records the candidates the analyser is handed and the font-link calls.
class RecordingMap : public TgtMapFont {
 public:
  using TgtMapFont::TgtMapFont;
  graphics::Font GetMappedFont(const std::u16string& AText, const graphics::Font& AFont) override {
    ++linkCalls;
    return TgtMapFont::GetMappedFont(AText, AFont);
  }
  std::optional<graphics::Font> GetNextFallbackFont(const std::u16string& ARunText, const graphics::Font& AFont,
                                                    pdfwriter::TgtFallbackCursor& ACursor) override {
    auto f = TgtMapFont::GetNextFallbackFont(ARunText, AFont, ACursor);
    if (f) tried.push_back(f->Name());
    return f;
  }
  std::vector<std::u16string> tried;
  int linkCalls = 0;
};

// The glyph the face's own font file maps the character to.
uint16_t CmapGlyph(const std::u16string& face, char32_t c) {
  gdi::LogFont lf;
  lf.SetFaceName(face);
  const gdi::Face resolved = gdi::FontMapper::Instance().Resolve(lf);
  FT_Library library = nullptr;
  FT_Face ftFace = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, resolved.file.c_str(), resolved.index, &ftFace), 0);
  const uint16_t glyph = ftFace ? static_cast<uint16_t>(FT_Get_Char_Index(ftFace, c)) : 0;
  if (ftFace) FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  return glyph;
}

const std::u16string kHebrew = u"\u05E9\u05DC\u05D5\u05DD";
const std::u16string kArabic = u"\u0645\u0631\u062D\u0628\u0627";
const std::u16string kDevanagari = u"\u0928\u092E";  // in no Windows code page

TEST(VariantStringAnalyzer, PlainLatinAndNothingToDo) {
  TgtMapFont map;
  const auto runs = Analyze(u"Hello world", MakeFont(u"Arial"), map);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].info.ScriptProcessingRequired);
  EXPECT_EQ(runs[0].info.MappedFontName, u"Arial");
  EXPECT_TRUE(runs[0].glyphs.empty());
  EXPECT_TRUE(runs[0].logClust.empty());

  EXPECT_TRUE(Analyze(u"", MakeFont(u"Arial"), map).empty());
  TgtStringAnalyzer().StringAnalyze(u"Hello", false, MakeFont(u"Arial"), {}, map);  // no callback: no call
  EXPECT_TRUE(map.AllUsedFonts().empty());
}

TEST(VariantStringAnalyzer, HebrewInAFaceWithoutItTakesTheLinkedFace) {
  RecordingMap map;
  const auto runs = Analyze(kHebrew, MakeFont(u"DejaVu Serif"), map);
  ASSERT_EQ(runs.size(), 1u);
  const AnalysedRun& run = runs[0];
  EXPECT_TRUE(run.info.Has(pdfwriter::gdRTL));
  EXPECT_TRUE(run.info.IsFontMapped);
  EXPECT_TRUE(run.info.ScriptProcessingRequired);
  const std::u16string face = run.info.MappedFontName;
  EXPECT_EQ(map.tried, std::vector<std::u16string>{face});  // the link's face, first time right
  EXPECT_EQ(map.PrevCodePages(), 1u << 5);                   // Hebrew's code page, 1255
  EXPECT_EQ(map.LastResult(), kLinkOk);
  EXPECT_EQ(map.AllUsedFonts(), std::vector<std::u16string>{face});

  // The letters in visual order (right to left), as the face's cmap has them.
  ASSERT_EQ(run.glyphs.size(), kHebrew.size());
  for (size_t k = 0; k < run.glyphs.size(); ++k) {
    const uint16_t expected = CmapGlyph(face, kHebrew[kHebrew.size() - 1 - k]);
    EXPECT_NE(expected, 0);
    EXPECT_EQ(run.glyphs[k].ID(), expected) << k;
    EXPECT_EQ(run.glyphs[k].Position(), static_cast<int>(k));
    EXPECT_EQ(run.glyphs[k].FontName(), face);
  }

  // The next line goes to the used face without asking the link.
  map.tried.clear();
  map.linkCalls = 0;
  const auto again = Analyze(kHebrew + u" " + kHebrew, MakeFont(u"DejaVu Serif"), map);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].info.MappedFontName, face);
  EXPECT_EQ(map.tried, std::vector<std::u16string>{face});
  EXPECT_EQ(map.linkCalls, 0);
}

TEST(VariantStringAnalyzer, FallbackOrder) {
  struct Case {
    const char* what;
    std::u16string text;
    const char16_t* face;
    std::vector<std::u16string> installed, used, expected;
  };
  const Case cases[] = {
      // The linked face comes before the installed list, which would give
      // DejaVu Sans (it has Hebrew too).
      {"linked before installed", kHebrew, u"DejaVu Serif", {u"DejaVu Sans", u"Arial"}, {}, {u"Arial"}},
      // Nothing has U+E000: used faces most recent first, then the face the
      // link gives for code page 932, then the installed faces not used.
      {"used, linked, installed", u"Hello \uE000", u"DejaVu Serif", {u"Arial", u"DejaVu Sans"}, {u"Arial"},
       {u"Arial", u"Droid Sans Fallback", u"DejaVu Sans"}},
      // No code page: the link's default face is not tried; "@" is dropped
      // from a used face for a horizontal request.
      {"no code page", kDevanagari, u"Arial", {u"DejaVu Sans", u"Droid Sans Fallback"},
       {u"DejaVu Serif", u"@Courier New"}, {u"Courier New", u"DejaVu Serif", u"DejaVu Sans", u"Droid Sans Fallback"}},
      // The link names the requested face: the installed list instead.
      {"linked is requested", u"\u4E2D\uE000", u"Droid Sans Fallback", {u"DejaVu Sans", u"Droid Sans Fallback"},
       {}, {u"DejaVu Sans", u"Droid Sans Fallback"}},
  };
  for (const Case& c : cases) {
    RecordingMap map(c.installed);
    for (const auto& name : c.used) map.AddUsedFont(name);
    const auto runs = Analyze(c.text, MakeFont(c.face), map);
    ASSERT_EQ(runs.size(), 1u) << c.what;
    EXPECT_EQ(map.tried, c.expected) << c.what;
    EXPECT_EQ(map.linkCalls, 1) << c.what;
  }
}

TEST(VariantStringAnalyzer, ArabicThenLatinBothShapedInVisualOrder) {
  TgtMapFont map;
  const std::u16string line = kArabic + u" world";
  const auto runs = Analyze(line, MakeFont(u"Arial"), map);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs.front().text, kArabic);
  EXPECT_EQ(runs.front().info.GlyphType, pdfwriter::gdComplex | pdfwriter::gdRTL);
  EXPECT_EQ(runs.front().info.MappedFontName, u"DejaVu Sans");  // the face linked to code page 1256
  EXPECT_EQ(runs.back().text, u"world");
  std::u16string joined;
  int position = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    joined += runs[r].text;
    EXPECT_EQ(runs[r].index, static_cast<int>(r));
    EXPECT_TRUE(runs[r].info.ScriptProcessingRequired);
    for (const TgtGlyphInfo& g : runs[r].glyphs) {
      EXPECT_NE(g.ID(), 0);
      EXPECT_EQ(g.Position(), position++);
    }
  }
  EXPECT_EQ(joined, line);
  EXPECT_EQ(runs.back().info.MappedFontName, u"Arial");
  EXPECT_FALSE(runs.back().info.IsFontMapped);
}

TEST(VariantStringAnalyzer, RunNoFaceHasKeepsTheRequestedFace) {
  TgtMapFont map;
  const auto runs = Analyze(u"Hello \uE000 " + kHebrew, MakeFont(u"DejaVu Serif"), map);
  ASSERT_EQ(runs.size(), 2u);
  const AnalysedRun& latin = runs[0];
  EXPECT_EQ(latin.info.MappedFontName, u"DejaVu Serif");
  EXPECT_FALSE(latin.info.IsFontMapped);
  EXPECT_TRUE(latin.info.ScriptProcessingRequired);
  ASSERT_EQ(latin.glyphs.size(), latin.text.size());
  EXPECT_EQ(latin.glyphs[6].ID(), 0);
  EXPECT_GT(latin.glyphs[6].AdvWidth(), 0);
  EXPECT_NE(latin.glyphs[0].ID(), 0);
  EXPECT_EQ(runs[1].text, kHebrew);
  EXPECT_EQ(runs[1].info.MappedFontName, u"Arial");
  EXPECT_EQ(map.AllUsedFonts(), std::vector<std::u16string>{u"Arial"});
}

TEST(VariantStringAnalyzer, HostileTextIsReportedWhole) {
  const std::u16string texts[] = {u"ab\xD800 cd", std::u16string(1, u'\xDC00'), u"\uFFFF", u"x\uFFFF" + kHebrew,
                                  kHebrew + u"\xD83D"};
  for (const auto& text : texts) {
    TgtMapFont map;
    std::u16string joined;
    for (const auto& run : Analyze(text, MakeFont(u"Arial"), map)) joined += run.text;
    EXPECT_EQ(joined.size(), text.size()) << rtl::ToUtf8(text);
  }
}

TEST(VariantStringAnalyzer, LongMixedLineEndsEveryFallbackWithinOnePass) {
  // Installed faces listed twice hand the loop the same face again.
  RecordingMap map({u"DejaVu Sans", u"Arial", u"DejaVu Sans", u"Droid Sans Fallback"});
  const std::u16string piece = u"Latin " + kHebrew + u" " + kArabic + u" \u4E2D\u6587 \uE000 \u0928 ";
  std::u16string line;
  while (line.size() < 100000) line += piece;
  std::vector<AnalysedRun> runs = Analyze(line, MakeFont(u"DejaVu Serif"), map);
  size_t covered = 0;
  for (const auto& run : runs) covered += run.text.size();
  EXPECT_EQ(covered, line.size());
  // At most: the used faces, the linked face and the installed list, per run.
  const size_t bound = map.AllUsedFonts().size() + 1 + 4;
  EXPECT_LE(map.tried.size(), runs.size() * bound);
  EXPECT_LE(map.linkCalls, static_cast<int>(runs.size()));
}

TEST(VariantMapFont, TrueTypeFaceNames) {
  TgtMapFont map;
  struct Case {
    const char16_t* face;
    std::u16string text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Courier", u"x", u"Courier New"},
      {u"Times New Roman", u"x", u"Times New Roman"},
      // Not installed: the face the link finds for the text, where the main
      // writer takes "Arial"; decided once per name.
      {u"No Such Face", u"\u4E2D\u6587", u"Droid Sans Fallback"},
      {u"No Such Face", u"Hello", u"Droid Sans Fallback"},
      {u"Another Missing Face", u"Hello", u"Arial"},
      // Text in no code page: the default font's face.
      {u"Third Missing Face", kDevanagari, u"Tahoma"},
  };
  for (const Case& c : cases) {
    graphics::Font f = MakeFont(c.face, 12);
    EXPECT_EQ(map.GetTrueTypeFont(c.text, f).Name(), c.expected) << rtl::ToUtf8(c.face);
    EXPECT_EQ(f.Size(), 12);
  }
}

TEST(VariantMapFont, FontSizeOfTheCellHeight) {
  TgtMapFont map;
  graphics::Font cell = MakeFont(u"Arial");
  cell.SetHeight(40);  // cell height in pixels: a negative point size
  ASSERT_LT(cell.Size(), 0);
  const int32_t leading = gdi::SizedFont(gdi::LogFontFromFont(cell)).Metrics().tmInternalLeading;
  ASSERT_GT(leading, 0);
  const int32_t expected = static_cast<int32_t>(std::lround((40 - leading) * 72.0 / 96));
  EXPECT_EQ(map.GetFontSize(cell), expected);
  const TgtFontSizeMapping* entry = map.FontSizeMapping(u"Arial");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->InputFontSize(), cell.Size());
  EXPECT_EQ(entry->Font().Size(), expected);
  EXPECT_EQ(map.GetFontSize(cell), expected);  // from the cache

  // A size given as em height stays what it is; the first size of a name
  // stays the cached one.
  EXPECT_EQ(map.GetFontSize(MakeFont(u"Arial", 12)), 12);
  EXPECT_EQ(map.GetFontSize(MakeFont(u"Times New Roman", 9)), 9);
  EXPECT_EQ(map.GetFontSize(cell), expected);
  EXPECT_EQ(map.FontSizeMapping(u"Arial"), entry);
  EXPECT_EQ(entry->InputFontSize(), cell.Size());
}

TEST(VariantMapFont, DefaultCharsetIsTheAnsiCodePages) { EXPECT_EQ(DefaultFontCharset(), 0); }

TEST(VariantMapFont, EngineWritesAMissingFaceInTheLinkedFace) {
  TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Compression().SetEnabled(false);
  rtl::MemoryStream out;
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  engine.BeginDoc();
  engine.Font().SetName(u"No Such Face");
  engine.Font().SetSize(12);
  engine.TextOut(10, 10, u"\u4E2D\u6587");
  engine.EndDoc();
  engine.SetUserStream(nullptr);
  const std::string pdf = out.Bytes();
  EXPECT_NE(pdf.find("DroidSansFallback"), std::string::npos);
  EXPECT_EQ(pdf.find("/BaseFont/Arial"), std::string::npos);
}

}  // namespace
}  // namespace variant
