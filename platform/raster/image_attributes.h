#pragma once
// How DrawImage treats the picture's pixels: a colour matrix applied to
// straight (r, g, b, a, 1) rows, and the wrap mode used beyond its edges.
#include <array>
#include <optional>

#include "platform/raster/types.h"

namespace raster {

struct ColorMatrix {
  // m[i][j]: row i is the input component (r, g, b, a, 1), column j the output.
  std::array<std::array<float, 5>, 5> m{{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0},
                                          {0, 0, 0, 0, 1}}};
};

class ImageAttributes {
 public:
  void SetColorMatrix(const ColorMatrix& matrix) { matrix_ = matrix; }
  void ClearColorMatrix() { matrix_.reset(); }
  const std::optional<ColorMatrix>& GetColorMatrix() const { return matrix_; }
  // Tile repeats the picture beyond its edges, the flips mirror it (cairo
  // mirrors both axes alike), Clamp leaves the outside transparent.
  void SetWrapMode(WrapMode mode, Color border = Color(0, 0, 0, 0)) {
    wrap_ = mode;
    border_ = border;
  }
  std::optional<WrapMode> GetWrapMode() const { return wrap_; }
  Color GetBorderColor() const { return border_; }

 private:
  std::optional<ColorMatrix> matrix_;
  std::optional<WrapMode> wrap_;
  Color border_{0, 0, 0, 0};
};

}  // namespace raster
