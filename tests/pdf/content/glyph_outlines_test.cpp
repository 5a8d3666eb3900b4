// Glyph outlines as paths: the point-list conversion, placement in text
// space and the per-program cache.
#include <gtest/gtest.h>

#include "pdf/content/glyph_outlines.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_font.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(GlyphOutlines, PointListBecomesFiguresWithExactCubicControls) {
  // Two figures: a line and a conic, then a cubic; a cut-off command at the
  // end is dropped.
  const std::vector<double> points = {kOutlineMove, 0, 0,  kOutlineLine, 30, 0, kOutlineConic, 30, 30, 0, 30,
                                      kOutlineMove, 50, 0, kOutlineCubic, 60, 0, 70, 10, 70, 20, kOutlineLine, 5};
  raster::Path path;
  AddGlyphOutline(path, points, false);
  const auto& p = path.GetPathPoints();
  const auto& t = path.GetPathTypes();
  ASSERT_EQ(p.size(), 9u);
  EXPECT_EQ(t[0], raster::PathPointTypeStart);
  EXPECT_EQ(t[1], raster::PathPointTypeLine);
  // Conic (30,0)-(30,30)-(0,30): controls P0 + 2/3 (C - P0), P2 + 2/3 (C - P2).
  EXPECT_FLOAT_EQ(p[2].X, 30);
  EXPECT_FLOAT_EQ(p[2].Y, 20);
  EXPECT_FLOAT_EQ(p[3].X, 20);
  EXPECT_FLOAT_EQ(p[3].Y, 30);
  EXPECT_EQ(t[4], raster::PathPointTypeBezier | raster::PathPointTypeCloseSubpath);
  EXPECT_EQ(t[5], raster::PathPointTypeStart);
  EXPECT_FLOAT_EQ(p[6].X, 60);
  EXPECT_FLOAT_EQ(p[7].Y, 10);
  EXPECT_EQ(t[8], raster::PathPointTypeBezier | raster::PathPointTypeCloseSubpath);
  EXPECT_EQ(path.GetFillMode(), raster::FillMode::Winding);

  raster::Path evenOdd;
  AddGlyphOutline(evenOdd, points, true);
  EXPECT_EQ(evenOdd.GetFillMode(), raster::FillMode::Alternate);
  raster::Path none;
  AddGlyphOutline(none, {}, false);
  EXPECT_EQ(none.GetPointCount(), 0u);
}

TEST(GlyphOutlines, PlacementScalesFromFiftyThenMovesWithRise) {
  raster::Path outline;
  AddGlyphOutline(outline, {kOutlineMove, 10, -50, kOutlineLine, 20, 0}, false);
  // Size 10, at (100, 200) with rise 5, horizontal scaling 50 %.
  const raster::Path placed = PlaceGlyph(outline, 10, 100, 200, 5, 0.5);
  const auto& p = placed.GetPathPoints();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(p[0].X, 100 + 10 * 0.2f * 0.5f);
  EXPECT_FLOAT_EQ(p[0].Y, -205 - 10);
  EXPECT_FLOAT_EQ(p[1].X, 100 + 20 * 0.2f * 0.5f);
  EXPECT_FLOAT_EQ(p[1].Y, -205);
}

TEST(GlyphOutlines, EachGlyphIsDecomposedOnceAndMissingOnesAreEmpty) {
  int32_t error = -1;
  TgtFontProcessor program(kSans, 12, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  TgtGlyphOutlines outlines(program);
  const TgtGlyphOutline& o = outlines.ByCode('O');
  ASSERT_TRUE(o.Found);
  EXPECT_GT(o.Path.GetPointCount(), 8u);
  // "O" at size 50 reaches about 0.7 em above the baseline (y negative).
  const raster::RectF box = o.Path.GetBounds();
  EXPECT_NEAR(box.Y, -36, 2);
  EXPECT_EQ(&outlines.ByCode('O'), &o);
  EXPECT_EQ(outlines.Count(), 1u);

  // The same glyph by name and by index gives the same shape.
  const TgtGlyphOutline& byName = outlines.ByName("O");
  ASSERT_TRUE(byName.Found);
  EXPECT_EQ(byName.Path.GetPathPoints().size(), o.Path.GetPathPoints().size());
  EXPECT_EQ(outlines.ByName("O").Path.GetPointCount(), o.Path.GetPointCount());
  EXPECT_EQ(outlines.Count(), 2u);

  const TgtGlyphOutline& missing = outlines.ByName("no-such-glyph");
  EXPECT_FALSE(missing.Found);
  EXPECT_EQ(missing.Result, kFPNoGlyph);
  EXPECT_EQ(missing.Path.GetPointCount(), 0u);
  EXPECT_FALSE(outlines.ByCode(0xE7FF).Found);
  EXPECT_FALSE(outlines.ByIndex(60000).Found);

  outlines.Clear();
  EXPECT_EQ(outlines.Count(), 0u);
  EXPECT_EQ(outlines.PointCount(), 0u);
  EXPECT_TRUE(outlines.ByCode('O').Found);
}

// Which outline a character of a font reaches, by font kind and through the
// retries of simple fonts; the answers are the cache's own entries.
TEST(GlyphOutlines, CharactersReachGlyphsByKindAndRetries) {
  int32_t error = -1;
  TgtFontProcessor program(kDejaVu, 12, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  TgtGlyphOutlines outlines(program);
  auto font = [](const std::string& dict) {
    auto objects = pagefixture::OnePage("/Resources << /Font << /F1 4 0 R >> >>");
    objects.push_back(dict);
    auto doc = std::make_unique<pagefixture::Doc>(objects);
    auto made = TgtPDFont::MakeFont(&doc->doc, nullptr, doc->Object(4), "F1");
    return std::make_pair(std::move(doc), std::move(made));
  };
  const std::string diffs = " /Encoding << /Differences [1 /alpha 2 /a20] >> >>";

  // TrueType: 1 has no glyph by code, its name /alpha reaches U+03B1; 3 has
  // no name and falls to U+F003.
  auto [d1, tt] = font("<< /Type /Font /Subtype /TrueType /BaseFont /Foo" + diffs);
  ASSERT_TRUE(tt);
  EXPECT_EQ(&outlines.ForChar(*tt, 'A', ""), &outlines.ByCode('A'));
  const TgtGlyphOutline& alpha = outlines.ForChar(*tt, 1, "");
  EXPECT_TRUE(alpha.Found);
  EXPECT_EQ(&alpha, &outlines.ByCode(0x3B1));
  const TgtGlyphOutline& last = outlines.ForChar(*tt, 3, "");
  EXPECT_EQ(&last, &outlines.ByCode(0xF003));
  // /a20 is a ZapfDingbats name: the tick U+2714 only for a font so named.
  auto [d2, zapf] = font("<< /Type /Font /Subtype /TrueType /BaseFont /ZapfDingbats" + diffs);
  EXPECT_EQ(&outlines.ForChar(*zapf, 2, ""), &outlines.ByCode(0x2714));
  EXPECT_EQ(&outlines.ForChar(*tt, 2, ""), &outlines.ByCode(0xF002));

  // Type 1 kinds go by the name when there is one.
  auto [d3, t1] = font("<< /Type /Font /Subtype /Type1 /BaseFont /Foo >>");
  EXPECT_EQ(&outlines.ForChar(*t1, 'A', "B"), &outlines.ByName("B"));
  EXPECT_EQ(&outlines.ForChar(*t1, 'A', ""), &outlines.ByCode('A'));
  // Composite fonts by glyph index.
  auto [d4, cid] = font("<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H >>");
  ASSERT_TRUE(cid);
  EXPECT_EQ(&outlines.ForChar(*cid, 36, ""), &outlines.ByIndex(36));
}

}  // namespace
