// Graphics on gdi contexts and borrowed cairo contexts.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/status.h"

namespace raster {
namespace {

constexpr int kW = 48, kH = 32;

// A memory context on a white 32-bit bitmap; freed with the test.
struct MemoryDC {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, kW, kH);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, reinterpret_cast<gdi::HGDIOBJ>(bitmap));
  MemoryDC() {
    const gdi::Rect all{0, 0, kW, kH};
    gdi::FillRect(dc, all, reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  }
  ~MemoryDC() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  uint32_t At(int x, int y) const { return gdi::GetPixel(dc, x, y); }  // 0x00BBGGRR
};

uint32_t Ref(Color c) { return uint32_t{c.GetR()} | uint32_t{c.GetG()} << 8 | uint32_t{c.GetB()} << 16; }

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
  return d;
}

Bitmap Picture() {
  Bitmap p(6, 4, PixelFormat24bppRGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) p.SetPixel(x, y, Color(uint8_t(40 * x), uint8_t(60 * y), 90));
  return p;
}

// Anti-aliased translucent curves, an opaque line and a picture.
void Scene(Graphics& g, bool smooth) {
  static const Bitmap picture = Picture();
  g.SetSmoothingMode(smooth ? SmoothingMode::AntiAlias : SmoothingMode::None);
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
  Path p;
  p.AddRectangle({4, 4, 20, 12});
  g.FillPath(SolidBrush(Color(0, 128, 0)), p);
  if (smooth) {
    Path curve;
    curve.AddBezier({10, 20}, {20, 0}, {30, 40}, {44, 12});
    curve.CloseFigure();
    g.FillPath(SolidBrush(Color(100, 0, 0, 255)), curve);
    g.DrawLine(Pen(Color(200, 0, 0), 1.5f), {2, 28}, {46, 22});
  }
  g.DrawImage(picture, RectF{30, 2, 12, 8});
}

TEST(Contexts, MemoryContextMatchesABitmap) {
  Bitmap bitmap(kW, kH, PixelFormat32bppRGB);
  {
    Graphics g(bitmap);
    g.Clear(Color(255, 255, 255));
    Scene(g, true);
  }
  MemoryDC mem;
  {
    Graphics g(mem.dc);
    Scene(g, true);
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_LE(Distance(mem.At(x, y), Ref(bitmap.GetPixel(x, y))), 1) << x << "," << y;
}

TEST(Contexts, MemoryContextBeyondTheScreenSizeAndUnderItsClip) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP page = gdi::CreateCompatibleBitmap(dc, 2100, 1600);  // larger than the reference screen
  gdi::HGDIOBJ old = gdi::SelectObject(dc, reinterpret_cast<gdi::HGDIOBJ>(page));
  gdi::IntersectClipRect(dc, 0, 0, 2060, 1600);
  {
    Graphics g(dc);
    g.FillRectangle(SolidBrush(Color(255, 0, 0)), {2040, 1550, 40, 10});
  }
  gdi::SelectClipRgn(dc, nullptr);
  EXPECT_EQ(gdi::GetPixel(dc, 2050, 1555), 0x0000FFu);
  EXPECT_EQ(gdi::GetPixel(dc, 2070, 1555), 0u);  // clipped: still the bitmap's black
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(page);
  gdi::DeleteDC(dc);
}

TEST(Contexts, CairoSurfaceContextAndBorrowedCairo) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_surface_flush(s);
  gdi::HDC dc = gdi::CreateCairoSurfaceDC(s);
  ASSERT_NE(dc, nullptr);
  {
    Graphics g(dc);
    Scene(g, true);
  }
  gdi::DeleteDC(dc);
  Bitmap bitmap(kW, kH, PixelFormat32bppRGB);
  {
    Graphics g(bitmap);
    g.Clear(Color(255, 255, 255));
    Scene(g, true);
  }
  const auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x, 4);
    return v;
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_LE(Distance(at(x, y) & 0xFFFFFF, bitmap.GetPixel(x, y).GetValue() & 0xFFFFFF), 1) << x << "," << y;

  // A borrowed context keeps its own transform under the world transform, and gets its state back.
  cairo_translate(cr, 10, 0);
  {
    Graphics g(cr);
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.FillRectangle(SolidBrush(Color(0, 0, 0)), {0, 0, 2, 2});
  }
  cairo_surface_flush(s);
  EXPECT_EQ(at(10, 0) & 0xFFFFFF, 0u);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  EXPECT_EQ(m.x0, 10);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

std::multiset<uint32_t> RecordTypes(const std::string& emf) {
  std::multiset<uint32_t> types;
  for (size_t at = 0; at + 8 <= emf.size();) {
    uint32_t type, size;
    std::memcpy(&type, emf.data() + at, 4);
    std::memcpy(&size, emf.data() + at + 4, 4);
    types.insert(type);
    if (size < 8) break;
    at += size;
  }
  return types;
}

TEST(Contexts, MetafileRecordsPathsImagesAndAlphaBlends) {
  // A frame of kW x kH pixels of the reference screen (0.01 mm).
  const gdi::Rect frame{0, 0, kW * 2540 / 96, kH * 2540 / 96};
  const auto record = [&](const std::function<void(Graphics&)>& draw) {
    gdi::HDC mf = gdi::CreateEnhMetaFileW(nullptr, &frame, u"test\0\0");
    {
      Graphics g(mf);
      draw(g);
    }
    return gdi::CloseEnhMetaFile(mf);
  };
  const std::string opaque = record([](Graphics& g) { Scene(g, false); });
  std::multiset<uint32_t> types = RecordTypes(opaque);
  EXPECT_EQ(types.count(gdi::EMR_FILLPATH), 1u);
  EXPECT_EQ(types.count(gdi::EMR_STRETCHDIBITS), 1u);
  EXPECT_EQ(types.count(gdi::EMR_ALPHABLEND), 0u);

  // Played back 1:1, it matches the same drawing on a raster context.
  MemoryDC played, drawn;
  ASSERT_TRUE(gdi::PlayEnhMetaFile(played.dc, opaque, {0, 0, kW, kH}));
  {
    Graphics g(drawn.dc);
    Scene(g, false);
  }
  EXPECT_EQ(drawn.At(10, 10), 0x008000u);
  EXPECT_EQ(drawn.At(41, 9), Ref(Picture().GetPixel(5, 3)));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_LE(Distance(played.At(x, y), drawn.At(x, y)), 1) << x << "," << y;

  // Alpha, gradients and anti-aliased translucent curves become ALPHABLEND.
  const std::string translucent = record([](Graphics& g) {
    g.FillRectangle(SolidBrush(Color(128, 255, 0, 0)), {0, 0, 10, 10});
    g.FillRectangle(LinearGradientBrush({0, 0}, {10, 0}, Color(0, 0, 0), Color(255, 255, 255)), {10, 0, 10, 10});
    Bitmap alpha(2, 2, PixelFormat32bppARGB);
    g.DrawImage(alpha, RectF{20, 0, 4, 4});
  });
  types = RecordTypes(translucent);
  EXPECT_EQ(types.count(gdi::EMR_ALPHABLEND), 3u);
  EXPECT_EQ(types.count(gdi::EMR_FILLPATH), 0u);
  MemoryDC shown;
  ASSERT_TRUE(gdi::PlayEnhMetaFile(shown.dc, translucent, {0, 0, kW, kH}));
  EXPECT_LE(Distance(shown.At(5, 5), 0x7F7FFF), 1);
}

TEST(Contexts, QuarterTurnedPictureOnAMetafileIsTurnedPixels) {
  const gdi::Rect frame{0, 0, kW * 2540 / 96, kH * 2540 / 96};
  const Bitmap picture = Picture();
  const auto draw = [&](Graphics& g) {
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    g.Clear(Color(255, 255, 255));
    g.TranslateTransform(20, 4);
    g.RotateTransform(90);
    g.DrawImage(picture, RectF{0, 0, 12, 8});  // lands at x 12..20, y 4..16
  };
  gdi::HDC mf = gdi::CreateEnhMetaFileW(nullptr, &frame, u"test\0\0");
  {
    Graphics g(mf);
    draw(g);
  }
  const std::string emf = gdi::CloseEnhMetaFile(mf);
  EXPECT_EQ(RecordTypes(emf).count(gdi::EMR_STRETCHDIBITS), 1u);
  MemoryDC played, drawn;
  ASSERT_TRUE(gdi::PlayEnhMetaFile(played.dc, emf, {0, 0, kW, kH}));
  {
    Graphics g(drawn.dc);
    draw(g);
  }
  // The picture's top-left pixel now sits at the top right of the area.
  EXPECT_EQ(drawn.At(19, 4), Ref(picture.GetPixel(0, 0)));
  EXPECT_EQ(drawn.At(12, 4), Ref(picture.GetPixel(0, 3)));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_LE(Distance(played.At(x, y), drawn.At(x, y)), 1) << x << "," << y;
}

TEST(Contexts, ClipsOnAMetafileAreClipPathsOrMasks) {
  const gdi::Rect frame{0, 0, kW * 2540 / 96, kH * 2540 / 96};
  const auto draw = [](Graphics& g, CombineMode second) {
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.SetClip(RectF{4, 4, 30, 20});
    g.SetClip(RectF{10, 10, 8, 8}, second);
    g.FillRectangle(SolidBrush(Color(0, 0, 200)), {0, 0, float(kW), float(kH)});
  };
  for (CombineMode mode : {CombineMode::Intersect, CombineMode::Exclude}) {
    gdi::HDC mf = gdi::CreateEnhMetaFileW(nullptr, &frame, u"test\0\0");
    {
      Graphics g(mf);
      draw(g, mode);
    }
    const std::string emf = gdi::CloseEnhMetaFile(mf);
    const std::multiset<uint32_t> types = RecordTypes(emf);
    // Intersections stay GDI clip paths; an excluded hole needs a rendered mask.
    EXPECT_EQ(types.count(gdi::EMR_SELECTCLIPPATH), mode == CombineMode::Intersect ? 2u : 0u);
    EXPECT_EQ(types.count(gdi::EMR_ALPHABLEND), mode == CombineMode::Intersect ? 0u : 1u);
    MemoryDC played, drawn;
    ASSERT_TRUE(gdi::PlayEnhMetaFile(played.dc, emf, {0, 0, kW, kH}));
    {
      Graphics g(drawn.dc);
      draw(g, mode);
    }
    EXPECT_EQ(drawn.At(12, 12), mode == CombineMode::Intersect ? 0xC80000u : 0xFFFFFFu);
    EXPECT_EQ(drawn.At(5, 5), mode == CombineMode::Intersect ? 0xFFFFFFu : 0xC80000u);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_LE(Distance(played.At(x, y), drawn.At(x, y)), 1) << x << "," << y;
  }
}

TEST(Contexts, DeadContextIsRefused) {
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::DeleteDC(dc);
  EXPECT_THROW({ Graphics g(dc); }, GdipError);
  EXPECT_THROW({ Graphics g(static_cast<gdi::DC*>(nullptr)); }, GdipError);
}

}  // namespace
}  // namespace raster
