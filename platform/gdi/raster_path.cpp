// The path bracket on contexts with pixels: figures collected in device
// units while the bracket is open, then filled, outlined or made a clip.
#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

// Points far beyond any device would make the scan loops long; a path with
// them is kept, but no pixel or band outside this range is ever produced.
constexpr int kPathLimit = 1 << 17;

std::vector<std::vector<DPoint>> Outlines(const DcState& s) {
  std::vector<std::vector<DPoint>> figures;
  figures.reserve(s.path.size());
  for (const PathFigure& f : s.path) figures.push_back(f.points);
  return figures;
}

// A balanced union keeps many one-row bands from costing a quadratic merge.
Region UnionOf(const std::vector<Rect>& rects, size_t from, size_t to) {
  if (to - from == 1) return Region::FromRect(rects[from]);
  const size_t mid = from + (to - from) / 2;
  return Region::Combine(UnionOf(rects, from, mid), UnionOf(rects, mid, to), RGN_OR);
}

}  // namespace

void PathAdd(DC& dc, std::vector<DPoint> points, bool closed, bool fromCurrent) {
  if (points.empty()) return;
  std::vector<PathFigure>& path = dc.State().path;
  if (fromCurrent && !path.empty()) {
    PathFigure& last = path.back();
    const DPoint end = last.points.back();
    if (!last.closed && !last.ended && end.x == points[0].x && end.y == points[0].y) {
      last.points.insert(last.points.end(), points.begin() + 1, points.end());
      last.closed = closed;
      return;
    }
  }
  if (!path.empty()) path.back().ended = true;
  path.push_back({std::move(points), closed, false});
}

void PathPaint(DC& dc, bool fill, bool stroke) {
  Surface s;
  if (!SurfaceOf(dc, s)) return;
  const DcState& st = dc.State();
  if (fill) RasterFill(dc, s, Outlines(st), st.brush, st.polyFillMode == WINDING);
  if (stroke)
    for (const PathFigure& f : st.path) RasterStroke(dc, s, {f.points}, f.closed);
}

namespace {

// Runs of equal spans on consecutive rows become one rectangle.
void AddRow(std::vector<Rect>& rows, int y, int x0, int x1) {
  for (auto r = rows.rbegin(); r != rows.rend() && r->bottom >= y; ++r)
    if (r->bottom == y && r->left == x0 && r->right == x1) {
      r->bottom = y + 1;
      return;
    }
  rows.push_back({x0, y, x1, y + 1});
}

}  // namespace

bool PathWiden(DC& dc) {
  DcState& st = dc.State();
  WidePen pen;
  if (!PenGeometry(dc, pen)) {
    if (!st.pen || (st.pen->style & PS_STYLE_MASK) == PS_NULL) return false;
    pen.width = 1;  // a thin pen paints one pixel across
  }
  // The pieces overlap; their union, as pixel rectangles, is a path that
  // fills the same with either fill mode.
  Surface s;
  Rect limit{-kPathLimit, -kPathLimit, kPathLimit, kPathLimit};
  if (SurfaceOf(dc, s)) limit = {0, 0, s.width, s.height};
  std::vector<Rect> rows;
  pen.visibleLeft = limit.left;
  pen.visibleTop = limit.top;
  pen.visibleRight = limit.right;
  pen.visibleBottom = limit.bottom;
  PieceSink sink;
  sink.full = [&](const std::vector<std::vector<DPoint>>& pieces) {
    ScanFigures(pieces, true, limit, [&](int y, int x0, int x1) { AddRow(rows, y, x0, x1); });
  };
  for (const PathFigure& f : st.path) {
    std::vector<DPoint> centred(f.points);
    for (DPoint& p : centred) p.x += 0.5, p.y += 0.5;
    WidePenPieces(pen, centred, f.closed, sink);
  }
  sink.Flush();
  st.path.clear();
  for (const Rect& r : rows) {
    const double l = r.left, t = r.top, rr = r.right, b = r.bottom;
    st.path.push_back({{{l, t}, {rr, t}, {rr, b}, {l, b}}, true, true});
  }
  return true;
}

Region PathRegion(DC& dc) {
  Surface s;
  Rect limit{-kPathLimit, -kPathLimit, kPathLimit, kPathLimit};
  if (SurfaceOf(dc, s)) limit = {0, 0, s.width, s.height};
  std::vector<Rect> rows;
  ScanFigures(Outlines(dc.State()), dc.State().polyFillMode == WINDING, limit,
              [&](int y, int x0, int x1) { AddRow(rows, y, x0, x1); });
  return rows.empty() ? Region() : UnionOf(rows, 0, rows.size());
}

}  // namespace gdi
