#pragma once
// Pens and brushes: what strokes and fills are painted with.
#include <memory>
#include <vector>

#include "platform/raster/matrix.h"
#include "platform/raster/types.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace raster {

class Bitmap;

enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class LineCap { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class DashCap { Flat = 0, Round = 2, Triangle = 3 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };

class Brush {
 public:
  virtual ~Brush();
  virtual std::unique_ptr<Brush> Clone() const = 0;
  // True when every pixel the brush paints is opaque.
  virtual bool IsOpaque() const = 0;
  // internal: a new cairo pattern in world units (the caller destroys it).
  virtual cairo_pattern_t* MakePattern() const = 0;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(Color color) : color_(color) {}
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<SolidBrush>(*this); }
  bool IsOpaque() const override { return color_.GetA() == 255; }
  cairo_pattern_t* MakePattern() const override;

 private:
  Color color_;
};

// Colours along the line from p1 to p2, repeated beyond it (Tile) or
// mirrored (TileFlipX, TileFlipY, TileFlipXY); Clamp is refused.
class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(PointF p1, PointF p2, Color c1, Color c2);
  // At least two colours with positions rising from 0 to 1; InvalidParameter otherwise.
  void SetInterpolationColors(const Color* colors, const float* positions, size_t count);
  void SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return wrap_; }
  void SetTransform(const Matrix& m) { transform_ = m; }
  const Matrix& GetTransform() const { return transform_; }
  PointF GetStartPoint() const { return p1_; }
  PointF GetEndPoint() const { return p2_; }
  const std::vector<Color>& GetColors() const { return colors_; }
  const std::vector<float>& GetPositions() const { return positions_; }
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<LinearGradientBrush>(*this); }
  bool IsOpaque() const override;
  cairo_pattern_t* MakePattern() const override;

 private:
  PointF p1_, p2_;
  std::vector<Color> colors_;
  std::vector<float> positions_;
  WrapMode wrap_ = WrapMode::Tile;
  Matrix transform_;
};

// A bitmap (copied) repeated over the plane from the world origin. Copies
// of the brush share the copy; a caller that keeps its bitmap unchanged
// may hand it over shared, and it is not copied at all.
class TextureBrush : public Brush {
 public:
  explicit TextureBrush(const Bitmap& image, WrapMode mode = WrapMode::Tile);
  explicit TextureBrush(std::shared_ptr<const Bitmap> image, WrapMode mode = WrapMode::Tile);
  ~TextureBrush() override;
  TextureBrush(const TextureBrush& other);
  void SetWrapMode(WrapMode mode) { wrap_ = mode; }
  WrapMode GetWrapMode() const { return wrap_; }
  void SetTransform(const Matrix& m) { transform_ = m; }
  void ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend) { transform_.Scale(sx, sy, order); }
  void TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend) {
    transform_.Translate(dx, dy, order);
  }
  const Matrix& GetTransform() const { return transform_; }
  const Bitmap& GetImage() const { return *image_; }
  std::unique_ptr<Brush> Clone() const override { return std::make_unique<TextureBrush>(*this); }
  bool IsOpaque() const override;
  cairo_pattern_t* MakePattern() const override;

 private:
  std::shared_ptr<const Bitmap> image_;
  WrapMode wrap_;
  Matrix transform_;
};

// Width in world units; width 0 draws one device pixel wide whatever the
// transform. Dash lengths and offset are in multiples of the width.
class Pen {
 public:
  explicit Pen(Color color, float width = 1) : color_(color), width_(width) {}
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float GetWidth() const { return width_; }
  void SetWidth(float width) { width_ = width; }
  DashStyle GetDashStyle() const { return dashStyle_; }
  void SetDashStyle(DashStyle style);
  // Positive lengths; InvalidParameter otherwise. Sets the Custom style.
  void SetDashPattern(const float* lengths, size_t count);
  std::vector<float> GetDashPattern() const;
  float GetDashOffset() const { return dashOffset_; }
  void SetDashOffset(float offset) { dashOffset_ = offset; }
  void SetLineCap(LineCap start, LineCap end, DashCap dash) {
    startCap_ = start;
    endCap_ = end;
    dashCap_ = dash;
  }
  void SetStartCap(LineCap cap) { startCap_ = cap; }
  void SetEndCap(LineCap cap) { endCap_ = cap; }
  void SetDashCap(DashCap cap) { dashCap_ = cap; }
  LineCap GetStartCap() const { return startCap_; }
  LineCap GetEndCap() const { return endCap_; }
  DashCap GetDashCap() const { return dashCap_; }
  LineJoin GetLineJoin() const { return join_; }
  void SetLineJoin(LineJoin join) { join_ = join; }
  float GetMiterLimit() const { return miterLimit_; }
  void SetMiterLimit(float limit) { miterLimit_ = limit; }

 private:
  Color color_;
  float width_;
  DashStyle dashStyle_ = DashStyle::Solid;
  std::vector<float> dashes_;
  float dashOffset_ = 0;
  LineCap startCap_ = LineCap::Flat, endCap_ = LineCap::Flat;
  DashCap dashCap_ = DashCap::Flat;
  LineJoin join_ = LineJoin::Miter;
  float miterLimit_ = 10;
};

}  // namespace raster
