#include "pdf/interactive/destination.h"

#include <array>
#include <string_view>

#include "pdf/core/pd_document.h"

namespace pdf {

using enum TgtPageDisplayOptions;

namespace {

constexpr std::array<std::string_view, 8> kViewNames = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};

}  // namespace

TgtPageDisplayOptions DisplayOptionOfName(const TgtPDBaseObject* AName) {
  if (!AName || !AName->IsName()) return None;
  const std::string& name = static_cast<const TgtPDName*>(AName)->GetValue();
  for (size_t i = 0; i < kViewNames.size(); ++i)
    if (name == kViewNames[i]) return static_cast<TgtPageDisplayOptions>(i + 1);
  return None;
}

double DestNumber(const TgtPDArray& AArray, int32_t AIndex) {
  const TgtPDBaseObject* o = AArray.Get(AIndex);
  if (!o) return 0;
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

TgtPDDestination::TgtPDDestination() = default;

TgtPDDestination::TgtPDDestination(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                   TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDDestination::TgtPDDestination(TgtPDDocument* AParentDoc, TgtPDPage* APage,
                                   TgtPageDisplayOptions ADisplayOption, const TgtPDRect* ARect)
    : FPage(APage), FDisplayOption(ADisplayOption) {
  FParentDoc = AParentDoc;
  if (ARect) SetRect(ARect->Left(), ARect->Top(), ARect->Right(), ARect->Bottom());
}

TgtPDDestination::~TgtPDDestination() = default;

TgtPDDocument* TgtPDDestination::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDArray* TgtPDDestination::Array() const {
  return FBaseObject && FBaseObject->IsArray() ? static_cast<TgtPDArray*>(FBaseObject) : nullptr;
}

TgtPDPage* TgtPDDestination::Page() {
  TgtPDArray* array = Array();
  if (!FPage && array && Doc()) {
    // Taken as stored: a page number, or any direct object, names no page.
    const TgtPDBaseObject* ref = array->GetRefObj(0);
    if (ref && ref->IsIndirectRef()) FPage = Doc()->GetPageByIndRef(ref);
  }
  return FPage;
}

TgtPageDisplayOptions TgtPDDestination::DisplayOptions() {
  TgtPDArray* array = Array();
  if (FDisplayOption == None && array) FDisplayOption = DisplayOptionOfName(array->Get(1));
  return FDisplayOption;
}

TgtPDRect* TgtPDDestination::Rect() {
  TgtPDArray* array = Array();
  if (!array || FIsRectSet) return FRect.get();
  auto e = [&](int32_t i) { return DestNumber(*array, i); };
  switch (DisplayOptions()) {
    case FitZoom: SetRect(e(2), e(3), e(4), 0); break;
    case FitAll:
    case FitBoundingBox: SetRect(0, 0, 0, 0); break;
    case FitHeight:
    case FitBoundingBoxHeight: SetRect(0, e(2), 0, 0); break;
    case FitWidth:
    case FitBoundingBoxWidth: SetRect(e(2), 0, 0, 0); break;
    // Array order, as a rectangle array is read.
    case FitRect: SetRect(e(2), e(3), e(4), e(5)); break;
    case None: break;
  }
  return FRect.get();
}

void TgtPDDestination::SetRect(double ALeft, double ATop, double ARight, double ABottom) {
  FRect->SetValues(ALeft, ATop, ARight, ABottom);
  FIsRectSet = true;
}

}  // namespace pdf
