#pragma once
// Regions as GDI keeps them: rectangles in y-x bands. Rows of equal top and
// bottom, sorted by x and never touching within a band; vertically
// neighbouring bands with equal rows are merged, so equal areas have equal
// lists.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

class Region {
 public:
  Region() = default;
  static Region FromRect(const Rect& r);  // empty for an empty or inverted rectangle
  // Any rectangles (overlapping, unsorted) made into bands.
  static Region FromRects(const std::vector<Rect>& rects);

  const std::vector<Rect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  Rect Box() const;
  int Kind() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  bool operator==(const Region&) const = default;

  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY gives a.
  static Region Combine(const Region& a, const Region& b, int mode);

  // RGNDATA: a 32-byte header (size, RDH_RECTANGLES, count, byte size of
  // the rectangles, bound) and the rectangles.
  std::string ToRgnData() const;
  static Region FromRgnData(std::string_view data);  // EmfError when damaged

 private:
  std::vector<Rect> rects_;
};

}  // namespace gdi
