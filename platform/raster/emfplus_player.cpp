// EMF+ playback. Records are read from the GDICOMMENT records that begin
// "EMF+"; every field is read through a bounds-checked cursor, so damaged
// bytes skip their record instead of reading past the comment.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <cairo.h>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/coverage_cache.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/font_family.h"
#include "platform/raster/graphics.h"
#include "platform/raster/image_shelf.h"
#include "platform/raster/image_attributes.h"
#include "platform/raster/metafile.h"
#include "platform/raster/path.h"
#include "platform/raster/pen.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace raster {

namespace {

constexpr uint32_t kEmfPlusSignature = 0x2B464D45;  // "EMF+"
constexpr size_t kObjectCount = 64;
constexpr uint64_t kMaxObjectBytes = 64ull << 20;  // one object, continuation records joined
constexpr uint64_t kMaxObjectTotal = 256ull << 20;  // every object of one play
constexpr uint64_t kMaxRecords = 4'000'000;
constexpr uint64_t kMaxPoints = 20'000'000;  // points and rectangle corners drawn per play
constexpr size_t kMaxSaveDepth = 256;
constexpr float kMaxCoordinate = 1e7f;

enum RecordType : uint16_t {
  Header = 0x4001, EndOfFile = 0x4002, Comment = 0x4003, GetDC = 0x4004, MultiFormatStart = 0x4005,
  MultiFormatSection = 0x4006, MultiFormatEnd = 0x4007, Object = 0x4008, Clear = 0x4009, FillRects = 0x400A,
  DrawRects = 0x400B, FillPolygon = 0x400C, DrawLines = 0x400D, FillEllipse = 0x400E, DrawEllipse = 0x400F,
  FillPie = 0x4010, DrawPie = 0x4011, DrawArc = 0x4012, FillRegion = 0x4013, FillPath = 0x4014, DrawPath = 0x4015,
  FillClosedCurve = 0x4016, DrawClosedCurve = 0x4017, DrawCurve = 0x4018, DrawBeziers = 0x4019,
  DrawImage = 0x401A, DrawImagePoints = 0x401B, DrawString = 0x401C, SetRenderingOrigin = 0x401D,
  SetAntiAliasMode = 0x401E, SetTextRenderingHint = 0x401F, SetTextContrast = 0x4020,
  SetInterpolationMode = 0x4021, SetPixelOffsetMode = 0x4022, SetCompositingMode = 0x4023,
  SetCompositingQuality = 0x4024, Save = 0x4025, Restore = 0x4026, BeginContainer = 0x4027,
  BeginContainerNoParams = 0x4028, EndContainer = 0x4029, SetWorldTransform = 0x402A,
  ResetWorldTransform = 0x402B, MultiplyWorldTransform = 0x402C, TranslateWorldTransform = 0x402D,
  ScaleWorldTransform = 0x402E, RotateWorldTransform = 0x402F, SetPageTransform = 0x4030, ResetClip = 0x4031,
  SetClipRect = 0x4032, SetClipPath = 0x4033, SetClipRegion = 0x4034, OffsetClip = 0x4035,
  DrawDriverString = 0x4036, StrokeFillPath = 0x4037, SerializableObject = 0x4038, SetTSGraphics = 0x4039,
  SetTSClip = 0x403A,
};

constexpr const char* kNames[] = {
    "Header", "EndOfFile", "Comment", "GetDC", "MultiFormatStart", "MultiFormatSection", "MultiFormatEnd",
    "Object", "Clear", "FillRects", "DrawRects", "FillPolygon", "DrawLines", "FillEllipse", "DrawEllipse",
    "FillPie", "DrawPie", "DrawArc", "FillRegion", "FillPath", "DrawPath", "FillClosedCurve", "DrawClosedCurve",
    "DrawCurve", "DrawBeziers", "DrawImage", "DrawImagePoints", "DrawString", "SetRenderingOrigin",
    "SetAntiAliasMode", "SetTextRenderingHint", "SetTextContrast", "SetInterpolationMode", "SetPixelOffsetMode",
    "SetCompositingMode", "SetCompositingQuality", "Save", "Restore", "BeginContainer", "BeginContainerNoParams",
    "EndContainer", "SetWorldTransform", "ResetWorldTransform", "MultiplyWorldTransform",
    "TranslateWorldTransform", "ScaleWorldTransform", "RotateWorldTransform", "SetPageTransform", "ResetClip",
    "SetClipRect", "SetClipPath", "SetClipRegion", "OffsetClip", "DrawDriverString", "StrokeFillPath",
    "SerializableObject", "SetTSGraphics", "SetTSClip"};

// Record flag bits.
constexpr uint16_t kSolidColor = 0x8000;   // the brush id is an ARGB colour
constexpr uint16_t kCompressed = 0x4000;   // 16-bit integer coordinates
constexpr uint16_t kAppend = 0x2000;       // transforms: the matrix acts last
constexpr uint16_t kClosed = 0x2000;       // DrawLines: the figure is closed
constexpr uint16_t kRelative = 0x0800;     // points relative to the one before
constexpr uint16_t kContinued = 0x8000;    // Object: more records follow

enum ObjectType : uint32_t { BrushObject = 1, PenObject = 2, PathObject = 3, RegionObject = 4, ImageObject = 5,
                             FontObject = 6, StringFormatObject = 7, ImageAttributesObject = 8 };

[[noreturn]] void Damaged() { Fail(Status::InvalidParameter); }

// A bounds-checked little-endian cursor.
class Reader {
 public:
  explicit Reader(std::string_view d) : d_(d) {}
  size_t Left() const { return d_.size() - pos_; }
  size_t Pos() const { return pos_; }
  void Need(uint64_t n) const {
    if (n > Left()) Damaged();
  }
  void Skip(uint64_t n) {
    Need(n);
    pos_ += n;
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(d_[pos_++]);
  }
  uint16_t U16() {
    Need(2);
    uint16_t v;
    std::memcpy(&v, d_.data() + pos_, 2);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    uint32_t v;
    std::memcpy(&v, d_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  // Coordinates beyond any page (and NaN) mark damage: they would only
  // overflow the rasteriser's fixed point.
  float F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) Damaged();
    return v;
  }
  std::string_view Bytes(uint64_t n) {
    Need(n);
    std::string_view s = d_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::string_view Rest() { return Bytes(Left()); }

 private:
  std::string_view d_;
  size_t pos_ = 0;
};

Matrix ReadMatrix(Reader& r) {
  const float m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
  return Matrix(m11, m12, m21, m22, dx, dy);
}

RectF ReadRect(Reader& r, bool compressed) {
  if (compressed) {
    const float x = r.I16(), y = r.I16(), w = r.I16(), h = r.I16();
    return {x, y, w, h};
  }
  const float x = r.F32(), y = r.F32(), w = r.F32(), h = r.F32();
  return {x, y, w, h};
}

// A relative coordinate: 7 bits signed in one byte, or 15 bits signed in
// two (high bit of the first byte set, big-endian).
float ReadRelative(Reader& r) {
  const uint8_t a = r.U8();
  if (!(a & 0x80)) return static_cast<float>(a & 0x40 ? int(a) - 0x80 : int(a));
  const int v = (a & 0x7F) << 8 | r.U8();
  return static_cast<float>(v & 0x4000 ? v - 0x8000 : v);
}

std::vector<PointF> ReadPoints(Reader& r, uint32_t count, bool compressed, bool relative) {
  // Every form takes at least two bytes a point: a count beyond the data is damage.
  r.Need(uint64_t{count} * 2);
  std::vector<PointF> points(count);
  PointF last;
  for (uint32_t i = 0; i < count; ++i) {
    PointF p;
    if (relative) {
      p.X = last.X + ReadRelative(r);
      p.Y = last.Y + ReadRelative(r);
      if (std::fabs(p.X) > kMaxCoordinate || std::fabs(p.Y) > kMaxCoordinate) Damaged();
    } else if (compressed) {
      p.X = r.I16();
      p.Y = r.I16();
    } else {
      p.X = r.F32();
      p.Y = r.F32();
    }
    points[i] = last = p;
  }
  return points;
}

Color ReadColor(Reader& r) { return Color(r.U32()); }

// What the player could not build is kept as an empty slot of the type, so
// drawing with it is skipped rather than taken for damage.
struct Font {
  std::u16string family;
  float emSize = 0;
  uint32_t unit = 0;
  int style = 0;
};

struct Region;

struct Slot {
  uint32_t type = 0;
  std::unique_ptr<Brush> brush;
  std::unique_ptr<Pen> pen;
  std::unique_ptr<Path> path;
  std::shared_ptr<const Bitmap> image;
  std::unique_ptr<Font> font;
  std::unique_ptr<Region> region;
  std::unique_ptr<Metafile> metafile;
  std::unique_ptr<ImageAttributes> attributes;
};

// Metafiles inside metafiles are played this many levels deep at most.
constexpr int kMaxMetafileDepth = 4;
thread_local int metafileDepth = 0;

std::unique_ptr<Metafile> ReadMetafileImage(Reader r, bool& unsupported) {
  r.U32();  // version
  if (r.U32() != 2) return nullptr;
  const uint32_t type = r.U32();
  const uint32_t size = r.U32();
  const std::string_view data = r.Bytes(size);
  if (type < 1 || type > 5) Damaged();
  try {
    return std::make_unique<Metafile>(data);
  } catch (const GdipError&) {
    unsupported = true;
    return nullptr;
  }
}

std::unique_ptr<ImageAttributes> ReadImageAttributes(Reader& r) {
  r.U32();  // version
  r.U32();
  const int32_t wrap = r.I32();
  const Color clamp = ReadColor(r);
  auto a = std::make_unique<ImageAttributes>();
  if (wrap >= 0 && wrap <= 4) a->SetWrapMode(static_cast<WrapMode>(wrap), clamp);
  return a;
}

// The path object's point flags.
constexpr uint32_t kPathCompressed = 0x4000, kPathRle = 0x1000, kPathRelative = 0x0800;

std::unique_ptr<Path> ReadPath(Reader& r) {
  r.U32();  // version
  const uint32_t count = r.U32();
  const uint32_t flags = r.U32();
  std::vector<PointF> points =
      ReadPoints(r, count, flags & kPathCompressed, flags & kPathRelative);
  std::vector<uint8_t> types;
  types.reserve(count);
  if (flags & kPathRle) {
    while (types.size() < count) {
      const uint8_t run = r.U8() & 0x3F;
      const uint8_t type = r.U8();
      if (run == 0) Damaged();
      types.insert(types.end(), std::min<size_t>(run, count - types.size()), type);
    }
  } else {
    std::string_view t = r.Bytes(count);
    types.assign(t.begin(), t.end());
  }
  auto path = std::make_unique<Path>();
  // A path as our own recordings write it (a glyph above all) is taken
  // whole; anything else is built figure by figure as its types say.
  if (path->TakeFigures(points, types)) return path;
  PointF cur;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t kind = types[i] & PathPointTypeMask;
    if (kind == PathPointTypeStart) {
      path->StartFigure();
      cur = points[i];
      // A figure of one point is kept (a dot for round caps) as a zero line.
      if (i + 1 == count || (types[i + 1] & PathPointTypeMask) == PathPointTypeStart) path->AddLine(cur, cur);
    } else if (kind == PathPointTypeLine) {
      path->AddLine(cur, points[i]);
      cur = points[i];
    } else if (kind == PathPointTypeBezier) {
      if (i + 2 >= count) Damaged();
      path->AddBezier(cur, points[i], points[i + 1], points[i + 2]);
      cur = points[i + 2];
      i += 2;
    } else {
      Damaged();
    }
    if (types[i] & PathPointTypeCloseSubpath) path->CloseFigure();
  }
  return path;
}

// The arc of the ellipse in rect from startAngle over sweepAngle (degrees,
// clockwise on a y-down page), as Béziers continuing the path's figure. The
// angles are those of rays from the centre, not the ellipse's parameter.
void AddArc(Path& path, const RectF& rect, float startAngle, float sweepAngle, bool pie) {
  constexpr double kPi = 3.14159265358979323846;
  const double a = rect.Width / 2.0, b = rect.Height / 2.0;
  const double cx = rect.X + a, cy = rect.Y + b;
  auto param = [&](double degrees) {
    const double t = degrees * kPi / 180;
    return std::atan2(a * std::sin(t), b * std::cos(t));
  };
  double t0 = param(startAngle), t1;
  if (std::fabs(sweepAngle) >= 360) {
    t1 = t0 + (sweepAngle > 0 ? 2 : -2) * kPi;
  } else {
    t1 = param(double(startAngle) + sweepAngle);
    if (sweepAngle > 0) {
      while (t1 < t0) t1 += 2 * kPi;
    } else if (sweepAngle < 0) {
      while (t1 > t0) t1 -= 2 * kPi;
    } else {
      t1 = t0;
    }
  }
  auto at = [&](double t) { return PointF{float(cx + a * std::cos(t)), float(cy + b * std::sin(t))}; };
  path.StartFigure();
  if (pie) path.AddLine(PointF{float(cx), float(cy)}, at(t0));
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (kPi / 2) - 1e-9)));
  const double dt = (t1 - t0) / segments, k = 4.0 / 3.0 * std::tan(dt / 4);
  for (int i = 0; i < segments; ++i) {
    const double s0 = t0 + i * dt, s1 = s0 + dt;
    const PointF p0 = at(s0), p3 = at(s1);
    const PointF c1{float(p0.X - k * a * std::sin(s0)), float(p0.Y + k * b * std::cos(s0))};
    const PointF c2{float(p3.X + k * a * std::sin(s1)), float(p3.Y - k * b * std::cos(s1))};
    path.AddBezier(p0, c1, c2, p3);
  }
  if (pie) path.CloseFigure();
}

// Segments first .. first + segments - 1 of the cardinal spline through
// the points (closed: wrapping round), as Béziers whose tangents are the
// tension times the chord of the neighbours.
void AddCurve(Path& path, const std::vector<PointF>& p, float tension, bool closed, size_t first, size_t segments) {
  const size_t n = p.size();
  auto at = [&](ptrdiff_t i) {
    if (closed) return p[static_cast<size_t>((i % ptrdiff_t(n) + ptrdiff_t(n)) % ptrdiff_t(n))];
    return p[static_cast<size_t>(std::clamp<ptrdiff_t>(i, 0, ptrdiff_t(n) - 1))];
  };
  const float k = tension / 3;
  path.StartFigure();
  for (size_t s = first; s < first + segments; ++s) {
    const ptrdiff_t i = ptrdiff_t(s);
    const PointF a = at(i), b = at(i + 1), before = at(i - 1), after = at(i + 2);
    path.AddBezier(a, {a.X + k * (b.X - before.X), a.Y + k * (b.Y - before.Y)},
                   {b.X - k * (after.X - a.X), b.Y - k * (after.Y - a.Y)}, b);
  }
  if (closed) path.CloseFigure();
}

// A region as the clip calls build it: the first area, then each further
// one combined with what came before. Regions whose tree is not of that
// shape (a combination on the right of another) are not built.
struct Region {
  struct Area {
    bool infinite = false;
    Path path;
  };
  std::vector<std::pair<CombineMode, Area>> steps;  // the first step's mode is Replace
};

std::unique_ptr<Path> ReadPath(Reader& r);

bool ReadRegionLeaf(Reader& r, uint32_t type, Region::Area& area) {
  switch (type) {
    case 0x10000000: area.path.AddRectangle(ReadRect(r, false)); return true;
    case 0x10000001: {
      Reader inner(r.Bytes(r.U32()));
      std::unique_ptr<Path> p = ReadPath(inner);
      area.path.AddPath(*p, false);
      area.path.SetFillMode(p->GetFillMode());
      return true;
    }
    case 0x10000002: return true;  // empty: no figures
    case 0x10000003: area.infinite = true; return true;
    default: return false;
  }
}

// Left-deep trees only; depth is bounded by the node count read.
void ReadRegionNode(Reader& r, Region& region, bool& unsupported, int depth) {
  if (depth > 256) Damaged();
  const uint32_t type = r.U32();
  if (type >= 1 && type <= 5) {
    ReadRegionNode(r, region, unsupported, depth + 1);
    const uint32_t right = r.U32();
    Region::Area area;
    if (!ReadRegionLeaf(r, right, area)) {
      if (right < 1 || right > 5) Damaged();
      unsupported = true;
      Region ignored;
      ReadRegionNode(r, ignored, unsupported, depth + 1);  // the right combination, read past
      ReadRegionNode(r, ignored, unsupported, depth + 1);
      return;
    }
    region.steps.emplace_back(static_cast<CombineMode>(type), std::move(area));
    return;
  }
  Region::Area area;
  if (!ReadRegionLeaf(r, type, area)) Damaged();
  region.steps.emplace_back(CombineMode::Replace, std::move(area));
}

std::unique_ptr<Region> ReadRegion(Reader& r, bool& unsupported) {
  r.U32();  // version
  r.U32();  // node count
  auto region = std::make_unique<Region>();
  ReadRegionNode(r, *region, unsupported, 0);
  if (unsupported) return nullptr;
  return region;
}

// An object's bytes as the parts of its continued records, read in place.
using Parts = std::vector<std::string_view>;
// A bitmap object. With parts, the reader is on the first of them and the
// pixels run on through the others.
std::shared_ptr<const Bitmap> ReadImage(Reader& r, bool& unsupported, const Parts* parts = nullptr);

// An 8 x 8 pixel pattern in two colours, repeated from the device origin
// (world units of the moment it is read).
class HatchBrush : public Brush {
 public:
  HatchBrush(uint32_t style, Color fore, Color back) : style_(style), fore_(fore), back_(back) {}
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<HatchBrush>(*this); }
  bool IsOpaque() const override { return fore_.GetA() == 255 && back_.GetA() == 255; }
  cairo_pattern_t* MakePattern() const override {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    auto premultiplied = [](Color c) {
      const uint32_t a = c.GetA();
      auto m = [&](uint32_t v) { return (v * a + 127) / 255; };
      return a << 24 | m(c.GetR()) << 16 | m(c.GetG()) << 8 | m(c.GetB());
    };
    const uint32_t f = premultiplied(fore_), b = premultiplied(back_);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint32_t v = On(x, y) ? f : b;
        std::memcpy(data + y * stride + x * 4, &v, 4);
      }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
  }

 private:
  // Whether the pixel of the 8 x 8 cell is in the foreground colour. The
  // line and grid styles are drawn as named; the percentage styles spread
  // their share of pixels evenly; the rest, decorative patterns, are drawn
  // as a 50 percent pattern.
  bool On(int x, int y) const {
    switch (style_) {
      case 0: return y == 0;                        // horizontal
      case 1: return x == 0;                        // vertical
      case 2: return x == y;                        // forward diagonal
      case 3: return x == 7 - y;                    // backward diagonal
      case 4: return x == 0 || y == 0;              // cross
      case 5: return x == y || x == 7 - y;          // diagonal cross
      default: break;
    }
    if (style_ >= 6 && style_ <= 13) {
      static constexpr int kShare[] = {3, 6, 13, 19, 26, 38, 48, 58};  // of 64: 5 % to 90 %
      static constexpr int kOrder[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
      return kOrder[y][x] < kShare[style_ - 6];
    }
    return (x + y) % 2 == 0;
  }
  uint32_t style_;
  Color fore_, back_;
};

// A path gradient drawn as a radial ramp from its centre colour to its
// (first) surrounding colour at the boundary's farthest point; outside that
// circle it paints nothing, as outside the boundary.
class CentreGradientBrush : public Brush {
 public:
  CentreGradientBrush(PointF centre, float radius, Color inner, Color outer, const Matrix& m)
      : centre_(centre), radius_(radius), inner_(inner), outer_(outer), transform_(m) {}
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<CentreGradientBrush>(*this); }
  bool IsOpaque() const override { return false; }
  cairo_pattern_t* MakePattern() const override {
    cairo_pattern_t* p = cairo_pattern_create_radial(centre_.X, centre_.Y, 0, centre_.X, centre_.Y, radius_);
    for (auto [at, c] : {std::pair{0.0, inner_}, std::pair{1.0, outer_}})
      cairo_pattern_add_color_stop_rgba(p, at, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                        c.GetA() / 255.0);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_NONE);
    if (!transform_.IsIdentity()) {
      const auto e = transform_.GetElements();
      cairo_matrix_t cm{e[0], e[1], e[2], e[3], e[4], e[5]};
      if (cairo_matrix_invert(&cm) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(p, &cm);
    }
    return p;
  }

 private:
  PointF centre_;
  float radius_;
  Color inner_, outer_;
  Matrix transform_;
};

std::unique_ptr<Brush> ReadBrush(Reader& r, bool& unsupported) {
  r.U32();  // version
  const uint32_t type = r.U32();
  switch (type) {
    case 0:
      return std::make_unique<SolidBrush>(ReadColor(r));
    case 4: {  // linear gradient
      const uint32_t flags = r.U32();
      const int32_t wrap = r.I32();
      const RectF rect = ReadRect(r, false);
      const Color c1 = ReadColor(r), c2 = ReadColor(r);
      r.U32();
      r.U32();
      auto brush = std::make_unique<LinearGradientBrush>(PointF{rect.X, rect.Y}, PointF{rect.GetRight(), rect.Y},
                                                         c1, c2);
      if (wrap >= 0 && wrap <= 3) brush->SetWrapMode(static_cast<WrapMode>(wrap));
      // Our gradients cannot clamp: the nearest is tiling, which agrees
      // inside the rectangle.
      if (flags & 0x02) brush->SetTransform(ReadMatrix(r));
      if (flags & 0x04) {
        const uint32_t n = r.U32();
        r.Need(uint64_t{n} * 8);
        std::vector<float> pos(n);
        std::vector<Color> colors(n);
        for (auto& p : pos) p = r.F32();
        for (auto& c : colors) c = ReadColor(r);
        try {
          brush->SetInterpolationColors(colors.data(), pos.data(), n);
        } catch (const GdipError&) {
          Damaged();
        }
      } else if (flags & 0x18) {
        unsupported = true;  // blend factors: drawn as the plain two-colour ramp
      }
      return brush;
    }
    case 2: {  // texture
      const uint32_t flags = r.U32();
      const int32_t wrap = r.I32();
      Matrix m;
      if (flags & 0x02) m = ReadMatrix(r);
      bool imageUnsupported = false;
      std::shared_ptr<const Bitmap> image = ReadImage(r, imageUnsupported);
      if (!image) {
        unsupported = true;
        return nullptr;
      }
      // The brush shares the decoded pixels rather than copying them.
      auto brush = std::make_unique<TextureBrush>(std::move(image), wrap >= 0 && wrap <= 4 ? static_cast<WrapMode>(wrap)
                                                                                          : WrapMode::Tile);
      brush->SetTransform(m);
      return brush;
    }
    case 1: {  // hatch
      const uint32_t style = r.U32();
      const Color fore = ReadColor(r), back = ReadColor(r);
      if (style > 52) Damaged();
      if (style > 13) unsupported = true;  // decorative patterns: drawn as 50 percent
      return std::make_unique<HatchBrush>(style, fore, back);
    }
    case 3: {  // path gradient
      const uint32_t flags = r.U32();
      r.I32();  // wrap mode
      const Color centre = ReadColor(r);
      const PointF at{r.F32(), r.F32()};
      const uint32_t colors = r.U32();
      if (colors > (1u << 20)) Damaged();
      r.Need(uint64_t{colors} * 4);
      Color surround = centre;
      for (uint32_t i = 0; i < colors; ++i) {
        const Color c = ReadColor(r);
        if (i == 0) surround = c;
      }
      std::vector<PointF> boundary;
      if (flags & 0x01) {
        const uint32_t size = r.U32();
        Reader inner(r.Bytes(size));
        std::unique_ptr<Path> p = ReadPath(inner);
        boundary = p->GetPathPoints();
      } else {
        const uint32_t count = r.U32();
        boundary = ReadPoints(r, count, false, false);
      }
      Matrix m;
      if (flags & 0x02) m = ReadMatrix(r);
      if (flags & 0x0C) unsupported = true;  // preset colours and blend factors: the plain ramp
      float radius = 0;
      for (PointF p : boundary) radius = std::max(radius, std::hypot(p.X - at.X, p.Y - at.Y));
      if (colors > 1) unsupported = true;  // one colour per boundary point: the first for all
      if (!(radius > 0)) return std::make_unique<SolidBrush>(Color(0));
      return std::make_unique<CentreGradientBrush>(at, radius, centre, surround, m);
    }
    default:
      unsupported = true;
      return nullptr;
  }
}

std::unique_ptr<Pen> ReadPen(Reader& r, bool& unsupported) {
  r.U32();  // version
  if (r.U32() != 0) Damaged();
  const uint32_t flags = r.U32();
  r.U32();  // unit: world units are drawn as such
  const float width = r.F32();
  auto pen = std::make_unique<Pen>(Color(0xFF000000), width);
  auto cap = [](int32_t v) { return v >= 0 && v <= 3 ? static_cast<LineCap>(v) : LineCap::Flat; };
  if (flags & 0x0001) {
    // The pen's own transform: its scale widens the line (a shear or an
    // uneven scale is drawn as the even scale of the same area).
    const auto e = ReadMatrix(r).GetElements();
    const float scale = std::sqrt(std::fabs(e[0] * e[3] - e[1] * e[2]));
    if (std::isfinite(scale)) pen->SetWidth(width * scale);
  }
  if (flags & 0x0002) pen->SetStartCap(cap(r.I32()));
  if (flags & 0x0004) pen->SetEndCap(cap(r.I32()));
  if (flags & 0x0008) {
    const uint32_t join = r.U32();
    if (join <= 3) pen->SetLineJoin(static_cast<LineJoin>(join));
  }
  if (flags & 0x0010) pen->SetMiterLimit(std::max(1.0f, r.F32()));
  if (flags & 0x0020) {
    const int32_t style = r.I32();
    if (style >= 0 && style <= 4) pen->SetDashStyle(static_cast<DashStyle>(style));
  }
  if (flags & 0x0040) {
    const int32_t dashCap = r.I32();
    if (dashCap == 0 || dashCap == 2 || dashCap == 3) pen->SetDashCap(static_cast<DashCap>(dashCap));
  }
  if (flags & 0x0080) pen->SetDashOffset(r.F32());
  if (flags & 0x0100) {
    const uint32_t n = r.U32();
    r.Need(uint64_t{n} * 4);
    std::vector<float> dashes(n);
    for (auto& d : dashes) d = r.F32();
    try {
      if (n) pen->SetDashPattern(dashes.data(), n);
    } catch (const GdipError&) {
      unsupported = true;  // zero or negative lengths: drawn solid
    }
  }
  if (flags & 0x0200) r.I32();  // alignment: drawn centred
  if (flags & 0x0400) {
    r.Skip(uint64_t{r.U32()} * 4);
    unsupported = true;  // compound lines
  }
  if (flags & 0x0800) {
    r.Skip(r.U32());
    unsupported = true;  // custom caps
  }
  if (flags & 0x1000) {
    r.Skip(r.U32());
    unsupported = true;
  }
  // The pen's paint is a brush; ours draw in one colour, which a solid
  // brush gives exactly and the others give by their first colour.
  r.U32();  // brush version
  const uint32_t brushType = r.U32();
  if (brushType == 0) {
    pen->SetColor(ReadColor(r));
  } else if (brushType == 1 || brushType == 4) {
    if (brushType == 4) r.Skip(8 + 16);
    r.Skip(brushType == 1 ? 4 : 0);
    pen->SetColor(ReadColor(r));
    unsupported = true;
  } else {
    unsupported = true;
  }
  return pen;
}

constexpr int32_t kPixelFormat32bppPARGB = 0x000E200B;

// The pixel rows of a raw image, each stride bytes, one after another from
// where the reader stands: in place where a row lies within one part,
// gathered into a scratch row where it spans two.
class Rows {
 public:
  Rows(Reader& r, const Parts* parts, uint64_t stride, uint64_t height) : stride_(stride) {
    const uint64_t need = stride * height;
    if (!parts) {
      whole_ = r.Bytes(need);
      return;
    }
    parts_ = parts;
    offset_ = r.Pos();
    uint64_t have = 0;
    for (std::string_view p : *parts) have += p.size();
    if (have - r.Pos() < need) Damaged();
    scratch_.resize(stride);
  }
  // Row y; rows are asked for in order.
  const uint8_t* Row(int32_t y) {
    if (!parts_) return reinterpret_cast<const uint8_t*>(whole_.data()) + uint64_t(y) * stride_;
    while (offset_ >= (*parts_)[part_].size()) offset_ -= (*parts_)[part_++].size();
    std::string_view p = (*parts_)[part_];
    if (p.size() - offset_ >= stride_) {
      const uint8_t* row = reinterpret_cast<const uint8_t*>(p.data()) + offset_;
      offset_ += stride_;
      return row;
    }
    for (uint64_t got = 0; got < stride_;) {
      while (offset_ >= (*parts_)[part_].size()) offset_ -= (*parts_)[part_++].size();
      p = (*parts_)[part_];
      const uint64_t n = std::min<uint64_t>(stride_ - got, p.size() - offset_);
      std::memcpy(scratch_.data() + got, p.data() + offset_, n);
      got += n, offset_ += n;
    }
    return scratch_.data();
  }

 private:
  uint64_t stride_;
  std::string_view whole_;
  const Parts* parts_ = nullptr;
  size_t part_ = 0;
  uint64_t offset_ = 0;  // within parts_[part_]
  std::vector<uint8_t> scratch_;
};

// Whether the bytes begin a raw-pixel bitmap object and hold all its fields
// before the pixels (the palette of an indexed one included).
bool RawImageHeadIn(std::string_view first) {
  Reader r(first);
  if (r.Left() < 28) return false;
  r.U32();
  if (r.U32() != 1) return false;  // a bitmap
  r.Skip(12);
  const int32_t format = r.I32();
  if (r.U32() != 0) return false;  // raw pixels
  if (format & 0x00010000) {
    if (r.Left() < 8) return false;
    r.U32();
    const uint32_t count = r.U32();
    return count <= r.Left() / 4;
  }
  return true;
}

std::shared_ptr<const Bitmap> ReadImage(Reader& r, bool& unsupported, const Parts* parts) {
  r.U32();  // version
  const uint32_t type = r.U32();
  if (type != 1) {  // unknown kinds of picture
    unsupported = true;
    return nullptr;
  }
  const int32_t width = r.I32(), height = r.I32(), stride = r.I32();
  const int32_t format = r.I32();
  const uint32_t kind = r.U32();
  if (kind == 1) {  // a compressed picture file (PNG, JPEG, GIF, ...)
    rtl::MemoryStream stream{std::string(r.Rest())};
    try {
      return std::make_unique<Bitmap>(stream);
    } catch (const GdipError&) {
      unsupported = true;
      return nullptr;
    }
  }
  if (kind == ImageShelf::kShelvedKind) {
    // Only a recording made under the open shelf names its images. One
    // played without them would lose every picture: it is refused whole
    // rather than skipped as a damaged record.
    const ImageShelf* shelf = ImageShelf::Current();
    std::shared_ptr<const Bitmap> image = shelf ? shelf->Get(r.U32()) : nullptr;
    if (!image || image->GetWidth() != width || image->GetHeight() != height) Fail(Status::WrongState);
    return image;
  }
  if (kind != 0 || width <= 0 || height <= 0 || stride <= 0) Damaged();
  // Indexed formats carry their palette first.
  std::vector<uint32_t> palette;
  if (format & 0x00010000) {
    r.U32();  // palette flags
    const uint32_t count = r.U32();
    if (count > 256) Damaged();
    for (uint32_t i = 0; i < count; ++i) palette.push_back(r.U32());
  }
  const int bits = format >> 8 & 0xFF;
  const bool known = format == PixelFormat32bppARGB || format == kPixelFormat32bppPARGB ||
                     format == PixelFormat32bppRGB || format == PixelFormat24bppRGB ||
                     format == PixelFormat8bppIndexed || format == 0x00030402 || format == PixelFormat1bppIndexed ||
                     format == 0x00021005 || format == 0x00021006 || format == 0x00061007;
  if (!known) {
    unsupported = true;  // 16-bit grey, 48 and 64-bit pixels
    return nullptr;
  }
  if ((int64_t{width} * bits + 7) / 8 > stride) Damaged();
  Rows rows(r, parts, uint64_t(stride), uint64_t(height));
  std::unique_ptr<Bitmap> image;
  try {
    image = std::make_unique<Bitmap>(width, height, PixelFormat32bppARGB);
  } catch (const GdipError&) {
    unsupported = true;  // beyond the pixel cap
    return nullptr;
  }
  auto expand5 = [](uint32_t v) { return (v << 3 | v >> 2) & 0xFF; };
  // Straight ARGB goes premultiplied onto the bitmap's own pixels.
  cairo_surface_t* pixels = image->Surface();
  cairo_surface_flush(pixels);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows.Row(y);
    uint32_t* dst = &PixelAt(pixels, 0, y);
    if (format == kPixelFormat32bppPARGB) {
      // Premultiplied pixels (no colour above its alpha) are the bitmap's
      // own as they are; a row with others goes the long way below.
      if (WithinAlpha(src, size_t(width))) {
        std::memcpy(dst, src, 4 * size_t(width));
        continue;
      }
    }
    if (format == PixelFormat32bppRGB || format == PixelFormat32bppARGB) {
      // The usual raw image (ours): whole words, straight alpha.
      // Premultiplied two channels at a time: red and blue in one word,
      // each (c * a + 127) / 255 as (x + 1 + (x >> 8)) >> 8 with x = c * a + 127.
      const bool opaque = format == PixelFormat32bppRGB;
      for (int32_t x = 0; x < width; ++x) {
        uint32_t argb;
        std::memcpy(&argb, src + 4 * int64_t{x}, 4);
        if (opaque) argb |= 0xFF000000u;
        const uint32_t a = argb >> 24;
        if (a == 255 || a == 0) {
          dst[x] = a ? argb : 0;
          continue;
        }
        uint32_t rb = (argb & 0x00FF00FFu) * a + 0x007F007Fu;
        uint32_t g = (argb & 0x0000FF00u) * a + 0x00007F00u;
        rb = ((rb + 0x00010001u + (rb >> 8 & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        g = ((g + 0x00000100u + (g >> 8 & 0x0000FF00u)) >> 8) & 0x0000FF00u;
        dst[x] = a << 24 | rb | g;
      }
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      uint32_t argb = 0;
      const uint8_t* p = src + int64_t{x} * bits / 8;
      if (bits == 32) {
        argb = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        if (format == PixelFormat32bppRGB) argb |= 0xFF000000u;
        if (format == kPixelFormat32bppPARGB && argb >> 24) {
          const uint32_t a = argb >> 24;
          uint32_t c[3];
          for (int i = 0; i < 3; ++i) c[i] = std::min<uint32_t>(255, ((argb >> (8 * i) & 0xFF) * 255 + a / 2) / a);
          argb = a << 24 | c[2] << 16 | c[1] << 8 | c[0];
        }
      } else if (bits == 24) {
        argb = 0xFF000000u | uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
      } else if (bits == 16) {
        const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;
        if (format == 0x00021006) {
          argb = 0xFF000000u | expand5(v >> 11 & 0x1F) << 16 | ((v >> 5 & 0x3F) << 2 | (v >> 9 & 3)) << 8 |
                 expand5(v & 0x1F);
        } else {
          const uint32_t a = format == 0x00061007 && !(v & 0x8000) ? 0 : 0xFF;
          argb = a << 24 | expand5(v >> 10 & 0x1F) << 16 | expand5(v >> 5 & 0x1F) << 8 | expand5(v & 0x1F);
        }
      } else {
        const int bit = int(int64_t{x} * bits % 8);
        const uint32_t index = (*p >> (8 - bits - bit)) & ((1u << bits) - 1);
        argb = index < palette.size() ? palette[index] : 0xFF000000u;
      }
      const uint32_t a = argb >> 24;
      dst[x] = a == 255 ? argb : a == 0 ? 0 : Premultiply(a, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
    }
  }
  cairo_surface_mark_dirty(pixels);
  return image;
}

std::unique_ptr<Font> ReadFont(Reader& r) {
  r.U32();  // version
  auto font = std::make_unique<Font>();
  font->emSize = r.F32();
  font->unit = r.U32();
  font->style = r.I32();
  r.U32();
  const uint32_t length = r.U32();
  r.Need(uint64_t{length} * 2);
  for (uint32_t i = 0; i < length; ++i) font->family.push_back(static_cast<char16_t>(r.U16()));
  return font;
}

struct Player {
  Player(Graphics& graphics, EmfPlusPlayResult& r) : g(graphics), result(r) {}
  Graphics& g;
  EmfPlusPlayResult& result;
  Matrix place;     // reference device pixels -> the graphics' world at the start
  Matrix page;      // page units -> reference device pixels
  Matrix container;  // the open containers' placement
  Matrix world;
  float dpiX = 96, dpiY = 96;
  // The brush of a record's colour, recoloured for each: a page's glyphs
  // are filled by the thousand.
  SolidBrush solid{Color()};
  std::array<Slot, kObjectCount> objects;
  // Objects split over several records, joined before they are read.
  // The parts are read in place: the recording outlives its play.
  struct Pending {
    uint32_t total = 0;
    uint32_t type = 0;
    uint64_t size = 0;
    Parts parts;
  };
  std::array<Pending, kObjectCount> pending;
  uint64_t objectBytes = 0, records = 0, points = 0;
  struct Saved {
    uint32_t index;
    GraphicsState token;
    Matrix world, container, page;
  };
  std::vector<Saved> saved;
  bool ended = false;
  bool gdiFollows = false;  // a GetDC record: the GDI records up to the next EMF+ record draw

  void Skip(uint16_t type) {
    if (std::find(result.skipped.begin(), result.skipped.end(), type) == result.skipped.end())
      result.skipped.push_back(type);
  }

  // Transforms that blow coordinates past any device (or to infinity) are damage.
  void Apply() {
    // An identity factor (the page's and the placement's, often) gives the
    // same matrix: a glyph's transform is applied per glyph.
    const auto then = [](const Matrix& a, const Matrix& b) { return b.IsIdentity() ? a : Product(a, b); };
    const Matrix m = then(then(then(world, container), page), place);
    for (float e : m.GetElements())
      if (!std::isfinite(e) || std::fabs(e) > 1e8f) Damaged();
    g.SetTransform(m);
  }

  void Spend(uint64_t n) {
    points += n;
    if (points > kMaxPoints) Fail(Status::Aborted);
  }

  // The brush of a fill record: an ARGB colour or a brush object; null
  // (the drawing is skipped) for an object the player could not build.
  const Brush* BrushOf(uint16_t flags, uint32_t id) {
    if (flags & kSolidColor) {
      solid.SetColor(Color(id));
      return &solid;
    }
    if (id >= kObjectCount) Damaged();
    return objects[id].type == BrushObject ? objects[id].brush.get() : nullptr;
  }
  const Pen* PenOf(uint32_t id) {
    if (id >= kObjectCount) Damaged();
    return objects[id].type == PenObject ? objects[id].pen.get() : nullptr;
  }
  const Region* RegionOf(uint32_t id) {
    if (id >= kObjectCount) Damaged();
    return objects[id].type == RegionObject ? objects[id].region.get() : nullptr;
  }
  // The device transform undone, for figures meant in device space.
  Matrix Inverse() const {
    Matrix m = g.GetTransform();
    if (!m.IsInvertible()) return Matrix(0, 0, 0, 0, 0, 0);
    m.Invert();
    return m;
  }
  // Combines the region with the clip; false (clip unchanged for the
  // supported cases) when the region cannot be expressed as clip calls:
  // for Replace the steps run in order, otherwise only a single area goes.
  bool ClipTo(const Region& region, CombineMode mode) {
    if (region.steps.empty()) return false;
    // Intersecting with a region built by intersections and exclusions
    // distributes over its steps; other combinations do not.
    const bool distributes =
        mode == CombineMode::Intersect &&
        std::all_of(region.steps.begin() + 1, region.steps.end(), [](const auto& step) {
          return step.first == CombineMode::Intersect || step.first == CombineMode::Exclude;
        });
    if (mode != CombineMode::Replace && region.steps.size() != 1 && !distributes) return false;
    for (size_t i = 0; i < region.steps.size(); ++i) {
      const auto& [stepMode, area] = region.steps[i];
      const CombineMode m = i == 0 ? mode : stepMode;
      Spend(area.path.GetPointCount() + 1);
      if (area.infinite) {
        if (m == CombineMode::Replace || m == CombineMode::Union) g.ResetClip();
        else if (m != CombineMode::Intersect) return false;
      } else {
        g.SetClip(area.path, m);
      }
    }
    return true;
  }
  const Path* PathOf(uint32_t id) {
    if (id >= kObjectCount) Damaged();
    return objects[id].type == PathObject ? objects[id].path.get() : nullptr;
  }

  void Fill(uint16_t type, const Brush* brush, const Path& path) {
    if (!brush) return Skip(type);
    Spend(path.GetPointCount());
    g.FillPath(*brush, path);
  }
  void Stroke(uint16_t type, const Pen* pen, const Path& path) {
    if (!pen) return Skip(type);
    Spend(path.GetPointCount());
    g.DrawPath(*pen, path);
  }

  void ReadObject(uint16_t flags, std::string_view data) {
    const uint32_t id = flags & 0xFF;
    const uint32_t type = flags >> 8 & 0x7F;
    if (id >= kObjectCount) Damaged();
    Reader r(data);
    std::string joined;
    Parts parts;
    Pending& p = pending[id];
    if (flags & kContinued) {
      const uint32_t total = r.U32();
      if (total > kMaxObjectBytes) Damaged();
      if (p.parts.empty() || p.type != type || p.total != total) p = Pending{total, type, 0, {}};
      const std::string_view part = r.Rest();
      objectBytes += part.size();
      if (objectBytes > kMaxObjectTotal || p.size + part.size() > total) Damaged();
      p.parts.push_back(part);
      p.size += part.size();
      if (p.size < total) return;
      parts = std::move(p.parts);
      p = Pending{};
    } else if (!p.parts.empty()) {
      // The last part of a continued object carries no continuation flag.
      if (p.type != type) Damaged();
      const std::string_view part = r.Rest();
      if (p.size + part.size() > p.total) Damaged();
      parts = std::move(p.parts);
      parts.push_back(part);
      p = Pending{};
    }
    // A raw image is read from its parts in place when its fields before the
    // pixels lie in the first; anything else is joined first.
    bool inPlace = false;
    if (!parts.empty()) {
      if (type == ImageObject && RawImageHeadIn(parts.front())) {
        inPlace = true;
        r = Reader(parts.front());
      } else {
        uint64_t size = 0;
        for (std::string_view part : parts) size += part.size();
        joined.reserve(size);
        for (std::string_view part : parts) joined.append(part);
        r = Reader(joined);
      }
    }
    Slot slot;
    slot.type = type;
    bool unsupported = false;
    switch (type) {
      case BrushObject: slot.brush = ReadBrush(r, unsupported); break;
      case PenObject: slot.pen = ReadPen(r, unsupported); break;
      case PathObject: slot.path = ReadPath(r); break;
      case ImageObject:
        if (inPlace) {
          slot.image = ReadImage(r, unsupported, &parts);
          break;
        }
        slot.metafile = ReadMetafileImage(r, unsupported);
        if (!slot.metafile && !unsupported) slot.image = ReadImage(r, unsupported);
        break;
      case ImageAttributesObject: slot.attributes = ReadImageAttributes(r); break;
      case FontObject: slot.font = ReadFont(r); break;
      case RegionObject: slot.region = ReadRegion(r, unsupported); break;
      case StringFormatObject: case 9:
        unsupported = true;
        break;
      default:
        Damaged();
    }
    if (unsupported) Skip(Object);
    objects[id] = std::move(slot);
  }

  float UnitFactor(uint32_t unit, bool x) const {
    const float dpi = x ? dpiX : dpiY;
    switch (unit) {
      case 3: return dpi / 72;
      case 4: return dpi;
      case 5: return dpi / 300;
      case 6: return dpi / 25.4f;
      default: return 1;  // world, display and pixel: device pixels
    }
  }

  void PushState(uint32_t index) {
    if (saved.size() >= kMaxSaveDepth) Damaged();
    saved.push_back({index, g.Save(), world, container, page});
  }
  void PopState(uint32_t index) {
    for (size_t i = saved.size(); i-- > 0;) {
      if (saved[i].index != index) continue;
      g.Restore(saved[i].token);
      world = saved[i].world;
      container = saved[i].container;
      page = saved[i].page;
      saved.resize(i);
      Apply();
      return;
    }
  }

  void Transform(uint16_t flags, const Matrix& m) {
    world.Multiply(m, flags & kAppend ? MatrixOrder::Append : MatrixOrder::Prepend);
    Apply();
  }

  void DrawText(uint16_t type, uint16_t flags, Reader& r);
  void DrawGlyphs(uint16_t type, uint16_t flags, Reader& r);

  // The source rectangle (in the picture's frame pixels) onto the corners:
  // the whole frame is placed accordingly and clipped to the corners.
  void DrawPicture(uint16_t type, const Metafile& picture, const RectF& source, const PointF (&corners)[3]) {
    if (metafileDepth >= kMaxMetafileDepth) return Skip(type);
    const Matrix m(source, corners);
    PointF frame[3] = {{0, 0}, {picture.GetWidth(), 0}, {0, picture.GetHeight()}};
    m.TransformPoints(frame, 3);
    Path area;
    const PointF quad[4] = {corners[0], corners[1],
                            {corners[1].X + corners[2].X - corners[0].X, corners[1].Y + corners[2].Y - corners[0].Y},
                            corners[2]};
    area.AddLines(quad, 4);
    area.CloseFigure();
    const GraphicsState state = g.Save();
    ++metafileDepth;
    try {
      g.SetClip(area, CombineMode::Intersect);
      g.DrawImage(picture, frame);
    } catch (const rtl::Exception&) {
      Skip(type);  // the inner picture's damage ends only its own play
    }
    --metafileDepth;
    g.Restore(state);
  }

  // One record. Damage in it (a field out of range, a count past its data)
  // skips that record alone: the transforms stay as they were, and an
  // object it would have set is left empty, so drawing with it is skipped
  // too. Work past the play's limits still ends the play.
  void Play(uint16_t type, uint16_t flags, std::string_view data) {
    const Matrix w = world, c = container, p = page;
    try {
      Record(type, flags, data);
    } catch (const GdipError& e) {
      if (e.GetStatus() != Status::InvalidParameter) throw;
      world = w, container = c, page = p;
      Apply();
      if (type == Object && (flags & 0xFF) < kObjectCount) {
        pending[flags & 0xFF] = Pending{};
        objects[flags & 0xFF] = Slot{};
        objects[flags & 0xFF].type = flags >> 8 & 0x7F;
      }
      Skip(type);
    }
  }

  void Record(uint16_t type, uint16_t flags, std::string_view data) {
    if (++records > kMaxRecords) Fail(Status::Aborted);
    Reader r(data);
    switch (type) {
      case Header: {
        result.dual = flags & 1;
        r.U32();
        r.U32();
        const uint32_t dx = r.U32(), dy = r.U32();
        if (dx > 0 && dx <= 100000) dpiX = static_cast<float>(dx);
        if (dy > 0 && dy <= 100000) dpiY = static_cast<float>(dy);
        break;
      }
      case EndOfFile: ended = true; break;
      case GetDC: gdiFollows = true; break;
      case Comment: case SetCompositingQuality: case SetRenderingOrigin: break;
      case Object: ReadObject(flags, data); break;
      case Clear: g.Clear(ReadColor(r)); break;
      case FillRects: case DrawRects: {
        const uint32_t brush = type == FillRects ? r.U32() : 0;
        const uint32_t count = r.U32();
        r.Need(uint64_t{count} * (flags & kCompressed ? 8 : 16));
        Spend(uint64_t{count} * 4);
        Path path;
        for (uint32_t i = 0; i < count; ++i) path.AddRectangle(ReadRect(r, flags & kCompressed));
        if (type == FillRects) Fill(type, BrushOf(flags, brush), path);
        else Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case FillPolygon: case DrawLines: case DrawBeziers: {
        const uint32_t brush = type == FillPolygon ? r.U32() : 0;
        const uint32_t count = r.U32();
        std::vector<PointF> pts = ReadPoints(r, count, flags & kCompressed, flags & kRelative);
        Path path;
        if (type == DrawBeziers) {
          if (count == 0 || (count - 1) % 3) Damaged();
          path.AddBeziers(pts.data(), pts.size());
        } else {
          path.AddLines(pts.data(), pts.size());
        }
        if (type == FillPolygon || (type == DrawLines && flags & kClosed)) path.CloseFigure();
        if (type == FillPolygon) Fill(type, BrushOf(flags, brush), path);
        else Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case FillEllipse: case DrawEllipse: {
        const uint32_t brush = type == FillEllipse ? r.U32() : 0;
        Path path;
        path.AddEllipse(ReadRect(r, flags & kCompressed));
        if (type == FillEllipse) Fill(type, BrushOf(flags, brush), path);
        else Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case FillPie: case DrawPie: case DrawArc: {
        const uint32_t brush = type == FillPie ? r.U32() : 0;
        const float start = r.F32(), sweep = r.F32();
        Path path;
        AddArc(path, ReadRect(r, flags & kCompressed), start, sweep, type != DrawArc);
        if (type == FillPie) Fill(type, BrushOf(flags, brush), path);
        else Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case DrawCurve: {
        const float tension = r.F32();
        const uint32_t offset = r.U32(), segments = r.U32(), count = r.U32();
        std::vector<PointF> pts = ReadPoints(r, count, flags & kCompressed, flags & kRelative);
        if (count < 2 || offset >= count || segments > count - 1 - offset) Damaged();
        Path path;
        AddCurve(path, pts, tension, false, offset, segments);
        Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case FillClosedCurve: case DrawClosedCurve: {
        const uint32_t brush = type == FillClosedCurve ? r.U32() : 0;
        const float tension = r.F32();
        const uint32_t count = r.U32();
        std::vector<PointF> pts = ReadPoints(r, count, flags & kCompressed, flags & kRelative);
        if (count < 2) Damaged();
        Path path(type == FillClosedCurve && flags & 0x2000 ? FillMode::Winding : FillMode::Alternate);
        AddCurve(path, pts, tension, true, 0, count);
        if (type == FillClosedCurve) Fill(type, BrushOf(flags, brush), path);
        else Stroke(type, PenOf(flags & 0xFF), path);
        break;
      }
      case FillRegion: {
        const uint32_t brush = r.U32();
        const Region* region = RegionOf(flags & 0xFF);
        if (!region) return Skip(type);
        if (region->steps.size() != 1) {
          // Combinations are filled through the region as a clip, where
          // the clip can hold it.
          const GraphicsState state = g.Save();
          if (ClipTo(*region, CombineMode::Intersect)) {
            Path everything;
            everything.AddRectangle(RectF{-kMaxCoordinate / 4, -kMaxCoordinate / 4, kMaxCoordinate / 2,
                                          kMaxCoordinate / 2});
            everything.Transform(Inverse());
            Fill(type, BrushOf(flags, brush), everything);
          } else {
            Skip(type);
          }
          g.Restore(state);
          break;
        }
        const Region::Area& area = region->steps.front().second;
        if (area.infinite) {
          Path everything;
          everything.AddRectangle(RectF{-kMaxCoordinate / 4, -kMaxCoordinate / 4, kMaxCoordinate / 2,
                                        kMaxCoordinate / 2});
          everything.Transform(Inverse());
          Fill(type, BrushOf(flags, brush), everything);
        } else {
          Fill(type, BrushOf(flags, brush), area.path);
        }
        break;
      }
      case SetClipRegion: {
        const uint32_t mode = flags >> 8 & 0x0F;
        if (mode > 5) Damaged();
        const Region* region = RegionOf(flags & 0xFF);
        if (!region || !ClipTo(*region, static_cast<CombineMode>(mode))) Skip(type);
        break;
      }
      case FillPath: {
        const uint32_t brush = r.U32();
        const Path* path = PathOf(flags & 0xFF);
        if (!path) return Skip(type);
        Fill(type, BrushOf(flags, brush), *path);
        break;
      }
      case DrawPath: {
        const uint32_t pen = r.U32();
        const Path* path = PathOf(flags & 0xFF);
        if (!path) return Skip(type);
        Stroke(type, PenOf(pen), *path);
        break;
      }
      case DrawImage: case DrawImagePoints: {
        const uint32_t id = flags & 0xFF;
        if (id >= kObjectCount) Damaged();
        const uint32_t attributes = r.U32();
        const int32_t unit = r.I32();
        const RectF source = ReadRect(r, false);
        const Bitmap* image = objects[id].type == ImageObject ? objects[id].image.get() : nullptr;
        const Metafile* picture = objects[id].type == ImageObject ? objects[id].metafile.get() : nullptr;
        PointF corners[3];
        if (type == DrawImage) {
          const RectF d = ReadRect(r, flags & kCompressed);
          corners[0] = {d.X, d.Y};
          corners[1] = {d.GetRight(), d.Y};
          corners[2] = {d.X, d.GetBottom()};
        } else {
          if (r.U32() != 3) Damaged();
          std::vector<PointF> pts = ReadPoints(r, 3, flags & kCompressed, flags & kRelative);
          std::copy(pts.begin(), pts.end(), corners);
        }
        // World, display and pixel source units all count the image's pixels.
        if ((!image && !picture) || unit < 0 || unit > 2 || source.Width <= 0 || source.Height <= 0)
          return Skip(type);
        const ImageAttributes* attrs = attributes < kObjectCount && objects[attributes].type == ImageAttributesObject
                                           ? objects[attributes].attributes.get()
                                           : nullptr;
        if (picture) {
          DrawPicture(type, *picture, source, corners);
          break;
        }
        Spend(uint64_t(std::min(source.Width * source.Height, 1e9f)) / 64 + 4);
        try {
          g.DrawImage(*image, corners, source, Unit::Pixel, attrs);
        } catch (const GdipError&) {
          Skip(type);
        }
        break;
      }
      case DrawString: DrawText(type, flags, r); break;
      case DrawDriverString: DrawGlyphs(type, flags, r); break;
      case OffsetClip: {
        const float dx = r.F32(), dy = r.F32();
        g.TranslateClip(dx, dy);
        break;
      }
      case SetAntiAliasMode:
        g.SetSmoothingMode(flags & 1 ? SmoothingMode::AntiAlias : SmoothingMode::None);
        break;
      case SetTextRenderingHint:
        if ((flags & 0xFF) <= 5) g.SetTextRenderingHint(static_cast<TextRenderingHint>(flags & 0xFF));
        break;
      case SetTextContrast: break;  // glyphs are filled as paths here
      case SetInterpolationMode:
        if ((flags & 0xFF) <= 7) g.SetInterpolationMode(static_cast<InterpolationMode>(flags & 0xFF));
        break;
      case SetPixelOffsetMode:
        if ((flags & 0xFF) <= 4) g.SetPixelOffsetMode(static_cast<PixelOffsetMode>(flags & 0xFF));
        break;
      case SetCompositingMode:
        if (flags & 0xFF) Skip(type);  // source copy: drawn blended
        break;
      case Save: PushState(r.U32()); break;
      case Restore: PopState(r.U32()); break;
      case BeginContainer: {
        const RectF dest = ReadRect(r, false), src = ReadRect(r, false);
        const uint32_t index = r.U32();
        PushState(index);
        Matrix m;
        if (src.Width != 0 && src.Height != 0) {
          const float unitX = UnitFactor(flags >> 8 & 0xFF, true), unitY = UnitFactor(flags >> 8 & 0xFF, false);
          m = Matrix(dest.Width * unitX / src.Width, 0, 0, dest.Height * unitY / src.Height, 0, 0);
          m.Translate(-src.X, -src.Y, MatrixOrder::Prepend);
          m.Translate(dest.X * unitX, dest.Y * unitY, MatrixOrder::Append);
        }
        container = Product(m, Product(world, container));
        world.Reset();
        Apply();
        break;
      }
      case BeginContainerNoParams:
        PushState(r.U32());
        container = Product(world, container);
        world.Reset();
        Apply();
        break;
      case EndContainer: PopState(r.U32()); break;
      case SetWorldTransform: world = ReadMatrix(r); Apply(); break;
      case ResetWorldTransform: world.Reset(); Apply(); break;
      case MultiplyWorldTransform: Transform(flags, ReadMatrix(r)); break;
      case TranslateWorldTransform: {
        const float dx = r.F32(), dy = r.F32();
        Transform(flags, Matrix(1, 0, 0, 1, dx, dy));
        break;
      }
      case ScaleWorldTransform: {
        const float sx = r.F32(), sy = r.F32();
        Transform(flags, Matrix(sx, 0, 0, sy, 0, 0));
        break;
      }
      case RotateWorldTransform: {
        Matrix m;
        m.Rotate(r.F32());
        Transform(flags, m);
        break;
      }
      case SetPageTransform: {
        const float scale = r.F32();
        const uint32_t unit = flags & 0xFF;
        page = Matrix(scale * UnitFactor(unit, true), 0, 0, scale * UnitFactor(unit, false), 0, 0);
        Apply();
        break;
      }
      case ResetClip: g.ResetClip(); break;
      case SetClipRect: {
        const uint32_t mode = flags >> 8 & 0x0F;
        if (mode > 5) Damaged();
        g.SetClip(ReadRect(r, false), static_cast<CombineMode>(mode));
        break;
      }
      case SetClipPath: {
        const uint32_t mode = flags >> 8 & 0x0F;
        if (mode > 5) Damaged();
        const Path* path = PathOf(flags & 0xFF);
        if (!path) return Skip(type);
        Spend(path->GetPointCount());
        g.SetClip(*path, static_cast<CombineMode>(mode));
        break;
      }
      default:
        Skip(type);
    }
  }
};

void Player::DrawText(uint16_t type, uint16_t flags, Reader& r) {
  const uint32_t brushId = r.U32();
  r.U32();  // string format: laid out from the rectangle's corner
  const uint32_t length = r.U32();
  const RectF layout = ReadRect(r, false);
  r.Need(uint64_t{length} * 2);
  std::u16string text;
  for (uint32_t i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(r.U16()));
  const uint32_t fontId = flags & 0xFF;
  if (fontId >= kObjectCount) Damaged();
  const Brush* brush = BrushOf(flags, brushId);
  const Font* font = objects[fontId].type == FontObject ? objects[fontId].font.get() : nullptr;
  if (!brush || !font) return Skip(type);
  // The em size in world units: device pixels over the page scale.
  const auto e = page.GetElements();
  float em = font->emSize * UnitFactor(font->unit, false);
  if (font->unit != 0 && e[3] != 0) em /= e[3];
  if (!(em > 0) || em > kMaxCoordinate) return Skip(type);
  Spend(text.size() * 64);
  try {
    Path path;
    path.AddString(text, FontFamily(font->family), font->style & 3, em, {layout.X, layout.Y}, false);
    g.FillPath(*brush, path);
  } catch (const GdipError&) {
    Skip(type);
  }
}

// Glyphs (or characters) each at its own position, or from the first one
// by their advances; a matrix, when present, acts on the whole run.
void Player::DrawGlyphs(uint16_t type, uint16_t flags, Reader& r) {
  const uint32_t brushId = r.U32();
  const uint32_t options = r.U32();
  const uint32_t matrixPresent = r.U32();
  const uint32_t count = r.U32();
  r.Need(uint64_t{count} * 10);
  std::vector<uint16_t> glyphs(count);
  for (auto& gl : glyphs) gl = r.U16();
  std::vector<PointF> positions = ReadPoints(r, count, false, false);
  Matrix m;
  if (matrixPresent) m = ReadMatrix(r);
  const uint32_t fontId = flags & 0xFF;
  if (fontId >= kObjectCount) Damaged();
  const Brush* brush = BrushOf(flags, brushId);
  const Font* font = objects[fontId].type == FontObject ? objects[fontId].font.get() : nullptr;
  if (!brush || !font) return Skip(type);
  const auto e = page.GetElements();
  float em = font->emSize * UnitFactor(font->unit, false);
  if (font->unit != 0 && e[3] != 0) em /= e[3];
  if (!(em > 0) || em > kMaxCoordinate) return Skip(type);
  Spend(uint64_t{count} * 64);
  try {
    const FontFamily family(font->family);
    const int style = font->style & 3;
    const gdi::FaceData& face = family.FaceFor(style);
    Path path;
    PointF pen = count ? positions[0] : PointF{};
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t glyph = options & 0x1 ? face.Glyph(glyphs[i]) : glyphs[i];
      const PointF at = options & 0x4 ? pen : positions[i];
      pen.X = at.X + path.AddGlyph(family, style, glyph, em, at);
      pen.Y = at.Y;
    }
    if (matrixPresent) path.Transform(m);
    g.FillPath(*brush, path);
  } catch (const GdipError&) {
    Skip(type);  // a family that is not installed is not replaced
  }
}

// The comment's EMF+ records, each checked against the comment's bytes. A
// record whose size does not fit leaves the rest of the comment unframed:
// that rest is dropped, and the next comment plays on.
void PlayComment(Player& p, std::string_view data) {
  Reader r(data);
  while (r.Left() > 0 && !p.ended) {
    if (r.Left() < 12) return;
    const uint16_t type = r.U16(), flags = r.U16();
    const uint32_t size = r.U32(), dataSize = r.U32();
    if (size < 12 || size - 12 > r.Left() || dataSize > size - 12) return p.Skip(type);
    std::string_view body = r.Bytes(size - 12).substr(0, dataSize);
    p.Play(type, flags, body);
  }
}

struct StateGuard {
  Graphics& g;
  GraphicsState token;
  Matrix transform;
  // A page's text fills the same glyph shapes again and again, and the
  // next page much the same ones: playbacks share their thread's coverage
  // cache (a Graphics given its own keeps it).
  CoverageCache* outerCache;
  explicit StateGuard(Graphics& graphics)
      : g(graphics), token(g.Save()), transform(g.GetTransform()), outerCache(g.GetCoverageCache()) {
    if (!outerCache) g.SetCoverageCache(&CoverageCache::ForThisThread());
  }
  ~StateGuard() {
    g.Restore(token);
    g.SetTransform(transform);
    g.SetCoverageCache(outerCache);
  }
};

}  // namespace

std::vector<uint16_t> EmfPlusTypesNotPlayed(std::string_view emf) {
  static constexpr uint16_t kPlayed[] = {
      Header, EndOfFile, Comment, GetDC, Object, Clear, FillRects, DrawRects, FillPolygon, DrawLines, FillEllipse,
      DrawEllipse, FillPie, DrawPie, DrawArc, FillRegion, FillPath, DrawPath, FillClosedCurve, DrawClosedCurve,
      DrawCurve, DrawBeziers, DrawImage, DrawImagePoints, DrawString, SetRenderingOrigin, SetAntiAliasMode,
      SetTextRenderingHint, SetTextContrast, SetInterpolationMode, SetPixelOffsetMode, SetCompositingQuality, Save,
      Restore, BeginContainer, BeginContainerNoParams, EndContainer, SetWorldTransform, ResetWorldTransform,
      MultiplyWorldTransform, TranslateWorldTransform, ScaleWorldTransform, RotateWorldTransform, SetPageTransform,
      ResetClip, SetClipRect, SetClipPath, SetClipRegion, OffsetClip, DrawDriverString};
  std::vector<uint16_t> missing;
  try {
    gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& rec) {
      if (rec.Type() != gdi::EMR_GDICOMMENT || rec.Size() < 16) return true;
      const uint32_t dataSize = rec.U32(8);
      if (dataSize < 4 || dataSize > rec.Size() - 12 || rec.U32(12) != kEmfPlusSignature) return true;
      std::string_view data = rec.Bytes().substr(16, dataSize - 4);
      while (data.size() >= 12) {
        uint16_t type;
        uint32_t size;
        std::memcpy(&type, data.data(), 2);
        std::memcpy(&size, data.data() + 4, 4);
        if (size < 12 || size > data.size()) break;
        if (std::find(std::begin(kPlayed), std::end(kPlayed), type) == std::end(kPlayed) &&
            std::find(missing.begin(), missing.end(), type) == missing.end())
          missing.push_back(type);
        data.remove_prefix(size);
      }
      return true;
    });
  } catch (const gdi::EmfError&) {
  }
  return missing;
}

std::string_view EmfPlusRecordName(uint16_t type) {
  if (type >= Header && type <= SetTSClip) return kNames[type - Header];
  return "Unknown";
}

bool HasEmfPlus(std::string_view emf) {
  bool found = false;
  size_t index = 0;
  try {
    gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& rec) {
      if (rec.Type() == gdi::EMR_GDICOMMENT && rec.Size() >= 16 && rec.U32(12) == kEmfPlusSignature) found = true;
      return index++ == 0;
    });
  } catch (const gdi::EmfError&) {
    return false;
  }
  return found;
}

EmfPlusPlayResult PlayEmfPlus(Graphics& graphics, std::string_view emf, const RectF& dest) {
  EmfPlusPlayResult result;
  const gdi::EnhMetaHeader h = gdi::ReadEnhMetaHeader(emf);
  StateGuard guard(graphics);
  Player p(graphics, result);
  double pxPerMm = 96 / 25.4, pyPerMm = 96 / 25.4;
  gdi::ReferenceResolution(h, pxPerMm, pyPerMm);
  double fx = h.rclFrame.left * pxPerMm / 100, fy = h.rclFrame.top * pyPerMm / 100;
  double fw = (double(h.rclFrame.right) - h.rclFrame.left) * pxPerMm / 100;
  double fh = (double(h.rclFrame.bottom) - h.rclFrame.top) * pyPerMm / 100;
  if (!(fw > 0) || !(fh > 0)) {
    // No frame: the drawing's bounds (inclusive) stand in.
    fx = h.rclBounds.left;
    fy = h.rclBounds.top;
    fw = double(h.rclBounds.right) - h.rclBounds.left + 1;
    fh = double(h.rclBounds.bottom) - h.rclBounds.top + 1;
  }
  if (!(fw > 0) || !(fh > 0) || dest.Width == 0 || dest.Height == 0) return result;
  const double sx = dest.Width / fw, sy = dest.Height / fh;
  p.place = Product(Matrix(float(sx), 0, 0, float(sy), float(dest.X - fx * sx), float(dest.Y - fy * sy)),
                    guard.transform);
  p.Apply();
  // GDI records after a GetDC record draw as they are, gathered into a
  // picture of the same header until the next EMF+ record.
  std::string gdiRecords;
  uint32_t gdiCount = 0;
  const PointF corners[3] = {{dest.X, dest.Y}, {dest.GetRight(), dest.Y}, {dest.X, dest.GetBottom()}};
  auto drawGdi = [&] {
    if (gdiRecords.empty()) return;
    const uint32_t headerSize = [&] {
      uint32_t v;
      std::memcpy(&v, emf.data() + 4, 4);
      return v;
    }();
    std::string sub(emf.substr(0, headerSize));
    sub += gdiRecords;
    const uint32_t eof[5] = {gdi::EMR_EOF, 20, 0, 16, 20};
    sub.append(reinterpret_cast<const char*>(eof), 20);
    const uint32_t bytes = static_cast<uint32_t>(sub.size()), count = gdiCount + 2;
    std::memcpy(&sub[48], &bytes, 4);
    std::memcpy(&sub[52], &count, 4);
    gdiRecords.clear();
    gdiCount = 0;
    const Matrix now = graphics.GetTransform();
    graphics.SetTransform(guard.transform);
    try {
      graphics.DrawEmfRecords(sub, corners);
    } catch (const rtl::Exception&) {
      // A GDI part that cannot be drawn leaves the EMF+ drawing going on.
    }
    graphics.SetTransform(now);
  };
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& rec) {
    const bool plus = rec.Type() == gdi::EMR_GDICOMMENT && rec.Size() >= 16 && rec.U32(8) >= 4 &&
                      rec.U32(8) <= rec.Size() - 12 && rec.U32(12) == kEmfPlusSignature;
    if (!plus) {
      if (p.gdiFollows && rec.Type() != gdi::EMR_HEADER && rec.Type() != gdi::EMR_EOF &&
          gdiRecords.size() + rec.Size() <= kMaxObjectBytes) {
        gdiRecords.append(rec.Bytes());
        ++gdiCount;
      }
      return true;
    }
    drawGdi();
    p.gdiFollows = false;
    result.emfPlus = true;
    PlayComment(p, rec.Bytes().substr(16, rec.U32(8) - 4));
    return !p.ended;
  });
  drawGdi();
  graphics.Flush();
  return result;
}

namespace {

bool PlayOntoDC(gdi::DC* dc, std::string_view emf, const gdi::Rect& rect) {
  // The rectangle is in the context's logical units; Graphics draws in its pixels.
  gdi::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  gdi::LPtoDP(dc, corners, 2);
  Graphics g(dc);
  PlayEmfPlus(g, emf,
              RectF{float(corners[0].x), float(corners[0].y), float(corners[1].x) - float(corners[0].x),
                    float(corners[1].y) - float(corners[0].y)});
  return true;
}

}  // namespace

void InstallEmfPlusPlayer() { gdi::SetEmfPlusPlayer(&PlayOntoDC); }

}  // namespace raster
