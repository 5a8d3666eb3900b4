// Brushes and pens as cairo patterns and stroke settings.
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/pen.h"
#include "platform/raster/status.h"

namespace raster {

namespace {

void AddStop(cairo_pattern_t* p, double offset, Color c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

// The stops worth handing to cairo: a stop whose colour lies within half a
// level of the straight line between the stops kept either side of it adds
// nothing the interpolation would not give. Shadings sampled once per
// device pixel bring hundreds of stops, mostly on such lines, and cairo
// inserts each by a scan from the first (quadratic in their number).
// Alpha must stay the same along a dropped stretch: colours are blended
// premultiplied, where a changing alpha does not interpolate linearly.
std::vector<size_t> StopsKept(const std::vector<Color>& colors, const std::vector<float>& positions) {
  const size_t n = colors.size();
  std::vector<size_t> kept;
  if (n == 0) return kept;
  kept.push_back(0);
  const auto channel = [&](size_t i, int ch) {
    const Color c = colors[i];
    return static_cast<double>(ch == 0 ? c.GetR() : ch == 1 ? c.GetG() : c.GetB());
  };
  // The slopes from the anchor that pass within half a level of every stop
  // since it, per channel.
  size_t anchor = 0;
  double lo[3], hi[3];
  const auto reset = [&](size_t a) {
    anchor = a;
    std::fill(lo, lo + 3, -1e300);
    std::fill(hi, hi + 3, 1e300);
  };
  reset(0);
  const auto reaches = [&](size_t k) {
    const double dt = static_cast<double>(positions[k]) - positions[anchor];
    if (!(dt > 0) || colors[k].GetA() != colors[anchor].GetA()) return false;
    for (int ch = 0; ch < 3; ++ch) {
      const double s = (channel(k, ch) - channel(anchor, ch)) / dt;
      if (s < lo[ch] || s > hi[ch]) return false;
    }
    return true;
  };
  for (size_t k = 1; k < n; ++k) {
    if (!reaches(k)) {
      if (k - 1 != anchor) {
        kept.push_back(k - 1);
        reset(k - 1);
      }
      if (!reaches(k)) {
        kept.push_back(k);
        reset(k);
        continue;
      }
    }
    const double dt = static_cast<double>(positions[k]) - positions[anchor];
    for (int ch = 0; ch < 3; ++ch) {
      const double d = channel(k, ch) - channel(anchor, ch);
      lo[ch] = std::max(lo[ch], (d - 0.5) / dt);
      hi[ch] = std::min(hi[ch], (d + 0.5) / dt);
    }
  }
  if (kept.back() != n - 1) kept.push_back(n - 1);
  return kept;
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
  for (size_t i : StopsKept(colors_, positions_)) AddStop(p, positions_[i], colors_[i]);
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
