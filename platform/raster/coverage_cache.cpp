#include "platform/raster/coverage_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace raster {

struct CoverageCache::Entry {
  std::vector<PointF> points;
  std::vector<uint8_t> types;
  FillMode mode;
  bool coarse;
  double linear[4];
  int phaseX, phaseY;
  std::vector<uint8_t> mask;
  int stride, width, height;
  int x, y;  // the mask's upper left less the translation's whole pixels
};

CoverageCache::CoverageCache(size_t maxBytes) : maxBytes_(maxBytes) {}
CoverageCache::~CoverageCache() = default;

void CoverageCache::Clear() {
  entries_.clear();
  shapes_.clear();
  bytes_ = 0;
}

CoverageCache& CoverageCache::ForThisThread() {
  thread_local CoverageCache cache(kThreadBytes);
  return cache;
}

cairo_surface_t* CoverageCache::Coverage::Surface() const {
  return cairo_image_surface_create_for_data(const_cast<uint8_t*>(bits), CAIRO_FORMAT_A8, width, height, stride);
}

namespace {

// A multiply-xorshift step: the key is hashed on every fill, and the
// shape's points are most of it.
inline uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (; size >= 8; size -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = Mix(h, w);
  }
  if (size) {
    uint64_t w = 0;
    std::memcpy(&w, p, size);
    h = Mix(h, w ^ uint64_t{size} << 56);
  }
  return h;
}

// Whole pixels and the phase (0 to phases - 1) of a translation.
bool Split(double t, int phases, long& whole, int& phase) {
  if (!std::isfinite(t) || std::fabs(t) > 1e7) return false;
  const double q = std::round(t * phases);
  const double w = std::floor(q / phases);
  whole = static_cast<long>(w);
  phase = static_cast<int>(q - w * phases);
  return true;
}

// A phase in FreeType's 1/64 pixels.
int Sixty4ths(int phase, int phases) { return (2 * 64 * phase + phases) / (2 * phases); }

// Halves away from zero, as lround, without its library call: a page
// rounds a few million points.
long Round(double v) { return static_cast<long>(v < 0 ? v - 0.5 : v + 0.5); }

// One FreeType library per thread: pages render on parallel threads, and a
// library is not to be shared between them.
FT_Library ThreadLibrary() {
  struct Holder {
    FT_Library lib = nullptr;
    Holder() {
      if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~Holder() {
      if (lib) FT_Done_FreeType(lib);
    }
  };
  thread_local Holder holder;
  return holder.lib;
}

// The shape's figures as FreeType contours in 26.6 pixels under the linear
// part, before the phase; the buffers are reused from fill to fill.
struct Outline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  long x0, y0, x1, y1;  // the points' bounds
};

// False when FreeType is not to draw the path (the caller falls back to
// cairo).
bool Convert(const Path& path, const double (&l)[4], Outline& o) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  if (pts.empty() || pts.size() > SHRT_MAX || types.size() != pts.size()) return false;
  const size_t n = pts.size();
  o.points.resize(n), o.tags.resize(n);
  o.ends.clear();
  // Every point of the path is one point of the outline. Coordinates are
  // rounded before the phase joins: the same shape at another whole pixel
  // lands on the same grid points.
  long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
  for (size_t i = 0; i < n; ++i) {
    const double x = 64 * (l[0] * pts[i].X + l[2] * pts[i].Y), y = 64 * (l[1] * pts[i].X + l[3] * pts[i].Y);
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return false;
    const long fx = Round(x), fy = Round(y);
    x0 = std::min(x0, fx), x1 = std::max(x1, fx), y0 = std::min(y0, fy), y1 = std::max(y1, fy);
    o.points[i] = {fx, fy};
  }
  o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1;
  // Control points bound the curves; a shape past the mask's size is
  // cairo's whatever its phase.
  if (x1 - x0 > 64L * CoverageCache::kMaxSide || y1 - y0 > 64L * CoverageCache::kMaxSide) return false;
  // Figures as cairo takes them (AppendPathToCairo): a curve's three
  // points follow its kind at the first; a figure ends at a close mark or
  // the next start. A figure that goes on after its close mark is left to
  // cairo.
  bool closed = true;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t kind = types[i] & PathPointTypeMask;
    if (kind == PathPointTypeStart) {
      if (!closed) o.ends.push_back(static_cast<short>(i - 1));
      o.tags[i] = FT_CURVE_TAG_ON;
      closed = false;
    } else {
      if (closed) return false;
      if (kind == PathPointTypeBezier && i + 2 < n) {
        o.tags[i] = o.tags[i + 1] = FT_CURVE_TAG_CUBIC;
        i += 2;
      }
      o.tags[i] = FT_CURVE_TAG_ON;
    }
    if (types[i] & PathPointTypeCloseSubpath) {
      o.ends.push_back(static_cast<short>(i));
      closed = true;
    }
  }
  if (!closed) o.ends.push_back(static_cast<short>(n - 1));
  return true;
}

// Shapes placed by their translation, as glyphs are (points about their
// origin), take the coarse phase grid. A page's own paths, whose points
// carry their place, all share one translation: snapping would gain no
// repeats and would only move small fills apart from the large fills cairo
// draws in place.
bool Coarse(const Outline& o) {
  const long reach = 64L * CoverageCache::kCoarseReach;
  return o.x0 >= -reach && o.x1 <= reach && o.y0 >= -reach && o.y1 <= reach;
}

struct Mask {
  std::vector<uint8_t> bits;
  int stride, width, height;
  int x, y;  // upper left in whole pixels from the translation
};

// The outline's coverage with the phase (in 1/64 pixel) added.
bool Rasterize(Outline& o, FillMode mode, int phaseX, int phaseY, Mask& out) {
  auto floorDiv = [](long v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); };
  const long px0 = floorDiv(o.x0 + phaseX), py0 = floorDiv(o.y0 + phaseY);
  const long px1 = -floorDiv(-(o.x1 + phaseX)), py1 = -floorDiv(-(o.y1 + phaseY));
  const long w = std::max(1L, px1 - px0), h = std::max(1L, py1 - py0);
  if (w > CoverageCache::kMaxSide || h > CoverageCache::kMaxSide) return false;
  FT_Library lib = ThreadLibrary();
  if (!lib) return false;

  // FreeType's y axis points up, from the bitmap's lower edge. The outline
  // is made afresh for each call: placed where it lies.
  const long dx = phaseX - px0 * 64, dy = (py0 + h) * 64 - phaseY;
  for (FT_Vector& q : o.points) q = {q.x + dx, dy - q.y};
  const int stride = static_cast<int>((w + 3) & ~3L);
  out.bits.assign(size_t(stride) * h, 0);
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(o.ends.size());
  outline.n_points = static_cast<short>(o.points.size());
  outline.points = o.points.data();
  outline.tags = o.tags.data();
  outline.contours = o.ends.data();
  outline.flags = mode == FillMode::Alternate ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  target.pitch = stride;
  target.buffer = out.bits.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Raster_Params params{};
  params.target = &target;
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA;
  if (FT_Outline_Render(lib, &outline, &params) != 0) return false;
  out.stride = stride, out.width = static_cast<int>(w), out.height = static_cast<int>(h);
  out.x = static_cast<int>(px0), out.y = static_cast<int>(py0);
  return true;
}

struct Placement {
  long wholeX, wholeY;
  int phaseX, phaseY;
  double linear[4];
};

// The translation split on the coarse or the fine grid.
bool Place(const cairo_matrix_t& m, bool coarse, Placement& p) {
  const int nx = coarse ? CoverageCache::kPhasesX : 64, ny = coarse ? CoverageCache::kPhasesY : 64;
  if (!Split(m.x0, nx, p.wholeX, p.phaseX) || !Split(m.y0, ny, p.wholeY, p.phaseY)) return false;
  p.linear[0] = m.xx, p.linear[1] = m.yx, p.linear[2] = m.xy, p.linear[3] = m.yy;
  return true;
}

int Phase64X(const Placement& p, bool coarse) { return coarse ? Sixty4ths(p.phaseX, CoverageCache::kPhasesX) : p.phaseX; }
int Phase64Y(const Placement& p, bool coarse) { return coarse ? Sixty4ths(p.phaseY, CoverageCache::kPhasesY) : p.phaseY; }

// The shape's own part of the key: its points and their kinds.
uint64_t ShapeHash(const Path& path) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  const uint64_t h = HashBytes(0x51ED270B1A5ull + pts.size(), pts.data(), pts.size() * sizeof(PointF));
  return HashBytes(h, types.data(), types.size());
}

uint64_t KeyOf(uint64_t shape, FillMode mode, const Placement& p, bool coarse) {
  const uint64_t h = HashBytes(shape, p.linear, sizeof p.linear);
  return Mix(h, uint64_t(mode) << 48 | uint64_t{coarse} << 40 | uint64_t(p.phaseX) << 20 | uint64_t(p.phaseY));
}

}  // namespace

bool CoverageCache::Make(const Path& path, const cairo_matrix_t& m, bool antiAlias, Coverage& out) {
  // Without antialiasing a pixel goes by its centre alone, as cairo decides.
  if (!antiAlias || path.GetPointCount() == 0) return false;
  thread_local Outline o;
  Placement p;
  const double linear[4] = {m.xx, m.yx, m.xy, m.yy};
  if (!Convert(path, linear, o)) return false;
  const bool coarse = Coarse(o);
  if (!Place(m, coarse, p)) return false;
  Mask mask;
  if (!Rasterize(o, path.GetFillMode(), Phase64X(p, coarse), Phase64Y(p, coarse), mask)) return false;
  out.own = std::move(mask.bits);
  out.bits = out.own.data();
  out.stride = mask.stride, out.width = mask.width, out.height = mask.height;
  out.x = static_cast<int>(p.wholeX + mask.x), out.y = static_cast<int>(p.wholeY + mask.y);
  return true;
}

bool CoverageCache::Get(const Path& path, const cairo_matrix_t& m, bool antiAlias, Coverage& out) {
  if (!antiAlias || path.GetPointCount() == 0) return false;
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  // A path filled again (a player's path object, a device's kept glyph)
  // has its shape's hash remembered by its address. The address may hold
  // another path by now: a kept coverage is only taken after its points
  // compare equal, and a fresh one is keyed by a hash made afresh.
  uint64_t shape;
  bool remembered = false;
  if (auto known = shapes_.find(&path); known != shapes_.end()) {
    shape = known->second;
    remembered = true;
  } else {
    shape = ShapeHash(path);
    if (shapes_.size() >= kMaxShapes) shapes_.clear();
    shapes_[&path] = shape;
  }
  // Most fills are glyphs on the coarse grid: look there first, and learn
  // the shape's size only when it is not kept.
  Placement p;
  for (int pass = 0; pass < 2; ++pass) {
    bool stale = false;
    for (const bool coarse : {true, false}) {
      if (!Place(m, coarse, p)) return false;
      auto it = entries_.find(KeyOf(shape, path.GetFillMode(), p, coarse));
      if (it == entries_.end()) continue;
      const Entry& e = it->second;
      const bool same = e.coarse == coarse && e.phaseX == p.phaseX && e.phaseY == p.phaseY &&
                        e.mode == path.GetFillMode() && std::memcmp(e.linear, p.linear, sizeof p.linear) == 0 &&
                        e.points.size() == pts.size() &&
                        std::memcmp(e.points.data(), pts.data(), pts.size() * sizeof(PointF)) == 0 && e.types == types;
      if (!same) {
        if (!remembered) return false;  // another path under the same hash
        stale = true;
        break;
      }
      ++hits_;
      out.own.clear();
      out.bits = e.mask.data();
      out.stride = e.stride, out.width = e.width, out.height = e.height;
      out.x = static_cast<int>(p.wholeX + e.x), out.y = static_cast<int>(p.wholeY + e.y);
      return true;
    }
    if (!remembered) break;
    // Not kept, or kept under a hash the address's earlier path had: look
    // again by this path's own hash.
    const uint64_t own = ShapeHash(path);
    shapes_[&path] = own;
    remembered = false;
    if (own == shape && !stale) break;
    shape = own;
  }

  thread_local Outline o;
  if (!Convert(path, p.linear, o)) return false;
  const bool coarse = Coarse(o);
  if (!Place(m, coarse, p)) return false;
  Mask mask;
  if (!Rasterize(o, path.GetFillMode(), Phase64X(p, coarse), Phase64Y(p, coarse), mask)) return false;
  ++misses_;
  const size_t bytes = mask.bits.size() + pts.size() * sizeof(PointF) + types.size() + sizeof(Entry) + 64;
  if (bytes_ + bytes > maxBytes_) Clear();
  bytes_ += bytes;
  Entry& e = entries_[KeyOf(shape, path.GetFillMode(), p, coarse)];
  e.points = pts;
  e.types = types;
  e.mode = path.GetFillMode();
  e.coarse = coarse;
  std::memcpy(e.linear, p.linear, sizeof p.linear);
  e.phaseX = p.phaseX, e.phaseY = p.phaseY;
  e.mask = std::move(mask.bits);
  e.stride = mask.stride, e.width = mask.width, e.height = mask.height;
  e.x = mask.x, e.y = mask.y;
  out.own.clear();
  out.bits = e.mask.data();
  out.stride = e.stride, out.width = e.width, out.height = e.height;
  out.x = static_cast<int>(p.wholeX + e.x), out.y = static_cast<int>(p.wholeY + e.y);
  return true;
}

}  // namespace raster
