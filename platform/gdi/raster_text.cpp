// Text on pixels: glyphs rendered unhinted with grey coverage by FreeType,
// each placed at the edge the one text layout gives, never where FreeType's
// own advances would put it, so screen, print and PDF agree.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

struct Box {
  int left, top, right, bottom;
  bool Has(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

void Blend(const DC& dc, const Surface& s, const Box& box, int x, int y, uint32_t color, unsigned coverage) {
  if (!coverage || !box.Has(x, y) || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  if (dc.State().hasClip && !dc.State().clip.Contains(x, y)) return;
  uint32_t& d = s.Row(y)[x];
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const int dv = d >> (8 * c) & 0xFF, sv = color >> (8 * c) & 0xFF;
    out |= static_cast<uint32_t>(dv + ((sv - dv) * int(coverage) + 127) / 255) << (8 * c);
  }
  d = out;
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

}  // namespace

void RasterText(DC& dc, const Surface& s, int x, int y, uint32_t options, const Rect* rect, std::u16string_view text,
                bool glyphIndices, const std::vector<int32_t>& dx, size_t step) {
  const DcState& st = dc.State();
  if (rect && (options & ETO_OPAQUE)) {
    const DPoint q[4] = {DeviceOf(dc, rect->left, rect->top), DeviceOf(dc, rect->right, rect->top),
                         DeviceOf(dc, rect->right, rect->bottom), DeviceOf(dc, rect->left, rect->bottom)};
    FillQuad(dc, s, q, st.bkColor);
  }
  const SizedFont* font = dc.RealisedFont();
  if (!font || text.empty()) return;
  TextMetricW tm;
  if (!LogicalTextMetrics(&dc, tm)) return;

  // Logical edges of the characters and the reference moved to the left baseline.
  std::vector<double> edges{0};
  for (size_t i = 0; i < text.size() && i * step < dx.size(); ++i) edges.push_back(edges.back() + dx[i * step]);
  const double width = edges.back();
  double left = x, baseline = y;
  if ((st.textAlign & TA_CENTER) == TA_CENTER) left -= width / 2;
  else if (st.textAlign & TA_RIGHT) left -= width;
  if ((st.textAlign & TA_BASELINE) == TA_BASELINE) baseline = y;
  else if (st.textAlign & TA_BOTTOM) baseline = y - tm.tmDescent;
  else baseline = y + tm.tmAscent;

  // The escapement turns the baseline (tenths of a degree, counter-clockwise).
  const double angle = font->Log().lfEscapement * M_PI / 1800.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Along and across the baseline in logical units, y down.
  const auto at = [&](double along, double below) {
    return DeviceOf(dc, left + along * ca + below * sa, baseline - along * sa + below * ca);
  };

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
  const FaceData& data = font->Data();
  {
    std::lock_guard<std::mutex> guard(data.ftLock);
    FT_Face face = data.ftFace;
    if (!face) return;
    const int32_t ppemY = std::max(1, font->Ppem());
    const int32_t ppemX = std::max(1, font->ScaleX(data.unitsPerEm));
    // Glyphs larger than any page would only cost memory: they are not drawn.
    if (ppemX > kMaxGlyphPixels || ppemY > kMaxGlyphPixels) return;
    if (FT_Set_Char_Size(face, FT_F26Dot6(ppemX) * 64, FT_F26Dot6(ppemY) * 64, 72, 72) != 0) return;
    // Device axes may be scaled or mirrored by the mapping; glyphs follow the
    // escapement only.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(ca * 65536), m.xy = static_cast<FT_Fixed>(-sa * 65536);
    m.yx = static_cast<FT_Fixed>(sa * 65536), m.yy = static_cast<FT_Fixed>(ca * 65536);
    FT_Set_Transform(face, &m, nullptr);
    for (size_t i = 0; i < text.size() && i < edges.size(); ++i) {
      const uint16_t glyph = glyphIndices ? text[i] : font->GlyphFor(text[i]);
      if (!glyphIndices && (text[i] == u' ' || text[i] == u'\t')) continue;
      if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
      const DPoint o = at(edges[i], 0);
      const int ox = ToPixel(o.x + 0.5) + g->bitmap_left;
      const int oy = ToPixel(o.y + 0.5) - g->bitmap_top;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const unsigned char* row = g->bitmap.buffer + ptrdiff_t(r) * g->bitmap.pitch;
        for (unsigned c = 0; c < g->bitmap.width; ++c)
          Blend(dc, s, box, ox + int(c), oy + int(r), color, row[c]);
      }
    }
    FT_Set_Transform(face, nullptr, nullptr);
  }

  // Underline and strike-out bars from the outline metrics.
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

}  // namespace gdi
