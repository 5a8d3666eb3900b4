#include "pdf/content/matrix.h"

namespace pdf {

namespace {

double NumberAt(const TgtPDArray& a, int32_t i) {
  const TgtPDBaseObject* e = a.Get(i);
  if (!e) return 0;
  if (e->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(e)->GetValue());
  if (e->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(e)->GetValue());
  return 0;
}

}  // namespace

TgtPDMatrix::TgtPDMatrix(const TgtPDBaseObject* AArray) {
  if (!AArray || !AArray->IsArray()) return;
  const auto& a = static_cast<const TgtPDArray&>(*AArray);
  if (a.GetLength() <= 5) return;
  SetValues(NumberAt(a, 0), NumberAt(a, 1), NumberAt(a, 2), NumberAt(a, 3), NumberAt(a, 4), NumberAt(a, 5));
}

TgtPDMatrix::TgtPDMatrix(double AM11, double AM12, double AM21, double AM22, double ADx, double ADy) {
  SetValues(AM11, AM12, AM21, AM22, ADx, ADy);
}

void TgtPDMatrix::SetValues(double AM11, double AM12, double AM21, double AM22, double ADx, double ADy) {
  FM11 = AM11;
  FM12 = AM12;
  FM21 = AM21;
  FM22 = AM22;
  FDx = ADx;
  FDy = ADy;
}

void TgtPDMatrix::Assign(const TgtPDMatrix& ASource) {
  SetValues(ASource.FM11, ASource.FM12, ASource.FM21, ASource.FM22, ASource.FDx, ASource.FDy);
}

std::unique_ptr<TgtPDArray> TgtPDMatrix::GetArray(TgtPDBaseDoc* ADoc) const {
  auto a = std::make_unique<TgtPDArray>(ADoc);
  for (double v : {FM11, FM12, FM21, FM22, FDx, FDy}) a->Add(std::make_unique<TgtPDReal>(v));
  return a;
}

std::unique_ptr<TgtPDMatrix> TgtPDMatrix::PreMultiply(const TgtPDMatrix& A) const {
  return std::make_unique<TgtPDMatrix>(A.FM11 * FM11 + A.FM12 * FM21, A.FM11 * FM12 + A.FM12 * FM22,
                                       A.FM21 * FM11 + A.FM22 * FM21, A.FM21 * FM12 + A.FM22 * FM22,
                                       A.FDx * FM11 + A.FDy * FM21 + FDx, A.FDx * FM12 + A.FDy * FM22 + FDy);
}

bool TgtPDMatrix::InverseValues(TgtPDMatrix& out) const {
  const double det = FM11 * FM22 - FM12 * FM21;
  if (det == 0) return false;
  out.SetValues(FM22 / det, -FM12 / det, -FM21 / det, FM11 / det, (FM21 * FDy - FM22 * FDx) / det,
                -(FM11 * FDy - FM12 * FDx) / det);
  return true;
}

std::unique_ptr<TgtPDMatrix> TgtPDMatrix::GetInverse() const {
  auto result = std::make_unique<TgtPDMatrix>();
  InverseValues(*result);
  return result;
}

void TgtPDMatrix::Inverse() {
  TgtPDMatrix inv;
  if (InverseValues(inv)) Assign(inv);
}

bool TgtPDMatrix::IsIdentity() const {
  return FM11 == 1 && FM12 == 0 && FM21 == 0 && FM22 == 1 && FDx == 0 && FDy == 0;
}

}  // namespace pdf
