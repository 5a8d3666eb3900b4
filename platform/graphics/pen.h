#pragma once
// The pen as a drawing parameter: colour, width, line style and mix mode.
#include <algorithm>
#include <cmath>

#include "platform/graphics/color.h"

namespace graphics {

enum PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
// Binary raster operations, in the platform's order.
enum PenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class Pen {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  int Width() const { return width_; }
  // Widths below 1 draw as 1.
  void SetWidth(int width) {
    width_ = width < 1 ? 1 : width;
    lineWidth_ = -1;
  }
  // The width in pixels with its fraction, for devices that draw lines of
  // any width (a PDF page); 0 is the thinnest line the device shows,
  // whatever its zoom. Width() is this rounded, at least 1.
  double LineWidth() const { return lineWidth_ < 0 ? width_ : lineWidth_; }
  void SetLineWidth(double width) {
    lineWidth_ = std::isfinite(width) && width > 0 ? width : 0;
    width_ = static_cast<int>(std::clamp(std::lround(std::min(lineWidth_, 1e9)), 1L, 1L << 30));
  }
  PenStyle Style() const { return style_; }
  void SetStyle(PenStyle style) { style_ = style; }
  PenMode Mode() const { return mode_; }
  void SetMode(PenMode mode) { mode_ = mode; }

  bool operator==(const Pen&) const = default;

 private:
  Color color_ = clBlack;
  int width_ = 1;
  double lineWidth_ = -1;  // -1: the whole width_
  PenStyle style_ = psSolid;
  PenMode mode_ = pmCopy;
};

}  // namespace graphics
