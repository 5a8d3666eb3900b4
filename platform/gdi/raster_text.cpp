// Text on pixels: glyphs rendered unhinted with grey coverage by FreeType,
// each placed at the edge the one text layout gives, never where FreeType's
// own advances would put it, so screen, print and PDF agree.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/glyph_outline.h"
#include "platform/gdi/raster.h"
#include "platform/rtl/unicode.h"

namespace gdi {

namespace {

struct Box {
  int left, top, right, bottom;
};

// A glyph's grey coverage laid over the pixels in the text colour, within
// the box, the surface and the clip. flip (a pixel column sum, or null)
// turns the glyph round about the middle of its text run: under a mirrored
// layout the run is then mirrored twice and reads as it should.
void BlendGlyph(const DC& dc, const Surface& s, const Box& box, int ox, int oy, const FT_Bitmap& g, uint32_t color,
                const int64_t* flip) {
  const int64_t left = flip ? *flip - ox - int64_t{g.width} : ox;
  const int x0 = static_cast<int>(std::max<int64_t>({left, box.left, 0}));
  const int x1 = static_cast<int>(std::min<int64_t>({left + g.width, box.right, s.width}));
  const int y0 = std::max({oy, box.top, 0}), y1 = std::min<int64_t>({int64_t{oy} + g.rows, box.bottom, s.height});
  const DcState& st = dc.State();
  if (y0 < y1 && x0 < x1 && !WorkBudget::Spend(int64_t{y1 - y0} * (x1 - x0))) return;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* line = g.buffer + ptrdiff_t(y - oy) * g.pitch;
    const auto run = [&](uint32_t* row, int a, int b) {
      for (int x = a; x < b; ++x) {
        const unsigned k = line[flip ? *flip - 1 - x - ox : x - ox];
        if (!k) continue;
        if (k == 255) {
          row[x] = color;
          continue;
        }
        const uint32_t d = row[x];
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          const int dv = d >> (8 * c) & 0xFF, sv = color >> (8 * c) & 0xFF;
          out |= static_cast<uint32_t>(dv + ((sv - dv) * int(k) + 127) / 255) << (8 * c);
        }
        row[x] = out;
      }
    };
    if (!st.hasClip && !(st.layout & LAYOUT_RTL)) {
      run(s.Row(y), x0, x1);
      continue;
    }
    ClippedSpans(dc, s, y, x0, x1, run);
  }
}

// A filled quadrilateral in device space (underline, strike-out, opaque cell).
void FillQuad(DC& dc, const Surface& s, const DPoint (&q)[4], COLORREF color) {
  BrushObject brush(false);
  brush.style = BS_SOLID;
  brush.color = color;
  const int rop2 = dc.State().rop2;
  dc.State().rop2 = R2_COPYPEN;
  RasterFill(dc, s, {{q[0], q[1], q[2], q[3]}}, &brush, true);
  dc.State().rop2 = rop2;
}

DPoint DeviceOf(const DC& dc, double x, double y) {
  dc.ToDevice(x, y);
  return {x, y};
}

// Where the text goes: the logical edges of its characters, and the
// mapping from along/below the baseline (logical units) to device points.
struct TextPlace {
  const SizedFont* font = nullptr;
  TextMetricW tm;
  std::vector<double> edges{0};
  double width = 0, left = 0, baseline = 0, ca = 1, sa = 0;

  bool Init(DC& dc, int x, int y, std::u16string_view text, const std::vector<int32_t>& dx, size_t step) {
    const DcState& st = dc.State();
    font = dc.RealisedFont();
    if (!font || text.empty() || !LogicalTextMetrics(&dc, tm)) return false;
    for (size_t i = 0; i < text.size() && i * step < dx.size(); ++i) edges.push_back(edges.back() + dx[i * step]);
    width = edges.back();
    left = x;
    if ((st.textAlign & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (st.textAlign & TA_RIGHT) left -= width;
    if ((st.textAlign & TA_BASELINE) == TA_BASELINE) baseline = y;
    else if (st.textAlign & TA_BOTTOM) baseline = y - tm.tmDescent;
    else baseline = y + tm.tmAscent;
    // The escapement turns the baseline (tenths of a degree, counter-clockwise).
    const double angle = font->Log().lfEscapement * M_PI / 1800.0;
    ca = std::cos(angle);
    sa = std::sin(angle);
    return true;
  }
  DPoint At(const DC& dc, double along, double below) const {
    return DeviceOf(dc, left + along * ca + below * sa, baseline - along * sa + below * ca);
  }
};

// Loads each drawn glyph's outline at the device size, turned with the
// escapement and with the face's simulated bold and italic, and hands it
// over with its device origin.
template <class F>
void ForEachGlyph(const DC& dc, const TextPlace& place, std::u16string_view text, bool glyphIndices, F&& use) {
  const SizedFont* font = place.font;
  const FaceData& data = font->Data();
  std::lock_guard<std::mutex> guard(data.ftLock);
  FT_Face face = data.ftFace;
  if (!face) return;
  const int32_t ppemY = std::max(1, font->Ppem());
  const int32_t ppemX = std::max(1, font->ScaleX(data.unitsPerEm));
  // Glyphs larger than any page would only cost memory: they are not drawn.
  if (ppemX > kMaxGlyphPixels || ppemY > kMaxGlyphPixels) return;
  if (FT_Set_Char_Size(face, FT_F26Dot6(ppemX) * 64, FT_F26Dot6(ppemY) * 64, 72, 72) != 0) return;
  // Device axes may be scaled or mirrored by the mapping; glyphs follow the
  // escapement only. A simulated italic slants the glyphs before they turn.
  const double slant = font->GetFace().simulateOblique ? 0.2126 : 0;  // the usual 12 degrees
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(place.ca * 65536), m.xy = static_cast<FT_Fixed>((slant * place.ca - place.sa) * 65536);
  m.yx = static_cast<FT_Fixed>(place.sa * 65536), m.yy = static_cast<FT_Fixed>((slant * place.sa + place.ca) * 65536);
  FT_Set_Transform(face, &m, nullptr);
  const bool bold = font->GetFace().simulateBold;
  for (size_t i = 0; i < text.size() && i < place.edges.size(); ++i) {
    const uint16_t glyph = glyphIndices ? text[i] : font->GlyphFor(text[i]);
    if (!glyphIndices && (text[i] == u' ' || text[i] == u'\t' || rtl::IsDefaultIgnorableFormat(text[i]))) continue;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    // A simulated bold is one pixel wider, as its advances are.
    if (bold) FT_Outline_EmboldenXY(&g->outline, 64, 0);
    use(g, place.At(dc, place.edges[i], 0));
  }
  FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace

void RasterText(DC& dc, const Surface& s, int x, int y, uint32_t options, const Rect* rect, std::u16string_view text,
                bool glyphIndices, const std::vector<int32_t>& dx, size_t step) {
  const DcState& st = dc.State();
  if (rect && (options & ETO_OPAQUE)) {
    const DPoint q[4] = {DeviceOf(dc, rect->left, rect->top), DeviceOf(dc, rect->right, rect->top),
                         DeviceOf(dc, rect->right, rect->bottom), DeviceOf(dc, rect->left, rect->bottom)};
    FillQuad(dc, s, q, st.bkColor);
  }
  TextPlace place;
  if (!place.Init(dc, x, y, text, dx, step)) return;
  const TextMetricW& tm = place.tm;
  const double width = place.width;
  const auto at = [&](double along, double below) { return place.At(dc, along, below); };

  Box box{-kMaxRasterSide, -kMaxRasterSide, 2 * kMaxRasterSide, 2 * kMaxRasterSide};
  if (rect && (options & ETO_CLIPPED)) {
    const DPoint a = DeviceOf(dc, rect->left, rect->top), b = DeviceOf(dc, rect->right, rect->bottom);
    box = {ToPixel(std::min(a.x, b.x) + 0.5), ToPixel(std::min(a.y, b.y) + 0.5), ToPixel(std::max(a.x, b.x) + 0.5),
           ToPixel(std::max(a.y, b.y) + 0.5)};
  }
  if (st.bkMode == OPAQUE) {
    const DPoint q[4] = {at(0, -tm.tmAscent), at(width, -tm.tmAscent), at(width, tm.tmDescent), at(0, tm.tmDescent)};
    FillQuad(dc, s, q, st.bkColor);
  }

  const uint32_t color = PixelOf(st.textColor);
  // The device columns the run spans, summed: glyphs are turned round
  // about its middle under a mirrored layout.
  int64_t span = 0;
  if (st.layout & LAYOUT_RTL) span = int64_t{ToPixel(at(0, 0).x + 0.5)} + ToPixel(at(width, 0).x + 0.5);
  ForEachGlyph(dc, place, text, glyphIndices, [&](FT_GlyphSlot g, DPoint o) {
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0 || g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const int ox = ToPixel(o.x + 0.5) + g->bitmap_left;
    const int oy = ToPixel(o.y + 0.5) - g->bitmap_top;
    BlendGlyph(dc, s, box, ox, oy, g->bitmap, color, (st.layout & LAYOUT_RTL) ? &span : nullptr);
  });

  // Underline and strike-out bars from the outline metrics.
  const SizedFont* font = place.font;
  const LogFont& lf = font->Log();
  if (lf.lfUnderline || lf.lfStrikeOut) {
    const OutlineTextMetricW otm = font->OutlineMetrics();
    const double sy = std::abs(dc.ScaleY()) > 0 ? std::abs(dc.ScaleY()) : 1;
    const auto bar = [&](double position, double size) {
      const double top = -position / sy, h = std::max(1.0, size) / sy;
      const DPoint q[4] = {at(0, top), at(width, top), at(width, top + h), at(0, top + h)};
      FillQuad(dc, s, q, st.textColor);
    };
    if (lf.lfUnderline) bar(otm.otmsUnderscorePosition, otm.otmsUnderscoreSize);
    if (lf.lfStrikeOut) bar(otm.otmsStrikeoutPosition, otm.otmsStrikeoutSize);
  }
}

namespace {

// A contour flattened into a device figure: eight steps per curve are finer
// than a pixel at text sizes.
std::vector<DPoint> Flattened(const GlyphContour& c) {
  std::vector<DPoint> f{{c.start.x, c.start.y}};
  DPoint last = f.back();
  for (const GlyphContour::Segment& s : c.segments) {
    if (s.cubic)
      for (int k = 1; k <= 8; ++k) {
        const double t = k / 8.0, u = 1 - t;
        f.push_back({u * u * u * last.x + 3 * u * u * t * s.c1.x + 3 * u * t * t * s.c2.x + t * t * t * s.to.x,
                     u * u * u * last.y + 3 * u * u * t * s.c1.y + 3 * u * t * t * s.c2.y + t * t * t * s.to.y});
      }
    else
      f.push_back({s.to.x, s.to.y});
    last = {s.to.x, s.to.y};
  }
  return f;
}

}  // namespace

void RasterTextPath(DC& dc, int x, int y, std::u16string_view text, bool glyphIndices,
                    const std::vector<int32_t>& dx, size_t step) {
  TextPlace place;
  if (!place.Init(dc, x, y, text, dx, step)) return;
  // Turned round about the middle of the run under a mirrored layout, as
  // rendered glyphs are. The hair's breadth keeps edges that pass through
  // pixel centres taking the pixels they take unmirrored (left edges do,
  // right edges do not).
  const bool flip = dc.State().layout & LAYOUT_RTL;
  const double span =
      flip ? double(ToPixel(place.At(dc, 0, 0).x + 0.5)) + ToPixel(place.At(dc, place.width, 0).x + 0.5) + 1e-6 : 0;
  ForEachGlyph(dc, place, text, glyphIndices, [&](FT_GlyphSlot g, DPoint o) {
    // Placed like the rendered glyph: on the pixel the origin rounds to.
    std::vector<GlyphContour> contours;
    if (!DecomposeOutline(g->outline, {double(ToPixel(o.x + 0.5)), double(ToPixel(o.y + 0.5))}, contours)) return;
    for (const GlyphContour& c : contours) {
      std::vector<DPoint> f = Flattened(c);
      if (f.size() <= 2) continue;
      if (flip)
        for (DPoint& p : f) p.x = span - p.x;
      PathAdd(dc, std::move(f), true, false);
    }
  });
}

}  // namespace gdi
