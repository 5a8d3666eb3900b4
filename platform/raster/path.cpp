#include "platform/raster/path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/raster/pen.h"
#include "platform/raster/status.h"

namespace raster {

namespace {

// Splits a cubic into lines until each piece lies within flatness of its chord.
void FlattenCubic(PointF p0, PointF p1, PointF p2, PointF p3, float flatness, std::vector<PointF>& out, int depth = 0) {
  const auto distance = [&](PointF p) {
    const double dx = p3.X - p0.X, dy = p3.Y - p0.Y, len = std::hypot(dx, dy);
    if (len < 1e-9) return double(std::hypot(p.X - p0.X, p.Y - p0.Y));
    return double(std::abs((p.X - p0.X) * dy - (p.Y - p0.Y) * dx) / len);
  };
  if (depth >= 16 || std::max(distance(p1), distance(p2)) <= flatness) {
    out.push_back(p3);
    return;
  }
  const auto mid = [](PointF a, PointF b) { return PointF{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; };
  const PointF a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), d = mid(a, b), e = mid(b, c), m = mid(d, e);
  FlattenCubic(p0, a, d, m, flatness, out, depth + 1);
  FlattenCubic(m, e, c, p3, flatness, out, depth + 1);
}

// The extent of what FlattenCubic would add to out, added to the box
// without making the points: a piece of a curve lies within its control
// points (halving keeps each new point between the old ones), so a piece
// whose control points the box already holds cannot widen it and is not
// split. Only the pieces at the curve's extremes are split to the end, and a
// ring of page size costs a few dozen steps instead of up to 65,536 points.
struct Box {
  float l = std::numeric_limits<float>::max(), t = l, r = -l, b = -l;
  void Add(PointF p) { l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y); }
  bool Holds(PointF p) const { return p.X >= l && p.X <= r && p.Y >= t && p.Y <= b; }
};

void CubicExtent(PointF p0, PointF p1, PointF p2, PointF p3, float flatness, Box& box, bool pruned, int depth = 0) {
  if (pruned && box.Holds(p0) && box.Holds(p1) && box.Holds(p2) && box.Holds(p3)) return;
  const auto distance = [&](PointF p) {
    const double dx = p3.X - p0.X, dy = p3.Y - p0.Y, len = std::hypot(dx, dy);
    if (len < 1e-9) return double(std::hypot(p.X - p0.X, p.Y - p0.Y));
    return double(std::abs((p.X - p0.X) * dy - (p.Y - p0.Y) * dx) / len);
  };
  if (depth >= 16 || std::max(distance(p1), distance(p2)) <= flatness) {
    box.Add(p3);
    return;
  }
  const auto mid = [](PointF a, PointF b) { return PointF{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; };
  const PointF a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), d = mid(a, b), e = mid(b, c), m = mid(d, e);
  CubicExtent(p0, a, d, m, flatness, box, pruned, depth + 1);
  CubicExtent(m, e, c, p3, flatness, box, pruned, depth + 1);
}

bool Finite(PointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

void Path::Reset() {
  points_.clear();
  types_.clear();
  newFigure_ = true;
  fillMode_ = FillMode::Alternate;
}

void Path::AddPoint(PointF p, uint8_t type) {
  Widen(p);
  points_.push_back(p);
  types_.push_back(type);
}

void Path::Widen(PointF p) {
  if (points_.empty()) {
    lo_ = hi_ = p;
    return;
  }
  lo_.X = std::min(lo_.X, p.X), lo_.Y = std::min(lo_.Y, p.Y);
  hi_.X = std::max(hi_.X, p.X), hi_.Y = std::max(hi_.Y, p.Y);
}

void Path::FindControlBounds() {
  if (points_.empty()) return;
  lo_ = hi_ = points_[0];
  for (PointF p : points_) {
    lo_.X = std::min(lo_.X, p.X), lo_.Y = std::min(lo_.Y, p.Y);
    hi_.X = std::max(hi_.X, p.X), hi_.Y = std::max(hi_.Y, p.Y);
  }
}

bool Path::TakeFigures(std::vector<PointF>& points, std::vector<uint8_t>& types) {
  const size_t n = points.size();
  if (!points_.empty() || n == 0 || types.size() != n) return false;
  for (size_t i = 0; i < n;) {
    // A figure: its start, then at least one segment.
    if (types[i] != PathPointTypeStart || i + 1 == n || (types[i + 1] & PathPointTypeMask) == PathPointTypeStart)
      return false;
    for (++i; i < n && (types[i] & PathPointTypeMask) != PathPointTypeStart;) {
      const uint8_t kind = types[i] & PathPointTypeMask;
      size_t last = i;
      if (kind == PathPointTypeBezier) {
        last = i + 2;
        if (last >= n || types[i] != PathPointTypeBezier || types[i + 1] != PathPointTypeBezier ||
            (types[last] & PathPointTypeMask) != PathPointTypeBezier)
          return false;
      } else if (kind != PathPointTypeLine) {
        return false;
      }
      if ((types[last] & ~(PathPointTypeMask | PathPointTypeCloseSubpath)) != 0) return false;
      i = last + 1;
      if (types[last] & PathPointTypeCloseSubpath) {
        if (i < n && types[i] != PathPointTypeStart) return false;
        break;
      }
    }
  }
  points_ = std::move(points);
  types_ = std::move(types);
  FindControlBounds();
  newFigure_ = (types_.back() & PathPointTypeCloseSubpath) != 0;
  return true;
}

void Path::CloseFigure() {
  if (!types_.empty() && !newFigure_) types_.back() |= PathPointTypeCloseSubpath;
  newFigure_ = true;
}

void Path::AddLine(PointF a, PointF b) {
  const PointF pts[2] = {a, b};
  AddLines(pts, 2);
}

void Path::AddLines(const PointF* points, size_t count) {
  if (!points || count == 0) Fail(Status::InvalidParameter);
  for (size_t i = 0; i < count; ++i) {
    if (newFigure_) {
      AddPoint(points[i], PathPointTypeStart);
      newFigure_ = false;
    } else if (i > 0 || !(points_.back() == points[i])) {
      AddPoint(points[i], PathPointTypeLine);
    }
  }
}

void Path::AddBezier(PointF p1, PointF c1, PointF c2, PointF p2) {
  const PointF pts[4] = {p1, c1, c2, p2};
  AddBeziers(pts, 4);
}

void Path::AddBeziers(const PointF* points, size_t count) {
  if (!points || count < 4 || (count - 1) % 3 != 0) Fail(Status::InvalidParameter);
  if (newFigure_) {
    AddPoint(points[0], PathPointTypeStart);
    newFigure_ = false;
  } else if (!(points_.back() == points[0])) {
    AddPoint(points[0], PathPointTypeLine);
  }
  for (size_t i = 1; i < count; ++i) AddPoint(points[i], PathPointTypeBezier);
}

void Path::AddRectangle(const RectF& r) {
  if (r.Width <= 0 || r.Height <= 0) return;  // nothing to add, as the platform does
  newFigure_ = true;
  const PointF pts[4] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
  AddLines(pts, 4);
  CloseFigure();
}

void Path::AddEllipse(const RectF& r) {
  newFigure_ = true;
  // Four quarter arcs; the control distance makes each within 0.03 % of a circle.
  const float k = 0.5522847498f;
  const float cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2, rx = r.Width / 2, ry = r.Height / 2;
  const PointF pts[13] = {{cx + rx, cy},          {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry},
                          {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy},          {cx - rx, cy - k * ry},
                          {cx - k * rx, cy - ry}, {cx, cy - ry},          {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry},
                          {cx + rx, cy}};
  AddBeziers(pts, 13);
  CloseFigure();
}

void Path::AddPath(const Path& other, bool connect) {
  if (other.points_.empty()) return;
  size_t i = 0;
  if (connect && !newFigure_ && !types_.empty() && !(types_.back() & PathPointTypeCloseSubpath)) {
    if (!(points_.back() == other.points_[0])) AddPoint(other.points_[0], PathPointTypeLine);
    i = 1;
  }
  for (; i < other.points_.size(); ++i) AddPoint(other.points_[i], other.types_[i]);
  newFigure_ = other.newFigure_ || (types_.back() & PathPointTypeCloseSubpath);
}

RectF Path::GetBounds(const Matrix* matrix, const Pen* pen) const {
  if (points_.empty()) return {};
  // The points Flatten keeps, their curves' extent added after all of them.
  std::vector<PointF> pts(points_);
  if (matrix) matrix->TransformPoints(pts.data(), pts.size());
  Box box;
  std::vector<size_t> curves;
  bool started = false;
  for (size_t i = 0; i < pts.size(); ++i) {
    if ((types_[i] & PathPointTypeMask) == PathPointTypeBezier && i + 2 < pts.size() && started) {
      curves.push_back(i);
      box.Add(pts[i + 2]);
      i += 2;
      continue;
    }
    box.Add(pts[i]);
    started = true;
  }
  for (size_t i : curves) {
    const PointF p0 = pts[i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
    // A point beyond float's range spoils the box test: such a curve is
    // followed piece by piece, as flattening would.
    const bool finite = Finite(p0) && Finite(p1) && Finite(p2) && Finite(p3);
    CubicExtent(p0, p1, p2, p3, 0.25f, box, finite);
  }
  float l = box.l, t = box.t, r = box.r, b = box.b;
  if (pen) {
    float half = pen->GetWidth() / 2;
    if (matrix) {
      // The pen's width in device units along the longer axis of the transform.
      const auto e = matrix->GetElements();
      half *= std::max(std::hypot(e[0], e[1]), std::hypot(e[2], e[3]));
    }
    l -= half, t -= half, r += half, b += half;
  }
  return {l, t, r - l, b - t};
}

void Path::Transform(const Matrix& matrix) {
  matrix.TransformPoints(points_.data(), points_.size());
  FindControlBounds();
}

void Path::Flatten(const Matrix* matrix, float flatness) {
  if (matrix) Transform(*matrix);
  if (!(flatness > 0)) flatness = 0.25f;
  std::vector<PointF> pts;
  std::vector<uint8_t> types;
  for (size_t i = 0; i < points_.size(); ++i) {
    const uint8_t kind = types_[i] & PathPointTypeMask;
    if (kind == PathPointTypeBezier && i + 2 < points_.size() && !pts.empty()) {
      FlattenCubic(pts.back(), points_[i], points_[i + 1], points_[i + 2], flatness, pts);
      types.resize(pts.size(), PathPointTypeLine);
      types.back() |= types_[i + 2] & PathPointTypeCloseSubpath;
      i += 2;
      continue;
    }
    pts.push_back(points_[i]);
    types.push_back(kind == PathPointTypeBezier ? PathPointTypeLine | (types_[i] & 0x80) : types_[i]);
  }
  points_ = std::move(pts);
  types_ = std::move(types);
  FindControlBounds();
}

}  // namespace raster
