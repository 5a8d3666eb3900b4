#pragma once
// The brush as a drawing parameter: colour, style (solid, clear or one of
// six hatches) and an optional pattern bitmap.
#include <memory>

#include "platform/graphics/color.h"

namespace graphics {

class Bitmap;

enum BrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class Brush {
 public:
  Color GetColor() const { return color_; }
  // Giving a clear brush a colour makes it solid: a colour is meant to show.
  void SetColor(Color color) {
    color_ = color;
    if (style_ == bsClear) style_ = bsSolid;
  }
  BrushStyle Style() const { return style_; }
  void SetStyle(BrushStyle style) { style_ = style; }
  // The pattern; when set it takes the place of colour and style. Shared, so
  // copies of the brush keep it alive.
  const std::shared_ptr<const graphics::Bitmap>& Bitmap() const { return bitmap_; }
  void SetBitmap(std::shared_ptr<const graphics::Bitmap> bitmap) { bitmap_ = std::move(bitmap); }

  bool operator==(const Brush&) const = default;

 private:
  Color color_ = clWhite;
  BrushStyle style_ = bsSolid;
  std::shared_ptr<const graphics::Bitmap> bitmap_;
};

}  // namespace graphics
