#include "platform/raster/coverage_cache.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/raster/graphics_target.h"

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
  seen_.clear();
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

}  // namespace

bool CoverageCache::Get(const Path& path, const cairo_matrix_t& m, bool antiAlias, Coverage& out) {
  // Without antialiasing a pixel goes by its centre alone: a shifted shape
  // would change whole pixels.
  if (!antiAlias || path.GetPointCount() == 0) return false;
  long wholeX, wholeY;
  int phaseX, phaseY;
  if (!Split(m.x0, kPhasesX, wholeX, phaseX) || !Split(m.y0, kPhasesY, wholeY, phaseY)) return false;
  const double linear[4] = {m.xx, m.yx, m.xy, m.yy};
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();

  uint64_t h = Mix(HashOf(pts), HashOf(types));
  h = Mix(h, static_cast<uint64_t>(path.GetFillMode()));
  for (double l : linear) {
    uint64_t bits;
    std::memcpy(&bits, &l, 8);
    h = Mix(h, bits);
  }
  h = Mix(h, static_cast<uint64_t>(phaseX) << 32 | static_cast<uint64_t>(phaseY));

  auto it = entries_.find(h);
  if (it != entries_.end()) {
    const Entry& e = *it->second;
    const bool same = e.phaseX == phaseX && e.phaseY == phaseY && e.mode == path.GetFillMode() &&
                      std::memcmp(e.linear, linear, sizeof linear) == 0 && e.points.size() == pts.size() &&
                      std::memcmp(e.points.data(), pts.data(), pts.size() * sizeof(PointF)) == 0 &&
                      e.types == types;
    if (!same) return false;
    out = {e.mask, static_cast<int>(wholeX + e.x), static_cast<int>(wholeY + e.y)};
    return true;
  }
  // A shape met once at this phase is filled directly: most are never met
  // again, and a mask for each would cost more than the fills it spares.
  if (seen_.insert(h).second) {
    bytes_ += kSeenBytes;
    if (bytes_ > maxBytes_) Clear();
    return false;
  }

  // The shape at its phase: control points bound the curves.
  const double fx = double(phaseX) / kPhasesX, fy = double(phaseY) / kPhasesY;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const PointF& p : pts) {
    const double x = m.xx * p.X + m.xy * p.Y + fx, y = m.yx * p.X + m.yy * p.Y + fy;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (!(x1 - x0 < kMaxSide - 2) || !(y1 - y0 < kMaxSide - 2)) return false;
  const int ox = static_cast<int>(std::floor(x0)) - 1, oy = static_cast<int>(std::floor(y0)) - 1;
  const int w = static_cast<int>(std::ceil(x1)) + 1 - ox, hgt = static_cast<int>(std::ceil(y1)) + 1 - oy;

  auto e = std::make_unique<Entry>();
  e->mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, hgt);
  if (cairo_surface_status(e->mask) != CAIRO_STATUS_SUCCESS) return false;
  cairo_t* cr = cairo_create(e->mask);
  const cairo_matrix_t at{m.xx, m.yx, m.xy, m.yy, fx - ox, fy - oy};
  cairo_set_matrix(cr, &at);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_fill_rule(cr, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
  AppendPathToCairo(cr, path);
  cairo_fill(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (!ok) return false;
  cairo_surface_flush(e->mask);

  e->points = pts;
  e->types = types;
  e->mode = path.GetFillMode();
  std::memcpy(e->linear, linear, sizeof linear);
  e->phaseX = phaseX, e->phaseY = phaseY;
  e->x = ox, e->y = oy;
  const size_t bytes = size_t(cairo_image_surface_get_stride(e->mask)) * hgt + pts.size() * sizeof(PointF) +
                       types.size() + sizeof(Entry) + 64;
  if (bytes_ + bytes > maxBytes_) Clear();
  bytes_ += bytes;
  out = {e->mask, static_cast<int>(wholeX + ox), static_cast<int>(wholeY + oy)};
  entries_.emplace(h, std::move(e));
  return true;
}

}  // namespace raster
