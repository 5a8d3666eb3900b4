#include "platform/raster/image_shelf.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/raster/bitmap.h"
#include "platform/raster/pixels.h"

namespace raster {

namespace {

thread_local ImageShelf* current = nullptr;

// Shelved copies live in blocks of their own, in 2 MB pages where the
// system has them: a page of images shelves tens of megabytes, which in
// 4 kB pages cost thousands of first-touch faults (on a virtual machine
// more than the copying). Images from a quarter block up get a block of
// their own, so that a block's unused end stays small.
constexpr size_t kBigPage = size_t{2} << 20;
constexpr size_t kBlockBytes = 2 * kBigPage;
constexpr size_t kAlign = 64;

const cairo_user_data_key_t kBlockKey{};

}  // namespace

struct ImageShelf::Block {
  uint8_t* base = nullptr;
  size_t size = 0;
  ~Block() {
    if (base) munmap(base, size);
  }
  // A mapping of at least the bytes, whole big pages on a big page's
  // boundary; base stays null when the system refuses it.
  explicit Block(size_t bytes) {
    const size_t want = (bytes + kBigPage - 1) / kBigPage * kBigPage;
    void* p = mmap(nullptr, want + kBigPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    auto* raw = static_cast<uint8_t*>(p);
    const size_t lead = (kBigPage - reinterpret_cast<uintptr_t>(raw) % kBigPage) % kBigPage;
    if (lead) munmap(raw, lead);
    if (kBigPage - lead) munmap(raw + lead + want, kBigPage - lead);
    base = raw + lead, size = want;
#ifdef MADV_HUGEPAGE
    madvise(base, size, MADV_HUGEPAGE);
#endif
  }
};

ImageShelf::ImageShelf() : outer_(current) { current = this; }

ImageShelf::~ImageShelf() { current = outer_; }

ImageShelf* ImageShelf::Current() { return current; }

cairo_surface_t* ImageShelf::NewSurface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  const size_t bytes = (size_t(stride) * size_t(height) + kAlign - 1) / kAlign * kAlign;
  const bool own = bytes >= kBlockBytes / 4;
  std::shared_ptr<Block> block = block_;
  if (own || !block || block->size - used_ < bytes) {
    block = std::make_shared<Block>(own ? bytes : kBlockBytes);
    if (!block->base) return nullptr;
    if (!own) block_ = block, used_ = 0;
  }
  const size_t at = own ? 0 : used_;
  cairo_surface_t* s = cairo_image_surface_create_for_data(block->base + at,
                                                          CAIRO_FORMAT_ARGB32, width, height, stride);
  // The surface keeps its block mapped, however long a bitmap of it lives.
  auto* keep = new std::shared_ptr<Block>(block);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kBlockKey, keep,
                                  [](void* p) { delete static_cast<std::shared_ptr<Block>*>(p); }) !=
          CAIRO_STATUS_SUCCESS) {
    delete keep;
    cairo_surface_destroy(s);
    return nullptr;
  }
  if (!own) used_ += bytes;
  return s;
}

std::optional<uint32_t> ImageShelf::Put(const Bitmap& image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
  if (bytes > kBudget - bytes_ || images_.size() >= UINT32_MAX) return std::nullopt;
  cairo_surface_t* to = NewSurface(w, h);
  std::shared_ptr<Bitmap> copy = to ? std::make_shared<Bitmap>(to) : std::make_shared<Bitmap>(w, h, PixelFormat32bppARGB);
  to = copy->Surface();
  cairo_surface_t* from = image.Surface();
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const bool alpha = image.GetPixelFormat() == PixelFormat32bppARGB;
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = &PixelAt(from, 0, y);
    uint32_t* out = &PixelAt(to, 0, y);
    if (!alpha) {
      for (int x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
    } else if (WithinAlpha(in, size_t(w))) {
      // Premultiplied pixels come back exactly from straight ARGB.
      std::memcpy(out, in, size_t(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) {
        // Straightened and premultiplied again, as a raw image in the
        // records is: a colour above its alpha does not come back.
        const uint32_t p = in[x], a = p >> 24;
        if (a == 0 || a == 255) {
          out[x] = a ? p : 0;
        } else {
          const uint32_t s = Unpremultiply(p);
          out[x] = Premultiply(a, s >> 16 & 0xFF, s >> 8 & 0xFF, s & 0xFF);
        }
      }
    }
  }
  cairo_surface_mark_dirty(to);
  bytes_ += bytes;
  images_.push_back(std::move(copy));
  return static_cast<uint32_t>(images_.size() - 1);
}

std::optional<uint32_t> ImageShelf::Keep(const std::shared_ptr<const Bitmap>& image) {
  if (!image || image->GetPixelFormat() != PixelFormat32bppARGB) return std::nullopt;
  if (const auto known = kept_.find(image.get()); known != kept_.end()) return known->second;
  const uint64_t bytes = uint64_t(image->GetWidth()) * uint64_t(image->GetHeight()) * 4;
  if (bytes < kKeptBytes || bytes > kBudget - bytes_ || images_.size() >= UINT32_MAX) return std::nullopt;
  bytes_ += bytes;
  images_.push_back(image);
  const auto place = static_cast<uint32_t>(images_.size() - 1);
  kept_.emplace(image.get(), place);
  return place;
}

std::shared_ptr<const Bitmap> ImageShelf::Get(uint32_t place) const {
  return place < images_.size() ? images_[place] : nullptr;
}

}  // namespace raster
