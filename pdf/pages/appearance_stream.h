#pragma once
// The appearance of an annotation or widget in one state: the form XObject
// that shows it, found through /AP /N (or, for a widget without /AP, through
// its parent field's), and the rectangle it is drawn into.
#include <memory>
#include <string>

#include "pdf/core/element.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/xobject.h"

namespace pdf {

class TgtPDDocument;

class TgtPDAppearanceStream : public TgtPDElement {
 public:
  // annotBaseObject: the annotation dictionary (borrowed); Value: the state
  // asked for, empty for the annotation's own /AS.
  TgtPDAppearanceStream(TgtPDDocument* aParentDoc, TgtPDBaseObject* annotBaseObject, std::string Value);
  ~TgtPDAppearanceStream() override;

  // Over /Rect when an array (nullptr otherwise), read once; a Left beyond
  // Right is swapped with it, which writes both into /Rect.
  TgtPDRect* DestRect();
  // /N of the state (else /N /Off) when /N is a dictionary of states, else
  // /N itself; a widget without /AP takes its /Parent's /AP unless the
  // document asks for generated appearances. Made once (a stream without
  // /Subtype is a form) and owned here; nullptr when there is none.
  TgtPDXObject* FormXObject();
  // The state asked for, or the /AS read by FormXObject.
  const std::string& Value() const { return FValue; }

 private:
  TgtPDDictionary* Annotation() const;
  // The appearance in the /AP dictionary ap for the current state.
  TgtPDBaseObject* FromAP(TgtPDBaseObject* ap, const TgtPDDictionary& stateSource);

  std::unique_ptr<TgtPDRect> FDestRect;
  std::unique_ptr<TgtPDXObject> FXObject;
  std::string FValue;
  bool FLookedUp = false;
};

}  // namespace pdf
