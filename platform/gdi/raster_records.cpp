// Drawing that only metafiles ask for: parallelogram blits, gradient fills,
// flood fills and region frames, on the context's pixels.
#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

DPoint Dev(const DC& dc, double x, double y) {
  dc.ToDevice(x, y);
  return {x, y};
}

// Calls f(row, x, cx, cy) for every device pixel inside the polygon and the
// clip, with the pixel's centre.
template <class F>
void ForPixels(const DC& dc, const Surface& s, const std::vector<DPoint>& polygon, F&& f) {
  ScanFigures({polygon}, true, {0, 0, s.width, s.height}, [&](int y, int x0, int x1) {
    ClippedSpans(dc, s, y, x0, x1, [&](uint32_t* row, int a, int b) {
      for (int x = a; x < b; ++x) f(row, x, x + 0.5, y + 0.5);
    });
  });
}

uint32_t Mix(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c, double wa, double wb,
             double wc) {
  const auto channel = [&](uint16_t GradientVertex::*m) {
    const double v = (wa * (a.*m) + wb * (b.*m) + wc * (c.*m)) / 256.0;
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return 0xFF000000u | channel(&GradientVertex::red) << 16 | channel(&GradientVertex::green) << 8 |
         channel(&GradientVertex::blue);
}

}  // namespace

bool RasterPlgBlt(DC& dc, const Point (&corners)[3], const Image& src, const Rect& sr, const Image* mask,
                  Point maskOrigin) {
  Surface s;
  if (!SurfaceOf(dc, s)) return false;
  const DPoint p0 = Dev(dc, corners[0].x, corners[0].y), p1 = Dev(dc, corners[1].x, corners[1].y),
               p2 = Dev(dc, corners[2].x, corners[2].y);
  const double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = p2.x - p0.x, vy = p2.y - p0.y;
  const double det = ux * vy - uy * vx;
  const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (!(std::abs(det) > 1e-9) || !sw || !sh || src.px.empty()) return true;
  ForPixels(dc, s, {p0, p1, {p1.x + vx, p1.y + vy}, p2}, [&](uint32_t* row, int x, double cx, double cy) {
    // The pixel centre in the parallelogram's own coordinates, 0 to 1 along each side.
    const double dx = cx - p0.x, dy = cy - p0.y;
    const double u = (dx * vy - dy * vx) / det, v = (ux * dy - uy * dx) / det;
    const int ix = static_cast<int>(std::floor(u * std::abs(sw))), iy = static_cast<int>(std::floor(v * std::abs(sh)));
    if (mask) {
      const int64_t mx = int64_t{maskOrigin.x} + ix, my = int64_t{maskOrigin.y} + iy;
      if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height ||
          !(mask->At(static_cast<int>(mx), static_cast<int>(my)) & 0xFFFFFF))
        return;
    }
    const int64_t px = sw > 0 ? int64_t{sr.left} + ix : int64_t{sr.left} - 1 - ix;
    const int64_t py = sh > 0 ? int64_t{sr.top} + iy : int64_t{sr.top} - 1 - iy;
    if (px < 0 || py < 0 || px >= src.width || py >= src.height) return;
    row[x] = 0xFF000000u | src.At(static_cast<int>(px), static_cast<int>(py));
  });
  return true;
}

bool RasterGradientFill(DC& dc, const std::vector<GradientVertex>& vertices, const std::vector<uint32_t>& indices,
                        uint32_t mode) {
  Surface s;
  if (!SurfaceOf(dc, s) || mode > 2) return false;
  const size_t per = mode == 2 ? 3 : 2;
  for (size_t i = 0; i + per <= indices.size(); i += per) {
    bool valid = true;
    for (size_t k = 0; k < per; ++k) valid &= indices[i + k] < vertices.size();
    if (!valid) continue;
    if (mode == 2) {
      const GradientVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
      const DPoint pa = Dev(dc, a.x, a.y), pb = Dev(dc, b.x, b.y), pc = Dev(dc, c.x, c.y);
      const double det = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
      if (!(std::abs(det) > 1e-9)) continue;
      ForPixels(dc, s, {pa, pb, pc}, [&](uint32_t* row, int x, double cx, double cy) {
        const double wb = ((cx - pa.x) * (pc.y - pa.y) - (cy - pa.y) * (pc.x - pa.x)) / det;
        const double wc = ((pb.x - pa.x) * (cy - pa.y) - (pb.y - pa.y) * (cx - pa.x)) / det;
        row[x] = Mix(a, b, c, 1 - wb - wc, wb, wc);
      });
      continue;
    }
    const GradientVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]];
    const DPoint p0 = Dev(dc, a.x, a.y), px = Dev(dc, b.x, a.y), pxy = Dev(dc, b.x, b.y), py = Dev(dc, a.x, b.y);
    // The colour runs from the first vertex's side to the second's.
    const DPoint axis = mode == 0 ? DPoint{px.x - p0.x, px.y - p0.y} : DPoint{py.x - p0.x, py.y - p0.y};
    const double length2 = axis.x * axis.x + axis.y * axis.y;
    if (!(length2 > 1e-9)) continue;
    ForPixels(dc, s, {p0, px, pxy, py}, [&](uint32_t* row, int x, double cx, double cy) {
      const double t = std::clamp(((cx - p0.x) * axis.x + (cy - p0.y) * axis.y) / length2, 0.0, 1.0);
      row[x] = Mix(a, b, b, 1 - t, t, 0);
    });
  }
  return true;
}

bool RasterFloodFill(DC& dc, int x, int y, COLORREF color, uint32_t mode) {
  Surface s;
  if (!SurfaceOf(dc, s) || mode > 1) return false;
  const Point start = dc.ToDevicePoint(x, y);
  const DcState& st = dc.State();
  const auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < s.width && py < s.height; };
  const uint32_t key = PixelOf(color) & 0xFFFFFF;
  const bool mirrored = (st.layout & LAYOUT_RTL) != 0;  // painting mirrors the same way
  const auto fills = [&](int px, int py) {
    const bool same = (s.Row(py)[mirrored ? s.width - 1 - px : px] & 0xFFFFFF) == key;
    return mode == 0 ? !same : same;
  };
  if (!inside(start.x, start.y) || !fills(start.x, start.y) || (st.hasClip && !st.clip.Contains(start.x, start.y)))
    return false;
  // The search costs work too, however little it finally paints.
  if (!WorkBudget::Spend(int64_t{s.width} * s.height / 8)) return false;
  // One bit per pixel keeps every pixel from being taken twice, whatever the
  // brush paints; pixels outside the clip count as taken from the start.
  std::vector<uint64_t> seen((size_t(s.width) * size_t(s.height) + 63) / 64, st.hasClip ? ~uint64_t{0} : 0);
  if (st.hasClip) {
    for (const Rect& r : st.clip.Rects())
      for (int py = std::max(r.top, 0); py < std::min(r.bottom, s.height); ++py)
        for (int px = std::max(r.left, 0); px < std::min(r.right, s.width); ++px) {
          const size_t i = size_t(py) * size_t(s.width) + size_t(px);
          seen[i / 64] &= ~(uint64_t{1} << (i % 64));
        }
  }
  const auto visited = [&](int px, int py) {
    const size_t i = size_t(py) * size_t(s.width) + size_t(px);
    return (seen[i / 64] >> (i % 64) & 1) != 0;
  };
  const auto mark = [&](int px, int py) {
    const size_t i = size_t(py) * size_t(s.width) + size_t(px);
    seen[i / 64] |= uint64_t{1} << (i % 64);
  };
  const auto open = [&](int px, int py) { return inside(px, py) && !visited(px, py) && fills(px, py); };
  std::vector<Rect> runs;
  std::vector<Point> stack{start};
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    if (!open(p.x, p.y)) continue;
    int l = p.x, r = p.x + 1;
    while (open(l - 1, p.y)) --l;
    while (open(r, p.y)) ++r;
    for (int i = l; i < r; ++i) mark(i, p.y);
    runs.push_back({l, p.y, r, p.y + 1});
    if (!WorkBudget::Spend(3 * int64_t{r - l})) return false;
    for (int ny : {p.y - 1, p.y + 1}) {
      bool previous = false;
      for (int i = l; i < r; ++i) {
        const bool o = open(i, ny);
        if (o && !previous) stack.push_back({i, ny});
        previous = o;
      }
    }
  }
  for (const Rect& run : runs) RasterPatBlt(dc, s, run, PATCOPY, st.brush);
  return true;
}

bool RasterFrameRegion(DC& dc, const Region& device, const BrushObject* brush, int width, int height) {
  Surface s;
  if (!SurfaceOf(dc, s) || !brush) return false;
  // The stroke size scales with the mapping; at least a pixel, at most a page.
  const auto pixels = [](double v) { return static_cast<int>(std::clamp(std::round(std::abs(v)), 1.0, 65536.0)); };
  const int w = pixels(width * dc.ScaleX()), h = pixels(height * dc.ScaleY());
  // The inside is what stays inside when the region moves by the stroke in
  // each direction; the frame is the rest.
  // Far outside any surface the region is cut, so that moving it cannot overflow.
  const Region area = Region::Combine(device, Region::FromRect({-(1 << 20), -(1 << 20), 1 << 20, 1 << 20}), RGN_AND);
  Region inner = area;
  for (const auto& [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
    Region moved = area;
    moved.Offset(dx, dy);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  const Region frame = Region::Combine(area, inner, RGN_DIFF);
  for (const Rect& r : frame.Rects()) RasterPatBlt(dc, s, r, PATCOPY, brush);
  return true;
}

}  // namespace gdi
