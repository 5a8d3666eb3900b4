#pragma once
// A 3 x 2 affine matrix (M11 M12 / M21 M22 / Dx Dy), applied to row vectors:
// x' = x M11 + y M21 + Dx, y' = x M12 + y M22 + Dy. Prepending a matrix makes
// it act first, appending makes it act last.
#include <array>
#include <cstddef>

#include "platform/raster/types.h"

namespace raster {

class Matrix {
 public:
  Matrix() = default;
  Matrix(float m11, float m12, float m21, float m22, float dx, float dy) : m_{m11, m12, m21, m22, dx, dy} {}
  // The matrix that takes rect onto the parallelogram of three points
  // (upper left, upper right, lower left). InvalidParameter for an empty rect.
  Matrix(const RectF& rect, const PointF (&points)[3]);

  std::array<float, 6> GetElements() const { return m_; }
  void SetElements(float m11, float m12, float m21, float m22, float dx, float dy) { m_ = {m11, m12, m21, m22, dx, dy}; }
  float OffsetX() const { return m_[4]; }
  float OffsetY() const { return m_[5]; }

  void Reset() { m_ = {1, 0, 0, 1, 0, 0}; }
  void Multiply(const Matrix& other, MatrixOrder order = MatrixOrder::Prepend);
  void Translate(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
  void Scale(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
  // Degrees, clockwise on a y-down page.
  void Rotate(float degrees, MatrixOrder order = MatrixOrder::Prepend);
  void Shear(float shx, float shy, MatrixOrder order = MatrixOrder::Prepend);
  // InvalidParameter for a singular matrix; the matrix is then unchanged.
  void Invert();
  bool IsInvertible() const;
  bool IsIdentity() const;

  void TransformPoints(PointF* points, size_t count) const;
  // Without the translation.
  void TransformVectors(PointF* points, size_t count) const;
  PointF Apply(PointF p) const {
    return {p.X * m_[0] + p.Y * m_[2] + m_[4], p.X * m_[1] + p.Y * m_[3] + m_[5]};
  }

  bool operator==(const Matrix&) const = default;

 private:
  std::array<float, 6> m_{1, 0, 0, 1, 0, 0};
};

// a then b.
Matrix Product(const Matrix& a, const Matrix& b);

}  // namespace raster
