#include "platform/raster/coverage_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace raster {

struct CoverageCache::Entry {
  std::vector<PointF> points;
  std::vector<uint8_t> types;
  FillMode mode;
  double linear[4];
  int phaseX, phaseY;
  cairo_surface_t* mask = nullptr;
  int x, y;  // the mask's upper left less the translation's whole pixels
  ~Entry() {
    if (mask) cairo_surface_destroy(mask);
  }
};

CoverageCache::CoverageCache(size_t maxBytes) : maxBytes_(maxBytes) {}
CoverageCache::~CoverageCache() = default;

void CoverageCache::Clear() {
  entries_.clear();
  bytes_ = 0;
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

template <class T>
uint64_t HashOf(const std::vector<T>& v) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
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

// The shape's figures as FreeType contours in 26.6 pixels, already placed
// at the phase; the buffers are reused from fill to fill.
struct Outline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
};

// The path's coverage at the phase (in 1/64 pixel) under the linear part,
// or null when FreeType is not to draw it (the caller falls back to cairo).
// ox, oy: the mask's upper left in whole pixels from the translation.
cairo_surface_t* Rasterize(const Path& path, const double (&l)[4], int phaseX, int phaseY, int& ox, int& oy) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  if (pts.empty() || pts.size() > SHRT_MAX || types.size() != pts.size()) return nullptr;
  thread_local Outline o;
  const size_t n = pts.size();
  o.points.resize(n), o.tags.resize(n);
  o.ends.clear();
  // Every point of the path is one point of the outline. Coordinates are
  // rounded before the phase joins: the same shape at another whole pixel
  // lands on the same grid points.
  long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
  for (size_t i = 0; i < n; ++i) {
    const double x = 64 * (l[0] * pts[i].X + l[2] * pts[i].Y), y = 64 * (l[1] * pts[i].X + l[3] * pts[i].Y);
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return nullptr;
    const long fx = Round(x) + phaseX, fy = Round(y) + phaseY;
    x0 = std::min(x0, fx), x1 = std::max(x1, fx), y0 = std::min(y0, fy), y1 = std::max(y1, fy);
    o.points[i] = {fx, fy};
  }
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
      if (closed) return nullptr;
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

  // Control points bound the curves.
  auto floorDiv = [](long v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); };
  const long px0 = floorDiv(x0), py0 = floorDiv(y0), px1 = -floorDiv(-x1), py1 = -floorDiv(-y1);
  const long w = std::max(1L, px1 - px0), h = std::max(1L, py1 - py0);
  if (w > CoverageCache::kMaxSide || h > CoverageCache::kMaxSide) return nullptr;
  FT_Library lib = ThreadLibrary();
  if (!lib) return nullptr;

  // FreeType's y axis points up, from the bitmap's lower edge.
  for (FT_Vector& v : o.points) v = {v.x - px0 * 64, (py0 + h) * 64 - v.y};
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(w), int(h));
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_surface_flush(mask);
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(o.ends.size());
  outline.n_points = static_cast<short>(o.points.size());
  outline.points = o.points.data();
  outline.tags = o.tags.data();
  outline.contours = o.ends.data();
  outline.flags = path.GetFillMode() == FillMode::Alternate ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  target.pitch = cairo_image_surface_get_stride(mask);
  target.buffer = cairo_image_surface_get_data(mask);  // cleared by cairo
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Raster_Params params{};
  params.target = &target;
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA;
  if (FT_Outline_Render(lib, &outline, &params) != 0) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_surface_mark_dirty(mask);
  ox = static_cast<int>(px0), oy = static_cast<int>(py0);
  return mask;
}

struct Placement {
  long wholeX, wholeY;
  int phaseX, phaseY;
  double linear[4];
};

bool Place(const Path& path, const cairo_matrix_t& m, bool antiAlias, Placement& p) {
  // Without antialiasing a pixel goes by its centre alone, as cairo decides.
  if (!antiAlias || path.GetPointCount() == 0) return false;
  if (!Split(m.x0, CoverageCache::kPhasesX, p.wholeX, p.phaseX) ||
      !Split(m.y0, CoverageCache::kPhasesY, p.wholeY, p.phaseY))
    return false;
  p.linear[0] = m.xx, p.linear[1] = m.yx, p.linear[2] = m.xy, p.linear[3] = m.yy;
  return true;
}

}  // namespace

bool CoverageCache::Make(const Path& path, const cairo_matrix_t& m, bool antiAlias, Coverage& out) {
  Placement p;
  if (!Place(path, m, antiAlias, p)) return false;
  int ox, oy;
  cairo_surface_t* mask = Rasterize(path, p.linear, p.phaseX, p.phaseY, ox, oy);
  if (!mask) return false;
  out = {mask, static_cast<int>(p.wholeX + ox), static_cast<int>(p.wholeY + oy)};
  return true;
}

bool CoverageCache::Get(const Path& path, const cairo_matrix_t& m, bool antiAlias, Coverage& out) {
  Placement p;
  if (!Place(path, m, antiAlias, p)) return false;
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();

  uint64_t h = Mix(HashOf(pts), HashOf(types));
  h = Mix(h, static_cast<uint64_t>(path.GetFillMode()));
  for (double l : p.linear) {
    uint64_t bits;
    std::memcpy(&bits, &l, 8);
    h = Mix(h, bits);
  }
  h = Mix(h, static_cast<uint64_t>(p.phaseX) << 32 | static_cast<uint64_t>(p.phaseY));

  auto it = entries_.find(h);
  if (it != entries_.end()) {
    const Entry& e = *it->second;
    const bool same = e.phaseX == p.phaseX && e.phaseY == p.phaseY && e.mode == path.GetFillMode() &&
                      std::memcmp(e.linear, p.linear, sizeof p.linear) == 0 && e.points.size() == pts.size() &&
                      std::memcmp(e.points.data(), pts.data(), pts.size() * sizeof(PointF)) == 0 &&
                      e.types == types;
    if (!same) return false;
    out = {e.mask, static_cast<int>(p.wholeX + e.x), static_cast<int>(p.wholeY + e.y)};
    return true;
  }

  int ox, oy;
  cairo_surface_t* mask = Rasterize(path, p.linear, p.phaseX, p.phaseY, ox, oy);
  if (!mask) return false;
  auto e = std::make_unique<Entry>();
  e->mask = mask;
  e->points = pts;
  e->types = types;
  e->mode = path.GetFillMode();
  std::memcpy(e->linear, p.linear, sizeof p.linear);
  e->phaseX = p.phaseX, e->phaseY = p.phaseY;
  e->x = ox, e->y = oy;
  const size_t bytes = size_t(cairo_image_surface_get_stride(mask)) * cairo_image_surface_get_height(mask) +
                       pts.size() * sizeof(PointF) + types.size() + sizeof(Entry) + 64;
  if (bytes_ + bytes > maxBytes_) Clear();
  bytes_ += bytes;
  out = {mask, static_cast<int>(p.wholeX + ox), static_cast<int>(p.wholeY + oy)};
  entries_.emplace(h, std::move(e));
  return true;
}

}  // namespace raster
