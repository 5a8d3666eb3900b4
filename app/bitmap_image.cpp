#include "app/bitmap_image.h"

#include <cstring>

#include "platform/graphics/bitmap.h"

namespace app {

QImage ToQImage(const graphics::Bitmap& source) {
  const graphics::Bitmap* bitmap = &source;
  graphics::Bitmap converted;
  if (source.PixelFormat() != graphics::pf32bit) {
    converted = source;
    converted.SetPixelFormat(graphics::pf32bit);
    bitmap = &converted;
  }
  const int w = bitmap->Width(), h = bitmap->Height();
  // Both lay a pixel out as B, G, R, A in memory; the picture is opaque.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = image.scanLine(y);
    std::memcpy(row, bitmap->ScanLine(y), static_cast<size_t>(w) * 4);
    for (int x = 0; x < w; ++x) row[x * 4 + 3] = 0xFF;
  }
  return image;
}

}  // namespace app
