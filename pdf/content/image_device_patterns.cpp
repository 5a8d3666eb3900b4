// Pattern fills of the render device. The raster layer knows no PDF
// shadings, so an axial shading becomes a linear gradient brush whose stops
// are sampled from the shading's function (one per device unit, only where
// the page reaches), a radial one a series of ring outlines, and a tiling
// cell a bitmap rendered once and repeated (a texture when the cells touch,
// one image per cell otherwise).
//
// Mappings here are in the raster layer's row-vector form (x' = x m0 + y m2
// + m4, y' = x m1 + y m3 + m5). A shading's space reaches device pixels
// through M, a PDF-convention matrix (y up in, y down out).
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pdf/content/content_stream.h"
#include "pdf/content/image_device.h"
#include "pdf/content/pattern.h"
#include "pdf/pages/rect.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/image_attributes.h"

namespace pdf {

namespace {

void Mul(const double (&a)[6], const double (&b)[6], double (&out)[6]) {
  const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::copy(r, r + 6, out);
}

bool Invert(const double (&m)[6], double (&out)[6]) {
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
  out[0] = m[3] / det;
  out[1] = -m[1] / det;
  out[2] = -m[2] / det;
  out[3] = m[0] / det;
  out[4] = -(m[4] * out[0] + m[5] * out[2]);
  out[5] = -(m[4] * out[1] + m[5] * out[3]);
  return true;
}

void Apply(const double (&m)[6], double x, double y, double& ox, double& oy) {
  ox = x * m[0] + y * m[2] + m[4];
  oy = x * m[1] + y * m[3] + m[5];
}

bool Finite(const double (&m)[6]) {
  for (double v : m)
    if (!std::isfinite(v)) return false;
  return true;
}

// Device values a recording can carry: a cell placed beyond them is left
// out rather than spoiling the page.
bool Placeable(const double (&m)[6]) {
  for (double v : m)
    if (!(std::fabs(v) <= 1e7)) return false;
  return true;
}

raster::Matrix ToMatrix(const double (&m)[6]) {
  return raster::Matrix(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                        static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp<long>(std::lround(v * 255.0), 0, 255)); }

raster::Color ColorOfRGB(const double* rgb, double alpha255) {
  return raster::Color(static_cast<uint8_t>(std::clamp<long>(std::lround(alpha255), 0, 255)), Byte(rgb[0]),
                       Byte(rgb[1]), Byte(rgb[2]));
}

struct Area {
  double l, t, r, b;
};

// Distance from (x, y) to the area, and to its farthest corner.
double NearDistance(double x, double y, const Area& a) {
  const double dx = x < a.l ? a.l - x : (x > a.r ? x - a.r : 0);
  const double dy = y < a.t ? a.t - y : (y > a.b ? y - a.b : 0);
  return std::hypot(dx, dy);
}
double FarDistance(double x, double y, const Area& a) {
  return std::hypot(std::max(std::fabs(x - a.l), std::fabs(x - a.r)), std::max(std::fabs(y - a.t), std::fabs(y - a.b)));
}

// Whether a ring of the page pen (1 unit wide, anti-aliased) round (x, y)
// with radii rx, ry can touch the area.
bool RingTouches(double x, double y, double rx, double ry, const Area& a) {
  return NearDistance(x, y, a) <= std::max(rx, ry) + 2 && std::min(rx, ry) - 2 <= FarDistance(x, y, a);
}

// The page, narrowed to the clip's bounds: rings beyond them draw nothing.
Area PaintedArea(const raster::Graphics& g, double w, double h) {
  Area a{0, 0, w, h};
  raster::RectF clip;
  if (g.GetClipBounds(clip)) {
    a.l = std::max<double>(a.l, clip.X), a.t = std::max<double>(a.t, clip.Y);
    a.r = std::min<double>(a.r, clip.GetRight()), a.b = std::min<double>(a.b, clip.GetBottom());
    if (a.r < a.l) a.r = a.l;
    if (a.b < a.t) a.b = a.t;
  }
  return a;
}

// The state a cell's content starts from: the page's, with no path, no
// pattern and no dash, at the identity; an uncoloured cell paints every
// mark in the colour that came with the pattern (1 component gray, 4 CMYK,
// else RGB).
std::unique_ptr<TgtPDState> CellState(TgtPDTilingPattern& P, TgtPDState& State) {
  std::unique_ptr<TgtPDState> cell = State.Copy();
  cell->SetPath(nullptr);
  cell->SetCTM(std::make_unique<TgtPDMatrix>());
  cell->SetFillPattern(nullptr);
  cell->SetStrokePattern(nullptr);
  cell->SetLineDash(nullptr, 0, 0);
  if (P.GetPaintType() == 2) {
    const int32_t count = P.FillColorCount();
    auto space = [count]() -> TgtPDColorSpace* {
      if (count == 1) return new TgtPDDeviceGrayColorSpace();
      if (count == 4) return new TgtPDDeviceCMYKColorSpace();
      return new TgtPDDeviceRGBColorSpace();
    };
    cell->SetFillColorSpace(space());
    cell->SetFillCSOwned(true);
    cell->SetStrokeColorSpace(space());
    cell->SetStrokeCSOwned(true);
    cell->SetFillColor(P.FillColor());
    cell->SetStrokeColor(P.FillColor());
  }
  return cell;
}

// The bounds of the pixels with any alpha, as X, Y, width and height.
std::array<int, 4> InkOf(const raster::Bitmap& b) {
  cairo_surface_t* surface = b.Surface();
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface), w = b.GetWidth(), h = b.GetHeight();
  int l = w, t = h, r = -1, btm = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    int x = 0;
    while (x < w && !(row[x] >> 24)) ++x;
    if (x == w) continue;
    int e = w - 1;
    while (!(row[e] >> 24)) --e;
    l = std::min(l, x), r = std::max(r, e), t = std::min(t, y), btm = y;
  }
  if (r < 0) return {0, 0, 0, 0};
  return {l, t, r - l + 1, btm - t + 1};
}

// The pixels of From from (X, Y) on into To's corner, as many as both
// hold; the rest of To stays as it was.
void CopyPixels(const raster::Bitmap& From, int X, int Y, raster::Bitmap& To) {
  cairo_surface_t* from = From.Surface();
  cairo_surface_t* to = To.Surface();
  cairo_surface_flush(from);
  cairo_surface_flush(to);
  const int w = std::min(To.GetWidth(), From.GetWidth() - X), h = std::min(To.GetHeight(), From.GetHeight() - Y);
  const int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(to);
  for (int y = 0; y < h; ++y)
    std::memcpy(cairo_image_surface_get_data(to) + static_cast<ptrdiff_t>(y) * toStride,
                cairo_image_surface_get_data(from) + static_cast<ptrdiff_t>(Y + y) * fromStride + 4 * X,
                static_cast<size_t>(std::max(0, w)) * 4);
  cairo_surface_mark_dirty(to);
}

}  // namespace

double TgtPDImageDevice::GetParametricForTheCurrentPoint(double Px, double Py, double Sx, double Sy, double Ex,
                                                         double Ey, double t0, double t1,
                                                         const std::vector<bool>& Extend) {
  const double dx = Ex - Sx, dy = Ey - Sy;
  const double len2 = dx * dx + dy * dy;
  const double s = len2 > 0 ? (dx * (Px - Sx) + dy * (Py - Sy)) / len2 : 0;
  double t = t0 + (t1 - t0) * s;
  if (s < 0 && !Extend.empty() && Extend[0]) t = t0;
  if (s > 1 && Extend.size() > 1 && Extend[1]) t = t1;
  return t;
}

// Pattern or shading space to device pixels: the pattern's matrix, then the
// page's default space for a pattern fill (or the cell's, inside a tiling
// cell), the current space for "sh".
void TgtPDImageDevice::PatternMapping(TgtPDPattern* APattern, bool ISSCN, double (&M)[6]) const {
  const TgtPDMatrix* p = APattern->GetMatrix();
  const World& base = ISSCN ? FPatternBase : FWorld;
  // Into the raster convention: (x, y) goes in as (x, -y).
  const double flipped[6] = {p->M11(), -p->M12(), -p->M21(), p->M22(), p->Dx(), -p->Dy()};
  double w[6];
  Mul(flipped, base.m, w);
  // Back to y-up input: M(x, y) = w(x, -y).
  M[0] = w[0], M[1] = w[1], M[2] = -w[2], M[3] = -w[3], M[4] = w[4], M[5] = w[5];
}

void TgtPDImageDevice::ProcessShadingPattern(TgtPDState&, TgtPDShadingPattern* AShadingPattern, const TgtPDMatrix&,
                                             bool ISSCN) {
  if (!AShadingPattern) return;
  TgtPDShadingPattern& s = *AShadingPattern;
  s.SetColorsAssigned(false);
  s.GetColors().clear();
  s.GetColorsAcrossPage().clear();
  s.GetParametricVariables().clear();
  s.GetParametricVariablesAcrossPage().clear();
  if (auto* radial = dynamic_cast<TgtPDShadingPatternRadial*>(&s)) radial->CentersOfCircles().clear();
  double M[6];
  PatternMapping(&s, ISSCN, M);
  if (!Finite(M)) return;
  if (s.GetShadingPatternType() == ptSHADING_TYPE_2_AXIAL)
    ProcessShadingPatternAxial(s, M);
  else if (s.GetShadingPatternType() == ptSHADING_TYPE_3_RADIAL)
    ProcessShadingPatternRadial(s, M);
}

// Samples the axis where the page reaches it, one per device unit (at most
// kMaxShadingSamples), and lays the stops along the page's own extent of
// the axis: the brush then runs from border to border. Colours across the
// page carry four values (red, green, blue, alpha 0 or 1): an end that is
// not extended stays transparent.
void TgtPDImageDevice::ProcessShadingPatternAxial(TgtPDShadingPattern& S, const double (&M)[6]) {
  const TgtDoubleArray& c = S.GetCoords();
  if (c[0] == c[2] && c[1] == c[3]) return;
  if (!S.GetFunction()) return;
  double sx, sy, ex, ey;
  Apply(M, c[0], c[1], sx, sy);
  Apply(M, c[2], c[3], ex, ey);
  const double dx = ex - sx, dy = ey - sy;
  const double len2 = dx * dx + dy * dy;
  const double len = std::sqrt(len2);
  if (!(len > 1e-9) || !std::isfinite(len)) return;
  const double w = std::fabs(FWidth), h = std::fabs(FHeight);
  double sa = 1e300, sb = -1e300;
  const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  for (const auto& p : corners) {
    const double s = (dx * (p[0] - sx) + dy * (p[1] - sy)) / len2;
    sa = std::min(sa, s);
    sb = std::max(sb, s);
  }
  if (!(sb > sa)) return;
  const TgtDoubleArray& d = S.GetDomain();
  const double t0 = d[0], t1 = d[1];
  const std::vector<bool>& extend = S.GetExtend();

  const double lo = std::clamp(sa, 0.0, 1.0), hi = std::clamp(sb, 0.0, 1.0);
  int64_t n = 1;
  if (hi > lo) n = std::clamp<int64_t>(static_cast<int64_t>(std::ceil((hi - lo) * len)) + 1, 2, kMaxShadingSamples);
  std::vector<double>& ts = S.GetParametricVariables();
  std::vector<double>& colors = S.GetColors();
  std::vector<double> ss;
  for (int64_t i = 0; i < n; ++i) {
    const double s = n == 1 ? lo : lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(n - 1);
    double rgb[3];
    const double t = t0 + (t1 - t0) * s;
    if (!S.ColorAt(t, rgb)) return;
    ss.push_back(s);
    ts.push_back(t);
    colors.insert(colors.end(), rgb, rgb + 3);
  }

  std::vector<double>& pos = S.GetParametricVariablesAcrossPage();
  std::vector<double>& across = S.GetColorsAcrossPage();
  auto add = [&](double s, const double* rgb, double alpha) {
    const double p = (s - sa) / (sb - sa);
    if (!pos.empty() && !(p > pos.back())) return;
    pos.push_back(p);
    across.insert(across.end(), rgb, rgb + 3);
    across.push_back(alpha);
  };
  const double unit = 1.0 / len;
  const double* first = colors.data();
  const double* last = colors.data() + colors.size() - 3;
  if (sa < 0) {
    const double a = extend[0] ? 1 : 0;
    add(sa, first, a);
    add(-unit, first, a);
  }
  for (size_t i = 0; i < ss.size(); ++i) add(ss[i], colors.data() + 3 * i, 1);
  if (sb > 1) {
    const double a = extend[1] ? 1 : 0;
    add(1 + unit, last, a);
    add(sb, last, a);
  }
  if (pos.size() == 1) {
    pos.push_back(1);
    across.insert(across.end(), across.end() - 4, across.end());
  }
  pos.front() = 0;
  pos.back() = 1;
  S.SetPageBorderPoints(sx + sa * dx, sy + sa * dy, sx + sb * dx, sy + sb * dy);
  S.SetColorsAssigned(true);
}

// Rings from circle 0 to circle 1 (and beyond where extended), one per 0.3
// device units of movement of the centre or the radius, only over the part
// whose rings can reach the page.
void TgtPDImageDevice::ProcessShadingPatternRadial(TgtPDShadingPattern& S, const double (&M)[6]) {
  auto& radial = static_cast<TgtPDShadingPatternRadial&>(S);
  const TgtDoubleArray& c = S.GetCoords();
  const double r0 = c[2], r1 = c[5];
  if ((r0 == 0 && r1 == 0) || r0 < 0 || r1 < 0) return;
  if (!S.GetFunction()) return;
  double c0x, c0y, c1x, c1y;
  Apply(M, c[0], c[1], c0x, c0y);
  Apply(M, c[3], c[4], c1x, c1y);
  const double scaleX = std::hypot(M[0], M[1]), scaleY = std::hypot(M[2], M[3]);
  TgtDoubleArray& radii = radial.RadXYofTwoCircles();
  radii[0] = r0 * scaleX, radii[1] = r0 * scaleY, radii[2] = r1 * scaleX, radii[3] = r1 * scaleY;
  TgtDoubleArray& centres = radial.RadialTransform();
  centres[0] = c0x, centres[1] = c0y, centres[2] = c1x, centres[3] = c1y;
  const double w = std::fabs(FWidth), h = std::fabs(FHeight);
  const double dr = r1 - r0;
  const std::vector<bool>& extend = S.GetExtend();

  // The parameter range the rings may take: [0, 1] and the extensions
  // while the radius stays positive.
  constexpr double kFar = 1e6;
  double sA = 0, sB = 1;
  if (extend[0]) sA = dr > 0 ? -r0 / dr : -kFar;
  if (extend[1]) sB = dr < 0 ? -r0 / dr : kFar;
  // Rings past a million device units across are left out: over a page
  // such a ring is straight to half a unit, as are all beyond it, and the
  // raster layer's float coordinates lose their fraction there.
  constexpr double kMaxRingRadius = 1e6;
  const double scale = std::max(scaleX, scaleY);
  if (dr != 0 && scale > 0) {
    const double sLargest = (kMaxRingRadius / scale - r0) / dr;
    if (dr > 0)
      sB = std::min(sB, sLargest);
    else
      sA = std::max(sA, sLargest);
  }
  if (!(sB >= sA)) return;
  auto ringAt = [&](double s, double& x, double& y, double& rx, double& ry) {
    x = c0x + s * (c1x - c0x), y = c0y + s * (c1y - c0y);
    const double r = std::max(0.0, r0 + s * dr);
    rx = r * scaleX, ry = r * scaleY;
  };
  const Area page{0, 0, w, h};
  auto visible = [&](double s) {
    double x, y, rx, ry;
    ringAt(s, x, y, rx, ry);
    return RingTouches(x, y, rx, ry, page);
  };
  // Narrow [sA, sB] to the rings that can show, scanning ever finer.
  for (int level = 0; level < 4 && sB > sA; ++level) {
    constexpr int kScan = 1024;
    const double step = (sB - sA) / kScan;
    int firstVisible = -1, lastVisible = -1;
    for (int i = 0; i <= kScan; ++i)
      if (visible(sA + step * i)) {
        if (firstVisible < 0) firstVisible = i;
        lastVisible = i;
      }
    if (firstVisible < 0) return;
    const double a = sA + step * std::max(0, firstVisible - 1), b = sA + step * std::min(kScan, lastVisible + 1);
    sA = std::max(sA, a), sB = std::min(sB, b);
  }
  // Steps of 0.3 device units along the largest movement.
  const double move = std::max({std::hypot(c1x - c0x, c1y - c0y), std::fabs(dr) * scaleX, std::fabs(dr) * scaleY});
  const double span = (sB - sA) * move;
  const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(std::llround(span / 0.3)) + 1, 1, kMaxShadingSamples);
  const TgtDoubleArray& d = S.GetDomain();
  std::vector<TgtDoublePointClass>& ring = radial.CentersOfCircles();
  for (int64_t i = 0; i < n; ++i) {
    const double s = n == 1 ? sA : sA + (sB - sA) * static_cast<double>(i) / static_cast<double>(n - 1);
    double rgb[3];
    const double t = d[0] + (d[1] - d[0]) * std::clamp(s, 0.0, 1.0);
    if (!S.ColorAt(t, rgb)) return;
    double x, y, rx, ry;
    ringAt(s, x, y, rx, ry);
    ring.push_back({x, y});
    S.GetParametricVariables().push_back(s);
    S.GetColors().insert(S.GetColors().end(), rgb, rgb + 3);
  }
  S.SetColorsAssigned(true);
}

std::unique_ptr<raster::Brush> TgtPDImageDevice::CreateAxialGradientBrush(TgtPDShadingPattern& S) {
  if (S.GetShadingPatternType() != ptSHADING_TYPE_2_AXIAL || !S.ColorsAssigned()) return nullptr;
  const TgtDoubleArray a = S.GetCoordsForAxisAcrossThePage();
  const std::vector<double>& pos = S.GetParametricVariablesAcrossPage();
  const std::vector<double>& across = S.GetColorsAcrossPage();
  if (pos.size() < 2) return nullptr;
  std::vector<raster::Color> colors;
  std::vector<float> positions;
  // Float positions can meet where doubles did not: a stop that does not
  // rise is left out, the last one taking the place of its neighbour.
  for (size_t i = 0; i < pos.size(); ++i) {
    const float p = static_cast<float>(pos[i]);
    const raster::Color c = ColorOfRGB(&across[4 * i], across[4 * i + 3] * FFillOpacity);
    if (!positions.empty() && !(p > positions.back())) {
      if (i + 1 == pos.size()) colors.back() = c;
      continue;
    }
    colors.push_back(c);
    positions.push_back(p);
  }
  if (positions.size() < 2) return nullptr;
  positions.front() = 0;
  positions.back() = 1;
  auto brush = std::make_unique<raster::LinearGradientBrush>(
      raster::PointF{static_cast<float>(a[0]), static_cast<float>(a[1])},
      raster::PointF{static_cast<float>(a[2]), static_cast<float>(a[3])}, colors.front(), colors.back());
  brush->SetInterpolationColors(colors.data(), positions.data(), colors.size());
  return brush;
}

void TgtPDImageDevice::DrawRadialRings(TgtPDShadingPattern& S) {
  auto* radial = dynamic_cast<TgtPDShadingPatternRadial*>(&S);
  if (!radial || !S.ColorsAssigned()) return;
  const std::vector<TgtDoublePointClass>& ring = radial->CentersOfCircles();
  const std::vector<double>& ss = S.GetParametricVariables();
  const std::vector<double>& colors = S.GetColors();
  const TgtDoubleArray& r = radial->RadXYofTwoCircles();
  raster::Pen pen(raster::Color(0, 0, 0), 1.0f);
  raster::SolidBrush brush(raster::Color(0, 0, 0));
  // Rings that cannot cross the clip's bounds are left out: they draw
  // nothing, yet each would cost the raster layer a mask of its bounds.
  const Area area = PaintedArea(*FGraphics, std::fabs(FWidth), std::fabs(FHeight));
  auto ellipse = [](raster::Path& p, double x, double y, double rx, double ry) {
    p.AddEllipse(raster::RectF{static_cast<float>(x - rx), static_cast<float>(y - ry), static_cast<float>(2 * rx),
                               static_cast<float>(2 * ry)});
  };
  // Successive opaque rings of one colour, each lying around the one before
  // (or each within it) and overlapping it, paint the band from the
  // innermost one's inside to the outermost one's outside: one even-odd fill
  // stands for the run. Extended ends are such runs, however many rings
  // they take, and so are rings on one centre.
  struct Ring {
    double s = 0, x = 0, y = 0, rx = 0, ry = 0;
  };
  struct Run {
    size_t count = 0;
    raster::Color colour;
    Ring first, last;
    int direction = 0;  // +1 growing, -1 shrinking, 0 not yet known
  } run;
  auto flush = [&] {
    if (run.count == 0) return;
    const bool growing = run.last.rx > run.first.rx || run.last.ry > run.first.ry;
    const Ring& outer = growing ? run.last : run.first;
    const Ring& inner = growing ? run.first : run.last;
    if (run.count == 1 && (inner.rx < 0.5 || inner.ry < 0.5)) {
      // Too small for a hole: stroked with the pen itself.
      pen.SetColor(run.colour);
      raster::Path p;
      ellipse(p, inner.x, inner.y, inner.rx, inner.ry);
      FGraphics->DrawPath(pen, p);
    } else {
      // The band a one-unit pen covers, filled as the even-odd area between
      // two ellipses half a unit either side, which the rasteriser does
      // without its stroker's outline work.
      brush.SetColor(run.colour);
      raster::Path p(raster::FillMode::Alternate);
      ellipse(p, outer.x, outer.y, outer.rx + 0.5, outer.ry + 0.5);
      if (inner.rx >= 0.5 && inner.ry >= 0.5) ellipse(p, inner.x, inner.y, inner.rx - 0.5, inner.ry - 0.5);
      FGraphics->FillPath(brush, p);
    }
    run.count = 0;
  };
  // Whether ring b lies around a (direction +1) or within it (-1), no more
  // than the pen's width from it anywhere. Rings of a shading whose circles
  // touch inside share a point: rounding gets a little slack. Within an
  // extended end every circle has the end's colour and lies between its
  // neighbours, so rings there join however far apart they are sampled.
  auto nests = [](const Ring& a, const Ring& b, int direction) {
    const double step = std::hypot(b.x - a.x, b.y - a.y);
    const double grow = std::min(b.rx - a.rx, b.ry - a.ry), shrink = std::min(a.rx - b.rx, a.ry - b.ry);
    const double apart = step + std::max(std::fabs(b.rx - a.rx), std::fabs(b.ry - a.ry));
    const bool oneEnd = (a.s <= 0 && b.s <= 0) || (a.s >= 1 && b.s >= 1);
    constexpr double kSlack = 1e-3;
    if (!oneEnd && !(apart < 0.9)) return 2;
    if (direction >= 0 && step <= grow + kSlack) return grow > 0 ? 1 : direction;
    if (direction <= 0 && step <= shrink + kSlack) return shrink > 0 ? -1 : direction;
    return 2;
  };
  for (size_t i = 0; i < ring.size(); ++i) {
    const double s = ss[i];
    const Ring here{s, ring[i].Fx, ring[i].Fy, std::max(0.0, r[0] + s * (r[2] - r[0])),
                    std::max(0.0, r[1] + s * (r[3] - r[1]))};
    if (!RingTouches(here.x, here.y, here.rx, here.ry, area)) continue;
    const raster::Color colour = ColorOfRGB(&colors[3 * i], FFillOpacity);
    if (run.count > 0 && colour.GetA() == 255 && colour.GetValue() == run.colour.GetValue()) {
      const int direction = nests(run.last, here, run.direction);
      if (direction != 2) {
        ++run.count;
        run.direction = direction;
        run.last = here;
        continue;
      }
    }
    flush();
    run.count = 1;
    run.colour = colour;
    run.first = run.last = here;
    run.direction = 0;
  }
  flush();
}

void TgtPDImageDevice::DoPathShade(TgtPDState& State) {
  RestoreGlyphWorld();
  if (!CanPaint()) return;
  TgtPDShadingPattern* s = AsShadingPattern(State.FillPattern());
  if (!s || !s->ColorsAssigned()) return;
  const World saved = FWorld;
  const raster::GraphicsState token = FGraphics->Save();
  FGraphics->ResetTransform();
  if (s->GetShadingPatternType() == ptSHADING_TYPE_2_AXIAL) {
    if (std::unique_ptr<raster::Brush> brush = CreateAxialGradientBrush(*s))
      FGraphics->FillRectangle(*brush, raster::RectF{0, 0, static_cast<float>(std::fabs(FWidth)),
                                                     static_cast<float>(std::fabs(FHeight))});
  } else {
    DrawRadialRings(*s);
  }
  FGraphics->Restore(token);
  FWorld = saved;
}

// An axial shading fills the path taken to device pixels, where the brush
// lives; a radial one draws its rings inside the path.
void TgtPDImageDevice::FillWithShadingPattern(raster::Path& Path, TgtPDState& State) {
  TgtPDShadingPattern* s = AsShadingPattern(State.FillPattern());
  if (!s) return;
  const bool axial = s->GetShadingPatternType() == ptSHADING_TYPE_2_AXIAL;
  if (!axial && s->GetShadingPatternType() != ptSHADING_TYPE_3_RADIAL) return;
  ProcessShadingPattern(State, s, *State.CTM(), true);
  std::unique_ptr<raster::Brush> brush = axial ? CreateAxialGradientBrush(*s) : nullptr;
  if (axial ? !brush : !s->ColorsAssigned()) return;
  // The graphics' transform, not the page's: a glyph has its own.
  const World saved = FWorld;
  const raster::GraphicsState token = FGraphics->Save();
  if (axial) {
    Path.Transform(FGraphics->GetTransform());
    FGraphics->ResetTransform();
    FGraphics->FillPath(*brush, Path);
  } else {
    FGraphics->SetClip(Path, raster::CombineMode::Intersect);
    FGraphics->ResetTransform();
    DrawRadialRings(*s);
  }
  FGraphics->Restore(token);
  FWorld = saved;
}

// ---- tiling patterns ----------------------------------------------------------------

// The cell drawn into a bitmap of its box at Factor pixels per unit (less
// when the bitmap would pass kMaxCellPixels), kept in the pattern. An
// uncoloured cell is drawn again when the colour it is given changes.
raster::Bitmap* TgtPDImageDevice::RenderTilingCell(TgtPDTilingPattern& P, TgtPDState& State, double Factor) {
  TgtPDRect* box = P.GetBBox();
  const bool uncoloured = P.GetPaintType() == 2;
  const TgtColor colour = P.FillColor();
  if (raster::Bitmap* cached = P.ProcessedBMTileStream())
    if (P.CellFactor() == Factor && (!uncoloured || P.CellColor().Comps == colour.Comps)) return cached;

  const double left = std::min(box->Left(), box->Right()), top = std::max(box->Top(), box->Bottom());
  const double bw = std::fabs(box->Right() - box->Left()), bh = std::fabs(box->Bottom() - box->Top());
  double f = Factor;
  if (bw * f * bh * f > static_cast<double>(kMaxCellPixels)) f = std::sqrt(kMaxCellPixels / (bw * bh));
  f = std::min({f, 32767 / bw, 32767 / bh});
  const int width = std::max(1, static_cast<int>(std::lround(bw * f)));
  const int height = std::max(1, static_cast<int>(std::lround(bh * f)));
  auto bitmap = std::make_unique<raster::Bitmap>(width, height, raster::PixelFormat32bppARGB);
  // The cell is kept at the factor asked for, so that the next fill finds
  // it; its pixels may be fewer.
  const double fx = width / bw, fy = height / bh;

  std::unique_ptr<TgtPDState> cell = CellState(P, State);

  // The page's drawing objects step aside while the cell is drawn.
  struct Swap {
    TgtPDImageDevice& d;
    std::unique_ptr<raster::Graphics> graphics;
    std::vector<Saved> stack;
    World world, base;
    std::unique_ptr<raster::Matrix> current;
    std::unique_ptr<raster::Path> textClip;
    double width, height, pageHeight;
    ~Swap() {
      d.FGraphics = std::move(graphics);
      d.FStateStack = std::move(stack);
      d.FWorld = world;
      d.FPatternBase = base;
      d.FCurrentMatrix = std::move(current);
      d.FTextClip = std::move(textClip);
      d.FWidth = width, d.FHeight = height, d.FPageHeight = pageHeight;
    }
  };
  RestoreGlyphWorld();
  {
    Swap swap{*this,        std::move(FGraphics), std::move(FStateStack), FWorld, FPatternBase,
              std::move(FCurrentMatrix), std::move(FTextClip), FWidth, FHeight, FPageHeight};
    FGraphics = std::make_unique<raster::Graphics>(*bitmap);
    FGraphics->SetPageUnit(raster::Unit::Pixel);
    FGraphics->SetPixelOffsetMode(raster::PixelOffsetMode::HighQuality);
    FGraphics->SetSmoothingMode(FAllowAntiAlias ? raster::SmoothingMode::AntiAlias
                                                : raster::SmoothingMode::HighQuality);
    FStateStack.clear();
    FWidth = width, FHeight = height, FPageHeight = height;
    FCurrentMatrix = std::make_unique<raster::Matrix>();
    World w;
    const double m[6] = {fx, 0, 0, fy, -left * fx, top * fy};
    std::copy(m, m + 6, w.m);
    SetWorld(w);
    FPatternBase = FWorld;
    P.SetRendering(true);
    UpdateAll(*cell);
    try {
      if (TgtPDContentStream* content = P.GetContent()) content->DispalyObject(this, cell.get(), P.GetResources());
    } catch (const std::exception&) {
      // What the cell drew before its error stays.
    }
    P.SetRendering(false);
    FGraphics.reset();
  }
  UpdateAll(State);
  const std::array<int, 4> ink = InkOf(*bitmap);
  P.SetProcessedBMTileStream(std::move(bitmap));
  P.SetCellInk(ink);
  P.SetCellFactor(Factor);
  P.SetCellColor(colour);
  return P.ProcessedBMTileStream();
}

// The cells are placed in device pixels, through ToDevice (pattern space,
// handed over as (x, -y), to device): pattern space itself may run to
// coordinates far beyond what a recording carries. Only the cell's ink is
// drawn: when it fits in one period of the grid, or the cells tile (or are
// too many to draw), the grid is one texture fill; otherwise each cell's
// ink is an image.
void TgtPDImageDevice::PaintTilingCells(TgtPDTilingPattern& P, bool TextureMode, const double (&ToDevice)[6],
                                        const double (&Area)[4], double BoxLeft, double BoxTop, double BoxW,
                                        double BoxH, double XStep, double YStep, const raster::RectF& DeviceArea) {
  const std::shared_ptr<const raster::Bitmap> shared = P.SharedCell();
  const std::array<int, 4> ink = P.CellInk();
  if (!shared || ink[2] <= 0 || ink[3] <= 0) return;
  const raster::Bitmap& Cell = *shared;
  const double fx = Cell.GetWidth() / BoxW, fy = Cell.GetHeight() / BoxH;
  const int tw = static_cast<int>(std::clamp<double>(std::lround(XStep * fx), 1, 65536));
  const int th = static_cast<int>(std::clamp<double>(std::lround(YStep * fy), 1, 65536));
  const bool fits = ink[2] <= tw && ink[3] <= th;
  const bool tileable = static_cast<int64_t>(tw) * th <= kMaxCellPixels && tw <= 32767 && th <= 32767;
  if (TextureMode && !tileable) return;
  // The ink's box in pattern space, and the cells whose ink meets the area.
  const double inkLeft = BoxLeft + ink[0] / fx, inkTop = BoxTop - ink[1] / fy;
  const double inkW = ink[2] / fx, inkH = ink[3] / fy;
  const double Cells[4] = {std::ceil((Area[0] - (inkLeft + inkW)) / XStep), std::floor((Area[1] - inkLeft) / XStep),
                           std::ceil((Area[2] - inkTop) / YStep), std::floor((Area[3] - (inkTop - inkH)) / YStep)};
  const double cells = (Cells[1] - Cells[0] + 1) * (Cells[3] - Cells[2] + 1);
  if (!(cells > 0)) return;
  if ((TextureMode || fits) && tileable) {
    // One period of the grid as the texture: from the ink's corner when the
    // ink fits in it, else the cell cut or padded to the steps.
    const int ox = fits ? ink[0] : 0, oy = fits ? ink[1] : 0;
    TgtPDTilingPattern::PeriodTile& kept = P.CellPeriod();
    if (tw == Cell.GetWidth() && th == Cell.GetHeight() && ox == 0 && oy == 0) {
      kept = {shared, 0, 0, tw, th};
    } else if (!kept.bitmap || kept.x != ox || kept.y != oy || kept.width != tw || kept.height != th) {
      auto period = std::make_shared<raster::Bitmap>(tw, th, raster::PixelFormat32bppARGB);
      CopyPixels(Cell, ox, oy, *period);
      kept = {std::move(period), ox, oy, tw, th};
    }
    // Texture pixels to pattern space, then to the device, in doubles.
    const double toPattern[6] = {XStep / tw, 0, 0, YStep / th, BoxLeft + ox / fx, -BoxTop + oy / fy};
    double m[6];
    Mul(toPattern, ToDevice, m);
    if (!Finite(m) || !Placeable(m)) return;
    if (TextureMode) {
      raster::TextureBrush brush(kept.bitmap);
      brush.SetTransform(ToMatrix(m));
      FGraphics->FillRectangle(brush, DeviceArea);
      return;
    }
    // Cells apart: the tile repeated over the cells' rows and columns as one
    // image, filtered as the cells drawn one by one would be near the
    // device's resolution, without the costlier filter of the page's other
    // images.
    const double src[4] = {Cells[0] * tw, -Cells[3] * th, (Cells[1] - Cells[0] + 1) * tw,
                           (Cells[3] - Cells[2] + 1) * th};
    double c[3][2];
    Apply(m, src[0], src[1], c[0][0], c[0][1]);
    Apply(m, src[0] + src[2], src[1], c[1][0], c[1][1]);
    Apply(m, src[0], src[1] + src[3], c[2][0], c[2][1]);
    const double flat[6] = {c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1]};
    if (!Placeable(flat) || !(std::fabs(src[0]) + src[2] < 1e7) || !(std::fabs(src[1]) + src[3] < 1e7)) return;
    const raster::PointF corners[3] = {{static_cast<float>(c[0][0]), static_cast<float>(c[0][1])},
                                       {static_cast<float>(c[1][0]), static_cast<float>(c[1][1])},
                                       {static_cast<float>(c[2][0]), static_cast<float>(c[2][1])}};
    raster::ImageAttributes repeat;
    repeat.SetWrapMode(raster::WrapMode::Tile);
    // The tile, as the cell, stays as it is while the pattern keeps it.
    FGraphics->DrawImage(kept.bitmap, corners,
                         raster::RectF{static_cast<float>(src[0]), static_cast<float>(src[1]),
                                       static_cast<float>(src[2]), static_cast<float>(src[3])},
                         &repeat);
    return;
  }
  const raster::RectF source{static_cast<float>(ink[0]), static_cast<float>(ink[1]), static_cast<float>(ink[2]),
                             static_cast<float>(ink[3])};
  // Where each cell drawn carries the cell's pixels into the recording
  // again (GDI records) and the cells hold more pixels than the area they
  // cover (overlapping cells, steps below the box), they are composed off
  // the recording onto one bitmap of the area, which is then drawn once.
  // Elsewhere that bitmap would only be one more page-sized pass.
  const int ax = static_cast<int>(std::floor(DeviceArea.X)), ay = static_cast<int>(std::floor(DeviceArea.Y));
  const int aw = static_cast<int>(std::ceil(DeviceArea.X + DeviceArea.Width)) - ax;
  const int ah = static_cast<int>(std::ceil(DeviceArea.Y + DeviceArea.Height)) - ay;
  const double areaPixels = static_cast<double>(aw) * ah;
  std::unique_ptr<raster::Bitmap> composed;
  std::unique_ptr<raster::Graphics> composing;
  raster::Graphics* target = FGraphics.get();
  if (FGraphics->RecordsImagesAnew() && aw > 0 && ah > 0 && areaPixels <= static_cast<double>(kMaxComposedPixels) &&
      cells * ink[2] * ink[3] > areaPixels) {
    composed = std::make_unique<raster::Bitmap>(aw, ah, raster::PixelFormat32bppARGB);
    composing = std::make_unique<raster::Graphics>(*composed);
    composing->SetPageUnit(raster::Unit::Pixel);
    composing->SetPixelOffsetMode(raster::PixelOffsetMode::HighQuality);
    composing->SetInterpolationMode(raster::InterpolationMode::HighQuality);
    composing->SetSmoothingMode(FAllowAntiAlias ? raster::SmoothingMode::AntiAlias
                                                : raster::SmoothingMode::HighQuality);
    composing->TranslateTransform(static_cast<float>(-ax), static_cast<float>(-ay));
    target = composing.get();
  }
  for (double i = Cells[0]; i <= Cells[1]; ++i)
    for (double j = Cells[2]; j <= Cells[3]; ++j) {
      const double x = inkLeft + i * XStep, y = -(inkTop + j * YStep);
      double c[3][2];
      Apply(ToDevice, x, y, c[0][0], c[0][1]);
      Apply(ToDevice, x + inkW, y, c[1][0], c[1][1]);
      Apply(ToDevice, x, y + inkH, c[2][0], c[2][1]);
      const double flat[6] = {c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1]};
      if (!Placeable(flat)) continue;
      const raster::PointF corners[3] = {{static_cast<float>(c[0][0]), static_cast<float>(c[0][1])},
                                         {static_cast<float>(c[1][0]), static_cast<float>(c[1][1])},
                                         {static_cast<float>(c[2][0]), static_cast<float>(c[2][1])}};
      target->DrawImage(shared, corners, source);
    }
  if (composed) {
    composing.reset();
    FGraphics->DrawImage(*composed, raster::RectF{static_cast<float>(ax), static_cast<float>(ay),
                                                  static_cast<float>(aw), static_cast<float>(ah)});
  }
}

// A few cells are drawn as what they hold: the content once per cell,
// straight onto the target, clipped to the cell's box (the caller has
// clipped to the path). Nothing is rasterised at a factor, scaled, or
// carried through a recording as pixels, which for one large cell cost
// far more than its few paths.
void TgtPDImageDevice::DrawTilingCells(TgtPDTilingPattern& P, TgtPDState& State, const double (&ToDevice)[6],
                                       const double (&Cells)[4], double BoxLeft, double BoxTop, double BoxW,
                                       double BoxH, double XStep, double YStep) {
  TgtPDContentStream* content = P.GetContent();
  if (!content) return;
  const World base = FPatternBase;
  // The page's matrix comes back as it was (null included), as for a cell
  // drawn into a bitmap.
  std::unique_ptr<raster::Matrix> current = std::move(FCurrentMatrix);
  // Glyphs of a clipping render mode gathered on the page wait while the
  // cells' own text objects come and go.
  std::unique_ptr<raster::Path> textClip = std::move(FTextClip);
  raster::Path box;
  box.AddRectangle(raster::RectF{static_cast<float>(BoxLeft), static_cast<float>(-BoxTop), static_cast<float>(BoxW),
                                 static_cast<float>(BoxH)});
  for (double i = Cells[0]; i <= Cells[1]; ++i)
    for (double j = Cells[2]; j <= Cells[3]; ++j) {
      World w;
      const double shift[6] = {1, 0, 0, 1, i * XStep, -(j * YStep)};
      Mul(shift, ToDevice, w.m);
      if (!Finite(w.m) || !Placeable(w.m)) continue;
      std::unique_ptr<TgtPDState> cell = CellState(P, State);
      SaveState(*cell);
      SetWorld(w);
      if (!CanPaint()) {
        RestoreState(*cell);
        continue;
      }
      FPatternBase = FWorld;
      FCurrentMatrix = std::make_unique<raster::Matrix>();
      FGraphics->SetClip(box, raster::CombineMode::Intersect);
      UpdateAll(*cell);
      const size_t depth = FSMasks.size();
      P.SetRendering(true);
      try {
        content->DispalyObject(this, cell.get(), P.GetResources());
        // A mask the cell set and left pending ends with the cell.
        ComposeMasksAbove(depth, true);
      } catch (const std::exception&) {
        // What the cell drew before its error stays.
        ComposeMasksAbove(depth, false);
      }
      P.SetRendering(false);
      RestoreState(*cell);
    }
  FPatternBase = base;
  FCurrentMatrix = std::move(current);
  FTextClip = std::move(textClip);
  UpdateAll(State);
}

// The path becomes the clip; the cells that meet it (and the page) are
// drawn in pattern space. A step that is not positive paints nothing.
void TgtPDImageDevice::FillWithTilingPattern(raster::Path& Path, TgtPDState& State) {
  auto* p = dynamic_cast<TgtPDTilingPattern*>(State.FillPattern());
  if (!p || p->Rendering()) return;
  // A cell may show text of its own, which chooses the device's glyph
  // source: the string or page the fill belongs to keeps its own.
  struct KeepFont {
    TgtPDImageDevice& device;
    SystemGlyphs* system = device.FSystemFont;
    FontProgram* program = device.FFontProgram;
    ~KeepFont() { device.FSystemFont = system, device.FFontProgram = program; }
  } keep{*this};
  TgtPDRect* box = p->GetBBox();
  const double xs = p->GetCellXSpacing(), ys = p->GetCellYSpacing();
  if (!box || !(xs > 0) || !(ys > 0) || !std::isfinite(xs) || !std::isfinite(ys)) return;
  const double bw = std::fabs(box->Right() - box->Left()), bh = std::fabs(box->Bottom() - box->Top());
  if (!(bw > 0) || !(bh > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return;
  const double left = std::min(box->Left(), box->Right()), top = std::max(box->Top(), box->Bottom());
  const double bottom = top - bh;

  // Pattern space (handed over as (x, -y)) to device pixels.
  const TgtPDMatrix* pm = p->GetMatrix();
  const double flipped[6] = {pm->M11(), -pm->M12(), -pm->M21(), pm->M22(), pm->Dx(), -pm->Dy()};
  World pw;
  Mul(flipped, FPatternBase.m, pw.m);
  double inv[6];
  if (!Finite(pw.m) || !Invert(pw.m, inv)) return;

  // The area to cover: the path's device bounds within the page, back in
  // pattern space.
  // The graphics' transform, not the page's: a glyph has its own.
  const raster::Matrix world = FGraphics->GetTransform();
  const bool glyphWorld = FGlyphWorld;
  raster::RectF b = Path.GetBounds(&world);
  const double x0 = std::max<double>(b.X, 0), y0 = std::max<double>(b.Y, 0);
  const double x1 = std::min<double>(b.X + b.Width, std::fabs(FWidth)),
               y1 = std::min<double>(b.Y + b.Height, std::fabs(FHeight));
  if (!(x1 > x0) || !(y1 > y0)) return;
  double px0 = 1e300, py0 = 1e300, px1 = -1e300, py1 = -1e300;
  for (const auto& c : {std::array<double, 2>{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
    double x, y;
    Apply(inv, c[0], c[1], x, y);
    y = -y;  // back to pattern space's y up
    px0 = std::min(px0, x), px1 = std::max(px1, x), py0 = std::min(py0, y), py1 = std::max(py1, y);
  }
  const double area[4] = {px0, px1, py0, py1};
  const double cells[4] = {std::ceil((px0 - (left + bw)) / xs), std::floor((px1 - left) / xs),
                           std::ceil((py0 - top) / ys), std::floor((py1 - bottom) / ys)};
  const double count = (cells[1] - cells[0] + 1) * (cells[3] - cells[2] + 1);
  if (!std::isfinite(count) || count <= 0) return;
  // Cells that touch tile as a texture; so do too many cells.
  const bool texture = (xs == bw && ys == bh) || count > static_cast<double>(kMaxTilingCells);
  // At least the device's own resolution of the pattern space, and at
  // least 300 (touching cells) or 72 pixels per inch of the page: the floor
  // is per page unit, as a pattern matrix may shrink a huge box to a few
  // points.
  const double deviceScale = std::sqrt(std::fabs(pw.m[0] * pw.m[3] - pw.m[1] * pw.m[2]));
  const double patternScale = std::sqrt(std::fabs(pm->M11() * pm->M22() - pm->M12() * pm->M21()));
  const double floor = (xs == bw && ys == bh ? 300.0 / 72.0 : 1.0) * (patternScale > 0 ? patternScale : 1.0);
  const double factor = std::max(floor, deviceScale);
  FLastTilingTexture = texture;
  FLastTilingCells = texture ? 0 : static_cast<int64_t>(count);

  std::unique_ptr<TgtPDPath> remembered = State.Path()->Copy();
  if (count <= static_cast<double>(kMaxDrawnCells)) {
    FLastTilingTexture = false;
    FLastTilingCells = static_cast<int64_t>(count);
    const World saved = FWorld;
    const raster::GraphicsState token = FGraphics->Save();
    FGraphics->SetClip(Path, raster::CombineMode::Intersect);
    DrawTilingCells(*p, State, pw.m, cells, left, top, bw, bh, xs, ys);
    FGraphics->Restore(token);
    FWorld = saved;
    FGlyphWorld = glyphWorld;
    State.SetPath(std::move(remembered));
    return;
  }
  raster::Bitmap* cell = RenderTilingCell(*p, State, factor);
  State.SetPath(std::move(remembered));
  if (!cell || !CanPaint()) return;
  const World saved = FWorld;
  FGraphics->SetTransform(world);
  FGlyphWorld = glyphWorld;
  const raster::GraphicsState token = FGraphics->Save();
  FGraphics->SetClip(Path, raster::CombineMode::Intersect);
  FGraphics->ResetTransform();
  const raster::RectF deviceArea{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                                 static_cast<float>(y1 - y0)};
  PaintTilingCells(*p, texture, pw.m, area, left, top, bw, bh, xs, ys, deviceArea);
  FGraphics->Restore(token);
  FWorld = saved;
}

}  // namespace pdf
