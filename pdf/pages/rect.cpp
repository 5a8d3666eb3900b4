#include "pdf/pages/rect.h"

#include <cmath>

namespace pdf {

namespace {

double ElementValue(const TgtPDBaseObject* o) {
  if (!o) return 0;
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

}  // namespace

TgtPDRect::TgtPDRect(TgtPDArray* ArrayObject) : FBaseObject(ArrayObject) {
  FLeft = ElementValue(ArrayObject->Get(0));
  FTop = ElementValue(ArrayObject->Get(1));
  FRight = ElementValue(ArrayObject->Get(2));
  FBottom = ElementValue(ArrayObject->Get(3));
}

TgtPDRect::TgtPDRect(double ALeft, double ATop, double ARight, double ABottom) {
  SetValues(ALeft, ATop, ARight, ABottom);
}

void TgtPDRect::WriteElement(int32_t Index, double Value) {
  FIsValid = true;
  if (!FBaseObject) return;
  TgtPDBaseObject* e = FBaseObject->Get(Index);
  if (!e) return;
  // The default rounding mode rounds halves to even.
  if (e->IsInteger())
    static_cast<TgtPDInteger*>(e)->SetValue(static_cast<int64_t>(std::nearbyint(Value)));
  else if (e->IsReal())
    static_cast<TgtPDReal*>(e)->SetValue(Value);
  else
    return;
  e->SetIsChanged(true);
  FBaseObject->SetIsChanged(true);
}

void TgtPDRect::SetLeft(double Value) {
  FLeft = Value;
  WriteElement(0, Value);
}

void TgtPDRect::SetTop(double Value) {
  FTop = Value;
  WriteElement(1, Value);
}

void TgtPDRect::SetRight(double Value) {
  FRight = Value;
  WriteElement(2, Value);
}

void TgtPDRect::SetBottom(double Value) {
  FBottom = Value;
  WriteElement(3, Value);
}

void TgtPDRect::SetValues(double ALeft, double ATop, double ARight, double ABottom) {
  SetLeft(ALeft);
  SetTop(ATop);
  SetRight(ARight);
  SetBottom(ABottom);
}

void TgtPDRect::Assign(const TgtObject* Source) {
  const auto* r = dynamic_cast<const TgtPDRect*>(Source);
  if (r) SetValues(r->FLeft, r->FTop, r->FRight, r->FBottom);
}

std::unique_ptr<TgtPDRect> TgtPDRect::Clone() const {
  auto r = std::make_unique<TgtPDRect>();
  r->FLeft = FLeft, r->FTop = FTop, r->FRight = FRight, r->FBottom = FBottom;
  return r;
}

}  // namespace pdf
