#include "pdf/pages/xobject.h"

#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/appearance_stream.h"
#include "pdf/pages/image.h"
#include "pdf/pages/resource.h"

namespace pdf {

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) {
  return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr;
}

}  // namespace

TgtPDXObject::TgtPDXObject(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement,
                           TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AResourceElement;
  FBaseObject = ABaseObject;
}

TgtPDDocument* TgtPDXObject::Document() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDXObject::StreamDict() const {
  return FBaseObject && FBaseObject->IsStream() ? static_cast<TgtPDStream*>(FBaseObject)->GetDict() : nullptr;
}

std::unique_ptr<TgtPDXObject> TgtPDXObject::MakeXObject(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement,
                                                        std::string_view ATagName, TgtPDBaseObject* AXObjectDict) {
  const TgtPDDictionary* dict = nullptr;
  if (AXObjectDict && AXObjectDict->IsStream()) dict = static_cast<TgtPDStream*>(AXObjectDict)->GetDict();
  else if (AXObjectDict && AXObjectDict->IsDict()) dict = static_cast<TgtPDDictionary*>(AXObjectDict);
  const TgtPDBaseObject* subtype = dict ? dict->LookUp("Subtype") : nullptr;
  std::unique_ptr<TgtPDXObject> x;
  if (!subtype && dynamic_cast<TgtPDAppearanceStream*>(AResourceElement)) {
    x = std::make_unique<TgtPDForm>(AParentDoc, AResourceElement, AXObjectDict);
    x->SetSubType(xtForm);
    return x;
  }
  if (!subtype || !subtype->IsName()) return nullptr;
  const std::string& name = static_cast<const TgtPDName*>(subtype)->GetValue();
  if (name == "Image") {
    x = std::make_unique<TgtPDImage>(AParentDoc, AResourceElement, AXObjectDict);
    x->SetSubType(xtImage);
  } else if (name == "Form") {
    x = std::make_unique<TgtPDForm>(AParentDoc, AResourceElement, AXObjectDict);
    x->SetSubType(xtForm);
  } else if (name == "PS") {
    x = std::make_unique<TgtPDPostScript>(AParentDoc, AResourceElement, AXObjectDict);
    x->SetSubType(xtPostScript);
  } else {
    return nullptr;
  }
  x->SetTagName(std::string(ATagName));
  return x;
}

// ---- group ------------------------------------------------------------------

TgtPDGroup::TgtPDGroup(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement, TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AResourceElement;
  FBaseObject = ABaseObject;
  const TgtPDDictionary* d = AsDict(ABaseObject);
  const auto flag = [d](const char* key) {
    const TgtPDBaseObject* o = d ? d->LookUp(key) : nullptr;
    return o && o->IsBoolean() && static_cast<const TgtPDBoolean*>(o)->GetValue();
  };
  FIsIsolatedGroup = flag("I");
  FIsKnockoutGroup = flag("K");
}

TGrouptype TgtPDGroup::GroupSubtype() {
  if (FGroupSubtype == none) {
    const TgtPDDictionary* d = AsDict(FBaseObject);
    const TgtPDBaseObject* s = d ? d->LookUp("S") : nullptr;
    if (s && s->IsName() && static_cast<const TgtPDName*>(s)->GetValue() == "Transparency")
      FGroupSubtype = transparency;
  }
  return FGroupSubtype;
}

// ---- form -------------------------------------------------------------------

TgtPDForm::TgtPDForm(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement, TgtPDBaseObject* ABaseObject)
    : TgtPDXObject(AParentDoc, AResourceElement, ABaseObject) {
  FSubType = xtForm;
}

TgtPDForm::~TgtPDForm() = default;

int32_t TgtPDForm::FormType() {
  if (FFormType != -1) return FFormType;
  const TgtPDDictionary* d = StreamDict();
  const TgtPDBaseObject* o = d ? d->LookUp("FormType") : nullptr;
  if (o && o->IsInteger()) {
    const int64_t v = static_cast<const TgtPDInteger*>(o)->GetValue();
    FFormType = v < INT32_MIN || v > INT32_MAX ? -1 : static_cast<int32_t>(v);
  }
  return FFormType;
}

TgtPDRect* TgtPDForm::BBox() {
  if (!FBBox) {
    const TgtPDDictionary* d = StreamDict();
    TgtPDBaseObject* o = d ? d->LookUp("BBox") : nullptr;
    if (o && o->IsArray()) FBBox = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(o));
  }
  return FBBox.get();
}

TgtPDMatrix* TgtPDForm::Matrix() {
  if (!FMatrix) {
    const TgtPDDictionary* d = StreamDict();
    const TgtPDBaseObject* o = d ? d->LookUp("Matrix") : nullptr;
    if (o && o->IsArray()) FMatrix = std::make_unique<TgtPDMatrix>(o);
  }
  return FMatrix.get();
}

TgtPDResource* TgtPDForm::Resources() {
  if (!FResources) {
    const TgtPDDictionary* d = StreamDict();
    TgtPDBaseObject* o = d ? d->LookUp("Resources") : nullptr;
    if (o) {
      FOwnResources = std::make_unique<TgtPDResource>(Document(), o, this);
      FResources = FOwnResources.get();
    }
  }
  return FResources;
}

void TgtPDForm::SetResources(TgtPDResource* Value) {
  FOwnResources.reset();
  FResources = Value;
  FResourcesInherited = true;
}

TgtPDGroup* TgtPDForm::Group() {
  if (!FGroup) {
    const TgtPDDictionary* d = StreamDict();
    TgtPDBaseObject* o = d ? d->LookUp("Group") : nullptr;
    if (o && o->IsDict()) FGroup = std::make_unique<TgtPDGroup>(Document(), FParentElement, o);
  }
  return FGroup.get();
}

}  // namespace pdf
