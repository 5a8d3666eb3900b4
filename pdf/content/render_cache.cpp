#include "pdf/content/render_cache.h"

#include "pdf/core/pd_document.h"
#include "platform/raster/bitmap.h"

namespace pdf {

TgtRenderCache::TgtRenderCache() = default;
TgtRenderCache::~TgtRenderCache() = default;

TgtRenderCache* TgtRenderCache::Of(TgtPDDocument* Doc) {
  if (!Doc) return nullptr;
  auto* cache = dynamic_cast<TgtRenderCache*>(Doc->RenderCache());
  if (!cache) {
    auto made = std::make_unique<TgtRenderCache>();
    cache = made.get();
    Doc->SetRenderCache(std::move(made));
  }
  return cache;
}

std::shared_ptr<const raster::Bitmap> TgtRenderCache::FindImage(const ImageKey& K) {
  const auto found = images_.find(K);
  if (found == images_.end()) return nullptr;
  usedImages_.splice(usedImages_.begin(), usedImages_, found->second);
  return found->second->picture;
}

void TgtRenderCache::AddImage(const ImageKey& K, std::shared_ptr<const raster::Bitmap> Picture) {
  if (!Picture) return;
  const size_t bytes = static_cast<size_t>(Picture->GetWidth()) * static_cast<size_t>(Picture->GetHeight()) * 4;
  if (bytes > kMaxImageBytes / 4 || images_.contains(K)) return;
  usedImages_.push_front({K, std::move(Picture), bytes});
  images_.emplace(K, usedImages_.begin());
  imageBytes_ += bytes;
  while (imageBytes_ > kMaxImageBytes) {
    imageBytes_ -= usedImages_.back().bytes;
    images_.erase(usedImages_.back().key);
    usedImages_.pop_back();
  }
}

}  // namespace pdf
