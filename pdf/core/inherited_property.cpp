#include "pdf/core/inherited_property.h"

#include "pdf/core/pd_document.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/resource.h"

namespace pdf {

TgtPDInheritedProperty::TgtPDInheritedProperty(TgtPDDocument* AParentDoc, TgtPDBaseObject* ANode,
                                               TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = ANode;
  FParentElement = AParentElement;
}

// The resource view is made only here, so FFreeResource is set whenever
// FResource holds one.
TgtPDInheritedProperty::~TgtPDInheritedProperty() = default;

TgtPDBaseObject* TgtPDInheritedProperty::LookUp(const char* Key) const {
  if (!FBaseObject || !FBaseObject->IsDict()) return nullptr;
  return static_cast<TgtPDDictionary*>(FBaseObject)->LookUp(Key);
}

std::unique_ptr<TgtPDRect> TgtPDInheritedProperty::MakeBox(const char* Key) const {
  TgtPDBaseObject* a = LookUp(Key);
  if (!a || !a->IsArray()) return nullptr;
  return std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(a));
}

TgtPDRect* TgtPDInheritedProperty::GetMediaBox() {
  if (!FMediaBox) FMediaBox = MakeBox("MediaBox");
  return FMediaBox.get();
}

TgtPDRect* TgtPDInheritedProperty::GetCropBox() {
  if (!FCropBox) FCropBox = MakeBox("CropBox");
  return FCropBox.get();
}

TgtPDResource* TgtPDInheritedProperty::GetResource() {
  if (!FResource) {
    TgtPDBaseObject* r = LookUp("Resources");
    if (!r) return nullptr;
    FResource = std::make_unique<TgtPDResource>(static_cast<TgtPDDocument*>(FParentDoc), r, FParentElement);
    FFreeResource = true;
  }
  return FResource.get();
}

int32_t TgtPDInheritedProperty::GetRotate() {
  const TgtPDBaseObject* r = LookUp("Rotate");
  if (r && r->IsInteger()) FRotate = static_cast<int32_t>(static_cast<const TgtPDInteger*>(r)->GetValue());
  return FRotate;
}

TgtPDBaseObject* TgtPDInheritedProperty::GetFormFieldType() { return LookUp("FT"); }

TgtPDBaseObject* TgtPDInheritedProperty::GetFormFieldFlag() { return LookUp("Ff"); }

TgtPDBaseObject* TgtPDInheritedProperty::GetFormFieldValue() {
  if (!FFormFieldValue) FFormFieldValue = LookUp("V");
  return FFormFieldValue;
}

TgtPDBaseObject* TgtPDInheritedProperty::GetFormFiledName() {
  if (!FFormFieldName) FFormFieldName = LookUp("T");
  return FFormFieldName;
}

TgtPDBaseObject* TgtPDInheritedProperty::GetFormFieldDefaultValue() {
  if (TgtPDBaseObject* dv = LookUp("DV")) FFormFieldDefaultValu = dv;
  return FFormFieldDefaultValu;
}

}  // namespace pdf
