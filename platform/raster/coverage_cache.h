#pragma once
// internal: the A8 coverage of small anti-aliased fills (glyphs above all),
// rasterised by FreeType's exact-area scan converter, which does a glyph
// in a fraction of the time cairo's 15-row sampler takes; and a cache of
// these coverages, as a page's text fills each glyph shape many times.
// Points go onto FreeType's 1/64-pixel grid with the translation rounded
// apart from the linear part, so a shape moved by whole pixels gives the
// same coverage moved. The translation's fraction is snapped to a coarse
// grid of phases (kPhasesX x kPhasesY a pixel) for glyph-like shapes, and
// fresh coverages are made at the snapped phase too: a kept coverage paints
// exactly what a fresh one would, and a page's glyphs land on few phases.
#include <cairo.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/raster/path.h"

namespace raster {

class CoverageCache {
 public:
  // Coverage kept up to about maxBytes (masks and path copies); past that
  // the cache starts empty again.
  explicit CoverageCache(size_t maxBytes = size_t{16} << 20);
  ~CoverageCache();
  CoverageCache(const CoverageCache&) = delete;
  CoverageCache& operator=(const CoverageCache&) = delete;

  // A8 coverage: width x height bytes, rows stride bytes apart (a multiple
  // of 4, as cairo's A8 surfaces have), placed at (x, y) in device pixels.
  struct Coverage {
    const uint8_t* bits = nullptr;
    int stride = 0, width = 0, height = 0;
    int x = 0, y = 0;
    std::vector<uint8_t> own;  // the bytes of a coverage made by Make
    // A cairo surface over the bytes (the caller destroys it; the bytes
    // must outlive it).
    cairo_surface_t* Surface() const;
  };
  // The coverage of the path under the matrix (user to device space), kept
  // for the next fill of the same shape at the same phase; false when the
  // fill should be drawn by cairo: no antialiasing, a box past kMaxSide
  // pixels, coordinates out of range, a path FreeType cannot hold, or
  // another path under the same hash. out.bits stays valid until the next
  // call.
  bool Get(const Path& path, const cairo_matrix_t& matrix, bool antiAlias, Coverage& out);
  // The same coverage made afresh, not kept (its bytes in out.own).
  static bool Make(const Path& path, const cairo_matrix_t& matrix, bool antiAlias, Coverage& out);

  // The cache the recordings played on this thread share: a document's
  // pages fill the same glyphs at the same sizes, so page after page finds
  // them kept. Bounded by kThreadBytes, and kept while the thread lives.
  static CoverageCache& ForThisThread();
  static constexpr size_t kThreadBytes = size_t{8} << 20;

  size_t Bytes() const { return bytes_; }
  size_t Entries() const { return entries_.size(); }
  // Fills served from kept coverages, and fills that made one.
  size_t Hits() const { return hits_; }
  size_t Misses() const { return misses_; }

  // Larger shapes are rarely repeated and cairo fills them at a good rate.
  static constexpr int kMaxSide = 256;
  // Sub-pixel positions per pixel, each way, of shapes that lie within
  // kCoarseReach pixels of their origin (glyphs, placed by the
  // translation; they move by at most 1/8 pixel). Other shapes keep the
  // 1/64-pixel grid their points are on.
  static constexpr int kPhasesX = 4, kPhasesY = 4;
  static constexpr int kCoarseReach = 128;

 private:
  struct Entry;
  void Clear();

  size_t maxBytes_;
  size_t bytes_ = 0;
  size_t hits_ = 0, misses_ = 0;
  std::unordered_map<uint64_t, Entry> entries_;
  // The shape hash of the path last filled at each address (see Get).
  static constexpr size_t kMaxShapes = 4096;
  std::unordered_map<const Path*, uint64_t> shapes_;
};

}  // namespace raster
