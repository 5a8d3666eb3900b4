// Text on pixels beyond plain glyphs: outlines collected in a path, and
// the slant a face without an italic style is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gdi/dc.h"

namespace gdi {
namespace {

[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

struct Board {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  int w, h;
  Board(int width, int height, const char16_t* face, bool italic) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    LogFont lf;
    lf.lfHeight = -48;
    lf.lfItalic = italic;
    lf.SetFaceName(face);
    font = CreateFontIndirect(lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Board() {
    SelectObject(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    DeleteObject(font);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  int Red(int x, int y) const { return static_cast<int>(GetPixel(dc, x, y) & 0xFF); }
};

TEST(RasterGlyphs, TextInAPathFillsLikeTheRenderedGlyphs) {
  Board drawn(160, 80, u"Arial", false), filled(160, 80, u"Arial", false);
  TextOutW(drawn.dc, 10, 10, u"Hg&");
  BeginPath(filled.dc);
  TextOutW(filled.dc, 10, 10, u"Hg&");
  EndPath(filled.dc);
  SelectObject(filled.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  SelectObject(filled.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetPolyFillMode(filled.dc, WINDING);
  ASSERT_TRUE(FillPath(filled.dc));
  int ink = 0, differing = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      // Only pixels the grey glyph covers clearly in or out are compared.
      const int r = drawn.Red(x, y);
      if (r > 40 && r < 215) continue;
      const bool dark = r <= 40;
      ink += dark;
      differing += dark != (filled.Red(x, y) == 0);
    }
  EXPECT_GT(ink, 400);
  EXPECT_LT(differing, ink / 50);
}

// The mean ink column of a row band.
double InkCentre(const Board& b, int top, int bottom) {
  double sum = 0, n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < b.w; ++x) {
      const int k = 255 - b.Red(x, y);
      sum += k * x;
      n += k;
    }
  return n ? sum / n : -1;
}

TEST(RasterGlyphs, ItalicWithoutAnItalicFaceIsSlanted) {
  // The pinned DejaVu Sans has no oblique style: it is made by slanting.
  Board upright(80, 80, u"DejaVu Sans", false), slanted(80, 80, u"DejaVu Sans", true);
  for (Board* b : {&upright, &slanted}) TextOutW(b->dc, 30, 10, u"l");
  const double uprightLean = InkCentre(upright, 12, 25) - InkCentre(upright, 45, 58);
  const double slantedLean = InkCentre(slanted, 12, 25) - InkCentre(slanted, 45, 58);
  EXPECT_NEAR(uprightLean, 0, 0.5);
  EXPECT_GT(slantedLean, 4);
}

}  // namespace
}  // namespace gdi
