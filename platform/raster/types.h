#pragma once
// Points, rectangles, colours and the small enumerations the drawing layer
// shares. Coordinates are floats in world units, as the platform's layer has
// them; colours are 0xAARRGGBB with straight (not premultiplied) alpha.
#include <cstdint>

namespace raster {

struct PointF {
  float X = 0, Y = 0;
  bool operator==(const PointF&) const = default;
};

struct RectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
  float GetRight() const { return X + Width; }
  float GetBottom() const { return Y + Height; }
  bool operator==(const RectF&) const = default;
};

struct Rect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const Rect&) const = default;
};

class Color {
 public:
  constexpr Color() = default;
  constexpr explicit Color(uint32_t argb) : argb_(argb) {}
  constexpr Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
      : argb_(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b) {}
  constexpr Color(uint8_t r, uint8_t g, uint8_t b) : Color(255, r, g, b) {}
  constexpr uint8_t GetA() const { return argb_ >> 24; }
  constexpr uint8_t GetR() const { return argb_ >> 16 & 0xFF; }
  constexpr uint8_t GetG() const { return argb_ >> 8 & 0xFF; }
  constexpr uint8_t GetB() const { return argb_ & 0xFF; }
  constexpr uint32_t GetValue() const { return argb_; }
  bool operator==(const Color&) const = default;

 private:
  uint32_t argb_ = 0xFF000000u;
};

enum class MatrixOrder { Prepend = 0, Append = 1 };
enum class FillMode { Alternate = 0, Winding = 1 };
enum class WrapMode { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };
enum class Unit { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };
enum class CombineMode { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };

// Font styles combine as bits.
enum FontStyle : int { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
                       FontStyleUnderline = 4, FontStyleStrikeout = 8 };

}  // namespace raster
