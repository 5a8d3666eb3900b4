// Wide pens as outlines: every segment, join, cap and dash becomes a convex
// piece turning the same way, so that one WINDING fill of all pieces paints
// each pixel of the stroke exactly once (which matters for the XOR mixes).
#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

double Cross(DPoint a, DPoint b) { return a.x * b.y - a.y * b.x; }

// Counter-clockwise in device space (y down), whatever order it was built in.
void Orient(std::vector<DPoint>& piece) {
  double area = 0;
  for (size_t i = 0; i < piece.size(); ++i) area += Cross(piece[i], piece[(i + 1) % piece.size()]);
  if (area < 0) std::reverse(piece.begin(), piece.end());
}


void Disc(PieceSink& out, DPoint c, double r) {
  // Enough corners that the outline stays within a tenth of a pixel of the circle.
  const int n = std::clamp(static_cast<int>(std::ceil(M_PI / std::acos(std::max(0.0, 1 - 0.1 / r)))), 8, 256);
  std::vector<DPoint> pts;
  pts.reserve(size_t(n));
  for (int k = 0; k < n; ++k) pts.push_back({c.x + r * std::cos(2 * M_PI * k / n), c.y + r * std::sin(2 * M_PI * k / n)});
  out.Add(std::move(pts));
}

// Unit direction from a to b; false for a point.
bool Direction(DPoint a, DPoint b, DPoint& u) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(len > 1e-9)) return false;
  u = {(b.x - a.x) / len, (b.y - a.y) / len};
  return true;
}

void Cap(PieceSink& out, const WidePen& pen, DPoint p, DPoint u, bool start) {
  const double r = pen.width / 2;
  switch (pen.cap) {
    case PS_ENDCAP_FLAT: return;
    case PS_ENDCAP_SQUARE: {
      // The half-width square beyond the end, pointing away from the line.
      const DPoint o = start ? DPoint{-u.x, -u.y} : u;
      const DPoint n{-u.y * r, u.x * r};
      out.Add({{p.x + n.x, p.y + n.y}, {p.x + n.x + o.x * r, p.y + n.y + o.y * r},
                {p.x - n.x + o.x * r, p.y - n.y + o.y * r}, {p.x - n.x, p.y - n.y}});
      return;
    }
    default: Disc(out, p, r); return;
  }
}

void Join(PieceSink& out, const WidePen& pen, DPoint p, DPoint u1, DPoint u2) {
  const double r = pen.width / 2;
  const double turn = Cross(u1, u2), along = u1.x * u2.x + u1.y * u2.y;
  if (std::abs(turn) < 1e-12 && along > 0) return;  // straight on: the segments meet flush
  if (pen.join == PS_JOIN_ROUND) {
    Disc(out, p, r);
    return;
  }
  // The outer side is the one the turn leaves behind.
  const double side = turn > 0 ? -1 : 1;
  const DPoint a{p.x - u1.y * r * side, p.y + u1.x * r * side}, b{p.x - u2.y * r * side, p.y + u2.x * r * side};
  if (pen.join == PS_JOIN_MITER && along > -1 + 1e-12) {
    // Miter length over pen width is 1 / sin(half the angle between the lines).
    const double half = std::sqrt((1 + along) / 2);
    if (half > 0 && 1 / half <= pen.miterLimit) {
      const double k = r * side / (1 + along);
      const DPoint tip{p.x + (-u1.y - u2.y) * k, p.y + (u1.x + u2.x) * k};
      out.Add({p, a, tip, b});
      return;
    }
  }
  out.Add({p, a, b});
}

// One run of a figure (no dashes inside) with joins at its inner corners
// and, when open, caps at its ends.
void Run(PieceSink& out, const WidePen& pen, const std::vector<DPoint>& pts, bool closed) {
  // Repeated points carry no direction.
  std::vector<DPoint> p;
  for (const DPoint& q : pts)
    if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > 1e-9) p.push_back(q);
  if (closed && p.size() > 1 && std::hypot(p[0].x - p.back().x, p[0].y - p.back().y) <= 1e-9) p.pop_back();
  const double r = pen.width / 2;
  // A run whose outline cannot reach the visible box adds nothing.
  double l = 1e300, t = 1e300, rr = -1e300, b = -1e300;
  for (const DPoint& q : p) l = std::min(l, q.x), t = std::min(t, q.y), rr = std::max(rr, q.x), b = std::max(b, q.y);
  const double reach = pen.width * (pen.join == PS_JOIN_MITER ? std::max(1.0, pen.miterLimit) : 1.0);
  if (rr + reach < pen.visibleLeft || l - reach > pen.visibleRight || b + reach < pen.visibleTop ||
      t - reach > pen.visibleBottom)
    return;
  if (p.size() < 2) {
    // A dot: the caps of a line without length.
    if (!p.empty() && pen.cap != PS_ENDCAP_FLAT) {
      Cap(out, pen, p[0], {1, 0}, true);
      Cap(out, pen, p[0], {1, 0}, false);
    }
    return;
  }
  const size_t n = p.size();
  const size_t segments = closed && n > 2 ? n : n - 1;
  std::vector<DPoint> dirs(segments);
  for (size_t i = 0; i < segments; ++i) {
    const DPoint a = p[i], b = p[(i + 1) % n];
    Direction(a, b, dirs[i]);
    const DPoint nn{-dirs[i].y * r, dirs[i].x * r};
    out.Add({{a.x + nn.x, a.y + nn.y}, {b.x + nn.x, b.y + nn.y}, {b.x - nn.x, b.y - nn.y}, {a.x - nn.x, a.y - nn.y}});
  }
  for (size_t i = 1; i < segments; ++i) Join(out, pen, p[i], dirs[i - 1], dirs[i]);
  if (segments == n) {
    Join(out, pen, p[0], dirs[segments - 1], dirs[0]);
  } else {
    Cap(out, pen, p[0], dirs[0], true);
    Cap(out, pen, p[n - 1], dirs[segments - 1], false);
  }
}

}  // namespace

void PieceSink::Add(std::vector<DPoint> piece) {
  Orient(piece);
  points += piece.size();
  pieces.push_back(std::move(piece));
  // Bounded memory for hostile figures; a batch boundary may mix a pixel
  // twice under XOR, which legitimate figures never reach.
  if (points >= (size_t{1} << 20)) Flush();
}

void PieceSink::Flush() {
  if (!pieces.empty() && full) full(pieces);
  pieces.clear();
  points = 0;
}

void WidePenPieces(const WidePen& pen, const std::vector<DPoint>& figure, bool closed,
                   PieceSink& out) {
  if (figure.empty() || !(pen.width > 0)) return;
  for (const DPoint& q : figure)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
  double total = 0;
  for (double d : pen.dashes) total += d;
  if (pen.dashes.empty() || !(total > 0)) {
    Run(out, pen, figure, closed);
    return;
  }
  // Dashes follow the figure's length; each dash is a run of its own.
  std::vector<DPoint> pts = figure;
  if (closed) pts.push_back(figure[0]);
  // A pattern far finer than the figure is long would only cost time:
  // beyond this many dashes the rest of the figure is drawn solid.
  constexpr int kMaxDashes = 1 << 16;
  int dashes = 0;
  size_t index = 0;
  double left = pen.dashes[0];
  std::vector<DPoint> run{pts[0]};
  bool on = true;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    DPoint a = pts[i];
    const DPoint b = pts[i + 1];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    while (len > left && dashes < kMaxDashes) {
      const double t = left / len;
      const DPoint m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      if (on) {
        run.push_back(m);
        Run(out, pen, run, false);
      }
      run.assign(1, m);
      on = !on;
      len -= left;
      a = m;
      index = (index + 1) % pen.dashes.size();
      left = pen.dashes[index];
      // Zero-length entries toggle at once.
      ++dashes;
    }
    left -= len;
    run.push_back(b);
  }
  if (on && run.size() > 1) Run(out, pen, run, false);
}

bool PenGeometry(const DC& dc, WidePen& pen) {
  const PenObject* p = dc.State().pen;
  if (!p || (p->style & PS_STYLE_MASK) == PS_NULL) return false;
  const bool geometric = p->extended ? (p->style & PS_TYPE_MASK) == PS_GEOMETRIC : true;
  if (!geometric) return false;
  const double scale = std::abs(dc.ScaleX());
  // Widths past any device only cost time; the cap keeps arithmetic finite.
  pen.width = std::min<double>(p->width * scale, 4.0 * kMaxRasterSide);
  if (!(pen.width > 1.5)) return false;
  pen.cap = p->extended ? (p->style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
  pen.join = p->extended ? (p->style & PS_JOIN_MASK) : PS_JOIN_ROUND;
  // Spikes longer than a thousand widths are cut to bevels, so that no
  // piece reaches unboundedly far from its line.
  const double limit = dc.State().miterLimit;
  pen.miterLimit = limit >= 1 ? std::min(limit, 1000.0) : 1.0;
  pen.dashes.clear();
  // Styled pens wider than one pixel made by CreatePen draw solid lines.
  if (!p->extended) return true;
  const double w = pen.width;
  switch (p->style & PS_STYLE_MASK) {
    case PS_DASH: pen.dashes = {3 * w, w}; break;
    case PS_DOT: pen.dashes = {w, w}; break;
    case PS_DASHDOT: pen.dashes = {3 * w, w, w, w}; break;
    case PS_DASHDOTDOT: pen.dashes = {3 * w, w, w, w, w, w}; break;
    case PS_USERSTYLE:
      // Entries are logical lengths along the line.
      for (uint32_t e : p->styleEntries) pen.dashes.push_back(std::min<double>(e * scale, 4.0 * kMaxRasterSide));
      if (pen.dashes.size() % 2) {
        // An odd list repeats once more so that on and off swap on each pass.
        const std::vector<double> once = pen.dashes;
        pen.dashes.insert(pen.dashes.end(), once.begin(), once.end());
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace gdi
