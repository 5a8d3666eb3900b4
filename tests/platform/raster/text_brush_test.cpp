// Font families, text in paths, gradient and texture brushes, wrap modes.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/font_family.h"
#include "platform/raster/graphics.h"
#include "platform/raster/status.h"

namespace raster {
namespace {

TEST(FontFamily, DesignUnitMetrics) {
  const FontFamily arial(u"Arial");
  ASSERT_TRUE(arial.IsAvailable());
  // Arial's own numbers, which its metric twin keeps.
  EXPECT_EQ(arial.GetEmHeight(FontStyleRegular), 2048);
  EXPECT_EQ(arial.GetCellAscent(FontStyleRegular), 1854);
  EXPECT_EQ(arial.GetCellDescent(FontStyleRegular), 434);
  EXPECT_EQ(arial.GetLineSpacing(FontStyleRegular), 2355);
  EXPECT_TRUE(FontFamily(u"arial").IsAvailable());
  const FontFamily missing(u"No Such Family");
  EXPECT_FALSE(missing.IsAvailable());
  Path p;
  try {
    p.AddString(u"x", missing, FontStyleRegular, 12, {0, 0}, true);
    FAIL();
  } catch (const GdipError& e) {
    EXPECT_STREQ(e.what(), "FontFamilyNotFound");
  }
}

// The outline box of a glyph of the face Arial resolves to, unhinted at a size, in pixels.
FT_BBox FreeTypeBox(char16_t ch, int ppem) {
  gdi::LogFont lf;
  lf.SetFaceName(u"Arial");
  const gdi::Face face = gdi::FontMapper::Instance().Resolve(lf);
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face f;
  EXPECT_EQ(FT_New_Face(lib, face.file.c_str(), face.index, &f), 0);
  FT_Set_Char_Size(f, ppem * 64, ppem * 64, 72, 72);
  FT_Load_Char(f, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  FT_BBox box;
  FT_Outline_Get_CBox(&f->glyph->outline, &box);
  FT_Done_Face(f);
  FT_Done_FreeType(lib);
  return box;
}

TEST(AddString, GlyphBoundsMatchFreeType) {
  const FontFamily arial(u"Arial");
  Path p;
  p.AddString(u"H", arial, FontStyleRegular, 50, {10, 20}, true);
  ASSERT_GT(p.GetPointCount(), 0u);
  const RectF b = p.GetBounds();
  const FT_BBox box = FreeTypeBox(u'H', 50);
  EXPECT_NEAR(b.Height, (box.yMax - box.yMin) / 64.0, 0.02);
  EXPECT_NEAR(b.Width, (box.xMax - box.xMin) / 64.0, 0.02);
  // The baseline sits one cell ascent below the origin.
  EXPECT_NEAR(b.Y, 20 + 1854 * 50 / 2048.0 - box.yMax / 64.0, 0.02);
  EXPECT_NEAR(b.X, 10 + box.xMin / 64.0, 0.02);

  // The default format pads by a sixth of an em; a line feed starts a line below.
  Path padded;
  padded.AddString(u"H", arial, FontStyleRegular, 50, {10, 20}, false);
  EXPECT_NEAR(padded.GetBounds().X - b.X, 50 / 6.0, 0.02);
  Path two;
  two.AddString(u"H\nH", arial, FontStyleRegular, 50, {10, 20}, true);
  EXPECT_NEAR(two.GetBounds().Height - b.Height, 2355 * 50 / 2048.0, 0.05);
  // Bold is its own face, wider.
  Path bold;
  bold.AddString(u"H", arial, FontStyleBold, 50, {10, 20}, true);
  EXPECT_GT(bold.GetBounds().Width, b.Width + 1);
}

TEST(AddString, FilledTextInksInsideItsBounds) {
  Bitmap b(80, 60, PixelFormat24bppRGB);
  Graphics g(b);
  g.Clear(Color(255, 255, 255));
  Path p;
  p.AddString(u"H", FontFamily(u"Arial"), FontStyleRegular, 40, {5, 0}, true);
  g.FillPath(SolidBrush(Color(0, 0, 0)), p);
  g.Flush();
  const RectF r = p.GetBounds();
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if (b.GetPixel(x, y).GetR() < 128) {
        ++inked;
        EXPECT_TRUE(x >= r.X - 1 && x <= r.GetRight() + 1 && y >= r.Y - 1 && y <= r.GetBottom() + 1) << x << "," << y;
      }
  EXPECT_GT(inked, 100);
}

int Gray(const Bitmap& b, int x) { return b.GetPixel(x, 0).GetR(); }

TEST(Brushes, LinearGradientWrapsAndStops) {
  Bitmap b(100, 1, PixelFormat24bppRGB);
  Graphics g(b);
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  LinearGradientBrush ramp({0, 0}, {50, 0}, Color(0, 0, 0), Color(255, 255, 255));
  g.FillRectangle(ramp, {0, 0, 100, 1});
  g.Flush();
  EXPECT_NEAR(Gray(b, 25), 128, 3);
  EXPECT_NEAR(Gray(b, 60), Gray(b, 10), 2);  // tiled by default
  ramp.SetWrapMode(WrapMode::TileFlipX);
  g.FillRectangle(ramp, {0, 0, 100, 1});
  g.Flush();
  EXPECT_NEAR(Gray(b, 60), Gray(b, 39), 2);  // pixel centres 60.5 and 39.5 mirror
  EXPECT_THROW(ramp.SetWrapMode(WrapMode::Clamp), GdipError);

  const Color colours[] = {Color(0, 0, 0), Color(255, 255, 255), Color(0, 0, 0)};
  const float at[] = {0, 0.5f, 1};
  ramp.SetInterpolationColors(colours, at, 3);
  g.FillRectangle(ramp, {0, 0, 100, 1});
  g.Flush();
  EXPECT_GT(Gray(b, 25), 240);
  EXPECT_LT(Gray(b, 0), 20);
  const float bad[] = {0.2f, 0.5f, 1};
  EXPECT_THROW(ramp.SetInterpolationColors(colours, bad, 3), GdipError);
  EXPECT_FALSE(LinearGradientBrush({0, 0}, {1, 0}, Color(0, 0, 0, 0), Color(0, 0, 0)).IsOpaque());
}

// Shadings bring one stop per device pixel. Stops on a straight line
// between their neighbours go to cairo as one stretch; bends, hard steps
// and the ends stay, and the pixels are those of every stop.
TEST(Brushes, ManyStopsKeepTheirColours) {
  struct Case {
    const char* name;
    std::vector<float> at;
    std::vector<int> grey;
    int stops;  // handed to cairo
  };
  std::vector<Case> cases;
  Case ramp{"ramp", {}, {}, 2}, bend{"bend", {}, {}, 3};
  for (int i = 0; i <= 255; ++i) ramp.at.push_back(i / 255.0f), ramp.grey.push_back(i);
  for (int i = 0; i <= 254; ++i) bend.at.push_back(i / 254.0f), bend.grey.push_back(254 - 2 * std::abs(i - 127));
  cases.push_back(ramp);
  cases.push_back(bend);
  cases.push_back({"step", {0, 0.25f, 0.5f, 0.5f, 0.75f, 1}, {0, 0, 0, 255, 255, 255}, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Color> colours;
    for (int g : c.grey) colours.push_back(Color(g, g, g));
    LinearGradientBrush brush({0, 0}, {256, 0}, colours.front(), colours.back());
    brush.SetInterpolationColors(colours.data(), c.at.data(), colours.size());
    cairo_pattern_t* pattern = brush.MakePattern();
    int count = 0;
    cairo_pattern_get_color_stop_count(pattern, &count);
    cairo_pattern_destroy(pattern);
    EXPECT_EQ(count, c.stops);
    Bitmap b(256, 1, PixelFormat24bppRGB);
    Graphics g(b);
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.FillRectangle(brush, {0, 0, 256, 1});
    g.Flush();
    for (int x = 0; x < 256; ++x) {
      const double t = (x + 0.5) / 256;
      size_t i = 1;
      while (i + 1 < c.at.size() && c.at[i] < t) ++i;
      const double w = (t - c.at[i - 1]) / (c.at[i] - c.at[i - 1]);
      const double want = c.grey[i - 1] + w * (c.grey[i] - c.grey[i - 1]);
      EXPECT_NEAR(Gray(b, x), want, 2) << x;
    }
  }
}

TEST(Brushes, TextureRepeatsFromTheOriginUnderItsTransform) {
  Bitmap tile(2, 1, PixelFormat24bppRGB);
  tile.SetPixel(0, 0, Color(255, 0, 0));
  tile.SetPixel(1, 0, Color(0, 0, 255));
  TextureBrush brush(tile);
  Bitmap b(8, 1, PixelFormat24bppRGB);
  Graphics g(b);
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  g.FillRectangle(brush, {0, 0, 8, 1});
  g.Flush();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(b.GetPixel(x, 0), x % 2 ? Color(0, 0, 255) : Color(255, 0, 0)) << x;
  brush.TranslateTransform(1, 0);
  g.FillRectangle(brush, {0, 0, 8, 1});
  g.Flush();
  EXPECT_EQ(b.GetPixel(1, 0), Color(255, 0, 0));
}

TEST(ImageAttributes, WrapModeBeyondTheEdges) {
  Bitmap src(2, 1, PixelFormat24bppRGB);
  src.SetPixel(0, 0, Color(255, 0, 0));
  src.SetPixel(1, 0, Color(0, 0, 255));
  struct Case {
    WrapMode mode;
    Color at4;  // source x 2 (one past the right edge)
    Color at5;
  };
  const Case cases[] = {{WrapMode::Tile, Color(255, 0, 0), Color(0, 0, 255)},
                        {WrapMode::TileFlipXY, Color(0, 0, 255), Color(255, 0, 0)},
                        {WrapMode::Clamp, Color(0, 0, 0, 0), Color(0, 0, 0, 0)}};
  for (const Case& c : cases) {
    Bitmap dst(8, 1, PixelFormat32bppARGB);
    Graphics g(dst);
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    ImageAttributes a;
    a.SetWrapMode(c.mode);
    g.DrawImage(src, RectF{0, 0, 8, 1}, RectF{-2, 0, 8, 1}, Unit::Pixel, &a);
    g.Flush();
    EXPECT_EQ(dst.GetPixel(2, 0), Color(255, 0, 0)) << int(c.mode);
    EXPECT_EQ(dst.GetPixel(4, 0), c.at4) << int(c.mode);
    EXPECT_EQ(dst.GetPixel(5, 0), c.at5) << int(c.mode);
  }
}

}  // namespace
}  // namespace raster
