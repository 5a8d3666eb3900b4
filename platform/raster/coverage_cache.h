#pragma once
// internal: the A8 coverage of small anti-aliased fills (glyphs above all),
// rasterised by FreeType's exact-area scan converter, which does a glyph
// in a fraction of the time cairo's 15-row sampler takes; and a cache of
// these coverages, as a page's text fills each glyph shape many times.
// Points go onto FreeType's 1/64-pixel grid with the translation rounded
// apart from the linear part, so a shape moved by whole pixels gives the
// same coverage moved: a kept coverage paints exactly what a fresh one
// would, and only the translation's phase (64 x 64 per pixel) keys it.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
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
  // The coverage of the path under the matrix (user to device space), kept
  // for the next fill of the same shape at the same phase; false when the
  // fill should be drawn by cairo: no antialiasing, a box past kMaxSide
  // pixels, coordinates out of range, a path FreeType cannot hold, or
  // another path under the same hash.
  bool Get(const Path& path, const cairo_matrix_t& matrix, bool antiAlias, Coverage& out);
  // The same coverage made afresh, not kept: the caller destroys out.mask.
  static bool Make(const Path& path, const cairo_matrix_t& matrix, bool antiAlias, Coverage& out);

  size_t Bytes() const { return bytes_; }
  size_t Entries() const { return entries_.size(); }

  // Larger shapes are rarely repeated and cairo fills them at a good rate.
  static constexpr int kMaxSide = 256;
  static constexpr int kPhasesX = 64, kPhasesY = 64;  // sub-pixel positions per pixel, each way

 private:
  struct Entry;
  void Clear();

  size_t maxBytes_;
  size_t bytes_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<Entry>> entries_;
};

}  // namespace raster
