#include "platform/graphics/bitmap_samples.h"

#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace graphics {

std::unique_ptr<rtl::MemoryStream> BitmapToRGBSamples(const Bitmap& bitmap) {
  Bitmap copy(bitmap);
  copy.SetPixelFormat(pf24bit);
  const int width = copy.Width();
  std::string samples;
  samples.reserve(static_cast<size_t>(width) * 3 * copy.Height());
  for (int y = 0; y < copy.Height(); ++y) {
    const uint8_t* row = copy.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      samples += static_cast<char>(row[3 * x + 2]);
      samples += static_cast<char>(row[3 * x + 1]);
      samples += static_cast<char>(row[3 * x]);
    }
  }
  return std::make_unique<rtl::MemoryStream>(std::move(samples));
}

std::unique_ptr<rtl::MemoryStream> BitmapToMonoSamples(const Bitmap& bitmap) {
  Bitmap copy(bitmap);
  if (copy.PixelFormat() != pf1bit) copy.SetPixelFormat(pf1bit);
  const size_t rowBytes = (static_cast<size_t>(copy.Width()) + 7) / 8;
  std::string samples;
  samples.reserve(rowBytes * copy.Height());
  for (int y = 0; y < copy.Height(); ++y)
    samples.append(reinterpret_cast<const char*>(copy.ScanLine(y)), rowBytes);
  return std::make_unique<rtl::MemoryStream>(std::move(samples));
}

}  // namespace graphics
