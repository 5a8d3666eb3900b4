// A canvas on a bitmap: the pixels are copied into a top-down 32-bit work
// bitmap of a memory context and written back, in the bitmap's own pixel
// format, when the canvas goes away.
#include <cstring>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/registry.h"
#include "platform/graphics/bitmap.h"

namespace gdi {

namespace {

class BitmapCanvasImpl : public Canvas {
 public:
  // The work bitmap already holds the bitmap's pixels.
  BitmapCanvasImpl(graphics::Bitmap& bitmap, HDC dc, HBITMAP work) : bitmap_(bitmap), work_(work) {
    SelectObject(dc, work_);
    SetHandle(dc);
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
  const int width = bitmap.Width(), height = bitmap.Height();
  if (width > kMaxRasterSide || height > kMaxRasterSide || int64_t{width} * height > kMaxRasterPixels)
    throw CanvasError(std::string_view("The bitmap is too large to draw on"));
  // A top-down 32-bit work bitmap made from the pixels in one pass: drawing
  // may then reach its rows directly.
  const size_t rowBytes = size_t(width) * 4;
  auto work = std::make_unique<BitmapObject>();
  work->width = width;
  work->height = -height;
  work->bitCount = 32;
  work->bmi = DibInfoHeader(width, -height, 32, static_cast<uint32_t>(rowBytes * height));
  work->bits.reserve(rowBytes * height);
  const bool direct = bitmap.PixelFormat() == graphics::pf32bit;
  std::vector<uint32_t> row(direct ? 0 : size_t(width));
  for (int y = 0; y < height; ++y) {
    if (direct) {
      work->bits.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), rowBytes);
    } else {
      // A whole row at a time: the words are already 0x..RRGGBB.
      bitmap.GetRow(y, row.data());
      for (uint32_t& p : row) p |= 0xFF000000u;
      work->bits.append(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP handle;
  {
    ObjectRegistry& r = ObjectRegistry::Get();
    RegistryLock guard(r.lock);
    handle = r.Add(std::move(work));
  }
  return std::make_unique<BitmapCanvasImpl>(bitmap, dc, handle);
}

}  // namespace gdi
