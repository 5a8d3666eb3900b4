#include "platform/raster/shape_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/raster/graphics_target.h"

namespace raster {

namespace {

// The shapes of one document's font: glyph n draws shapes[n]. Owned by the
// font face, as the PDF surface may ask for a glyph again until it is
// finished.
struct Shapes {
  std::vector<Path> shapes;
  std::unordered_map<uint64_t, uint32_t> glyphOf;
  std::unordered_set<uint64_t> seen;  // filled once, not a glyph yet
};

// Past this many shapes met once, the record of them starts again: a
// document of many one-off fills (rules, boxes) should not grow it forever.
constexpr size_t kMaxSeen = size_t{1} << 18;
// Points (1/72 inch) a glyph's box reaches past its ink on each side.
constexpr double kBoxPoints = 1500;

const cairo_user_data_key_t kShapesKey{};
const cairo_user_data_key_t kFontKey{};

uint64_t Mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

template <class T>
uint64_t HashOf(const std::vector<T>& v) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}

bool SameShape(const Path& a, const Path& b) {
  const auto &pa = a.GetPathPoints(), &pb = b.GetPathPoints();
  return a.GetFillMode() == b.GetFillMode() && pa.size() == pb.size() &&
         std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(PointF)) == 0 && a.GetPathTypes() == b.GetPathTypes();
}

cairo_status_t RenderShape(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                           cairo_text_extents_t* extents) {
  const auto* shapes =
      static_cast<const Shapes*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kShapesKey));
  // Every glyph is placed by itself: no advance.
  *extents = cairo_text_extents_t{};
  if (!shapes || glyph >= shapes->shapes.size()) return CAIRO_STATUS_SUCCESS;
  const Path& shape = shapes->shapes[glyph];
  AppendPathToCairo(cr, shape);
  cairo_set_fill_rule(cr, shape.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  // The glyph's box, widened to kBoxPoints on the page each way. Renderers
  // keep glyphs with small boxes as bitmaps and set each on whole pixels,
  // which moves text edges by up to half a pixel against the plain fills
  // this glyph replaces; one larger than any page is filled as the outline
  // it is, wherever it lands.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const PointF& p : shape.GetPathPoints())
    x0 = std::min(x0, double(p.X)), y0 = std::min(y0, double(p.Y)), x1 = std::max(x1, double(p.X)),
    y1 = std::max(y1, double(p.Y));
  // Shapes of text start near their origin: the ink's right edge stands in
  // for the advance, so that the next glyph of a run is a small kerning
  // step in the page's text rather than a move of its own.
  const double advance = std::max(0.0, x1);
  cairo_matrix_t scale;
  cairo_scaled_font_get_scale_matrix(font, &scale);
  // The least stretch of the font's matrix bounds how much font space a
  // page length takes.
  const double a = scale.xx * scale.xx + scale.yx * scale.yx, b = scale.xy * scale.xy + scale.yy * scale.yy,
               c = scale.xx * scale.xy + scale.yx * scale.yy;
  const double least = std::sqrt(std::max(0.0, (a + b) / 2 - std::sqrt((a - b) * (a - b) / 4 + c * c)));
  const double pad = least > 0 ? kBoxPoints / least : 0;
  if (std::isfinite(pad)) x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
  *extents = cairo_text_extents_t{x0, y0, x1 - x0, y1 - y0, std::isfinite(advance) ? advance : 0, 0};
  return CAIRO_STATUS_SUCCESS;
}

// No font-wide extents: cairo would otherwise guess each glyph's box from
// them (a unit square by default) and clip the glyph to that guess.
cairo_status_t InitFont(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
  *extents = cairo_font_extents_t{};
  return CAIRO_STATUS_SUCCESS;
}

// What a surface keeps: its shape font, and the sized font of the last
// fill, which the next fill (mostly a glyph of the same text run) reuses.
struct SurfaceFont {
  cairo_font_face_t* face = nullptr;
  cairo_font_options_t* options = nullptr;
  cairo_scaled_font_t* last = nullptr;
  cairo_matrix_t lastMatrix{}, lastCtm{};
  ~SurfaceFont() {
    if (last) cairo_scaled_font_destroy(last);
    if (options) cairo_font_options_destroy(options);
    if (face) cairo_font_face_destroy(face);
  }
};

// The surface's shape font, made on first use (null when cairo cannot make it).
SurfaceFont* FontOf(cairo_surface_t* surface) {
  if (auto* font = static_cast<SurfaceFont*>(cairo_surface_get_user_data(surface, &kFontKey))) return font;
  auto font = std::make_unique<SurfaceFont>();
  font->face = cairo_user_font_face_create();
  auto shapes = std::make_unique<Shapes>();
  if (cairo_font_face_status(font->face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(font->face, &kShapesKey, shapes.get(),
                                    [](void* p) { delete static_cast<Shapes*>(p); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  shapes.release();
  cairo_user_font_face_set_init_func(font->face, InitFont);
  cairo_user_font_face_set_render_glyph_func(font->face, RenderShape);
  font->options = cairo_font_options_create();
  cairo_font_options_set_hint_style(font->options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(font->options, CAIRO_HINT_METRICS_OFF);
  if (cairo_font_options_status(font->options) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kFontKey, font.get(),
                                  [](void* p) { delete static_cast<SurfaceFont*>(p); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return font.release();
}

// The shape font sized by the matrix under the context's; null when cairo
// refuses it.
cairo_scaled_font_t* SizedFont(SurfaceFont& font, const cairo_matrix_t& matrix, const cairo_matrix_t& ctm) {
  auto same = [](const cairo_matrix_t& a, const cairo_matrix_t& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (font.last && same(font.lastMatrix, matrix) && same(font.lastCtm, ctm)) return font.last;
  cairo_scaled_font_t* sized = cairo_scaled_font_create(font.face, &matrix, &ctm, font.options);
  if (cairo_scaled_font_status(sized) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(sized);
    return nullptr;
  }
  if (font.last) cairo_scaled_font_destroy(font.last);
  font.last = sized;
  font.lastMatrix = matrix;
  font.lastCtm = ctm;
  return sized;
}

bool Usable(const cairo_matrix_t& m) {
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
    if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::fabs(det) > 1e-12;
}

bool FinitePoints(const Path& path) {
  for (const PointF& p : path.GetPathPoints())
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  return true;
}

}  // namespace

bool FillAsGlyph(cairo_t* cr, const Path& path, const cairo_matrix_t& matrix) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_PDF || path.GetPointCount() == 0 || !Usable(matrix))
    return false;
  SurfaceFont* font = FontOf(target);
  if (!font) return false;
  auto& shapes = *static_cast<Shapes*>(cairo_font_face_get_user_data(font->face, &kShapesKey));

  const uint64_t h =
      Mix(Mix(HashOf(path.GetPathPoints()), HashOf(path.GetPathTypes())), static_cast<uint64_t>(path.GetFillMode()));
  uint32_t glyph;
  if (auto it = shapes.glyphOf.find(h); it != shapes.glyphOf.end()) {
    if (!SameShape(shapes.shapes[it->second], path)) return false;
    glyph = it->second;
  } else {
    // Most one-off fills are met only once: a glyph for each would cost
    // more than it spares.
    if (shapes.seen.insert(h).second) {
      if (shapes.seen.size() > kMaxSeen) shapes.seen.clear();
      return false;
    }
    if (!FinitePoints(path)) return false;
    glyph = static_cast<uint32_t>(shapes.shapes.size());
    shapes.shapes.push_back(path);
    shapes.glyphOf.emplace(h, glyph);
    shapes.seen.erase(h);
  }

  // Made here rather than by show_glyphs, so a font cairo refuses leaves
  // the context usable and the fill is drawn as a path.
  const cairo_matrix_t fontMatrix{matrix.xx, matrix.yx, matrix.xy, matrix.yy, 0, 0};
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  cairo_scaled_font_t* sized = SizedFont(*font, fontMatrix, ctm);
  if (!sized) return false;
  cairo_save(cr);
  cairo_set_scaled_font(cr, sized);
  const cairo_glyph_t shown{glyph, matrix.x0, matrix.y0};
  cairo_show_glyphs(cr, &shown, 1);
  cairo_restore(cr);
  return true;
}

}  // namespace raster
