// Brushes and pens as cairo patterns and stroke settings.
#include <cairo.h>

#include <algorithm>

#include "platform/raster/bitmap.h"
#include "platform/raster/pen.h"
#include "platform/raster/status.h"

namespace raster {

namespace {

void AddStop(cairo_pattern_t* p, double offset, Color c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

cairo_extend_t ExtendOf(WrapMode mode) {
  switch (mode) {
    case WrapMode::Tile: return CAIRO_EXTEND_REPEAT;
    case WrapMode::Clamp: return CAIRO_EXTEND_NONE;
    default: return CAIRO_EXTEND_REFLECT;
  }
}

void SetPatternMatrix(cairo_pattern_t* p, const Matrix& m) {
  const auto e = m.GetElements();
  cairo_matrix_t cm{e[0], e[1], e[2], e[3], e[4], e[5]};
  // Cairo maps user space to pattern space, the brush's transform the other way.
  if (cairo_matrix_invert(&cm) != CAIRO_STATUS_SUCCESS) Fail(Status::InvalidParameter);
  cairo_pattern_set_matrix(p, &cm);
}

}  // namespace

Brush::~Brush() = default;

cairo_pattern_t* SolidBrush::MakePattern() const {
  return cairo_pattern_create_rgba(color_.GetR() / 255.0, color_.GetG() / 255.0, color_.GetB() / 255.0,
                                   color_.GetA() / 255.0);
}

LinearGradientBrush::LinearGradientBrush(PointF p1, PointF p2, Color c1, Color c2)
    : p1_(p1), p2_(p2), colors_{c1, c2}, positions_{0, 1} {
  if (p1 == p2) Fail(Status::OutOfMemory);  // the platform's answer for a gradient of no length
}

void LinearGradientBrush::SetInterpolationColors(const Color* colors, const float* positions, size_t count) {
  if (!colors || !positions || count < 2 || positions[0] != 0 || positions[count - 1] != 1)
    Fail(Status::InvalidParameter);
  for (size_t i = 1; i < count; ++i)
    if (positions[i] < positions[i - 1]) Fail(Status::InvalidParameter);
  colors_.assign(colors, colors + count);
  positions_.assign(positions, positions + count);
}

void LinearGradientBrush::SetWrapMode(WrapMode mode) {
  if (mode == WrapMode::Clamp) Fail(Status::InvalidParameter);
  wrap_ = mode;
}

bool LinearGradientBrush::IsOpaque() const {
  return std::all_of(colors_.begin(), colors_.end(), [](Color c) { return c.GetA() == 255; });
}

cairo_pattern_t* LinearGradientBrush::MakePattern() const {
  cairo_pattern_t* p = cairo_pattern_create_linear(p1_.X, p1_.Y, p2_.X, p2_.Y);
  for (size_t i = 0; i < colors_.size(); ++i) AddStop(p, positions_[i], colors_[i]);
  cairo_pattern_set_extend(p, ExtendOf(wrap_));
  if (!transform_.IsIdentity()) SetPatternMatrix(p, transform_);
  return p;
}

TextureBrush::TextureBrush(const Bitmap& image, WrapMode mode)
    : image_(std::make_shared<const Bitmap>(image)), wrap_(mode) {}

TextureBrush::TextureBrush(std::shared_ptr<const Bitmap> image, WrapMode mode) : image_(std::move(image)), wrap_(mode) {
  if (!image_) Fail(Status::InvalidParameter);
}

TextureBrush::TextureBrush(const TextureBrush& o)
    : Brush(), image_(o.image_), wrap_(o.wrap_), transform_(o.transform_) {}

TextureBrush::~TextureBrush() = default;

bool TextureBrush::IsOpaque() const {
  return image_->GetPixelFormat() != PixelFormat32bppARGB && wrap_ != WrapMode::Clamp;
}

cairo_pattern_t* TextureBrush::MakePattern() const {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(image_->Surface());
  cairo_pattern_set_extend(p, ExtendOf(wrap_));
  // Texture pixels stay crisp, as the platform repeats them.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  if (!transform_.IsIdentity()) SetPatternMatrix(p, transform_);
  return p;
}

void Pen::SetDashStyle(DashStyle style) {
  if (static_cast<int>(style) < 0 || static_cast<int>(style) > 5) Fail(Status::InvalidParameter);
  dashStyle_ = style;
}

void Pen::SetDashPattern(const float* lengths, size_t count) {
  if (!lengths || count == 0) Fail(Status::InvalidParameter);
  for (size_t i = 0; i < count; ++i)
    if (!(lengths[i] > 0)) Fail(Status::InvalidParameter);
  dashes_.assign(lengths, lengths + count);
  dashStyle_ = DashStyle::Custom;
}

std::vector<float> Pen::GetDashPattern() const {
  switch (dashStyle_) {
    case DashStyle::Dash: return {3, 1};
    case DashStyle::Dot: return {1, 1};
    case DashStyle::DashDot: return {3, 1, 1, 1};
    case DashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyle::Custom: return dashes_;
    default: return {};
  }
}

}  // namespace raster
