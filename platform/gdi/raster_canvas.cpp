// A canvas on a bitmap: the pixels are copied into a 32-bit work bitmap of
// a memory context and written back, in the bitmap's own pixel format, when
// the canvas goes away.
#include <cstring>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/graphics/bitmap.h"

namespace gdi {

namespace {

class BitmapCanvasImpl : public Canvas {
 public:
  BitmapCanvasImpl(graphics::Bitmap& bitmap, HDC dc, HBITMAP work) : bitmap_(bitmap), work_(work) {
    SelectObject(dc, work_);
    SetHandle(dc);
    Surface s;
    SurfaceOf(*dc, s);
    const bool direct = bitmap.PixelFormat() == graphics::pf32bit;
    for (int y = 0; y < s.height; ++y) {
      uint32_t* row = s.Row(y);
      if (direct) {
        std::memcpy(row, bitmap.ScanLine(y), size_t(s.width) * 4);
      } else {
        // A whole row at a time: the words are already 0x..RRGGBB.
        bitmap.GetRow(y, row);
        for (int x = 0; x < s.width; ++x) row[x] |= 0xFF000000u;
      }
    }
  }

  ~BitmapCanvasImpl() override {
    HDC dc = Handle();
    SetHandle(nullptr);
    Surface s;
    if (SurfaceOf(*dc, s)) {
      const bool direct = bitmap_.PixelFormat() == graphics::pf32bit;
      for (int y = 0; y < s.height; ++y) {
        const uint32_t* row = s.Row(y);
        if (direct) {
          std::memcpy(bitmap_.ScanLine(y), row, size_t(s.width) * 4);
        } else {
          bitmap_.SetRow(y, row);
        }
      }
    }
    DeleteDC(dc);
    DeleteObject(work_);
  }

 private:
  graphics::Bitmap& bitmap_;
  HBITMAP work_;
};

}  // namespace

std::unique_ptr<Canvas> BitmapCanvas(graphics::Bitmap& bitmap) {
  if (bitmap.Empty()) throw CanvasError(std::string_view("Cannot draw on an empty bitmap"));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP work = CreateCompatibleBitmap(dc, bitmap.Width(), bitmap.Height());
  if (!work) {
    DeleteDC(dc);
    throw CanvasError(std::string_view("The bitmap is too large to draw on"));
  }
  return std::make_unique<BitmapCanvasImpl>(bitmap, dc, work);
}

}  // namespace gdi
