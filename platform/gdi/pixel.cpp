// Single pixels: recorded on recorders, read and written on bitmaps.

#include "platform/gdi/context_ops.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/raster.h"
#include "platform/graphics/color.h"

namespace gdi {

namespace {

// The device pixel under a logical point, null outside the surface or clip.
uint32_t* PixelAt(const DC& d, const Surface& s, int x, int y) {
  const Point p = d.ToDevicePoint(x, y);
  if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return nullptr;
  if (d.State().hasClip && !d.State().clip.Contains(p.x, p.y)) return nullptr;
  return s.Row(p.y) + (d.State().layout & LAYOUT_RTL ? s.width - 1 - p.x : p.x);
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  return WithDC(dc, CLR_INVALID, [&](DC& d) -> COLORREF {
    MetafileDC* m = d.AsMetafile();
    if (!m) {
      Surface s;
      if (!SurfaceOf(d, s)) return CLR_INVALID;
      uint32_t* px = PixelAt(d, s, x, y);
      if (!px) return CLR_INVALID;
      *px = PixelOf(color);
      return color & 0xFFFFFF;
    }
    EmfRecordBuilder b(EMR_SETPIXELV);
    b.I32(x).I32(y).U32(color & 0xFFFFFF);
    m->Record(b.Finish());
    const Point p = d.ToDevicePoint(x, y);
    m->AddBounds({p.x, p.y, p.x, p.y});
    return color & 0xFFFFFF;
  });
}

COLORREF GetPixel(HDC dc, int x, int y) {
  return WithDC(dc, CLR_INVALID, [&](DC& d) -> COLORREF {
    Surface s;
    if (d.AsMetafile() || !SurfaceOf(d, s)) return CLR_INVALID;
    const uint32_t* px = PixelAt(d, s, x, y);
    return px ? ColorOf(*px) : CLR_INVALID;
  });
}

HBITMAP CreateCompatibleBitmap(HDC dc, int cx, int cy) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (dc && !r.Live(dc)) return nullptr;
  if (cx <= 0 || cy <= 0 || cx > kMaxRasterSide || cy > kMaxRasterSide || int64_t{cx} * cy > kMaxRasterPixels)
    return nullptr;
  auto b = std::make_unique<BitmapObject>();
  b->width = cx;
  b->height = cy;
  b->bitCount = 32;
  const uint32_t image = static_cast<uint32_t>(int64_t{cx} * cy * 4);
  b->bmi = DibInfoHeader(cx, cy, 32, image);
  b->bits.assign(image, '\0');
  return r.Add(std::move(b));
}

COLORREF GetSysColor(int index) {
  // The one system-colour table, shared with the framework's colour values.
  if (index < 0 || index > 30) return 0;
  return static_cast<COLORREF>(graphics::ColorToRGB(static_cast<graphics::Color>(0xFF000000u | uint32_t(index))));
}

}  // namespace gdi
