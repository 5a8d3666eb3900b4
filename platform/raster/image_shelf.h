#pragma once
// Images of a recording that is played in the process that makes it (a page
// recorded and at once drawn onto a canvas). While a shelf is open on the
// thread, an EMF+ recording without GDI records names its images by their
// place on the shelf rather than carrying their pixels, and the player takes
// them from there: the pixels are neither copied into the records nor read
// back. The shelved copy holds what a raw image's round trip through the
// records gives (straight ARGB, premultiplied again), so the picture is the
// same either way; a large image its owner hands over is kept itself. A
// recording that names shelved images is good only while its shelf is
// open; played without it, such an image is damaged data.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace raster {

class Bitmap;

class ImageShelf {
 public:
  // Opens the shelf on this thread until it is destroyed (shelves nest).
  ImageShelf();
  ~ImageShelf();
  ImageShelf(const ImageShelf&) = delete;
  ImageShelf& operator=(const ImageShelf&) = delete;

  // The innermost shelf open on this thread, or null.
  static ImageShelf* Current();
  // Shelves a copy of the image; its place, or none once the shelf holds
  // kBudget bytes of pixels (the image then goes into the records as before).
  std::optional<uint32_t> Put(const Bitmap& image);
  // Keeps the image itself, which its owner leaves unchanged from now on:
  // a large one with alpha (its pixels premultiplied ones, as drawing
  // leaves them, which the records would give back exactly) is neither
  // copied nor read. Its place (the same one for the same image again), or
  // none for a smaller image or one without alpha (Put copies those: a
  // copy costs little, and keeping them would hold the heap apart) and
  // once the shelf holds kBudget bytes.
  std::optional<uint32_t> Keep(const std::shared_ptr<const Bitmap>& image);
  // The image at the place; null for a place not on the shelf.
  std::shared_ptr<const Bitmap> Get(uint32_t place) const;

  static constexpr uint64_t kBudget = 1024ull << 20;
  static constexpr uint64_t kKeptBytes = 1ull << 20;  // the least Keep takes
  // The data kind of a bitmap object that names a shelved image (0 is raw
  // pixels, 1 a picture file); the place follows it.
  static constexpr uint32_t kShelvedKind = 0x5351;

 private:
  struct Block;
  // An ARGB32 surface of the size over the shelf's own memory; null when
  // none could be mapped.
  cairo_surface_t* NewSurface(int width, int height);

  std::vector<std::shared_ptr<const Bitmap>> images_;
  std::unordered_map<const Bitmap*, uint32_t> kept_;  // the places of the images kept
  std::shared_ptr<Block> block_;  // the block small images are cut from
  size_t used_ = 0;               // its bytes given out
  uint64_t bytes_ = 0;
  ImageShelf* outer_ = nullptr;
};

}  // namespace raster
