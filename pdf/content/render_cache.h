#pragma once
// What the render devices keep for a whole document, held by the document
// (TgtPDDocument::RenderCache) and keyed by object, never by the page:
// pages drop their parsed state between uses.
//
// Decoded images, so that an image object drawn again (in each cell of a
// tiling pattern, by every page of a file that repeats a logo or a figure)
// is inflated, converted and reduced once. Only pictures that are the same
// wherever they are drawn come here (TgtPDImage::SameInEveryDrawing). The
// ones asked for last are kept, up to kMaxImageBytes of pixels; a holder of
// one let go keeps it meanwhile.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "pdf/core/object.h"

namespace raster {
class Bitmap;
}

namespace pdf {

class TgtPDDocument;

class TgtRenderCache : public TgtObject {
 public:
  // An image stream's object and generation, and the reduction factors
  // its picture was decoded with.
  struct ImageKey {
    int32_t objNum = -1, genNum = 0, reduceX = 1, reduceY = 1;
    auto operator<=>(const ImageKey&) const = default;
  };

  static constexpr size_t kMaxImageBytes = size_t{8} << 20;

  TgtRenderCache();
  ~TgtRenderCache() override;

  // The document's cache, made on first use; nullptr without a document.
  static TgtRenderCache* Of(TgtPDDocument* Doc);

  // nullptr when not kept.
  std::shared_ptr<const raster::Bitmap> FindImage(const ImageKey& K);
  // Keeps Picture (nullptr keeps nothing) unless it alone would take a
  // quarter of kMaxImageBytes.
  void AddImage(const ImageKey& K, std::shared_ptr<const raster::Bitmap> Picture);
  size_t ImageBytes() const { return imageBytes_; }
  size_t ImageCount() const { return images_.size(); }

 private:
  struct HeldImage {
    ImageKey key;
    std::shared_ptr<const raster::Bitmap> picture;
    size_t bytes = 0;
  };
  std::list<HeldImage> usedImages_;  // the picture asked for last first
  std::map<ImageKey, std::list<HeldImage>::iterator> images_;
  size_t imageBytes_ = 0;
};

}  // namespace pdf
