// One drawing routine over three kinds of target: a cairo context drawn on
// directly (bitmaps, borrowed contexts), and gdi contexts reached through a
// per-drawing ARGB32 layer (raster contexts and the metafile recorder) or,
// on the recorder, through GDI records where no alpha is involved.
#include "platform/raster/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus_writer.h"
#include "platform/raster/graphics_target.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"

namespace raster {

struct Graphics::Saved {
  GraphicsState token;
  Matrix world;
  std::vector<ClipEntry> clip;
  SmoothingMode smoothing;
  InterpolationMode interpolation;
  PixelOffsetMode pixelOffset;
  TextRenderingHint textHint;
  unsigned textContrast;
  Unit pageUnit;
};

namespace {

cairo_matrix_t CairoOf(const Matrix& m) {
  const auto e = m.GetElements();
  return {e[0], e[1], e[2], e[3], e[4], e[5]};
}

void AppendPath(cairo_t* cr, const Path& path) {
  const auto& pts = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  for (size_t i = 0; i < pts.size(); ++i) {
    const uint8_t kind = types[i] & PathPointTypeMask;
    if (kind == PathPointTypeStart) {
      cairo_move_to(cr, pts[i].X, pts[i].Y);
    } else if (kind == PathPointTypeBezier && i + 2 < pts.size()) {
      cairo_curve_to(cr, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
      i += 2;
    } else {
      cairo_line_to(cr, pts[i].X, pts[i].Y);
    }
    if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
  }
}

cairo_fill_rule_t RuleOf(FillMode mode) {
  return mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

cairo_line_cap_t CapOf(LineCap cap) {
  switch (cap) {
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

// Pen settings on the context; the path is already in it.
void SetPen(cairo_t* cr, const Pen& pen) {
  const Color c = pen.GetColor();
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  double width = pen.GetWidth();
  if (width <= 0) {
    // One device pixel whatever the transform: stroke in device space.
    cairo_identity_matrix(cr);
    width = 1;
  }
  cairo_set_line_width(cr, width);
  // Dashes have the dash cap; a solid line the start cap (cairo has one cap for both ends).
  const std::vector<float> pattern = pen.GetDashPattern();
  cairo_set_line_cap(cr, pattern.empty() ? CapOf(pen.GetStartCap())
                                         : pen.GetDashCap() == DashCap::Flat ? CAIRO_LINE_CAP_BUTT
                                                                             : CAIRO_LINE_CAP_ROUND);
  switch (pen.GetLineJoin()) {
    case LineJoin::Bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case LineJoin::Round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
  }
  cairo_set_miter_limit(cr, std::max(1.0f, pen.GetMiterLimit()));
  if (!pattern.empty()) {
    std::vector<double> dashes;
    for (float d : pattern) dashes.push_back(d * width);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), pen.GetDashOffset() * width);
  }
}

}  // namespace

// --- construction ------------------------------------------------------------------------

Graphics::Graphics(Bitmap& bitmap) : target_(std::make_unique<Target>()) {
  if (bitmap.IsIndexed()) Fail(Status::OutOfMemory);
  target_->cr = cairo_create(bitmap.Surface());
  cairo_matrix_init_identity(&target_->base);
  target_->surface = bitmap.Surface();
}

Graphics::Graphics(cairo_t* cr) : target_(std::make_unique<Target>()) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) Fail(Status::InvalidParameter);
  target_->cr = cairo_reference(cr);
  target_->borrowed = true;
  cairo_save(cr);
  cairo_get_matrix(cr, &target_->base);
}

Graphics::Graphics(gdi::DC* dc) : target_(std::make_unique<Target>()) {
  if (!dc || gdi::GetDeviceCaps(dc, gdi::TECHNOLOGY) == 0) Fail(Status::InvalidParameter);
  target_->dc = dc;
  target_->metafile = dc->AsMetafile() != nullptr;
  if (target_->metafile) {
    target_->bounds = {-32768, -32768, 32767, 32767};
  } else {
    // The pixels there are: the selected bitmap's, or the context's own.
    gdi::Rect& b = target_->bounds;
    if (const gdi::BitmapObject* bitmap = dc->State().bitmap)
      b = {0, 0, std::abs(bitmap->width), std::abs(bitmap->height)};
    else
      b = {0, 0, gdi::GetDeviceCaps(dc, gdi::HORZRES), gdi::GetDeviceCaps(dc, gdi::VERTRES)};
    if (dc->State().hasClip) {
      gdi::Rect box;
      gdi::GetClipBox(dc, box);
      gdi::Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
      gdi::LPtoDP(dc, c, 2);
      b = {std::max(b.left, std::min(c[0].x, c[1].x)), std::max(b.top, std::min(c[0].y, c[1].y)),
           std::min(b.right, std::max(c[0].x, c[1].x)), std::min(b.bottom, std::max(c[0].y, c[1].y))};
    }
  }
  cairo_matrix_init_identity(&target_->base);
}

Graphics::Graphics(Metafile& metafile) : target_(std::make_unique<Target>()) {
  if (!metafile.IsRecording() || metafile.graphicsMade_) Fail(Status::WrongState);
  target_->dc = metafile.dc_;
  target_->metafile = true;
  target_->bounds = {-32768, -32768, 32767, 32767};
  cairo_matrix_init_identity(&target_->base);
  if (metafile.type_ != EmfType::EmfOnly) {
    writer_ = std::make_unique<EmfPlusWriter>(metafile.dc_, metafile.type_ == EmfType::EmfPlusDual,
                                              static_cast<float>(gdi::GetDeviceCaps(metafile.dc_, gdi::LOGPIXELSX)),
                                              static_cast<float>(gdi::GetDeviceCaps(metafile.dc_, gdi::LOGPIXELSY)));
  }
  drawsGdi_ = metafile.type_ != EmfType::EmfPlusOnly;
  recording_ = &metafile;
  metafile.graphics_ = this;
  metafile.graphicsMade_ = true;
}

std::unique_ptr<Graphics> Graphics::FromImage(Metafile& metafile) { return std::make_unique<Graphics>(metafile); }

void Graphics::EndRecording() {
  if (!recording_) return;
  Metafile* m = recording_;
  recording_ = nullptr;
  m->graphics_ = nullptr;
  try {
    if (writer_) writer_->Finish();
  } catch (...) {
  }
  writer_.reset();
  m->EndRecording();
  // The context is gone: a Graphics that outlives its metafile draws on
  // into a scratch pixel.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  target_->cr = cairo_create(scratch);
  cairo_surface_destroy(scratch);
  target_->dc = nullptr;
  target_->metafile = false;
  drawsGdi_ = true;
}

void Graphics::NoteBounds(const RectF& d) {
  if (!recording_ || drawsGdi_ || !(d.Width >= 0 && d.Height >= 0)) return;
  auto clampi = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
  const gdi::Rect box{clampi(std::floor(d.X)), clampi(std::floor(d.Y)), clampi(std::ceil(d.GetRight()) - 1),
                      clampi(std::ceil(d.GetBottom()) - 1)};
  if (gdi::MetafileDC* m = target_->dc->AsMetafile()) m->AddBounds(box);
}

// A path whose control points (with a pixel to spare for rounding) lie
// within the bounds noted so far adds nothing to them, as its outline lies
// within its control points; flattening each glyph of a page only to learn
// that cost more than recording it. The corners of the path's own control
// box, transformed, hold all of its points: most glyphs are settled by
// those four.
void Graphics::NoteBounds(const Path& path, const Pen* pen) {
  if (!recording_ || drawsGdi_) return;
  gdi::MetafileDC* m = target_->dc->AsMetafile();
  if (m && !pen && path.GetPointCount() > 0) {
    const auto e = world_.GetElements();
    auto held = [&](const PointF* pts, size_t count) {
      double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
      for (size_t i = 0; i < count; ++i) {
        const PointF p = pts[i];
        const double x = double(e[0]) * p.X + double(e[2]) * p.Y + e[4], y = double(e[1]) * p.X + double(e[3]) * p.Y + e[5];
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
      return l > -1e9 && t > -1e9 && r < 1e9 && b < 1e9 &&
             m->BoundsHold({static_cast<int32_t>(std::floor(l) - 1), static_cast<int32_t>(std::floor(t) - 1),
                            static_cast<int32_t>(std::ceil(r) + 1), static_cast<int32_t>(std::ceil(b) + 1)});
    };
    PointF lo, hi;
    path.GetControlBox(lo, hi);
    const PointF corners[4] = {lo, {hi.X, lo.Y}, {lo.X, hi.Y}, hi};
    if (held(corners, 4) || held(path.GetPathPoints().data(), path.GetPointCount())) return;
  }
  NoteBounds(path.GetBounds(&world_, pen));
}

Graphics::~Graphics() {
  EndRecording();
  if (target_->cr) {
    if (target_->borrowed) cairo_restore(target_->cr);
    cairo_surface_flush(cairo_get_target(target_->cr));
    cairo_destroy(target_->cr);
  }
}

void Graphics::Flush() {
  if (target_->cr) cairo_surface_flush(cairo_get_target(target_->cr));
}

// --- settings ------------------------------------------------------------------------------

void Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingMode::Default || mode > SmoothingMode::AntiAlias8x8) Fail(Status::InvalidParameter);
  smoothing_ = mode;
  if (writer_) writer_->SetAntiAliasMode(mode);
}

void Graphics::SetInterpolationMode(InterpolationMode mode) {
  if (mode < InterpolationMode::Default || mode > InterpolationMode::HighQualityBicubic) Fail(Status::InvalidParameter);
  interpolation_ = mode;
  if (writer_) writer_->SetInterpolationMode(mode);
}

void Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  if (mode < PixelOffsetMode::Default || mode > PixelOffsetMode::Half) Fail(Status::InvalidParameter);
  pixelOffset_ = mode;
  if (writer_) writer_->SetPixelOffsetMode(mode);
}

void Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  textHint_ = hint;
  if (writer_) writer_->SetTextRenderingHint(hint);
}

void Graphics::SetTextContrast(unsigned contrast) {
  if (contrast > 12) Fail(Status::InvalidParameter);
  textContrast_ = contrast;
  if (writer_) writer_->SetTextContrast(contrast);
}

void Graphics::SetPageUnit(Unit unit) {
  if (unit != Unit::Pixel && unit != Unit::World && unit != Unit::Display) Fail(Status::NotImplemented);
  pageUnit_ = unit;
  // Each of them counts device pixels here.
  if (writer_) writer_->SetPageTransform(Unit::Pixel, 1);
}

void Graphics::SetTransform(const Matrix& m) {
  world_ = m;
  if (writer_) writer_->SetWorldTransform(m);
}

void Graphics::ResetTransform() {
  world_.Reset();
  if (writer_) writer_->ResetWorldTransform();
}

void Graphics::MultiplyTransform(const Matrix& m, MatrixOrder order) {
  world_.Multiply(m, order);
  if (writer_) writer_->MultiplyWorldTransform(m, order);
}

void Graphics::TranslateTransform(float dx, float dy, MatrixOrder order) {
  MultiplyTransform(Matrix(1, 0, 0, 1, dx, dy), order);
}

void Graphics::ScaleTransform(float sx, float sy, MatrixOrder order) {
  MultiplyTransform(Matrix(sx, 0, 0, sy, 0, 0), order);
}

void Graphics::RotateTransform(float degrees, MatrixOrder order) {
  Matrix m;
  m.Rotate(degrees);
  MultiplyTransform(m, order);
}

GraphicsState Graphics::Save() {
  saved_.push_back({nextToken_, world_, clip_, smoothing_, interpolation_, pixelOffset_, textHint_, textContrast_,
                    pageUnit_});
  if (writer_) writer_->Save(nextToken_);
  return nextToken_++;
}

void Graphics::Restore(GraphicsState state) {
  auto it = std::find_if(saved_.begin(), saved_.end(), [&](const Saved& s) { return s.token == state; });
  if (it == saved_.end()) return;
  if (writer_) writer_->Restore(state);
  world_ = it->world;
  clip_ = it->clip;
  smoothing_ = it->smoothing;
  interpolation_ = it->interpolation;
  pixelOffset_ = it->pixelOffset;
  textHint_ = it->textHint;
  textContrast_ = it->textContrast;
  pageUnit_ = it->pageUnit;
  saved_.erase(it, saved_.end());
}

// --- clip ----------------------------------------------------------------------------------

void Graphics::SetClip(const RectF& rect, CombineMode mode) {
  if (mode < CombineMode::Replace || mode > CombineMode::Complement) Fail(Status::InvalidParameter);
  if (writer_) writer_->SetClipRect(rect, mode);
  Path p;
  p.AddRectangle(rect);
  SetDeviceClip(p, mode);
}

void Graphics::SetClip(const Path& path, CombineMode mode) {
  if (mode < CombineMode::Replace || mode > CombineMode::Complement) Fail(Status::InvalidParameter);
  if (writer_) writer_->SetClipPath(path, mode);
  SetDeviceClip(path, mode);
}

void Graphics::SetDeviceClip(const Path& path, CombineMode mode) {
  Path device(path);
  device.Transform(world_);
  if (mode == CombineMode::Replace) clip_.clear();
  clip_.push_back({std::move(device), mode == CombineMode::Replace ? CombineMode::Intersect : mode});
}

void Graphics::ResetClip() {
  clip_.clear();
  if (writer_) writer_->ResetClip();
}

void Graphics::TranslateClip(float dx, float dy) {
  PointF v{dx, dy};
  world_.TransformVectors(&v, 1);
  const Matrix shift(1, 0, 0, 1, v.X, v.Y);
  for (ClipEntry& e : clip_) e.devicePath.Transform(shift);
  if (writer_) writer_->OffsetClip(dx, dy);
}

bool Graphics::IsClipEmpty() const {
  for (const ClipEntry& e : clip_)
    if (e.mode == CombineMode::Intersect && e.devicePath.GetPointCount() == 0) return true;
  return false;
}

bool Graphics::GetClipBounds(RectF& bounds) const {
  bool bounded = false;
  float l = 0, t = 0, r = 0, b = 0;
  for (const ClipEntry& e : clip_) {
    // Exclude only takes away; the widening modes lose the bound.
    if (e.mode == CombineMode::Exclude) continue;
    if (e.mode != CombineMode::Intersect) return false;
    const RectF box = e.devicePath.GetBounds();
    const float el = box.X, et = box.Y, er = box.X + box.Width, eb = box.Y + box.Height;
    if (!bounded) {
      l = el, t = et, r = er, b = eb;
      bounded = true;
    } else {
      l = std::max(l, el), t = std::max(t, et), r = std::min(r, er), b = std::min(b, eb);
    }
  }
  if (!bounded) return false;
  bounds = RectF{l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  return true;
}

// --- drawing -------------------------------------------------------------------------------

void Graphics::SetDeviceMatrix(cairo_t* cr) const {
  // Pixel centres lie on whole coordinates unless the offset modes move
  // them half a pixel over; cairo's lie on halves.
  const bool half = pixelOffset_ == PixelOffsetMode::Half || pixelOffset_ == PixelOffsetMode::HighQuality;
  cairo_matrix_t m = target_->base;
  if (!half) cairo_matrix_translate(&m, 0.5, 0.5);
  cairo_set_matrix(cr, &m);
}

void Graphics::ApplySettings(cairo_t* cr) const {
  const bool smooth = smoothing_ == SmoothingMode::AntiAlias || smoothing_ == SmoothingMode::HighQuality ||
                      smoothing_ == SmoothingMode::AntiAlias8x8;
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
}

void Graphics::FillPath(const Brush& brush, const Path& path) {
  if (writer_) {
    writer_->FillPath(brush, path);
    NoteBounds(path, nullptr);
    if (!drawsGdi_) return;
    writer_->Flush();
  }
  PaintFill(brush, path);
}

void Graphics::PaintFill(const Brush& brush, const Path& path) {
  if (target_->metafile && Painter::RecordFill(*this, brush, path)) return;
  if (target_->cr && Painter::FillShape(*this, brush, path)) return;
  const std::pair<const Brush*, const Path*> fill(&brush, &path);
  Painter::Draw(
      *this,
      [&](cairo_t* cr) {
        AppendPath(cr, path);
        cairo_set_fill_rule(cr, RuleOf(path.GetFillMode()));
        cairo_pattern_t* p = brush.MakePattern();
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return false;
      },
      // Two pointers fit the function's own storage: a glyph's fill
      // allocates nothing.
      [this, &fill](cairo_t* cr, const cairo_matrix_t& device) {
        return Painter::FillCovered(*this, cr, device, *fill.first, *fill.second);
      });
}

void Graphics::DrawPath(const Pen& pen, const Path& path) {
  if (writer_) {
    writer_->DrawPath(pen, path);
    NoteBounds(path.GetBounds(&world_, &pen));
    if (!drawsGdi_) return;
    writer_->Flush();
  }
  if (target_->metafile && Painter::RecordStroke(*this, pen, path)) return;
  Painter::Draw(*this, [&](cairo_t* cr) {
    AppendPath(cr, path);
    SetPen(cr, pen);
    return true;
  });
}

void Graphics::FillRectangle(const Brush& brush, const RectF& rect) {
  Path p;
  p.AddRectangle(rect);
  if (writer_) {
    writer_->FillRects(brush, rect);
    NoteBounds(p.GetBounds(&world_));
    if (!drawsGdi_) return;
    writer_->Flush();
  }
  PaintFill(brush, p);
}

void Graphics::DrawLine(const Pen& pen, PointF a, PointF b) {
  Path p;
  p.AddLine(a, b);
  DrawPath(pen, p);
}

void Graphics::Clear(Color color) {
  if (writer_) {
    writer_->Clear(color);
    if (!drawsGdi_) return;
    writer_->Flush();
  }
  if (target_->metafile) {
    // A recording has no pixels: its clip box (the reference device's area
    // when no clip is set) is filled instead.
    gdi::Rect box;
    gdi::GetClipBox(target_->dc, box);
    gdi::Point corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    gdi::LPtoDP(target_->dc, corners, 2);
    const Matrix world = world_;
    const PixelOffsetMode offset = pixelOffset_;
    world_.Reset();
    pixelOffset_ = PixelOffsetMode::Half;
    Path all;
    all.AddRectangle({float(std::min(corners[0].x, corners[1].x)), float(std::min(corners[0].y, corners[1].y)),
                      float(std::abs(corners[1].x - corners[0].x)), float(std::abs(corners[1].y - corners[0].y))});
    try {
      PaintFill(SolidBrush(color), all);
    } catch (...) {
      world_ = world, pixelOffset_ = offset;
      throw;
    }
    world_ = world, pixelOffset_ = offset;
    return;
  }
  Painter::Draw(*this, [&](cairo_t* cr) {
    // The whole clip: a rectangle over every device pixel there can be.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, -65536, -65536, 131072, 131072);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    return false;
  });
}

void Graphics::DrawImage(const Bitmap& image, const RectF& dest) {
  DrawImage(image, dest, RectF{0, 0, float(image.GetWidth()), float(image.GetHeight())});
}

void Graphics::DrawImage(const Bitmap& image, const PointF (&points)[3]) {
  DrawImage(image, points, RectF{0, 0, float(image.GetWidth()), float(image.GetHeight())});
}

void Graphics::DrawImage(const Bitmap& image, const RectF& dest, const RectF& source, Unit unit,
                         const ImageAttributes* attributes) {
  const PointF points[3] = {{dest.X, dest.Y}, {dest.X + dest.Width, dest.Y}, {dest.X, dest.Y + dest.Height}};
  DrawImage(image, points, source, unit, attributes);
}

void Graphics::DrawImage(const Bitmap& image, const PointF (&points)[3], const RectF& source, Unit unit,
                         const ImageAttributes* attributes) {
  DrawBitmap(image, points, source, unit, attributes, nullptr);
}

void Graphics::DrawImage(const std::shared_ptr<const Bitmap>& image, const RectF& dest) {
  if (!image) Fail(Status::InvalidParameter);
  const PointF points[3] = {{dest.X, dest.Y}, {dest.X + dest.Width, dest.Y}, {dest.X, dest.Y + dest.Height}};
  DrawBitmap(*image, points, RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())}, Unit::Pixel, nullptr,
             &image);
}

void Graphics::DrawImage(const std::shared_ptr<const Bitmap>& image, const PointF (&points)[3], const RectF& source,
                         const ImageAttributes* attributes) {
  if (!image) Fail(Status::InvalidParameter);
  DrawBitmap(*image, points, source, Unit::Pixel, attributes, &image);
}

void Graphics::DrawBitmap(const Bitmap& image, const PointF (&points)[3], const RectF& source, Unit unit,
                          const ImageAttributes* attributes, const std::shared_ptr<const Bitmap>* handed) {
  if (unit != Unit::Pixel) Fail(Status::NotImplemented);
  if (source.Width <= 0 || source.Height <= 0) Fail(Status::InvalidParameter);
  const Matrix placement(source, points);  // source pixels to world
  if (writer_) {
    writer_->DrawImage(image, points, source, attributes, handed ? *handed : nullptr);
    PointF c[4] = {points[0], points[1], points[2],
                   {points[1].X + points[2].X - points[0].X, points[1].Y + points[2].Y - points[0].Y}};
    world_.TransformPoints(c, 4);
    float l = c[0].X, t = c[0].Y, r = l, b = t;
    for (const PointF& q : c) l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
    NoteBounds({l, t, r - l, b - t});
    if (!drawsGdi_) return;
    writer_->Flush();
  }
  cairo_surface_t* pixels = Painter::ImagePixels(image, attributes);
  struct Release {
    cairo_surface_t* s;
    ~Release() { cairo_surface_destroy(s); }
  } release{pixels};
  if (target_->metafile && Painter::RecordImage(*this, image, pixels, placement, source)) return;
  const std::optional<WrapMode> wrap = attributes ? attributes->GetWrapMode() : std::nullopt;
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  switch (interpolation_) {
    case InterpolationMode::NearestNeighbor: filter = CAIRO_FILTER_NEAREST; break;
    case InterpolationMode::LowQuality: filter = CAIRO_FILTER_FAST; break;
    case InterpolationMode::HighQuality: case InterpolationMode::HighQualityBicubic: case InterpolationMode::Bicubic:
      filter = CAIRO_FILTER_BEST;
      break;
    default: break;
  }
  Painter::Draw(*this, [&](cairo_t* cr) {
    const cairo_matrix_t m = CairoOf(placement);
    cairo_matrix_t now;
    cairo_get_matrix(cr, &now);
    if (!CairoTakes(now, m)) return false;  // an image drawn flat: nothing to fill
    cairo_transform(cr, &m);
    cairo_rectangle(cr, source.X, source.Y, source.Width, source.Height);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(pixels);
    // Without a wrap mode the edge pixels continue, so scaled edges stay solid.
    cairo_pattern_set_extend(p, !wrap                            ? CAIRO_EXTEND_PAD
                                : *wrap == WrapMode::Tile        ? CAIRO_EXTEND_REPEAT
                                : *wrap == WrapMode::Clamp       ? CAIRO_EXTEND_NONE
                                                                 : CAIRO_EXTEND_REFLECT);
    cairo_pattern_set_filter(p, filter);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return false;
  });
}

}  // namespace raster
