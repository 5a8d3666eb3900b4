#include "platform/raster/matrix.h"

#include <cmath>

#include "platform/raster/status.h"

namespace raster {

Matrix Product(const Matrix& a, const Matrix& b) {
  const auto x = a.GetElements(), y = b.GetElements();
  // Doubles inside, so long chains of small turns do not drift.
  const auto d = [](float p, float q, float r, float s) { return static_cast<float>(double(p) * q + double(r) * s); };
  return Matrix(d(x[0], y[0], x[1], y[2]), d(x[0], y[1], x[1], y[3]), d(x[2], y[0], x[3], y[2]),
                d(x[2], y[1], x[3], y[3]), static_cast<float>(double(x[4]) * y[0] + double(x[5]) * y[2] + y[4]),
                static_cast<float>(double(x[4]) * y[1] + double(x[5]) * y[3] + y[5]));
}

Matrix::Matrix(const RectF& rect, const PointF (&p)[3]) {
  if (!(rect.Width != 0 && rect.Height != 0)) Fail(Status::InvalidParameter);
  // Unit square to the parallelogram, after the rect to the unit square.
  const Matrix toUnit(1 / rect.Width, 0, 0, 1 / rect.Height, -rect.X / rect.Width, -rect.Y / rect.Height);
  const Matrix toPoints(p[1].X - p[0].X, p[1].Y - p[0].Y, p[2].X - p[0].X, p[2].Y - p[0].Y, p[0].X, p[0].Y);
  *this = Product(toUnit, toPoints);
}

void Matrix::Multiply(const Matrix& other, MatrixOrder order) {
  *this = order == MatrixOrder::Prepend ? Product(other, *this) : Product(*this, other);
}

void Matrix::Translate(float dx, float dy, MatrixOrder order) { Multiply(Matrix(1, 0, 0, 1, dx, dy), order); }

void Matrix::Scale(float sx, float sy, MatrixOrder order) { Multiply(Matrix(sx, 0, 0, sy, 0, 0), order); }

void Matrix::Rotate(float degrees, MatrixOrder order) {
  const double r = degrees * M_PI / 180;
  double c = std::cos(r), s = std::sin(r);
  // Quarter turns come out exact, so turned bitmaps land on whole pixels.
  if (std::fmod(degrees, 90.0f) == 0) {
    c = std::round(c);
    s = std::round(s);
  }
  Multiply(Matrix(float(c), float(s), float(-s), float(c), 0, 0), order);
}

void Matrix::Shear(float shx, float shy, MatrixOrder order) { Multiply(Matrix(1, shy, shx, 1, 0, 0), order); }

bool Matrix::IsInvertible() const {
  const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
  return det != 0 && std::isfinite(det);
}

void Matrix::Invert() {
  const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
  if (det == 0 || !std::isfinite(det)) Fail(Status::InvalidParameter);
  const double a = m_[3] / det, b = -m_[1] / det, c = -m_[2] / det, d = m_[0] / det;
  const double dx = -(m_[4] * a + m_[5] * c), dy = -(m_[4] * b + m_[5] * d);
  m_ = {float(a), float(b), float(c), float(d), float(dx), float(dy)};
}

bool Matrix::IsIdentity() const { return m_ == std::array<float, 6>{1, 0, 0, 1, 0, 0}; }

void Matrix::TransformPoints(PointF* points, size_t count) const {
  for (size_t i = 0; i < count; ++i) points[i] = Apply(points[i]);
}

void Matrix::TransformVectors(PointF* points, size_t count) const {
  for (size_t i = 0; i < count; ++i) {
    const PointF p = points[i];
    points[i] = {p.X * m_[0] + p.Y * m_[2], p.X * m_[1] + p.Y * m_[3]};
  }
}

}  // namespace raster
