#include "pdf/pages/appearance_stream.h"

#include "pdf/core/pd_document.h"

namespace pdf {

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) {
  return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr;
}

bool NameIs(const TgtPDBaseObject* o, std::string_view name) {
  return o && o->IsName() && static_cast<const TgtPDName*>(o)->GetValue() == name;
}

}  // namespace

TgtPDAppearanceStream::TgtPDAppearanceStream(TgtPDDocument* aParentDoc, TgtPDBaseObject* annotBaseObject,
                                             std::string Value)
    : FValue(std::move(Value)) {
  FParentDoc = aParentDoc;
  FBaseObject = annotBaseObject;
}

TgtPDAppearanceStream::~TgtPDAppearanceStream() = default;

TgtPDDictionary* TgtPDAppearanceStream::Annotation() const { return AsDict(FBaseObject); }

TgtPDRect* TgtPDAppearanceStream::DestRect() {
  if (!FDestRect) {
    const TgtPDDictionary* annot = Annotation();
    TgtPDBaseObject* r = annot ? annot->LookUp("Rect") : nullptr;
    if (r && r->IsArray()) FDestRect = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(r));
  }
  if (FDestRect && FDestRect->Left() > FDestRect->Right()) {
    const double left = FDestRect->Left();
    FDestRect->SetLeft(FDestRect->Right());
    FDestRect->SetRight(left);
  }
  return FDestRect.get();
}

TgtPDBaseObject* TgtPDAppearanceStream::FromAP(TgtPDBaseObject* ap, const TgtPDDictionary& stateSource) {
  const TgtPDDictionary* apDict = AsDict(ap);
  TgtPDBaseObject* normal = apDict ? apDict->LookUp("N") : nullptr;
  const TgtPDDictionary* states = AsDict(normal);
  if (!states) return normal;
  if (FValue.empty()) {
    const TgtPDBaseObject* as = stateSource.LookUp("AS");
    if (as && as->IsName()) FValue = static_cast<const TgtPDName*>(as)->GetValue();
  }
  TgtPDBaseObject* chosen = FValue.empty() ? nullptr : states->LookUp(FValue);
  return chosen ? chosen : states->LookUp("Off");
}

TgtPDXObject* TgtPDAppearanceStream::FormXObject() {
  if (FLookedUp) return FXObject.get();
  FLookedUp = true;
  const TgtPDDictionary* annot = Annotation();
  if (!annot) return nullptr;
  TgtPDBaseObject* appearance = nullptr;
  if (TgtPDBaseObject* ap = annot->LookUp("AP")) {
    appearance = FromAP(ap, *annot);
  } else if (NameIs(annot->LookUp("Subtype"), "Widget")) {
    auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
    const bool generated = doc && doc->BaseDoc() && doc->BaseDoc()->GetNeedAppearance();
    const TgtPDDictionary* parent = AsDict(annot->LookUp("Parent"));
    // The state stays the widget's own: its /AS picks the parent's stream.
    if (!generated && parent) appearance = FromAP(parent->LookUp("AP"), *annot);
  }
  if (appearance) FXObject = TgtPDXObject::MakeXObject(static_cast<TgtPDDocument*>(FParentDoc), this, "", appearance);
  return FXObject.get();
}

}  // namespace pdf
