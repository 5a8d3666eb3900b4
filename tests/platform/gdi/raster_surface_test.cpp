// Surfaces drawn on: bitmaps of every DIB format selected into a memory
// context, and cairo image surfaces owned by a caller.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_play.h"

namespace gdi {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF;

// An all-white DIB of the format, bottom-up, with a palette white, red,
// black for the palette formats (white and black for one bit).
HBITMAP WhiteDib(int w, int h, uint16_t bits) {
  std::string bmi(40, '\0');
  const uint32_t size = 40;
  const uint16_t planes = 1;
  std::memcpy(&bmi[0], &size, 4);
  std::memcpy(&bmi[4], &w, 4);
  std::memcpy(&bmi[8], &h, 4);
  std::memcpy(&bmi[12], &planes, 2);
  std::memcpy(&bmi[14], &bits, 2);
  std::vector<uint32_t> palette;
  if (bits == 1) palette = {0xFFFFFF, 0x000000};
  else if (bits <= 8) palette = {0xFFFFFF, 0xFF0000, 0x000000};
  if (!palette.empty()) {
    const uint32_t used = static_cast<uint32_t>(palette.size());
    std::memcpy(&bmi[32], &used, 4);
    bmi.append(reinterpret_cast<const char*>(palette.data()), palette.size() * 4);
  }
  const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  // Index 0 is white; direct formats are all ones.
  const std::string pixels(stride * size_t(h), bits <= 8 ? '\0' : static_cast<char>(0xFF));
  return CreateDIBitmap(bmi, pixels);
}

struct Target {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  Target() {
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
  }
  ~Target() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

TEST(RasterSurfaces, BitmapsOfEveryFormatAreDrawnOnInTheirOwnFormat) {
  struct Case {
    uint16_t bits;
    COLORREF red;  // what red becomes in the format
  };
  const Case cases[] = {{1, kBlack}, {4, kRed}, {8, kRed}, {16, kRed}, {24, kRed}};
  for (const Case& c : cases) {
    HBITMAP dib = WhiteDib(6, 6, c.bits);
    ASSERT_NE(dib, nullptr) << c.bits;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite) << c.bits;
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    Rectangle(dc, 1, 1, 6, 6);
    EXPECT_EQ(GetPixel(dc, 2, 2), kRed) << c.bits << " drawn in full colour while selected";

    // Read as a source while still selected, then after it left the context.
    Target during, after;
    BitBlt(during.dc, 0, 0, 6, 6, dc, 0, 0, SRCCOPY);
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DeleteObject(red);
    DeleteDC(dc);
    HDC again = CreateCompatibleDC(nullptr);
    SelectObject(again, dib);
    BitBlt(after.dc, 0, 0, 6, 6, again, 0, 0, SRCCOPY);
    for (const Target* t : {&during, &after}) {
      EXPECT_EQ(GetPixel(t->dc, 2, 2), c.red) << c.bits;
      EXPECT_EQ(GetPixel(t->dc, 0, 0), kWhite) << c.bits;
    }
    if (c.bits == 8) {
      // Bottom-up bits of 8 bytes a row: row 4 from the top is the second; red is index 1.
      EXPECT_EQ(dib->bits[8 + 2], 1);
      EXPECT_EQ(dib->bits[dib->bits.size() - 8], 0) << "top row stays white";
    }
    DeleteDC(again);
    DeleteObject(dib);
  }
}

TEST(RasterSurfaces, CairoImageSurfacesAreDrawnOnInPlace) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_surface_flush(surface);

  HDC dc = CreateCairoSurfaceDC(surface, 300);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 20);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 10);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(dc, red);
  SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  Rectangle(dc, 2, 2, 10, 8);
  EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
  // Metafiles play onto the surface like onto any bitmap.
  const Rect frame{0, 0, 529, 265};  // 20 x 10 pixels of the reference screen
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"");
  SelectObject(rec, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Rectangle(rec, 12, 2, 18, 8);
  const std::string emf = CloseEnhMetaFile(rec);
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, {0, 0, 20, 10}));
  EXPECT_EQ(GetPixel(dc, 14, 5), kBlack);
  EXPECT_TRUE(MarkCairoSurfaceDirty(dc));
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DeleteObject(red);
  EXPECT_TRUE(DeleteDC(dc));

  // The surface outlives the context and holds the drawing; cairo goes on drawing on it.
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return v;
  };
  EXPECT_EQ(at(3, 3), 0xFFFF0000u);
  EXPECT_EQ(at(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(at(10, 3), 0xFFFFFFFFu) << "right edge excluded";
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  EXPECT_EQ(at(0, 0), 0xFF0000FFu);
  cairo_destroy(cr);

  cairo_surface_t* alphaOnly = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  EXPECT_EQ(CreateCairoSurfaceDC(alphaOnly), nullptr);
  EXPECT_EQ(CreateCairoSurfaceDC(surface, 0), nullptr);
  EXPECT_EQ(CreateCairoSurfaceDC(nullptr), nullptr);
  EXPECT_FALSE(MarkCairoSurfaceDirty(nullptr));
  cairo_surface_destroy(alphaOnly);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace gdi
