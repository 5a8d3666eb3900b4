#pragma once
// The base of the typed views over PDF objects (catalog, page tree, page,
// outline item, information, annotation, field). A view reads lazily, owns
// the views it creates and writes its state back in Update. Destroying it
// releases neither its object, its document nor its parent element.
#include "pdf/core/objects.h"

namespace pdf {

class TgtPDElement : public TgtObject {
 public:
  TgtPDElement() = default;
  TgtPDElement(const TgtPDElement&) = delete;
  TgtPDElement& operator=(const TgtPDElement&) = delete;

  // Writes the view's state back into its base object; derived views call
  // the inherited Update first. The base does nothing.
  virtual void Update() {}

  // A view that let go of its object (a page nobody holds) reads it again.
  TgtPDBaseObject* BaseObject() const { return FBaseObject ? FBaseObject : Reread(); }
  TgtObject* ParentDoc() const { return FParentDoc; }
  TgtPDElement* ParentElement() const { return FParentElement; }
  bool Changed() const { return FIsChanged; }

 protected:
  // The base object read again after the view let go of it; views that
  // never let go have nothing to read.
  virtual TgtPDBaseObject* Reread() const { return nullptr; }

  TgtPDBaseObject* FBaseObject = nullptr;
  TgtObject* FParentDoc = nullptr;
  TgtPDElement* FParentElement = nullptr;
  bool FIsChanged = false;
};

}  // namespace pdf
