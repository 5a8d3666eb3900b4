#pragma once
// The affine transformation of PDF: the operands of cm and Tm, the matrices
// of patterns and forms and the interpreter's current matrix. A point (x, y)
// maps to (x*M11 + y*M21 + Dx, x*M12 + y*M22 + Dy).
#include <memory>

#include "pdf/core/containers.h"

namespace pdf {

class TgtPDMatrix : public TgtObject {
 public:
  // The identity.
  TgtPDMatrix() = default;
  // From an array of more than five elements (references resolved through
  // the array's document; elements after the sixth ignored); anything else
  // gives the identity. An element that is not a number reads as 0.
  explicit TgtPDMatrix(const TgtPDBaseObject* AArray);
  TgtPDMatrix(double AM11, double AM12, double AM21, double AM22, double ADx, double ADy);

  void SetValues(double AM11, double AM12, double AM21, double AM22, double ADx, double ADy);
  void Assign(const TgtPDMatrix& ASource);
  std::unique_ptr<TgtPDMatrix> Copy() const { return std::make_unique<TgtPDMatrix>(*this); }
  // Six reals M11 M12 M21 M22 Dx Dy in a new direct array of ADoc.
  std::unique_ptr<TgtPDArray> GetArray(TgtPDBaseDoc* ADoc = nullptr) const;
  // A × this: A applied first, then this matrix; neither changes.
  std::unique_ptr<TgtPDMatrix> PreMultiply(const TgtPDMatrix& A) const;
  // The inverse, or the identity when the determinant is exactly 0.
  std::unique_ptr<TgtPDMatrix> GetInverse() const;
  // In place; unchanged when the determinant is exactly 0. A nearly singular
  // matrix gives huge values, which the interpreter state clamps.
  void Inverse();
  // Exactly 1 0 0 1 0 0, no tolerance.
  bool IsIdentity() const;

  double M11() const { return FM11; }
  double M12() const { return FM12; }
  double M21() const { return FM21; }
  double M22() const { return FM22; }
  double Dx() const { return FDx; }
  double Dy() const { return FDy; }
  void SetM11(double v) { FM11 = v; }
  void SetM12(double v) { FM12 = v; }
  void SetM21(double v) { FM21 = v; }
  void SetM22(double v) { FM22 = v; }
  void SetDx(double v) { FDx = v; }
  void SetDy(double v) { FDy = v; }

 private:
  // False (values untouched) when the determinant is exactly 0.
  bool InverseValues(TgtPDMatrix& out) const;

  double FM11 = 1, FM12 = 0, FM21 = 0, FM22 = 1, FDx = 0, FDy = 0;
};

}  // namespace pdf
