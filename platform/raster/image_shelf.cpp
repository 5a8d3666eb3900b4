#include "platform/raster/image_shelf.h"

#include "platform/raster/bitmap.h"
#include "platform/raster/pixels.h"

namespace raster {

namespace {
thread_local ImageShelf* current = nullptr;
}

ImageShelf::ImageShelf() : outer_(current) { current = this; }

ImageShelf::~ImageShelf() { current = outer_; }

ImageShelf* ImageShelf::Current() { return current; }

std::optional<uint32_t> ImageShelf::Put(const Bitmap& image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
  if (bytes > kBudget - bytes_ || images_.size() >= UINT32_MAX) return std::nullopt;
  auto copy = std::make_shared<Bitmap>(w, h, PixelFormat32bppARGB);
  cairo_surface_t* from = image.Surface();
  cairo_surface_t* to = copy->Surface();
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const bool alpha = image.GetPixelFormat() == PixelFormat32bppARGB;
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = &PixelAt(from, 0, y);
    uint32_t* out = &PixelAt(to, 0, y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = in[x];
      const uint32_t a = p >> 24;
      if (!alpha) {
        out[x] = p | 0xFF000000u;
      } else if (a == 0 || a == 255) {
        out[x] = a ? p : 0;
      } else {
        // Straightened and premultiplied again, as a raw image in the
        // records is: low alphas do not give every colour back.
        const uint32_t s = Unpremultiply(p);
        out[x] = Premultiply(a, s >> 16 & 0xFF, s >> 8 & 0xFF, s & 0xFF);
      }
    }
  }
  cairo_surface_mark_dirty(to);
  bytes_ += bytes;
  images_.push_back(std::move(copy));
  return static_cast<uint32_t>(images_.size() - 1);
}

std::shared_ptr<const Bitmap> ImageShelf::Get(uint32_t place) const {
  return place < images_.size() ? images_[place] : nullptr;
}

}  // namespace raster
