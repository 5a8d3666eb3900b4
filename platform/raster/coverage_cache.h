#pragma once
// internal: the coverage of filled paths kept for fills of the same path
// again, as a page's text fills each glyph shape many times. A fill under
// the same linear transform (compared exactly) whose translation lands on
// the same phase reuses the A8 coverage and only composites it. The phase
// is cairo's own grid (1/256 pixel), so a reused coverage paints what a
// direct fill paints; coarser phases (an eighth of a pixel) moved text
// edges enough that a page drawn partly through the cache and partly
// directly no longer matched itself.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/raster/path.h"

namespace raster {

class CoverageCache {
 public:
  // Coverage kept up to about maxBytes (masks and path copies); past that
  // the cache starts empty again.
  explicit CoverageCache(size_t maxBytes = size_t{8} << 20);
  ~CoverageCache();
  CoverageCache(const CoverageCache&) = delete;
  CoverageCache& operator=(const CoverageCache&) = delete;

  struct Coverage {
    cairo_surface_t* mask = nullptr;  // A8, owned by the cache
    int x = 0, y = 0;                 // its upper left in device pixels
  };
  // The coverage of the path under the matrix (user to device space), made
  // on its second use; false when the fill should be drawn directly: its
  // first use, no
  // antialiasing, a box past kMaxSide pixels, coordinates out of range, or
  // another path under the same hash.
  bool Get(const Path& path, const cairo_matrix_t& matrix, bool antiAlias, Coverage& out);

  size_t Bytes() const { return bytes_; }
  size_t Entries() const { return entries_.size(); }

  // Larger shapes are rarely repeated and cairo fills them at a good rate.
  static constexpr int kMaxSide = 256;
  static constexpr int kPhasesX = 256, kPhasesY = 256;  // sub-pixel positions per pixel, each way

 private:
  struct Entry;
  void Clear();

  size_t maxBytes_;
  size_t bytes_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<Entry>> entries_;
  std::unordered_set<uint64_t> seen_;  // keys met once, not kept yet
  static constexpr size_t kSeenBytes = 32;
};

}  // namespace raster
