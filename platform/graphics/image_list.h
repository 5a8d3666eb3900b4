#pragma once
// A list of small pictures of one size, each with the pixels that stay
// transparent when it is drawn: given by a mask bitmap (non-black pixels of
// the mask are transparent) or by a transparent colour.
#include <vector>

#include "platform/graphics/bitmap.h"

namespace graphics {

class ImageList {
 public:
  // Sizes below 1 become 1.
  ImageList(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }

  // Appends the picture (cut or widened to the list's size with white),
  // transparent where the mask is not black; no mask: nothing transparent.
  // The index of the new image.
  int Add(const Bitmap& image, const Bitmap* mask = nullptr);
  // Appends the picture, transparent where it has the colour.
  int AddMasked(const Bitmap& image, Color transparent);
  void Delete(int index);
  void Clear() { images_.clear(); }

  // The image's pixels (32-bit); an empty bitmap for a bad index.
  Bitmap Image(int index) const;
  // Whether the pixel shows; false outside the image or for a bad index.
  bool Opaque(int index, int x, int y) const;

 private:
  struct Entry {
    Bitmap pixels;
    std::vector<bool> opaque;  // row by row
  };
  Entry Fit(const Bitmap& image) const;

  int width_, height_;
  std::vector<Entry> images_;
};

}  // namespace graphics
