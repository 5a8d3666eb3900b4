// Band arithmetic for regions. Every operation cuts the plane at the union
// of both operands' band edges, combines the x intervals band by band, and
// merges equal neighbouring bands; quadratic in the rectangle count, which
// for clip regions is small.
#include "platform/gdi/region.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/emf_records.h"

namespace gdi {
namespace {

using Intervals = std::vector<std::pair<int32_t, int32_t>>;

// The x intervals of the region's rows covering the band [y0, y1).
Intervals RowsAt(const std::vector<Rect>& rects, int32_t y0, int32_t y1) {
  Intervals out;
  for (const Rect& r : rects)
    if (r.top <= y0 && r.bottom >= y1) out.emplace_back(r.left, r.right);
  return out;
}

bool Inside(const Intervals& iv, int32_t x) {
  for (auto& [l, r] : iv)
    if (x >= l && x < r) return true;
  return false;
}

Intervals CombineRow(const Intervals& a, const Intervals& b, int mode) {
  std::vector<int32_t> xs;
  for (auto& [l, r] : a) xs.insert(xs.end(), {l, r});
  for (auto& [l, r] : b) xs.insert(xs.end(), {l, r});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Intervals out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const bool ina = Inside(a, xs[i]), inb = Inside(b, xs[i]);
    bool in = false;
    switch (mode) {
      case RGN_AND: in = ina && inb; break;
      case RGN_OR: in = ina || inb; break;
      case RGN_XOR: in = ina != inb; break;
      case RGN_DIFF: in = ina && !inb; break;
      default: in = ina; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().second == xs[i])
      out.back().second = xs[i + 1];
    else
      out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

std::vector<Rect> Band(const std::vector<Rect>& a, const std::vector<Rect>& b, int mode) {
  std::vector<int32_t> ys;
  for (const Rect& r : a) ys.insert(ys.end(), {r.top, r.bottom});
  for (const Rect& r : b) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Rect> out;
  Intervals previous;
  size_t previousStart = 0;
  int32_t previousBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const Intervals row = CombineRow(RowsAt(a, ys[i], ys[i + 1]), RowsAt(b, ys[i], ys[i + 1]), mode);
    if (row.empty()) continue;
    if (row == previous && previousBottom == ys[i] && !out.empty()) {
      for (size_t k = previousStart; k < out.size(); ++k) out[k].bottom = ys[i + 1];
    } else {
      previousStart = out.size();
      for (auto& [l, r] : row) out.push_back({l, ys[i], r, ys[i + 1]});
      previous = row;
    }
    previousBottom = ys[i + 1];
  }
  return out;
}

}  // namespace

Region Region::FromRect(const Rect& r) {
  Region g;
  if (r.left < r.right && r.top < r.bottom) g.rects_.push_back(r);
  return g;
}

Region Region::FromRects(const std::vector<Rect>& rects) {
  // Pairs of neighbours are merged level by level: one rectangle at a time
  // would cost a merge with the whole region so far, quadratic for long lists.
  std::vector<Region> level;
  level.reserve(rects.size());
  for (const Rect& r : rects) level.push_back(FromRect(r));
  if (level.empty()) return Region();
  while (level.size() > 1) {
    std::vector<Region> next;
    next.reserve((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(Combine(level[i], level[i + 1], RGN_OR));
    if (level.size() % 2) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return std::move(level.front());
}

Rect Region::Box() const {
  if (rects_.empty()) return {};
  Rect b = rects_.front();
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  // Bands run down the page: the first rectangle not above y starts the
  // only band that can hold the point.
  auto r = std::partition_point(rects_.begin(), rects_.end(), [y](const Rect& b) { return b.bottom <= y; });
  for (; r != rects_.end() && r->top <= y && r->left <= x; ++r)
    if (x < r->right) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (Rect& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  Region g;
  if (mode == RGN_COPY) return a;
  g.rects_ = Band(a.rects_, b.rects_, mode);
  return g;
}

std::string Region::ToRgnData() const {
  std::string out(32 + 16 * rects_.size(), '\0');
  auto put = [&out](size_t at, int32_t v) { std::memcpy(&out[at], &v, 4); };
  const Rect box = Box();
  put(0, 32);
  put(4, 1);  // RDH_RECTANGLES
  put(8, static_cast<int32_t>(rects_.size()));
  put(12, static_cast<int32_t>(16 * rects_.size()));
  put(16, box.left);
  put(20, box.top);
  put(24, box.right);
  put(28, box.bottom);
  for (size_t i = 0; i < rects_.size(); ++i) {
    put(32 + 16 * i, rects_[i].left);
    put(36 + 16 * i, rects_[i].top);
    put(40 + 16 * i, rects_[i].right);
    put(44 + 16 * i, rects_[i].bottom);
  }
  return out;
}

Region Region::FromRgnData(std::string_view data) {
  return FromRects(ParseRgnData(data).rects);
}

}  // namespace gdi
