// A context whose pixels are a cairo image surface's buffer. Cairo keeps
// 0xAARRGGBB words in native order, premultiplied, which is the layout the
// raster backend draws.
#include "platform/gdi/cairo_dc.h"

#include <cairo.h>

#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/registry.h"

namespace gdi {

namespace {

// No memory context: no bitmap is selected into it, its pixels are the surface's.
class CairoSurfaceDC : public DC {
 public:
  CairoSurfaceDC(cairo_surface_t* surface, int dpi) : surface_(cairo_surface_reference(surface)), dpi_(dpi) {
    cairo_surface_flush(surface_);
  }
  ~CairoSurfaceDC() override {
    cairo_surface_mark_dirty(surface_);
    cairo_surface_destroy(surface_);
  }

  int DeviceCaps(int index) const override {
    const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    switch (index) {
      case TECHNOLOGY: return DT_RASDISPLAY;
      case HORZRES: case DESKTOPHORZRES: return w;
      case VERTRES: case DESKTOPVERTRES: return h;
      case HORZSIZE: return static_cast<int>(w * 25.4 / dpi_ + 0.5);
      case VERTSIZE: return static_cast<int>(h * 25.4 / dpi_ + 0.5);
      case LOGPIXELSX: case LOGPIXELSY: return dpi_;
      default: return ScreenDC().DeviceCaps(index);
    }
  }

  bool OwnSurface(Surface& s) const override {
    if (State().inPath) return false;
    s.base = cairo_image_surface_get_data(surface_);
    s.stride = cairo_image_surface_get_stride(surface_);
    s.width = cairo_image_surface_get_width(surface_);
    s.height = cairo_image_surface_get_height(surface_);
    return s.base && s.width > 0 && s.height > 0;
  }

  void MarkDirty() { cairo_surface_mark_dirty(surface_); }

 private:
  cairo_surface_t* surface_;
  int dpi_;
};

}  // namespace

HDC CreateCairoSurfaceDC(cairo_surface_t* surface, int dpi) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || dpi < 1 || dpi > 10000)
    return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0 || w > kMaxRasterSide || h > kMaxRasterSide) return nullptr;
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  auto dc = std::make_unique<CairoSurfaceDC>(surface, dpi);
  r.AddContext(dc.get());
  return dc.release();
}

bool MarkCairoSurfaceDirty(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  auto* c = r.Live(dc) ? dynamic_cast<CairoSurfaceDC*>(dc) : nullptr;
  if (!c) return false;
  c->MarkDirty();
  return true;
}

}  // namespace gdi
