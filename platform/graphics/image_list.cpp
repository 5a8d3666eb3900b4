#include "platform/graphics/image_list.h"

#include <algorithm>

namespace graphics {

ImageList::ImageList(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

ImageList::Entry ImageList::Fit(const Bitmap& image) const {
  Entry e{Bitmap(width_, height_, pf32bit), std::vector<bool>(size_t(width_) * size_t(height_), true)};
  const int w = std::min(width_, image.Width()), h = std::min(height_, image.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) e.pixels.SetPixel(x, y, image.Pixel(x, y));
  return e;
}

int ImageList::Add(const Bitmap& image, const Bitmap* mask) {
  Entry e = Fit(image);
  if (mask)
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Color m = mask->Pixel(x, y);  // clNone outside the mask: shows
        if (m != clNone && (m & 0xFFFFFF) != 0) e.opaque[size_t(y) * width_ + x] = false;
      }
  images_.push_back(std::move(e));
  return Count() - 1;
}

int ImageList::AddMasked(const Bitmap& image, Color transparent) {
  Entry e = Fit(image);
  const Color key = ColorToRGB(transparent);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if ((e.pixels.Pixel(x, y) & 0xFFFFFF) == key) e.opaque[size_t(y) * width_ + x] = false;
  images_.push_back(std::move(e));
  return Count() - 1;
}

void ImageList::Delete(int index) {
  if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}

Bitmap ImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return Bitmap();
  return images_[size_t(index)].pixels;
}

bool ImageList::Opaque(int index, int x, int y) const {
  if (index < 0 || index >= Count() || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return images_[size_t(index)].opaque[size_t(y) * width_ + x];
}

}  // namespace graphics
