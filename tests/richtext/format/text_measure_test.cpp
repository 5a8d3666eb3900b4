// Measuring and drawing text through both graphic interfaces: what they
// measure against the context and the string analysis, what they record in
// a metafile, what they draw on pixels, and how they hold up against long
// and hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/string_analysis.h"
#include "richtext/format/win_graphic_interface.h"

namespace richtext {
namespace {

struct Interfaces {
  TRVWinGraphicInterface win;
  TRVUniscribeGraphicInterface uniscribe;
  std::vector<std::pair<const char*, TRVGraphicInterface*>> both() {
    return {{"gdi", &win}, {"analysis", &uniscribe}};
  }
};

void Arial(gdi::Canvas& c, int height = -13) {
  c.Font().SetName(u"Arial");
  c.Font().SetHeight(height);
}

int Extent(gdi::Canvas& c, std::u16string_view s) {
  gdi::Size size;
  gdi::GetTextExtentPoint32W(c.FontHandle(), s, size);
  return size.cx;
}

int AnalysedWidth(gdi::Canvas& c, std::u16string_view s) {
  auto sa = shaping::StringAnalysis::Analyse(c.FontHandle(), s, shaping::SSA_GLYPHS | shaping::SSA_FALLBACK);
  return sa ? sa->Size().cx : -1;
}

class Screen : public ::testing::Test {
 protected:
  Interfaces gi;
  std::unique_ptr<gdi::Canvas> canvas = gi.win.CreateScreenCanvas();
  void SetUp() override { Arial(*canvas); }
  gdi::Size Size(TRVGraphicInterface& i, const std::u16string& s, bool bidi = false) {
    return i.TextSize(*canvas, s.data(), int(s.size()), true, bidi);
  }
};

TEST_F(Screen, TextSizeIsTheContextsForLatinAndTheAnalysisForComplexRuns) {
  for (const std::u16string s : {u"Hello, world", u"Test 1 - normal.", u"\u201CQuoted\u201D \u2013 dash"}) {
    EXPECT_EQ(Size(gi.win, s).cx, Extent(*canvas, s)) << rtl::ToUtf8(s);
    EXPECT_EQ(Size(gi.uniscribe, s).cx, Extent(*canvas, s)) << rtl::ToUtf8(s);
  }
  for (const std::u16string s : {u"\u05E9\u05DC\u05D5\u05DD", u"\u0645\u0631\u062D\u0628\u0627", u"ab \u05D0\u05D1"}) {
    EXPECT_EQ(Size(gi.uniscribe, s, true).cx, AnalysedWidth(*canvas, s)) << rtl::ToUtf8(s);
    EXPECT_EQ(Size(gi.win, s).cx, Extent(*canvas, s)) << rtl::ToUtf8(s);
  }
  // Byte text measures in the font's character set.
  const std::string bytes = "caf\xE9";
  for (auto [name, i] : gi.both())
    EXPECT_EQ(i->TextSize(*canvas, bytes.data(), 4, false, false).cx, Extent(*canvas, u"caf\u00E9")) << name;
}

TEST_F(Screen, InvisibleCharactersAddNothing) {
  for (auto [name, i] : gi.both()) {
    const int ab = Size(*i, u"ab").cx;
    for (const std::u16string s : {u"a\u00ADb", u"a\u200Bb", u"a\u2060b", u"a\uFEFFb", u"\u00ADa\u00AD\u00ADb\u00AD"})
      EXPECT_EQ(Size(*i, s).cx, ab) << name << " " << rtl::ToUtf8(s);
    // The soft hyphen's own width is what the correction takes away.
    const std::u16string shy = u"a\u00ADb";
    EXPECT_EQ(i->GetTextWidthAdjustingDelta(*canvas, shy.data(), 3, true),
              -i->TextSizeBasic(*canvas, u"\u00AD", 1, true, false).cx)
        << name;
    EXPECT_EQ(i->GetTextWidthAdjustingDelta(*canvas, "a\xADb", 3, false), 0) << name;
  }
}

TEST_F(Screen, CaretPositionsAreTheCumulativeAdvances) {
  const std::u16string hello = u"Hello";
  std::vector<int> expected{0};
  for (size_t n = 1; n <= hello.size(); ++n) expected.push_back(Extent(*canvas, hello.substr(0, n)));
  for (auto [name, i] : gi.both())
    for (bool bidi : {false, true}) {
      std::vector<int> carets(hello.size() + 1, -7);
      i->GetCaretPositions(*canvas, hello.data(), 5, 0, 0, true, bidi, carets.data(), -1, -1);
      EXPECT_EQ(carets, expected) << name << " bidi " << bidi;
      // Two extra pixels over the one space of "a b" move the caret after it.
      const std::u16string spaced = u"a b";
      std::vector<int> plain(4), wide(4);
      i->GetCaretPositions(*canvas, spaced.data(), 3, 0, 0, true, bidi, plain.data(), -1, -1);
      i->GetCaretPositions(*canvas, spaced.data(), 3, 1, 2, true, bidi, wide.data(), -1, -1);
      EXPECT_EQ(wide, (std::vector<int>{plain[0], plain[1], plain[2] + 2, plain[3] + 2})) << name << " bidi " << bidi;
    }
}

TEST_F(Screen, FittingOutermostAndExpandableCharacters) {
  const std::u16string s = u"abc def";
  const int abc = Extent(*canvas, u"abc");
  for (auto [name, i] : gi.both()) {
    int fit = -1;
    gdi::Size size;
    i->MaxFit(*canvas, s.data(), 7, abc, true, false, fit, size);
    EXPECT_EQ(fit, 3) << name;
    EXPECT_EQ(size.cx, i == &gi.win ? abc : size.cx) << name;
    i->MaxFit(*canvas, s.data(), 0, abc, true, false, fit, size);
    EXPECT_EQ(fit, 0) << name;
    // A soft hyphen takes no room from the line.
    const std::u16string shy = u"ab\u00ADc def";
    i->MaxFit(*canvas, shy.data(), int(shy.size()), abc, true, false, fit, size);
    EXPECT_EQ(fit, 4) << name;
    EXPECT_EQ(i->GetExpandableCharCount(*canvas, u"ae\u0301b", 4, true, false), 3) << name;
  }
  int left = 0, right = 0;
  gi.uniscribe.GetOutermostNonExpandableCharacters(*canvas, u"abc", 3, true, false, true, true, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 2);
  gi.win.GetOutermostNonExpandableCharacters(*canvas, u"abc", 3, true, false, true, true, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 2);
  // Right-to-left text runs the other way: its visual left end is excluded.
  gi.uniscribe.GetOutermostNonExpandableCharacters(*canvas, u"\u05D0\u05D1\u05D2", 3, true, true, true, true, left,
                                                   right);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, -1);
}

TEST_F(Screen, GlyphAdvancesAndSpacing) {
  const std::u16string s = u"a b c";
  for (auto [name, i] : gi.both())
    for (bool bidi : {false, true}) {
      auto plain = i->GetGlyphDX(*canvas, s.data(), 5, 0, 0, true, bidi, true, true, -1, -1);
      auto spaced = i->GetGlyphDX(*canvas, s.data(), 5, 2, 10, true, bidi, true, true, -1, -1);
      int sum = 0, spacedSum = 0;
      for (int k = 0; k < 5; ++k) sum += plain->PDX[size_t(k)], spacedSum += spaced->PDX[size_t(k)];
      EXPECT_EQ(sum, Extent(*canvas, s)) << name << bidi;
      EXPECT_EQ(spacedSum, sum + 10) << name << bidi;
      EXPECT_EQ(plain->PXR[4], sum) << name << bidi;
      EXPECT_EQ(spaced->PXR[4], sum + 10) << name << bidi;
      EXPECT_EQ(spaced->PXL[2], plain->PXL[2] + 5) << name << bidi;  // 5 after the first space
    }
  // A single character of BiDi text takes the left-to-right road.
  auto one = gi.win.GetGlyphDX(*canvas, u"a", 1, 0, 0, true, true, true, true, -1, -1);
  EXPECT_EQ(dynamic_cast<TRVWinGlyphDXData&>(*one).nGlyphs, 0);
  EXPECT_EQ(one->PXR[0], Extent(*canvas, u"a"));
}

// The records of a metafile drawn by `draw` on a metafile canvas.
std::vector<std::pair<uint32_t, std::string>> Record(const std::function<void(gdi::Canvas&)>& draw) {
  graphics::Metafile mf;
  mf.SetWidth(400);
  mf.SetHeight(100);
  {
    gdi::MetafileCanvas c(mf);
    Arial(c);
    draw(c);
  }
  std::vector<std::pair<uint32_t, std::string>> out;
  gdi::EnumEnhMetaFile(mf.EnhancedData(), [&](const gdi::EmfRecord& r) {
    out.push_back({r.Type(), std::string(r.Bytes())});
    return true;
  });
  return out;
}

std::vector<gdi::EmrExtTextOut> Texts(const std::vector<std::pair<uint32_t, std::string>>& records,
                                     bool* fontFirst = nullptr) {
  std::vector<gdi::EmrExtTextOut> texts;
  bool font = false;
  if (fontFirst) *fontFirst = true;
  for (const auto& [type, data] : records) {
    if (type == gdi::EMR_EXTCREATEFONTINDIRECTW) font = true;
    if (type == gdi::EMR_EXTTEXTOUTA || type == gdi::EMR_EXTTEXTOUTW) {
      texts.push_back(gdi::ReadExtTextOut(gdi::EmfRecord(data, 0)));
      if (fontFirst && !font) *fontFirst = false;
    }
  }
  return texts;
}

TEST(Metafile, TextIsRecordedAsCharactersWithAdvances) {
  Interfaces gi;
  const std::u16string latin = u"a b c", hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2 \u05D1";
  for (auto [name, i] : gi.both())
    for (const std::u16string& s : {latin, hebrew}) {
      const bool bidi = s == hebrew;
      int size = 0, spacedSize = 0;
      const auto records = Record([&](gdi::Canvas& c) {
        size = i->TextSize(c, s.data(), int(s.size()), true, bidi).cx;
        i->TextOut(c, 10, 10, s.data(), int(s.size()), true, true);
        auto data = i->GetGlyphDX(c, s.data(), int(s.size()), 2, 10, true, bidi, true, false, -1, -1);
        spacedSize = size + 10;
        i->TextOutWithDX(c, 10, 40, s.data(), int(s.size()), true, true, *data);
      });
      bool fontFirst = false;
      const auto texts = Texts(records, &fontFirst);
      ASSERT_EQ(texts.size(), 2u) << name;
      EXPECT_TRUE(fontFirst) << name;
      for (size_t k = 0; k < 2; ++k) {
        const auto& t = texts[k];
        EXPECT_EQ(t.textW, s) << name << k;
        EXPECT_EQ(t.fOptions & gdi::ETO_GLYPH_INDEX, 0u) << name << k;
        int sum = 0;
        for (int d : t.dx) sum += d;
        EXPECT_EQ(sum, k == 0 ? size : spacedSize) << name << " " << k << " " << rtl::ToUtf8(s);
      }
    }
}

TEST(Metafile, TextMeasuredOnAnotherCanvasKeepsItsAdvances) {
  Interfaces gi;
  std::unique_ptr<gdi::Canvas> ref = gi.win.CreateScreenCanvas();
  Arial(*ref, -26);  // the reference canvas measures twice as large
  const std::u16string s = u"Hello";
  for (auto [name, i] : gi.both()) {
    const auto texts = Texts(Record([&](gdi::Canvas& c) { i->TextOutRef(c, *ref, 0, 0, s.data(), 5, true, false, true, -1, -1); }));
    ASSERT_EQ(texts.size(), 1u) << name;
    int sum = 0;
    for (int d : texts[0].dx) sum += d;
    EXPECT_EQ(sum, Extent(*ref, s)) << name;
  }
}

TEST(Metafile, AlphaFillsInTilesAndOpaqueFillsSolid) {
  TRVWinGraphicInterface gi;
  auto blends = [&](int opacity, graphics::Color color, const gdi::Rect& r) {
    std::vector<std::pair<int, int>> tiles;
    for (const auto& [type, data] : Record([&](gdi::Canvas& c) { gi.FillRectAlpha(c, r, color, opacity); }))
      if (type == gdi::EMR_ALPHABLEND) {
        const gdi::EmrBlt b = gdi::ReadBlt(gdi::EmfRecord(data, 0));
        EXPECT_EQ((b.dwRop >> 16) & 0xFF, uint32_t(opacity));
        tiles.push_back({b.cxDest, b.cyDest});
      }
    return tiles;
  };
  EXPECT_EQ(blends(128, graphics::clRed, {0, 0, 2500, 10}),
            (std::vector<std::pair<int, int>>{{1000, 10}, {1000, 10}, {500, 10}}));
  EXPECT_EQ(blends(64, graphics::clRed, {0, 0, 1200, 1001}),
            (std::vector<std::pair<int, int>>{{1000, 1000}, {200, 1000}, {1000, 1}, {200, 1}}));
  EXPECT_TRUE(blends(255, graphics::clRed, {0, 0, 2500, 10}).empty());

  // On pixels: opaque fills solid, nothing for 0, clNone or an empty
  // rectangle, half way between for 128.
  struct Case {
    int opacity;
    graphics::Color color;
    gdi::Rect r;
    graphics::Color at5;
  } cases[] = {
      {255, graphics::clBlue, {0, 0, 10, 10}, graphics::clBlue},
      {0, graphics::clBlue, {0, 0, 10, 10}, graphics::clWhite},
      {200, graphics::clNone, {0, 0, 10, 10}, graphics::clWhite},
      {200, graphics::clBlue, {0, 0, 10, 0}, graphics::clWhite},
  };
  for (const Case& c : cases) {
    graphics::Bitmap b(10, 10);
    {
      auto canvas = gdi::BitmapCanvas(b);
      gi.FillRectAlpha(*canvas, c.r, c.color, c.opacity);
    }
    EXPECT_EQ(b.Pixel(5, 5), c.at5) << c.opacity;
  }
  graphics::Bitmap b(10, 10);
  {
    auto canvas = gdi::BitmapCanvas(b);
    gi.FillRectAlpha(*canvas, {0, 0, 10, 10}, graphics::clBlack, 128);
  }
  EXPECT_NEAR(graphics::GetRValue(b.Pixel(5, 5)), 127, 2);
}

TEST(Raster, AnalysedTextDrawsInsideItsCell) {
  TRVUniscribeGraphicInterface gi;
  const std::u16string s = u"Hi \u05E9\u05DC\u05D5\u05DD";
  graphics::Bitmap page(200, 50);
  gdi::Size size;
  {
    auto c = gdi::BitmapCanvas(page);
    Arial(*c, -20);
    c->Brush().SetStyle(graphics::bsClear);
    size = gi.TextSize(*c, s.data(), int(s.size()), true, true);
    gi.TextOut(*c, 20, 10, s.data(), int(s.size()), true, false);
  }
  int ink = 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.Pixel(x, y) != graphics::clWhite) {
        ++ink;
        EXPECT_TRUE(x >= 20 && x < 20 + size.cx && y >= 10 && y < 10 + size.cy) << x << "," << y;
      }
  EXPECT_GT(ink, 0);
}

TEST(Raster, ImageListDrawsItsShownPixelsOnly) {
  TRVWinGraphicInterface gi;
  graphics::ImageList list(4, 4);
  graphics::Bitmap image(4, 4);
  image.Fill(graphics::clRed);
  image.SetPixel(0, 0, graphics::clLime);  // the transparent colour
  list.AddMasked(image, graphics::clLime);
  for (graphics::Color blend : {graphics::clNone, graphics::clBlue}) {
    graphics::Bitmap page(10, 10);
    page.Fill(graphics::clWhite);
    {
      auto c = gdi::BitmapCanvas(page);
      gi.DrawImageList(*c, list, 0, 2, 2, blend);
      gi.DrawImageList(*c, list, 5, 0, 0, blend);  // no such image: nothing
    }
    EXPECT_EQ(page.Pixel(2, 2), graphics::clWhite);
    EXPECT_EQ(page.Pixel(3, 3), blend == graphics::clNone ? graphics::clRed : graphics::RGB(127, 0, 127));
    EXPECT_EQ(page.Pixel(7, 7), graphics::clWhite);
  }
}

TEST(Hostile, LongRunsHugeFontsAndNoPrinter) {
  Interfaces gi;
  std::unique_ptr<gdi::Canvas> canvas = gi.win.CreateScreenCanvas();
  Arial(*canvas);
  // Too long for the analysis: the plain measure answers, in linear time.
  std::u16string hebrew;
  for (int k = 0; k < 100000; ++k) hebrew += static_cast<char16_t>(0x05D0 + k % 27);
  gi.uniscribe.SetTextCharacterExtra(*canvas, 2);
  const auto start = std::chrono::steady_clock::now();
  int fit = -1;
  gdi::Size size;
  gi.uniscribe.MaxFit(*canvas, hebrew.data(), int(hebrew.size()), 500, true, true, fit, size);
  EXPECT_GT(fit, 10);
  EXPECT_LT(fit, 500);
  EXPECT_LE(size.cx, 500);
  const int whole = gi.uniscribe.TextSize(*canvas, hebrew.data(), int(hebrew.size()), true, true).cx;
  EXPECT_GT(whole, 100000 * 2);
  std::vector<int> carets(hebrew.size() + 1);
  gi.uniscribe.GetCaretPositions(*canvas, hebrew.data(), int(hebrew.size()), 0, 0, true, false, carets.data(), -1, -1);
  EXPECT_EQ(carets.back(), whole);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  gi.uniscribe.SetTextCharacterExtra(*canvas, 0);

  // A font of the largest size measures and draws without failing.
  for (int height : {INT_MAX, -INT_MAX}) {
    Arial(*canvas, height);
    for (auto [name, i] : gi.both()) {
      EXPECT_GE(i->TextSize(*canvas, u"Wide", 4, true, true).cx, 0) << name;
      graphics::Bitmap page(20, 20);
      auto c = gdi::BitmapCanvas(page);
      Arial(*c, height);
      i->TextOut(*c, 0, 0, u"Wide", 4, true, false);
      Record([&](gdi::Canvas& m) {
        Arial(m, height);
        i->TextOut(m, 0, 0, u"Wide", 4, true, true);
      });
    }
  }

  // No CUPS server at all: no printer canvas.
  const std::string socket = "/nonexistent-quirelle/cups.sock";
  setenv("CUPS_SERVER", socket.c_str(), 1);
  unsetenv("QUIRELLE_PRINT_TO_DIR");
  EXPECT_EQ(gi.uniscribe.CreatePrinterCanvas(), nullptr);
  unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace richtext
