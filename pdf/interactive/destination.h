#pragma once
// The view over an explicit destination: a page, a view kind and the
// numbers that go with it. Links and outline items make one over a
// destination array; actions fill one from their /D; new links, outline
// items and actions get one with given values. Named destinations are not
// resolved here.
#include <cstdint>
#include <memory>

#include "pdf/core/element.h"
#include "pdf/pages/rect.h"

namespace pdf {

class TgtPDDocument;
class TgtPDPage;

// In the order of the view names "XYZ", "Fit", "FitH", "FitV", "FitR",
// "FitB", "FitBH", "FitBV".
// Scoped: None would clash with the other kinds of this namespace.
enum class TgtPageDisplayOptions : uint8_t {
  None,
  FitZoom,
  FitAll,
  FitHeight,
  FitWidth,
  FitRect,
  FitBoundingBox,
  FitBoundingBoxHeight,
  FitBoundingBoxWidth,
};

// The kind a view name stands for; None for any other name or object.
TgtPageDisplayOptions DisplayOptionOfName(const TgtPDBaseObject* AName);

class TgtPDDestination : public TgtPDElement {
 public:
  // An empty destination: no array, no page, None, edges -1.
  TgtPDDestination();
  // Over a destination array (anything else is read as no array); nothing
  // is read yet. The three stay their owners'.
  TgtPDDestination(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  // Given values; ARect's edges are copied and count as filled, without
  // ARect the edges stay -1 and unfilled.
  TgtPDDestination(TgtPDDocument* AParentDoc, TgtPDPage* APage, TgtPageDisplayOptions ADisplayOption,
                   const TgtPDRect* ARect);
  ~TgtPDDestination() override;

  // Element 0 looked up in the page tree by its object number; a page
  // number or a reference to no page gives nullptr and is looked up again
  // at the next read. Writing only stores the page.
  TgtPDPage* Page();
  void SetPage(TgtPDPage* Value) { FPage = Value; }
  // Element 1's name while the kind is None; an unknown name stays None and
  // is read again next time.
  TgtPageDisplayOptions DisplayOptions();
  void SetDisplayOptions(TgtPageDisplayOptions Value) { FDisplayOption = Value; }
  // Filled once from the array by the view kind, "FitR" in array order
  // (Left, Top, Right, Bottom); a null, missing or non-number element reads
  // 0. Under None the edges stay -1 and nothing counts as filled.
  TgtPDRect* Rect();
  // Sets the four edges and counts them as filled (actions fill their
  // destination from /D this way).
  void SetRect(double ALeft, double ATop, double ARight, double ABottom);
  bool IsRectSet() const { return FIsRectSet; }

 private:
  TgtPDDocument* Doc() const;
  TgtPDArray* Array() const;

  TgtPDPage* FPage = nullptr;
  TgtPageDisplayOptions FDisplayOption = TgtPageDisplayOptions::None;
  std::unique_ptr<TgtPDRect> FRect = std::make_unique<TgtPDRect>();
  bool FIsRectSet = false;
};

// Element i of a destination array as a number: an integer or a real its
// value, anything else (null, missing) 0.
double DestNumber(const TgtPDArray& AArray, int32_t AIndex);

}  // namespace pdf
