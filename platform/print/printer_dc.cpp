// Printer contexts: drawing goes straight into the layer's pixels (cairo's
// premultiplied 0xAARRGGBB words, the raster backend's own layout), and the
// capabilities are the printer page's.
#include "platform/print/printer_dc.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/registry.h"
#include "platform/print/printers.h"

namespace print {

namespace {

class PrinterDC : public gdi::DC {
 public:
  PrinterDC(cairo_surface_t* layer, const PageGeometry& page)
      : layer_(layer ? cairo_surface_reference(layer) : nullptr), page_(page) {
    if (layer_) cairo_surface_flush(layer_);
  }
  ~PrinterDC() override {
    if (!layer_) return;
    cairo_surface_mark_dirty(layer_);
    cairo_surface_destroy(layer_);
  }

  int DeviceCaps(int index) const override {
    switch (index) {
      case gdi::TECHNOLOGY: return DT_RASPRINTER;
      case gdi::HORZRES: case gdi::DESKTOPHORZRES: return page_.printableWidth;
      case gdi::VERTRES: case gdi::DESKTOPVERTRES: return page_.printableHeight;
      case gdi::HORZSIZE: return Millimetres(page_.printableWidth);
      case gdi::VERTSIZE: return Millimetres(page_.printableHeight);
      case gdi::LOGPIXELSX: case gdi::LOGPIXELSY: return page_.dpi;
      case gdi::BITSPIXEL: return 32;
      case gdi::PLANES: return 1;
      case PHYSICALWIDTH: return page_.physicalWidth;
      case PHYSICALHEIGHT: return page_.physicalHeight;
      case PHYSICALOFFSETX: return page_.offsetX;
      case PHYSICALOFFSETY: return page_.offsetY;
      default: return 0;
    }
  }

  bool OwnSurface(gdi::Surface& s) const override {
    if (!layer_ || State().inPath) return false;
    drawn_ = true;  // whoever asks may draw
    s.base = cairo_image_surface_get_data(layer_);
    s.stride = cairo_image_surface_get_stride(layer_);
    s.width = cairo_image_surface_get_width(layer_);
    s.height = cairo_image_surface_get_height(layer_);
    return s.base && s.width > 0 && s.height > 0;
  }

  const PageGeometry& Page() const { return page_; }
  bool TakeDrawn() { return std::exchange(drawn_, false); }

 private:
  int Millimetres(int pixels) const { return static_cast<int>(pixels * 25.4 / page_.dpi + 0.5); }

  cairo_surface_t* layer_;
  PageGeometry page_;
  mutable bool drawn_ = false;
};

int Pixels(int hundredthsMm, int dpi) { return static_cast<int>(std::lround(hundredthsMm / 2540.0 * dpi)); }

}  // namespace

PageGeometry MakeGeometry(const PrinterCapabilities& caps, const DeviceMode& mode) {
  const Paper p = JobPaper(caps, mode);
  PageGeometry g;
  g.dpi = caps.dpi;
  g.physicalWidth = Pixels(p.width, g.dpi);
  g.physicalHeight = Pixels(p.length, g.dpi);
  g.offsetX = Pixels(p.left, g.dpi);
  g.offsetY = Pixels(p.top, g.dpi);
  g.printableWidth = std::max(1, Pixels(p.width - p.left - p.right, g.dpi));
  g.printableHeight = std::max(1, Pixels(p.length - p.top - p.bottom, g.dpi));
  return g;
}

gdi::HDC CreatePrinterLayerDC(cairo_surface_t* layer, const PageGeometry& page) {
  if (page.dpi < 1 || page.printableWidth < 1 || page.printableHeight < 1 ||
      page.printableWidth > gdi::kMaxRasterSide || page.printableHeight > gdi::kMaxRasterSide)
    return nullptr;
  if (layer && (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS ||
                cairo_surface_get_type(layer) != CAIRO_SURFACE_TYPE_IMAGE ||
                cairo_image_surface_get_format(layer) != CAIRO_FORMAT_ARGB32 ||
                cairo_image_surface_get_width(layer) != page.printableWidth ||
                cairo_image_surface_get_height(layer) != page.printableHeight))
    return nullptr;
  gdi::ObjectRegistry& r = gdi::ObjectRegistry::Get();
  gdi::RegistryLock guard(r.lock);
  auto dc = std::make_unique<PrinterDC>(layer, page);
  r.AddContext(dc.get());
  return dc.release();
}

gdi::HDC CreatePrinterDC() {
  std::u16string name = SelectedPrinter();
  if (name.empty()) name = DefaultPrinter();
  if (name.empty()) return nullptr;
  std::optional<PrinterCapabilities> caps = PrinterCaps(name);
  if (!caps) return nullptr;
  const DeviceMode* selected = PrinterDeviceMode();
  const DeviceMode mode = selected && SelectedPrinter() == name ? *selected : DeviceMode{};
  return CreatePrinterLayerDC(nullptr, MakeGeometry(*caps, mode));
}

int Escape(gdi::HDC dc, int escape, int, const void*, void* out) {
  gdi::ObjectRegistry& r = gdi::ObjectRegistry::Get();
  gdi::RegistryLock guard(r.lock);
  const auto* printer = r.Live(dc) ? dynamic_cast<const PrinterDC*>(dc) : nullptr;
  if (!printer || escape != GETPRINTINGOFFSET) return 0;
  if (!out) return -1;
  *static_cast<gdi::Point*>(out) = gdi::Point{printer->Page().offsetX, printer->Page().offsetY};
  return 1;
}

bool TakeLayerDrawn(gdi::HDC dc) {
  gdi::ObjectRegistry& r = gdi::ObjectRegistry::Get();
  gdi::RegistryLock guard(r.lock);
  auto* printer = r.Live(dc) ? dynamic_cast<PrinterDC*>(dc) : nullptr;
  return printer && printer->TakeDrawn();
}

}  // namespace print
