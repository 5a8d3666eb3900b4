// Drawing through clips and layers, and the GDI records of the metafile target.
#include "platform/raster/graphics_target.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <typeinfo>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "platform/graphics/graphic.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/coverage_cache.h"
#include "platform/raster/pixels.h"
#include "platform/raster/shape_font.h"
#include "platform/raster/status.h"

namespace raster {

namespace {

bool SimpleClip(const std::vector<Graphics::ClipEntry>& clip) {
  return std::all_of(clip.begin(), clip.end(), [](const auto& e) { return e.mode == CombineMode::Intersect; });
}

// Region clips are aliased, as the platform's are.
void ClipSimple(cairo_t* cr, const std::vector<Graphics::ClipEntry>& clip) {
  const cairo_antialias_t aa = cairo_get_antialias(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const auto& e : clip) {
    cairo_new_path(cr);
    AppendPathToCairo(cr, e.devicePath);
    cairo_set_fill_rule(cr, e.devicePath.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                             : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
  }
  cairo_new_path(cr);
  cairo_set_antialias(cr, aa);
}

// Clips combined otherwise than by intersection: an A8 mask over the
// target's pixels, built with cairo's operators.
cairo_surface_t* ClipMask(const std::vector<Graphics::ClipEntry>& clip, int width, int height,
                          const cairo_matrix_t& device) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* m = cairo_create(mask);
  cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_paint(m);  // no clip yet: everything
  cairo_set_matrix(m, &device);
  for (const auto& e : clip) {
    static constexpr cairo_operator_t kOps[] = {CAIRO_OPERATOR_SOURCE, CAIRO_OPERATOR_DEST_IN, CAIRO_OPERATOR_OVER,
                                                CAIRO_OPERATOR_XOR, CAIRO_OPERATOR_DEST_OUT, CAIRO_OPERATOR_OUT};
    cairo_set_operator(m, kOps[static_cast<int>(e.mode)]);
    cairo_new_path(m);
    AppendPathToCairo(m, e.devicePath);
    cairo_set_fill_rule(m, e.devicePath.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                            : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m);
  }
  cairo_destroy(m);
  return mask;
}

// Each byte of x times a / 255, rounded, and each byte of x + y, saturated:
// pixman's arithmetic, two channels per step.
constexpr uint32_t Mul8x4(uint32_t x, uint32_t a) {
  uint32_t lo = (x & 0xFF00FF) * a + 0x800080;
  lo = ((lo + (lo >> 8 & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t hi = (x >> 8 & 0xFF00FF) * a + 0x800080;
  hi = (hi + (hi >> 8 & 0xFF00FF)) & 0xFF00FF00;
  return hi | lo;
}
inline uint32_t Add8x4(uint32_t x, uint32_t y) {
  uint32_t lo = (x & 0xFF00FF) + (y & 0xFF00FF);
  lo = (lo | (0x1000100 - (lo >> 8 & 0xFF00FF))) & 0xFF00FF;
  uint32_t hi = (x >> 8 & 0xFF00FF) + (y >> 8 & 0xFF00FF);
  hi = (hi | (0x1000100 - (hi >> 8 & 0xFF00FF))) & 0xFF00FF;
  return hi << 8 | lo;
}

using PixelClip = Graphics::Target::PixelClip;

bool SamePath(const Path& a, const Path& b) {
  return a.GetFillMode() == b.GetFillMode() && a.GetPathPoints() == b.GetPathPoints() &&
         a.GetPathTypes() == b.GetPathTypes();
}

bool Holds(const PixelClip& k, cairo_t* cr, bool half, const std::vector<Graphics::ClipEntry>& clip) {
  if (k.cr != cr || k.half != half || k.clip.size() != clip.size()) return false;
  for (size_t i = 0; i < clip.size(); ++i)
    if (k.clip[i].mode != clip[i].mode || !SamePath(k.clip[i].devicePath, clip[i].devicePath)) return false;
  return true;
}

// The clip's pixel rectangles as cairo has them on the context (its own
// clip included), in the context's device space.
void MakePixelClip(cairo_t* cr, const cairo_matrix_t& offset, const std::vector<Graphics::ClipEntry>& clip,
                   PixelClip& out) {
  out.boxes.clear();
  cairo_save(cr);
  cairo_set_matrix(cr, &offset);
  ClipSimple(cr, clip);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  out.rectangles = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; out.rectangles && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& k = list->rectangles[i];
    if (k.x != std::floor(k.x) || k.y != std::floor(k.y) || k.width != std::floor(k.width) ||
        k.height != std::floor(k.height) || std::fabs(k.x) > 1e8 || std::fabs(k.y) > 1e8 || k.width > 1e8 ||
        k.height > 1e8)
      out.rectangles = false;
    else
      out.boxes.push_back({int(k.x), int(k.y), int(k.width), int(k.height)});
  }
  cairo_rectangle_list_destroy(list);
  cairo_restore(cr);
}

// Lays the A8 coverage in the colour over a 32-bit image target within the
// clip's pixel rectangles, as cairo_mask_surface would with OVER, without
// cairo's per-call set-up (which costs more than a glyph's pixels). False
// when the context is not such a case: another operator, a scaled or
// sub-pixel device.
bool BlendMask(cairo_t* cr, const std::vector<cairo_rectangle_int_t>& boxes, const Color& color,
               const CoverageCache::Coverage& c) {
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  double sx, sy, dx, dy;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &dx, &dy);
  if (sx != 1 || sy != 1 || dx != std::floor(dx) || dy != std::floor(dy) || std::fabs(dx) > 1e8 ||
      std::fabs(dy) > 1e8)
    return false;
  // The source premultiplied as cairo hands it to pixman: 16 bits a channel, then the high byte.
  const double a = color.GetA() / 255.0;
  auto shortOf = [](double v) { return static_cast<uint32_t>(v * 65535.0 + 0.5) >> 8; };
  const uint32_t src = shortOf(a) << 24 | shortOf(color.GetR() / 255.0 * a) << 16 |
                       shortOf(color.GetG() / 255.0 * a) << 8 | shortOf(color.GetB() / 255.0 * a);
  cairo_surface_flush(target);
  uint8_t* const pixels = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const long width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const long ox = static_cast<long>(dx), oy = static_cast<long>(dy);
  // The coverage's box in the surface's pixels.
  const long mx = long{c.x} + ox, my = long{c.y} + oy;
  // lay paints one pixel; lay4 four pixels whose coverage bytes are not
  // all zero.
  auto sweep = [&](auto lay, auto lay4) {
    for (const cairo_rectangle_int_t& k : boxes) {
      // Clip rectangle, coverage and surface.
      const long kx = k.x + ox, ky = k.y + oy;
      const long x0 = std::max({kx, mx, 0L}), y0 = std::max({ky, my, 0L});
      const long x1 = std::min({kx + k.width, mx + c.width, width});
      const long y1 = std::min({ky + k.height, my + c.height, height});
      for (long y = y0; y < y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
        const uint8_t* m = c.bits + (y - my) * c.stride - mx;
        long x = x0;
        // Glyph coverage is mostly empty: four bytes at a time pass over it.
        for (; x + 4 <= x1; x += 4) {
          uint32_t four;
          std::memcpy(&four, m + x, 4);
          if (four) lay4(row + x, m + x, four);
        }
        for (; x < x1; ++x)
          if (m[x]) lay(row + x, m[x]);
      }
    }
  };
  if (src == 0xFF000000u) {
    // Opaque black, most text: the source's share is its alpha alone, and
    // that sum cannot carry (a destination alpha d gives d (255 - v) / 255
    // + v <= 255), so no saturating add is needed. Text mostly lands on
    // white paper, whose results are a table's.
    static constexpr auto kOnWhite = [] {
      std::array<uint32_t, 256> t{};
      for (uint32_t v = 0; v < 256; ++v) t[v] = Mul8x4(0xFFFFFFFFu, 255 - v) + (v << 24);
      return t;
    }();
    const auto one = [](uint32_t* px, uint32_t cov) {
      const uint32_t d = *px;
      *px = cov == 255 ? 0xFF000000u : d == 0xFFFFFFFFu ? kOnWhite[cov] : Mul8x4(d, 255 - cov) + (cov << 24);
    };
#if defined(__SSE2__)
    // Four pixels at once, each channel in a 16-bit lane: d (255 - v) / 255
    // rounded as Mul8x4 rounds, plus v in the alpha byte. A zero coverage
    // gives d back and a full one opaque black, so no pixel needs a branch.
    sweep(one, [](uint32_t* px, const uint8_t*, uint32_t four) {
      const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
      const __m128i v8 = _mm_cvtsi32_si128(static_cast<int>(four));
      const __m128i v4 = _mm_unpacklo_epi8(v8, v8);
      const __m128i v = _mm_unpacklo_epi8(v4, v4);  // each coverage byte four times
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
      const __m128i white = _mm_cmpeq_epi32(d, d);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, white)) == 0xFFFF) {
        // Four white pixels, as kOnWhite has them: 255 - v a channel, the
        // alpha full.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px),
                         _mm_sub_epi8(white, _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF))));
        return;
      }
      auto scale = [&](__m128i d16, __m128i v16) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, v16)), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      };
      const __m128i lo = scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(v, zero));
      const __m128i hi = scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(v, zero));
      const __m128i alpha = _mm_slli_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v8, zero), zero), 24);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_add_epi32(_mm_packus_epi16(lo, hi), alpha));
    });
#else
    sweep(one, [&](uint32_t* px, const uint8_t* m, uint32_t) {
      for (int i = 0; i < 4; ++i)
        if (m[i]) one(px + i, m[i]);
    });
#endif
  } else {
    // The source at each coverage level, kept while the colour stays: it
    // spares a multiply a pixel. A fill of another colour too small to pay
    // for the table works its levels out itself.
    thread_local uint32_t levels[256];
    thread_local uint32_t levelsOf = 0;
    thread_local bool levelsMade = false;
    const bool table = (levelsMade && levelsOf == src) || long{c.width} * c.height >= 256;
    if (table && !(levelsMade && levelsOf == src)) {
      for (uint32_t k = 0; k < 256; ++k) levels[k] = Mul8x4(src, k);
      levelsOf = src, levelsMade = true;
    }
    const auto one = [&](uint32_t* px, uint32_t cov) {
      const uint32_t s = cov == 255 ? src : table ? levels[cov] : Mul8x4(src, cov);
      const uint32_t ia = 255 - (s >> 24);
      *px = ia ? Add8x4(Mul8x4(*px, ia), s) : s;
    };
    sweep(one, [&](uint32_t* px, const uint8_t* m, uint32_t) {
      for (int i = 0; i < 4; ++i)
        if (m[i]) one(px + i, m[i]);
    });
  }
  cairo_surface_mark_dirty_rectangle(target, c.x, c.y, c.width, c.height);  // device offset added by cairo
  return true;
}

}  // namespace

void AppendPathToCairo(cairo_t* cr, const Path& path) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  for (size_t i = 0; i < pts.size(); ++i) {
    const uint8_t kind = types[i] & PathPointTypeMask;
    if (kind == PathPointTypeStart) cairo_move_to(cr, pts[i].X, pts[i].Y);
    else if (kind == PathPointTypeBezier && i + 2 < pts.size()) {
      cairo_curve_to(cr, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
      i += 2;
    } else cairo_line_to(cr, pts[i].X, pts[i].Y);
    if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
  }
}

bool CairoTakes(const cairo_matrix_t& ctm, const cairo_matrix_t& m) {
  for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
    if (!std::isfinite(v)) return false;
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
  cairo_matrix_t product;
  cairo_matrix_multiply(&product, &m, &ctm);
  return cairo_matrix_invert(&product) == CAIRO_STATUS_SUCCESS;
}

// Draws the shape on cr (whose device matrix is device), clipped.
void Painter::DrawOn(Graphics& g, cairo_t* cr, const cairo_matrix_t& device, int width, int height,
                     const Shape& shape) {
  cairo_matrix_t offset = device;
  const bool half = g.pixelOffset_ == PixelOffsetMode::Half || g.pixelOffset_ == PixelOffsetMode::HighQuality;
  if (!half) cairo_matrix_translate(&offset, 0.5, 0.5);
  const auto e = g.world_.GetElements();
  const cairo_matrix_t world = {e[0], e[1], e[2], e[3], e[4], e[5]};
  // A world that flattens the plane paints nothing; cairo would refuse it,
  // and the refusal breaks the context for every drawing after it.
  if (!CairoTakes(offset, world)) return;
  // The context leaves as it came, also when a brush or clip raises.
  struct Balance {
    cairo_t* cr;
    cairo_surface_t* mask = nullptr;
    bool grouped = false;
    explicit Balance(cairo_t* c) : cr(c) { cairo_save(cr); }
    ~Balance() {
      if (grouped) cairo_pattern_destroy(cairo_pop_group(cr));
      if (mask) cairo_surface_destroy(mask);
      cairo_restore(cr);
    }
  } balance(cr);
  cairo_set_matrix(cr, &offset);
  if (SimpleClip(g.clip_)) ClipSimple(cr, g.clip_);
  else if (width > 0 && height > 0) balance.mask = ClipMask(g.clip_, width, height, offset);
  else Fail(Status::NotImplemented);
  cairo_transform(cr, &world);
  g.ApplySettings(cr);
  if (balance.mask) {
    cairo_push_group(cr);
    balance.grouped = true;
  }
  const bool stroke = shape(cr);
  if (stroke) cairo_stroke(cr);
  else cairo_fill(cr);
  if (balance.mask) {
    cairo_pop_group_to_source(cr);
    balance.grouped = false;
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, balance.mask, 0, 0);
  }
}

bool Painter::FillCovered(Graphics& g, cairo_t* cr, const cairo_matrix_t& device, const Brush& brush,
                          const Path& path) {
  // The exact type, without a cast's search: a glyph is filled in a colour.
  const auto* solid = typeid(brush) == typeid(SolidBrush) ? static_cast<const SolidBrush*>(&brush) : nullptr;
  if (!solid || !SimpleClip(g.clip_)) return false;
  // Masks are pixels: a vector target (a print job's PDF page) keeps its
  // outlines.
  if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_matrix_t offset = device;
  const bool half = g.pixelOffset_ == PixelOffsetMode::Half || g.pixelOffset_ == PixelOffsetMode::HighQuality;
  if (!half) cairo_matrix_translate(&offset, 0.5, 0.5);
  const auto e = g.world_.GetElements();
  const cairo_matrix_t world{e[0], e[1], e[2], e[3], e[4], e[5]};
  cairo_matrix_t full;
  cairo_matrix_multiply(&full, &world, &offset);
  const bool smooth = g.smoothing_ == SmoothingMode::AntiAlias || g.smoothing_ == SmoothingMode::HighQuality ||
                      g.smoothing_ == SmoothingMode::AntiAlias8x8;
  CoverageCache::Coverage c;
  if (g.coverage_ ? !g.coverage_->Get(path, full, smooth, c) : !CoverageCache::Make(path, full, smooth, c)) return false;
  const Color color = solid->GetColor();
  // The target's own context keeps its clip's rectangles from fill to fill;
  // a borrowed one may have its clip changed by its owner meanwhile, and a
  // layer lives for one drawing.
  Graphics::Target& t = *g.target_;
  PixelClip once;
  PixelClip& clip = cr == t.cr && !t.borrowed ? t.pixelClip : once;
  if (&clip == &once || !Holds(clip, cr, half, g.clip_)) {
    MakePixelClip(cr, offset, g.clip_, clip);
    if (&clip != &once) clip.cr = cr, clip.half = half, clip.clip = g.clip_;
  }
  if (clip.rectangles && BlendMask(cr, clip.boxes, color, c)) return true;
  cairo_save(cr);
  cairo_set_matrix(cr, &offset);
  ClipSimple(cr, g.clip_);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
  cairo_surface_t* mask = c.Surface();
  cairo_mask_surface(cr, mask, c.x, c.y);
  cairo_surface_destroy(mask);
  cairo_restore(cr);
  return true;
}

bool Painter::FillShape(Graphics& g, const Brush& brush, const Path& path) {
  // The target's kind first: most fills land on pixels, and it is the
  // cheapest to ask.
  cairo_t* cr = g.target_->cr;
  if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_PDF) return false;
  const auto* solid = dynamic_cast<const SolidBrush*>(&brush);
  if (!solid || !SimpleClip(g.clip_)) return false;
  cairo_matrix_t offset = g.target_->base;
  const bool half = g.pixelOffset_ == PixelOffsetMode::Half || g.pixelOffset_ == PixelOffsetMode::HighQuality;
  if (!half) cairo_matrix_translate(&offset, 0.5, 0.5);
  const auto e = g.world_.GetElements();
  const cairo_matrix_t world{e[0], e[1], e[2], e[3], e[4], e[5]};
  cairo_save(cr);
  cairo_set_matrix(cr, &offset);
  ClipSimple(cr, g.clip_);
  const Color color = solid->GetColor();
  cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
  const bool done = FillAsGlyph(cr, path, world);
  cairo_restore(cr);
  return done;
}

namespace {

// Runs fn with the context's mapping at the identity (device = logical), as
// the layers and records are placed in device pixels.
template <class F>
void InDeviceUnits(gdi::DC* dc, F&& fn) {
  gdi::Point wo, vo;
  gdi::XForm xf;
  gdi::GetWindowOrgEx(dc, wo);
  gdi::GetViewportOrgEx(dc, vo);
  gdi::GetWorldTransform(dc, xf);
  const bool identity = gdi::GetMapMode(dc) == gdi::MM_TEXT && wo == gdi::Point{} && vo == gdi::Point{} &&
                        xf == gdi::XForm{};
  if (identity) {
    fn();
    return;
  }
  gdi::SaveDC(dc);
  gdi::SetMapMode(dc, gdi::MM_TEXT);
  gdi::SetWindowOrgEx(dc, 0, 0, nullptr);
  gdi::SetViewportOrgEx(dc, 0, 0, nullptr);
  gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
  gdi::ModifyWorldTransform(dc, nullptr, gdi::MWT_IDENTITY);
  fn();
  gdi::RestoreDC(dc, -1);
}

void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

std::string InfoHeader(int width, int height, int bitCount) {
  std::string bmi(40, '\0');
  Put32(bmi, 0, 40);
  Put32(bmi, 4, static_cast<uint32_t>(width));
  Put32(bmi, 8, static_cast<uint32_t>(height));
  Put32(bmi, 12, 1u | static_cast<uint32_t>(bitCount) << 16);
  return bmi;
}

// The layer's premultiplied pixels laid over the context with per-pixel alpha.
void Composite(gdi::DC* dc, cairo_surface_t* layer, int x, int y) {
  cairo_surface_flush(layer);
  const int w = cairo_image_surface_get_width(layer), h = cairo_image_surface_get_height(layer);
  const int stride = cairo_image_surface_get_stride(layer);
  std::string bits(size_t(w) * 4 * h, '\0');
  const uint8_t* data = cairo_image_surface_get_data(layer);
  for (int r = 0; r < h; ++r) std::memcpy(&bits[size_t(r) * w * 4], data + size_t(r) * stride, size_t(w) * 4);
  gdi::HBITMAP bmp = gdi::CreateDIBitmap(InfoHeader(w, -h, 32), bits);
  if (!bmp) Fail(Status::OutOfMemory);
  gdi::HDC mem = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP old = gdi::SelectObject(mem, bmp);
  gdi::BlendFunction blend;
  blend.AlphaFormat = gdi::AC_SRC_ALPHA;
  InDeviceUnits(dc, [&] { gdi::AlphaBlend(dc, x, y, w, h, mem, 0, 0, w, h, blend); });
  gdi::SelectObject(mem, old);
  gdi::DeleteDC(mem);
  gdi::DeleteObject(bmp);
}

}  // namespace

void Painter::Draw(Graphics& g, const Shape& shape, const Direct& direct) {
  Graphics::Target& t = *g.target_;
  if (t.cr) {
    if (direct && direct(t.cr, t.base)) return;
    int w = 0, h = 0;
    cairo_surface_t* s = cairo_get_target(t.cr);
    if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
      w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    DrawOn(g, t.cr, t.base, w, h, shape);
    return;
  }
  // The device box the drawing can touch: its extents within the clip and
  // the target's bounds.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  cairo_matrix_t offset;
  cairo_matrix_init_identity(&offset);
  const bool half = g.pixelOffset_ == PixelOffsetMode::Half || g.pixelOffset_ == PixelOffsetMode::HighQuality;
  if (!half) cairo_matrix_translate(&offset, 0.5, 0.5);
  double cx0 = t.bounds.left, cy0 = t.bounds.top, cx1 = t.bounds.right, cy1 = t.bounds.bottom;
  if (SimpleClip(g.clip_) && !g.clip_.empty()) {
    // Clip extents in device space, without the 1 x 1 surface's own limit.
    for (const auto& e : g.clip_) {
      const RectF b = e.devicePath.GetBounds();
      const double o = half ? 0 : 0.5;
      cx0 = std::max(cx0, double(b.X) + o), cy0 = std::max(cy0, double(b.Y) + o);
      cx1 = std::min(cx1, double(b.GetRight()) + o), cy1 = std::min(cy1, double(b.GetBottom()) + o);
    }
  }
  cairo_set_matrix(cr, &offset);
  const auto e = g.world_.GetElements();
  const cairo_matrix_t world{e[0], e[1], e[2], e[3], e[4], e[5]};
  if (!CairoTakes(offset, world)) {
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return;  // a flattened world paints nothing (see DrawOn)
  }
  cairo_transform(cr, &world);
  const bool stroke = shape(cr);
  double x0, y0, x1, y1;
  if (stroke) cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  else cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  const double dx0 = std::max(*std::min_element(xs, xs + 4) - 1, cx0), dy0 = std::max(*std::min_element(ys, ys + 4) - 1, cy0);
  const double dx1 = std::min(*std::max_element(xs, xs + 4) + 1, cx1), dy1 = std::min(*std::max_element(ys, ys + 4) + 1, cy1);
  if (!(dx0 < dx1 && dy0 < dy1)) return;
  const int lx = static_cast<int>(std::floor(dx0)), ly = static_cast<int>(std::floor(dy0));
  const int lw = static_cast<int>(std::ceil(dx1)) - lx, lh = static_cast<int>(std::ceil(dy1)) - ly;
  if (int64_t{lw} * lh > graphics::kMaxPixelCount || lw > 32767 || lh > 32767) Fail(Status::OutOfMemory);
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lw, lh);
  if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(layer);
    Fail(Status::OutOfMemory);
  }
  cairo_t* lcr = cairo_create(layer);
  cairo_matrix_t device;
  cairo_matrix_init_translate(&device, -lx, -ly);
  try {
    if (!direct || !direct(lcr, device)) DrawOn(g, lcr, device, lw, lh, shape);
  } catch (...) {
    cairo_destroy(lcr);
    cairo_surface_destroy(layer);
    throw;
  }
  cairo_destroy(lcr);
  Composite(t.dc, layer, lx, ly);
  cairo_surface_destroy(layer);
}

cairo_surface_t* Painter::ImagePixels(const Bitmap& image, const ImageAttributes* attributes) {
  if (!attributes || !attributes->GetColorMatrix()) return cairo_surface_reference(image.Surface());
  const auto& m = attributes->GetColorMatrix()->m;
  const int w = image.GetWidth(), h = image.GetHeight();
  cairo_surface_t* src = image.Surface();
  cairo_surface_flush(src);
  const bool alpha = cairo_image_surface_get_format(src) == CAIRO_FORMAT_ARGB32;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = PixelAt(src, x, y);
      const uint32_t s = alpha ? Unpremultiply(p) : (p | 0xFF000000u);
      const float in[5] = {(s >> 16 & 0xFF) / 255.0f, (s >> 8 & 0xFF) / 255.0f, (s & 0xFF) / 255.0f, (s >> 24) / 255.0f, 1};
      uint32_t c[4];
      for (int j = 0; j < 4; ++j) {
        float v = 0;
        for (int i = 0; i < 5; ++i) v += in[i] * m[i][j];
        c[j] = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      }
      PixelAt(out, x, y) = Premultiply(c[3], c[0], c[1], c[2]);
    }
  cairo_surface_mark_dirty(out);
  return out;
}

bool Painter::DirectPixels(Graphics& g, uint8_t*& top, ptrdiff_t& stride, int& width, int& height) {
  const Graphics::Target& t = *g.target_;
  if (t.cr || !t.dc || t.metafile || !g.clip_.empty() || !g.world_.IsIdentity()) return false;
  gdi::DC* dc = t.dc;
  if (dc->State().hasClip || dc->State().inPath) return false;
  gdi::Point wo, vo;
  gdi::XForm xf;
  gdi::GetWindowOrgEx(dc, wo);
  gdi::GetViewportOrgEx(dc, vo);
  gdi::GetWorldTransform(dc, xf);
  if (gdi::GetMapMode(dc) != gdi::MM_TEXT || wo != gdi::Point{} || vo != gdi::Point{} || xf != gdi::XForm{})
    return false;
  // Only 32-bit words: a context's own pixels, or a 32-bit bitmap's bits.
  // Other formats are drawn on through work pixels that gdi writes back
  // itself.
  gdi::Surface s;
  if (!dc->OwnSurface(s)) {
    const gdi::BitmapObject* bitmap = dc->State().bitmap;
    if (!bitmap || bitmap->bitCount != 32 || !gdi::SurfaceOf(*dc, s)) return false;
  }
  if (s.width <= 0 || s.height <= 0) return false;
  top = s.base;
  stride = s.stride;
  width = s.width;
  height = s.height;
  return true;
}

// --- the metafile's own records -------------------------------------------------------------

namespace {

// GDI places pixel centres on whole coordinates, as the default offset mode does.
gdi::Point GdiPoint(const Matrix& world, PointF p, bool half) {
  const PointF d = world.Apply(p);
  const float o = half ? 0.5f : 0;
  return {static_cast<int32_t>(std::lround(d.X - o)), static_cast<int32_t>(std::lround(d.Y - o))};
}

void EmitPath(gdi::DC* dc, const Path& path, const Matrix& world, bool half) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  gdi::BeginPath(dc);
  for (size_t i = 0; i < pts.size(); ++i) {
    const uint8_t kind = types[i] & PathPointTypeMask;
    const gdi::Point p = GdiPoint(world, pts[i], half);
    if (kind == PathPointTypeStart) {
      gdi::MoveToEx(dc, p.x, p.y, nullptr);
    } else if (kind == PathPointTypeBezier && i + 2 < pts.size()) {
      const gdi::Point c[3] = {p, GdiPoint(world, pts[i + 1], half), GdiPoint(world, pts[i + 2], half)};
      gdi::PolyBezierTo(dc, c, 3);
      i += 2;
    } else {
      gdi::LineTo(dc, p.x, p.y);
    }
    if (types[i] & PathPointTypeCloseSubpath) gdi::CloseFigure(dc);
  }
  gdi::EndPath(dc);
}

bool Half(const Graphics& g) {
  return g.GetPixelOffsetMode() == PixelOffsetMode::Half || g.GetPixelOffsetMode() == PixelOffsetMode::HighQuality;
}

}  // namespace

// Runs fn inside SaveDC/RestoreDC with the clip recorded as clip paths;
// false (nothing done) for clips GDI records cannot express.
bool Painter::WithGdiClip(Graphics& g, const std::function<void()>& fn) {
  if (!SimpleClip(g.clip_)) return false;
  gdi::DC* dc = g.target_->dc;
  InDeviceUnits(dc, [&] {
    if (g.clip_.empty()) {
      fn();
      return;
    }
    gdi::SaveDC(dc);
    for (const auto& e : g.clip_) {
      EmitPath(dc, e.devicePath, Matrix(), Half(g));
      gdi::SelectClipPath(dc, gdi::RGN_AND);
    }
    fn();
    gdi::RestoreDC(dc, -1);
  });
  return true;
}

bool Painter::RecordFill(Graphics& g, const Brush& brush, const Path& path) {
  const auto* solid = dynamic_cast<const SolidBrush*>(&brush);
  if (!solid || !solid->IsOpaque()) return false;
  gdi::DC* dc = g.target_->dc;
  return WithGdiClip(g, [&] {
    const Color c = solid->GetColor();
    gdi::HBRUSH b = gdi::CreateSolidBrush(uint32_t{c.GetR()} | uint32_t{c.GetG()} << 8 | uint32_t{c.GetB()} << 16);
    gdi::HBRUSH oldBrush = gdi::SelectObject(dc, b);
    gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_PEN));
    const int oldMode = gdi::SetPolyFillMode(dc, path.GetFillMode() == FillMode::Winding ? gdi::WINDING : gdi::ALTERNATE);
    EmitPath(dc, path, g.world_, Half(g));
    gdi::FillPath(dc);
    gdi::SetPolyFillMode(dc, oldMode);
    gdi::SelectObject(dc, oldPen);
    gdi::SelectObject(dc, oldBrush);
    gdi::DeleteObject(b);
  });
}

bool Painter::RecordStroke(Graphics& g, const Pen& pen, const Path& path) {
  if (pen.GetColor().GetA() != 255 || pen.GetDashStyle() != DashStyle::Solid) return false;
  gdi::DC* dc = g.target_->dc;
  return WithGdiClip(g, [&] {
    const Color c = pen.GetColor();
    const uint32_t ref = uint32_t{c.GetR()} | uint32_t{c.GetG()} << 8 | uint32_t{c.GetB()} << 16;
    gdi::HPEN p;
    if (pen.GetWidth() <= 0) {
      p = gdi::CreatePen(gdi::PS_SOLID, 0, ref);
    } else {
      const auto e = g.world_.GetElements();
      const double scale = std::sqrt(std::abs(double(e[0]) * e[3] - double(e[1]) * e[2]));
      const uint32_t width = static_cast<uint32_t>(std::max(1L, std::lround(pen.GetWidth() * scale)));
      const uint32_t cap = pen.GetStartCap() == LineCap::Round    ? gdi::PS_ENDCAP_ROUND
                           : pen.GetStartCap() == LineCap::Square ? gdi::PS_ENDCAP_SQUARE
                                                                  : gdi::PS_ENDCAP_FLAT;
      const uint32_t join = pen.GetLineJoin() == LineJoin::Round   ? gdi::PS_JOIN_ROUND
                            : pen.GetLineJoin() == LineJoin::Bevel ? gdi::PS_JOIN_BEVEL
                                                                   : gdi::PS_JOIN_MITER;
      gdi::LogBrush lb;
      lb.lbStyle = gdi::BS_SOLID;
      lb.lbColor = ref;
      p = gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_SOLID | cap | join, width, lb, 0, nullptr);
    }
    gdi::HPEN oldPen = gdi::SelectObject(dc, p);
    EmitPath(dc, path, g.world_, Half(g));
    gdi::StrokePath(dc);
    gdi::SelectObject(dc, oldPen);
    gdi::DeleteObject(p);
  });
}

bool Painter::RecordImage(Graphics& g, const Bitmap&, cairo_surface_t* pixels, const Matrix& placement,
                          const RectF& source) {
  // Opaque pixels only; a translucent one goes through ALPHABLEND.
  cairo_surface_flush(pixels);
  const int iw = cairo_image_surface_get_width(pixels), ih = cairo_image_surface_get_height(pixels);
  const int sx0 = static_cast<int>(std::floor(source.X)), sy0 = static_cast<int>(std::floor(source.Y));
  const int sw = static_cast<int>(std::lround(source.Width)), sh = static_cast<int>(std::lround(source.Height));
  if (sx0 < 0 || sy0 < 0 || sx0 + sw > iw || sy0 + sh > ih || sw < 1 || sh < 1 || sx0 != source.X || sy0 != source.Y ||
      sw != source.Width || sh != source.Height)
    return false;
  if (cairo_image_surface_get_format(pixels) == CAIRO_FORMAT_ARGB32)
    for (int y = sy0; y < sy0 + sh; ++y)
      for (int x = sx0; x < sx0 + sw; ++x)
        if ((PixelAt(pixels, x, y) >> 24) != 255) return false;
  // Only quarter turns and mirrors: the replays place pictures by their
  // mapped top-left corner, so the pixels are turned here.
  Matrix device = placement;
  device.Multiply(g.world_, MatrixOrder::Append);
  const auto m = device.GetElements();
  const bool straight = m[1] == 0 && m[2] == 0, turned = m[0] == 0 && m[3] == 0;
  if (!straight && !turned) return false;
  const int ow = straight ? sw : sh, oh = straight ? sh : sw;
  const size_t stride = (size_t(ow) * 3 + 3) / 4 * 4;
  std::string bits(stride * oh, '\0');
  for (int v = 0; v < oh; ++v)
    for (int u = 0; u < ow; ++u) {
      int sx, sy;
      if (straight) {
        sx = m[0] > 0 ? u : sw - 1 - u;
        sy = m[3] > 0 ? v : sh - 1 - v;
      } else {
        sy = m[2] > 0 ? u : sh - 1 - u;
        sx = m[1] > 0 ? v : sw - 1 - v;
      }
      const uint32_t p = PixelAt(pixels, sx0 + sx, sy0 + sy);
      char* d = &bits[size_t(oh - 1 - v) * stride + size_t(u) * 3];  // bottom-up rows
      d[0] = static_cast<char>(p & 0xFF), d[1] = static_cast<char>(p >> 8 & 0xFF), d[2] = static_cast<char>(p >> 16 & 0xFF);
    }
  PointF corners[4] = {{source.X, source.Y}, {source.GetRight(), source.Y}, {source.X, source.GetBottom()},
                       {source.GetRight(), source.GetBottom()}};
  device.TransformPoints(corners, 4);
  float l = corners[0].X, t = corners[0].Y, r = l, b = t;
  for (const PointF& c : corners) l = std::min(l, c.X), t = std::min(t, c.Y), r = std::max(r, c.X), b = std::max(b, c.Y);
  const float o = Half(g) ? 0 : 0.5f;  // to cairo's pixel edges
  const int x = static_cast<int>(std::lround(l + o)), y = static_cast<int>(std::lround(t + o));
  const int w = static_cast<int>(std::lround(r + o)) - x, h = static_cast<int>(std::lround(b + o)) - y;
  if (w < 1 || h < 1) return false;
  const std::string bmi = InfoHeader(ow, oh, 24);
  gdi::DC* dc = g.target_->dc;
  return WithGdiClip(g, [&] {
    gdi::StretchDIBits(dc, x, y, w, h, 0, 0, ow, oh, bits, bmi, gdi::DIB_RGB_COLORS, gdi::SRCCOPY);
  });
}

}  // namespace raster
