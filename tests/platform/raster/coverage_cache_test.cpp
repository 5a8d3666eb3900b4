// Fills that reuse a kept coverage, and recordings that name a kept path
// object again: both must leave the pixels a fresh fill leaves.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/emf_records.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/coverage_cache.h"
#include "platform/raster/graphics.h"
#include "platform/raster/graphics_target.h"
#include "platform/raster/metafile.h"
#include "platform/raster/path.h"
#include "platform/raster/pen.h"
#include "platform/rtl/streams.h"
#include "tests/platform/raster/glyph_shape.h"

namespace raster {
namespace {

Path Glyph() { return testshapes::Bowl(); }

int WorstChannel(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int(a.GetPixel(x, y).GetValue() >> shift & 0xFF) -
                                         int(b.GetPixel(x, y).GetValue() >> shift & 0xFF)));
  return worst;
}

bool Inked(const Bitmap& b) {
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (b.GetPixel(x, y).GetValue() != 0xFFFFFFFF) return true;
  return false;
}

// The same glyph filled at whole and sub-pixel positions, under scales and
// a rotation, with a clip cutting some copies, opaque and half-transparent:
// a kept coverage paints exactly what a fresh one paints, and the repeats
// were served from the cache.
TEST(CoverageCache, RepeatedFillsMatchFreshFills) {
  struct Place {
    float x, y, scale, degrees;
  };
  const Place places[] = {{3, 4, 1, 0},          {23, 4, 1, 0},         {43.3f, 4, 1, 0},      {63.49f, 4.51f, 1, 0},
                          {83.97f, 4.02f, 1, 0}, {3, 24.25f, 1, 0},     {23.03f, 24.25f, 1, 0}, {43, 24, 1.5f, 0},
                          {73.77f, 24.4f, 1.5f, 0}, {10, 60, 1, 30},    {40.6f, 60.2f, 1, 30}, {-4.5f, 80, 1, 0},
                          {96.2f, 80.1f, 1, 0},  {60, 80, 0.4f, 0},     {70.1f, 80.9f, 0.4f, 0}};
  const Color colors[] = {Color(255, 20, 40, 160), Color(128, 200, 0, 0)};
  for (const bool clipped : {false, true}) {
    Bitmap fresh(110, 100), cached(110, 100);
    CoverageCache cache;
    for (Bitmap* b : {&fresh, &cached}) {
      Graphics g(*b);
      g.SetSmoothingMode(SmoothingMode::AntiAlias);
      g.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
      g.Clear(Color(255, 255, 255));
      if (clipped) g.SetClip(RectF{0, 0, 110, 29.5f});  // halves the second row
      if (b == &cached) g.SetCoverageCache(&cache);
      for (const Color& c : colors)
        for (const Place& p : places) {
          Matrix m;
          m.Translate(p.x, p.y);
          m.Scale(p.scale, p.scale);
          m.Rotate(p.degrees);
          g.SetTransform(m);
          g.FillPath(SolidBrush(c), Glyph());
        }
    }
    SCOPED_TRACE(clipped ? "clipped" : "unclipped");
    EXPECT_TRUE(Inked(cached));
    EXPECT_EQ(WorstChannel(fresh, cached), 0);
    // Two colours over 15 places: at most one coverage per place.
    EXPECT_GT(cache.Entries(), 0u);
    EXPECT_LE(cache.Entries(), 15u);
  }
}

// Small fills go through FreeType's scan converter, large ones through
// cairo's: a glyph-like shape, scaled up so that its curves and counter
// span many pixels, filled both ways under each fill rule at a fractional
// offset (plain, turned, and cut by a clip) stays within a few levels of
// cairo's fill at the nearest sub-pixel phase. A wrong fill rule, a flipped or shifted mask, or a clip
// ignored would show as whole pixels of ink.
TEST(CoverageCache, MaskFillsStayCloseToCairoFills) {
  struct Case {
    const char* name;
    FillMode mode;
    double degrees;
    bool clipped;
  };
  const Case cases[] = {{"even-odd", FillMode::Alternate, 0, false},
                        {"nonzero", FillMode::Winding, 0, false},
                        {"even-odd turned, clipped", FillMode::Alternate, 20, true},
                        {"nonzero turned, clipped", FillMode::Winding, -35, true}};
  const RectF clip{0, 0, 60, 21};  // cuts through the counter
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Path glyph = testshapes::Bowl(k.mode);
    Matrix m;
    m.Translate(17.3f, 6.71f);
    m.Rotate(static_cast<float>(k.degrees));
    m.Scale(3.1f, 2.9f);

    Bitmap ours(60, 50);
    {
      Graphics g(ours);
      g.SetSmoothingMode(SmoothingMode::AntiAlias);
      g.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
      g.Clear(Color(255, 255, 255));
      if (k.clipped) g.SetClip(clip);
      g.SetTransform(m);
      g.FillPath(SolidBrush(Color(255, 0, 0, 0)), glyph);
    }
    // cairo alone, on the same pixels.
    Bitmap theirs(60, 50);
    {
      Graphics g(theirs);
      g.Clear(Color(255, 255, 255));
    }
    cairo_t* cr = cairo_create(theirs.Surface());
    if (k.clipped) {
      cairo_rectangle(cr, clip.X, clip.Y, clip.Width, clip.Height);
      cairo_clip(cr);
    }
    // A glyph-sized shape lands on the nearest sub-pixel phase of the
    // coarse grid: cairo draws it there.
    const auto e = m.GetElements();
    const cairo_matrix_t cm{e[0], e[1], e[2], e[3], std::round(e[4] * CoverageCache::kPhasesX) / CoverageCache::kPhasesX,
                            std::round(e[5] * CoverageCache::kPhasesY) / CoverageCache::kPhasesY};
    cairo_set_matrix(cr, &cm);
    cairo_set_fill_rule(cr, k.mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 0, 0, 0);
    AppendPathToCairo(cr, glyph);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(theirs.Surface());

    EXPECT_TRUE(Inked(ours));
    EXPECT_LE(WorstChannel(ours, theirs), 24);
    // Ink in total: the two converters agree on the area to a fraction of a
    // pixel's worth per edge pixel.
    long inkOurs = 0, inkTheirs = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        inkOurs += 255 - (ours.GetPixel(x, y).GetValue() & 0xFF);
        inkTheirs += 255 - (theirs.GetPixel(x, y).GetValue() & 0xFF);
      }
    EXPECT_NEAR(double(inkOurs), double(inkTheirs), inkTheirs * 0.01);
  }
}

// The mask is laid onto 32-bit pixels by our own loop, not by
// cairo_mask_surface: it must give cairo's very pixels, for opaque and
// translucent colours, over opaque (white paper among them) and translucent
// pixels, within a clip rectangle that cuts the mask.
TEST(CoverageCache, MasksLandAsCairoLaysThem) {
  const Path glyph = testshapes::Bowl(FillMode::Winding);
  const Color colors[] = {Color(255, 20, 40, 160), Color(90, 200, 10, 70), Color(255, 255, 255, 255), Color(255, 0, 0, 0)};
  const Color grounds[] = {Color(255, 250, 240, 230), Color(120, 10, 90, 200), Color(255, 255, 255, 255)};
  const RectF clip{0, 0, 14, 40};
  for (const PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppRGB})
    for (const Color& ground : grounds)
      for (const Color& color : colors) {
        SCOPED_TRACE(testing::Message() << "format " << format << " ground alpha " << int(ground.GetA())
                                        << " colour alpha " << int(color.GetA()));
        Matrix m;
        m.Translate(3.4f, 2.8f);
        m.Scale(1.7f, 1.9f);
        Bitmap ours(30, 30, format), theirs(30, 30, format), bare(30, 30, format);
        for (Bitmap* b : {&ours, &theirs, &bare}) {
          Graphics g(*b);
          g.Clear(ground);
        }
        {
          Graphics g(ours);
          g.SetSmoothingMode(SmoothingMode::AntiAlias);
          g.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
          g.SetClip(clip);
          g.SetTransform(m);
          g.FillPath(SolidBrush(color), glyph);
        }
        const auto e = m.GetElements();
        CoverageCache::Coverage c;
        ASSERT_TRUE(CoverageCache::Make(glyph, cairo_matrix_t{e[0], e[1], e[2], e[3], e[4], e[5]}, true, c));
        cairo_t* cr = cairo_create(theirs.Surface());
        cairo_rectangle(cr, clip.X, clip.Y, clip.Width, clip.Height);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0,
                              color.GetA() / 255.0);
        cairo_surface_t* mask = c.Surface();
        cairo_mask_surface(cr, mask, c.x, c.y);
        cairo_destroy(cr);
        cairo_surface_destroy(mask);
        cairo_surface_mark_dirty(theirs.Surface());
        EXPECT_EQ(WorstChannel(ours, theirs), 0);
        if (color.GetValue() != ground.GetValue()) EXPECT_GT(WorstChannel(ours, bare), 10);  // ink landed
      }
}

// A context over a vector surface (a print job's page) keeps its fills as
// outlines: a kept coverage would put pixels into the job.
TEST(CoverageCache, VectorTargetsKeepOutlines) {
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
      [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }, nullptr, 100, 100);
  cairo_t* cr = cairo_create(pdf);
  CoverageCache cache;
  {
    Graphics g(cr);
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.SetCoverageCache(&cache);
    for (float x : {3.0f, 23.0f, 43.0f}) {
      Matrix m;
      m.Translate(x, 4);
      g.SetTransform(m);
      g.FillPath(SolidBrush(Color(255, 0, 0, 0)), Glyph());
    }
  }
  EXPECT_EQ(cache.Entries(), 0u);
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  cairo_surface_destroy(pdf);
}

TEST(CoverageCache, KeysOnShapeLinearPartAndPhase) {
  CoverageCache cache;
  const Path glyph = Glyph();
  auto at = [](double xx, double x0, double y0) { return cairo_matrix_t{xx, 0, 0, xx, x0, y0}; };
  CoverageCache::Coverage a, b;
  ASSERT_TRUE(cache.Get(glyph, at(1, 10.25, 5), true, a));
  // Whole pixels further on: the same coverage, moved, at once.
  ASSERT_TRUE(cache.Get(glyph, at(1, 17.25, 3), true, b));
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_EQ(b.x - a.x, 7);
  EXPECT_EQ(b.y - a.y, -2);
  EXPECT_EQ(cache.Entries(), 1u);
  // A glyph-sized shape within an eighth of a pixel of the phase: the same
  // entry, each way.
  ASSERT_TRUE(cache.Get(glyph, at(1, 10.25 + 0.12, 5 - 0.12), true, b));
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_EQ(b.x, a.x);
  EXPECT_EQ(b.y, a.y);
  // The next phase each way, another scale, another fill rule: new entries.
  ASSERT_TRUE(cache.Get(glyph, at(1, 10.25 + 0.13, 5), true, b));
  EXPECT_NE(a.bits, b.bits);
  ASSERT_TRUE(cache.Get(glyph, at(1, 10.25, 5 + 0.13), true, b));
  EXPECT_NE(a.bits, b.bits);
  ASSERT_TRUE(cache.Get(glyph, at(1.0000001, 10.25, 5), true, b));
  EXPECT_NE(a.bits, b.bits);
  Path other = glyph;
  other.SetFillMode(FillMode::Winding);
  ASSERT_TRUE(cache.Get(other, at(1, 10.25, 5), true, b));
  EXPECT_NE(a.bits, b.bits);
  EXPECT_EQ(cache.Entries(), 5u);
  // A shape whose points carry its place (a page's path, here 300 pixels
  // out) keeps the fine grid: a 1/64-pixel step is another entry.
  Path placed = glyph;
  placed.Transform(Matrix(1, 0, 0, 1, 300, 0));
  ASSERT_TRUE(cache.Get(placed, at(1, 10.25, 5), true, a));
  ASSERT_TRUE(cache.Get(placed, at(1, 10.25 + 1.0 / 200, 5), true, b));
  EXPECT_EQ(a.bits, b.bits);
  ASSERT_TRUE(cache.Get(placed, at(1, 10.25 + 1.0 / 64, 5), true, b));
  EXPECT_NE(a.bits, b.bits);
  EXPECT_EQ(cache.Entries(), 7u);
  EXPECT_EQ(cache.Misses(), 7u);
  EXPECT_EQ(cache.Hits(), 3u);

  // Left to a direct fill: no antialiasing, large or empty shapes,
  // translations past any device.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_FALSE(cache.Get(glyph, at(1, 10, 5), false, b));
    EXPECT_FALSE(cache.Get(glyph, at(40, 10, 5), true, b));
    EXPECT_FALSE(cache.Get(Path(), at(1, 10, 5), true, b));
    EXPECT_FALSE(cache.Get(glyph, at(1, 1e12, 5), true, b));
    EXPECT_FALSE(cache.Get(glyph, at(1, NAN, 5), true, b));
  }
  EXPECT_EQ(cache.Entries(), 7u);
}

// A path object filled again is known by its address; one changed in
// place between fills (or a new one at a freed one's address) must still
// get the coverage of what it holds now, kept or fresh.
TEST(CoverageCache, PathsChangedInPlaceGetTheirOwnCoverage) {
  const cairo_matrix_t at{1, 0, 0, 1, 10.25, 5};
  Path moved = Glyph();
  moved.Transform(Matrix(1, 0, 0, 1, 0.5f, 0));  // same points count, other shape on the grid
  Path mirrored = Glyph();
  mirrored.Transform(Matrix(-1, 0, 0, 1, 0, 0));
  for (const Path* other : {&moved, &mirrored}) {
    CoverageCache cache;
    Path p = Glyph();
    CoverageCache::Coverage c, fresh;
    auto same = [&](const Path& shape) {
      EXPECT_TRUE(CoverageCache::Make(shape, at, true, fresh));
      if (c.width != fresh.width || c.height != fresh.height || c.x != fresh.x || c.y != fresh.y) return false;
      for (int y = 0; y < c.height; ++y)
        if (std::memcmp(c.bits + y * c.stride, fresh.bits + y * fresh.stride, size_t(c.width)) != 0) return false;
      return true;
    };
    ASSERT_TRUE(cache.Get(p, at, true, c));
    EXPECT_TRUE(same(Glyph()));
    p = *other;  // not kept yet: made afresh
    ASSERT_TRUE(cache.Get(p, at, true, c));
    EXPECT_TRUE(same(*other));
    p = Glyph();  // kept, under another hash than the address last had
    ASSERT_TRUE(cache.Get(p, at, true, c));
    EXPECT_TRUE(same(Glyph()));
    ASSERT_TRUE(cache.Get(p, at, true, c));
    EXPECT_TRUE(same(Glyph()));
    EXPECT_EQ(cache.Misses(), 2u);
    EXPECT_EQ(cache.Hits(), 2u);
  }
}

TEST(CoverageCache, MemoryStaysWithinItsBound) {
  CoverageCache cache(64 << 10);
  CoverageCache::Coverage c;
  for (int i = 0; i < 2000; ++i) {
    const cairo_matrix_t m{1 + i / 1000.0, 0, 0, 1, 3, 3};  // each a new linear part
    cache.Get(Glyph(), m, true, c);
    ASSERT_LE(cache.Bytes(), size_t{64} << 10);
    ASSERT_TRUE(cache.Get(Glyph(), m, true, c));
    ASSERT_LE(cache.Bytes(), size_t{64} << 10);
  }
  EXPECT_LT(cache.Entries(), 2000u);
}

// Playbacks on one thread share its cache: a second page with the same
// glyphs at the same sizes rasterises none of them again, and paints what
// the first did.
TEST(CoverageCache, PlaybacksShareTheThreadsCoverage) {
  rtl::MemoryStream out;
  const RectF frame{0, 0, 60, 30};
  {
    Metafile m(out, nullptr, &frame, MetafileFrameUnit::Pixel, EmfType::EmfPlusOnly);
    Graphics g(m);
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    for (int i = 0; i < 5; ++i) {
      Matrix place;
      place.Translate(3 + i * 11.3f, 4.6f);
      g.SetTransform(place);
      g.FillPath(SolidBrush(Color(255, 0, 0, 0)), Glyph());
    }
  }
  const std::string emf = out.Bytes();
  CoverageCache& shared = CoverageCache::ForThisThread();
  Bitmap first(60, 30), second(60, 30);
  size_t entries = 0, misses = 0;
  for (Bitmap* b : {&first, &second}) {
    Graphics g(*b);
    g.Clear(Color(255, 255, 255));
    Metafile picture(emf);
    g.DrawImage(picture, frame);
    if (b == &first) entries = shared.Entries(), misses = shared.Misses();
  }
  EXPECT_TRUE(Inked(second));
  EXPECT_EQ(WorstChannel(first, second), 0);
  EXPECT_GT(entries, 0u);
  EXPECT_EQ(shared.Misses(), misses);
}

// A recording that fills a few shapes many times names their path objects
// again; once more shapes than the object table holds went by, a shape
// comes back written anew. Played, it paints what the drawing painted.
TEST(CoverageCache, RecordingsNameKeptPathsAgain) {
  Path hot = Glyph();
  Matrix below;
  below.Translate(50, 82);
  hot.Transform(below);
  auto draw = [&](Graphics& g) {
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < 70; ++i) {
        Path square;
        square.AddRectangle(RectF{float(i % 10) * 11 + 1, float(i / 10) * 11 + 1, 9.0f - round * 3, 9});
        const Color c = round == 2 ? Color(0, 0, 255) : Color(255, 0, 0);
        g.FillPath(SolidBrush(c), square);
        if (i % 7 == 0) g.FillPath(SolidBrush(Color(0, 160, 0)), hot);  // a shape named again throughout
      }
  };
  rtl::MemoryStream out;
  const RectF frame{0, 0, 112, 100};
  {
    Metafile m(out, nullptr, &frame, MetafileFrameUnit::Pixel, EmfType::EmfPlusOnly);
    Graphics g(m);
    draw(g);
  }
  const std::string emf = out.Bytes();
  size_t objects = 0;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    if (r.Type() != gdi::EMR_GDICOMMENT) return true;
    const std::string_view plus = r.Bytes().substr(16, r.U32(8) - 4);
    for (size_t at = 0; at + 12 <= plus.size();) {
      uint16_t type, flags;
      uint32_t size;
      std::memcpy(&type, plus.data() + at, 2);
      std::memcpy(&flags, plus.data() + at + 2, 2);
      std::memcpy(&size, plus.data() + at + 4, 4);
      if (type == 0x4008 && (flags >> 8 & 0x7F) == 3) ++objects;
      if (size < 12) break;
      at += size;
    }
    return true;
  });
  // 3 x 70 squares (two rounds of the same 70) and 30 glyph fills.
  EXPECT_LT(objects, 3u * 70 + 30);

  Bitmap direct(112, 100), played(112, 100);
  {
    Graphics g(direct);
    g.Clear(Color(255, 255, 255));
    draw(g);
  }
  {
    Graphics g(played);
    g.Clear(Color(255, 255, 255));
    Metafile picture(emf);
    g.DrawImage(picture, RectF{0, 0, 112, 100});
  }
  EXPECT_LE(WorstChannel(direct, played), 32);
  EXPECT_EQ(played.GetPixel(2, 5).GetValue(), Color(0, 0, 255).GetValue());   // the last round's blue
  EXPECT_EQ(played.GetPixel(7, 5).GetValue(), Color(255, 0, 0).GetValue());   // the first rounds' red beyond
}

}  // namespace
}  // namespace raster
