// The drawing calls on contexts with pixels: logical figures to device
// outlines with GDI's edge rules, then filled and outlined.
#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

DPoint Dev(const DC& dc, double x, double y) {
  dc.ToDevice(x, y);
  return {x, y};
}

bool AxisAligned(const DC& dc) {
  const XForm& w = dc.State().world;
  return w.eM12 == 0 && w.eM21 == 0;
}

// The pixel-centre outline of a box: corners of the device box with the
// right and bottom edges pulled in by one pixel, as GDI draws rectangles.
std::vector<DPoint> BoxOutline(const DC& dc, const Rect& box) {
  if (AxisAligned(dc)) {
    const DPoint a = Dev(dc, box.left, box.top), b = Dev(dc, box.right, box.bottom);
    double l = std::floor(std::min(a.x, b.x) + 0.5), r = std::floor(std::max(a.x, b.x) + 0.5);
    double t = std::floor(std::min(a.y, b.y) + 0.5), bt = std::floor(std::max(a.y, b.y) + 0.5);
    r = std::max(l, r - 1);
    bt = std::max(t, bt - 1);
    return {{l, t}, {r, t}, {r, bt}, {l, bt}};
  }
  return {Dev(dc, box.left, box.top), Dev(dc, box.right, box.top), Dev(dc, box.right, box.bottom),
          Dev(dc, box.left, box.bottom)};
}

// Points on the ellipse inscribed in the box (logical), from angle a0
// sweeping by sweep radians (visually counter-clockwise when positive).
std::vector<DPoint> ArcPoints(const DC& dc, const Rect& box, double a0, double sweep) {
  const double l = box.left, t = box.top, r = box.right, b = box.bottom;
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (2 * M_PI) * 64)) + 1);
  std::vector<DPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + sweep * i / (n - 1);
    pts.push_back(Dev(dc, cx + rx * std::cos(a), cy - ry * std::sin(a)));
  }
  return pts;
}

std::vector<DPoint> Bezier(const std::vector<DPoint>& p) {
  std::vector<DPoint> out;
  if (p.empty()) return out;
  out.push_back(p[0]);
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    for (int k = 1; k <= 16; ++k) {
      const double t = k / 16.0, u = 1 - t;
      out.push_back({u * u * u * p[i].x + 3 * u * u * t * p[i + 1].x + 3 * u * t * t * p[i + 2].x + t * t * t * p[i + 3].x,
                     u * u * u * p[i].y + 3 * u * u * t * p[i + 1].y + 3 * u * t * t * p[i + 2].y + t * t * t * p[i + 3].y});
    }
  }
  return out;
}

bool Winding(const DC& dc) { return dc.State().polyFillMode == WINDING; }

// Inside a path bracket figures go to the path instead of the pixels; the
// recorder keeps only the path's bounds.
bool IntoPath(DC& dc) { return dc.State().inPath && !dc.AsMetafile(); }

}  // namespace

bool RasterBox(DC& dc, uint32_t type, const Rect& given, const int32_t* extra) {
  Surface s;
  const bool path = IntoPath(dc);
  if (!path && !SurfaceOf(dc, s)) return false;
  // A closed figure goes to the path, or is filled and outlined.
  const auto closedFigure = [&](const std::vector<DPoint>& outline) {
    if (path) {
      PathAdd(dc, outline, true, false);
    } else {
      const std::vector<std::vector<DPoint>> figures{outline};
      RasterFill(dc, s, figures, dc.State().brush, false);
      RasterStroke(dc, s, figures, true);
    }
    return true;
  };
  Rect box = given;
  if (type != EMR_ARC && !path) {
    // An inside-frame pen wider than a pixel keeps the whole figure, outline
    // included, within the box: the figure shrinks by half the pen.
    const PenObject* pen = dc.State().pen;
    WidePen wide;
    if (pen && (pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME && PenGeometry(dc, wide)) {
      // An even pen reaches one pixel further up and left of its centre line.
      const int64_t lead = pen->width / 2, trail = (int64_t{pen->width} - 1) / 2;
      const int64_t l = std::min(box.left, box.right), r = std::max(box.left, box.right);
      const int64_t t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
      if (r - l > lead + trail && b - t > lead + trail)
        box = {static_cast<int32_t>(l + lead), static_cast<int32_t>(t + lead), static_cast<int32_t>(r - trail),
               static_cast<int32_t>(b - trail)};
    }
  }
  if (type == EMR_RECTANGLE || (type == EMR_ROUNDRECT && extra && (extra[0] <= 1 || extra[1] <= 1))) {
    return closedFigure(BoxOutline(dc, box));
  }
  if (type == EMR_ELLIPSE || type == EMR_ROUNDRECT) {
    std::vector<DPoint> outline;
    if (type == EMR_ELLIPSE) {
      outline = EllipsePoints(dc, box);
    } else {
      // Quarter ellipses of the corner size at the four corners.
      // Kept in a range where the corner arithmetic cannot overflow.
      const auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 29), 1 << 29)); };
      const int l = c(std::min(box.left, box.right)), r = c(int64_t{std::max(box.left, box.right)} - 1);
      const int t = c(std::min(box.top, box.bottom)), b = c(int64_t{std::max(box.top, box.bottom)} - 1);
      const int w = std::min(c(extra[0]), r - l), h = std::min(c(extra[1]), b - t);
      const auto corner = [&](int x, int y, double a0) {
        const auto pts = ArcPoints(dc, {x, y, x + w, y + h}, a0, M_PI / 2);
        outline.insert(outline.end(), pts.begin(), pts.end());
      };
      corner(r - w, t, 0);
      corner(l, t, M_PI / 2);
      corner(l, b - h, M_PI);
      corner(r - w, b - h, 3 * M_PI / 2);
    }
    return closedFigure(outline);
  }
  if ((type == EMR_ARC || type == EMR_CHORD || type == EMR_PIE) && extra) {
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    const double a0 = std::atan2(-(extra[1] - cy), extra[0] - cx), a1 = std::atan2(-(extra[3] - cy), extra[2] - cx);
    double sweep = a1 - a0;
    if (dc.State().arcDirection == AD_CLOCKWISE) {
      if (sweep >= 0) sweep -= 2 * M_PI;
    } else if (sweep <= 0) {
      sweep += 2 * M_PI;
    }
    Rect inner = box;
    if (inner.right > INT32_MIN) --inner.right;
    if (inner.bottom > INT32_MIN) --inner.bottom;
    std::vector<DPoint> pts = ArcPoints(dc, inner, a0, sweep);
    if (type == EMR_PIE) pts.push_back(Dev(dc, (double(inner.left) + inner.right) / 2, (double(inner.top) + inner.bottom) / 2));
    if (type != EMR_ARC) return closedFigure(pts);
    if (path) {
      PathAdd(dc, pts, false, false);
    } else {
      RasterStroke(dc, s, {pts}, false);
    }
    return true;
  }
  return true;
}

bool RasterPoly(DC& dc, uint32_t type, const std::vector<Point>& points) {
  Surface s;
  const bool path = IntoPath(dc);
  if (!path && !SurfaceOf(dc, s)) return false;
  std::vector<DPoint> pts;
  for (const Point& p : points) pts.push_back(Dev(dc, p.x, p.y));
  if (type == EMR_POLYBEZIER || type == EMR_POLYBEZIERTO) pts = Bezier(pts);
  if (path) {
    PathAdd(dc, std::move(pts), type == EMR_POLYGON, type == EMR_POLYLINETO || type == EMR_POLYBEZIERTO);
    return true;
  }
  if (type == EMR_POLYGON) {
    RasterFill(dc, s, {pts}, dc.State().brush, Winding(dc));
    RasterStroke(dc, s, {pts}, true);
  } else {
    RasterStroke(dc, s, {pts}, false);
  }
  return true;
}

bool RasterPolyPoly(DC& dc, bool polygon, const Point* points, const std::vector<uint32_t>& counts) {
  Surface s;
  const bool path = IntoPath(dc);
  if (!path && !SurfaceOf(dc, s)) return false;
  std::vector<std::vector<DPoint>> figures;
  size_t at = 0;
  for (uint32_t n : counts) {
    std::vector<DPoint> f;
    for (uint32_t i = 0; i < n; ++i, ++at) f.push_back(Dev(dc, points[at].x, points[at].y));
    if (path) PathAdd(dc, f, polygon, false);
    figures.push_back(std::move(f));
  }
  if (path) return true;
  if (polygon) RasterFill(dc, s, figures, dc.State().brush, Winding(dc));
  RasterStroke(dc, s, figures, polygon);
  return true;
}

bool RasterLine(DC& dc, Point from, Point to) {
  if (IntoPath(dc)) {
    PathAdd(dc, {Dev(dc, from.x, from.y), Dev(dc, to.x, to.y)}, false, true);
    return true;
  }
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  RasterStroke(dc, s, {{Dev(dc, from.x, from.y), Dev(dc, to.x, to.y)}}, false);
  return true;
}

namespace {

// The destination of a blit in device pixels, orientation kept so that
// negative extents mirror.
Rect DestOf(const DC& dc, double x, double y, double cx, double cy) {
  const DPoint a = Dev(dc, x, y), b = Dev(dc, x + cx, y + cy);
  const auto r = [](double v) { return ToPixel(v + 0.5); };
  return {r(a.x), r(a.y), r(b.x), r(b.y)};
}

}  // namespace

bool RasterBlt(DC& dc, int x, int y, int cx, int cy, const Image* src, const Rect& srcRect, uint32_t rop,
               const Image* mask, Point maskOrigin, int64_t key) {
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  const Rect d = DestOf(dc, x, y, cx, cy);
  if (!src) {
    const Rect n{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                 std::max(d.top, d.bottom)};
    RasterPatBlt(dc, s, n, rop, dc.State().brush);
    return true;
  }
  // A mirrored layout mirrors pictures with everything else; turning the
  // destination round first keeps them as they are.
  const bool keep = (dc.State().layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)) ==
                    (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
  RasterBlit(dc, s, keep ? Rect{d.right, d.top, d.left, d.bottom} : d, *src, srcRect, rop, mask, maskOrigin, key);
  return true;
}

bool RasterBlend(DC& dc, int x, int y, int cx, int cy, const Image& src, const Rect& srcRect, BlendFunction blend) {
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  RasterAlphaBlend(dc, s, DestOf(dc, x, y, cx, cy), src, srcRect, blend);
  return true;
}

bool RasterFillRgn(DC& dc, const std::vector<Rect>& rects, const BrushObject* brush, uint32_t rop) {
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  for (const Rect& r : rects) {
    const Rect d = DestOf(dc, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
    RasterPatBlt(dc, s, {std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                         std::max(d.top, d.bottom)}, rop, brush);
  }
  return true;
}

}  // namespace gdi

namespace gdi {

namespace {

// Figures that start at the current position: into the open path, or
// outlined with the pen. Each figure is in device units.
struct Figure {
  std::vector<DPoint> points;
  bool closed = false;
};

bool DrawFigures(DC& dc, const std::vector<Figure>& figures) {
  if (IntoPath(dc)) {
    for (size_t i = 0; i < figures.size(); ++i) PathAdd(dc, figures[i].points, figures[i].closed, i == 0);
    return true;
  }
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  for (const Figure& f : figures) RasterStroke(dc, s, {f.points}, f.closed);
  return true;
}

DPoint Current(const DC& dc) { return Dev(dc, dc.State().currentPosition.x, dc.State().currentPosition.y); }

Point Rounded(double x, double y) {
  const auto c = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0)); };
  return {c(x), c(y)};
}

}  // namespace

bool RasterAngleArc(DC& dc, int x, int y, uint32_t radius, float start, float sweep) {
  if (radius > 0x7FFFFFFF || !std::isfinite(start) || !std::isfinite(sweep)) return false;
  // More than a full turn draws the same circle again.
  const double a0 = start * M_PI / 180, s = std::clamp<double>(sweep, -360, 360) * M_PI / 180;
  const double r = radius;
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(s) / (2 * M_PI) * 64)) + 1);
  Figure f{{Current(dc)}, false};
  double ex = x, ey = y;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + s * i / (n - 1);
    ex = x + r * std::cos(a);
    ey = y - r * std::sin(a);
    f.points.push_back(Dev(dc, ex, ey));
  }
  dc.State().currentPosition = Rounded(ex, ey);
  return DrawFigures(dc, {f});
}

bool RasterArcTo(DC& dc, const Rect& box, Point from, Point to) {
  const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  const double rx = std::abs(double(box.right) - box.left) / 2, ry = std::abs(double(box.bottom) - box.top) / 2;
  const double a0 = std::atan2(-(from.y - cy), from.x - cx), a1 = std::atan2(-(to.y - cy), to.x - cx);
  double sweep = a1 - a0;
  if (dc.State().arcDirection == AD_CLOCKWISE) {
    if (sweep >= 0) sweep -= 2 * M_PI;
  } else if (sweep <= 0) {
    sweep += 2 * M_PI;
  }
  Figure f{{Current(dc)}, false};
  const std::vector<DPoint> arc = ArcPoints(dc, box, a0, sweep);
  f.points.insert(f.points.end(), arc.begin(), arc.end());
  dc.State().currentPosition = Rounded(cx + rx * std::cos(a0 + sweep), cy - ry * std::sin(a0 + sweep));
  return DrawFigures(dc, {f});
}

bool RasterPolyDraw(DC& dc, const std::vector<Point>& points, std::string_view types) {
  constexpr uint8_t kClose = 1, kLine = 2, kBezier = 4, kMove = 6;
  // Types are checked first: a bad one draws nothing, as a bad call would.
  for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
    const uint8_t t = static_cast<uint8_t>(types[i]) & ~kClose;
    if (t == kBezier && (i + 2 >= points.size() || (static_cast<uint8_t>(types[i + 1]) & ~kClose) != kBezier ||
                         (static_cast<uint8_t>(types[i + 2]) & ~kClose) != kBezier))
      return false;
    if (t == kBezier) i += 2;
    else if (t != kLine && t != kMove) return false;
  }
  std::vector<Figure> figures{{{Current(dc)}, false}};
  Point last = dc.State().currentPosition;
  for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
    const uint8_t t = static_cast<uint8_t>(types[i]);
    if ((t & ~kClose) == kMove) {
      figures.push_back({{Dev(dc, points[i].x, points[i].y)}, false});
      last = points[i];
      continue;
    }
    Figure& f = figures.back();
    if ((t & ~kClose) == kBezier) {
      std::vector<DPoint> c{f.points.back()};
      for (int k = 0; k < 3; ++k) c.push_back(Dev(dc, points[i + k].x, points[i + k].y));
      const std::vector<DPoint> curve = Bezier(c);
      f.points.insert(f.points.end(), curve.begin() + 1, curve.end());
      i += 2;
    } else {
      f.points.push_back(Dev(dc, points[i].x, points[i].y));
    }
    last = points[i];
    if (static_cast<uint8_t>(types[i]) & kClose) {
      f.closed = true;
      figures.push_back({{f.points.front()}, false});
    }
  }
  dc.State().currentPosition = last;
  std::erase_if(figures, [](const Figure& f) { return f.points.size() < 2; });
  return DrawFigures(dc, figures);
}

}  // namespace gdi
