#pragma once
// External objects of a content stream: the factory that makes an image, a
// form or a PostScript object from an /XObject entry, and the form XObject
// with its box, matrix, resources and transparency group.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/content/matrix.h"
#include "pdf/core/element.h"
#include "pdf/pages/rect.h"

namespace pdf {

class TgtPDDocument;
class TgtPDResource;
class TgtPDColorSpace;

enum TgtXObjectType : uint8_t { xtImage, xtForm, xtPostScript };

class TgtPDXObject : public TgtPDElement {
 public:
  // ABaseObject: the XObject's stream; AResourceElement: the resource view
  // that lists it, or the appearance view that made it. All borrowed.
  TgtPDXObject(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement, TgtPDBaseObject* ABaseObject);

  // By /Subtype (exact names /Image, /Form, /PS) of a stream's dictionary or
  // of a dictionary; a stream without /Subtype that an appearance view asks
  // for is a form. nullptr for anything else. The caller owns the result.
  static std::unique_ptr<TgtPDXObject> MakeXObject(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement,
                                                   std::string_view ATagName, TgtPDBaseObject* AXObjectDict);

  // Only a form answers one of these true; code that needs the kind reads
  // SubType.
  virtual bool IsImage() const { return false; }
  virtual bool IsForm() const { return false; }
  virtual bool IsPostScript() const { return false; }

  TgtXObjectType SubType() const { return FSubType; }
  void SetSubType(TgtXObjectType Value) { FSubType = Value; }
  const std::string& TagName() const { return FTagName; }
  void SetTagName(std::string Value) { FTagName = std::move(Value); }
  // Exact and case-sensitive.
  bool IsName(std::string_view TagName) const { return FTagName == TagName; }

  TgtPDDocument* Document() const;
  // The stream's dictionary, or nullptr when the base object is no stream.
  TgtPDDictionary* StreamDict() const;

 protected:
  TgtXObjectType FSubType = xtImage;
  std::string FTagName;
};

enum TGrouptype : uint8_t { transparency, none };

// A form's /Group dictionary.
class TgtPDGroup : public TgtPDElement {
 public:
  // Reads /I and /K at once: a boolean sets or clears the flag, anything
  // else leaves it false.
  TgtPDGroup(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement, TgtPDBaseObject* ABaseObject);

  // transparency once /S is the name Transparency; while none, /S is read
  // again at every call.
  TGrouptype GroupSubtype();
  // The group's /CS is not read: the renderer has no use for it.
  TgtPDColorSpace* GroupColorSpace() const { return nullptr; }
  bool IsIsolatedGroup() const { return FIsIsolatedGroup; }
  bool IsKnockoutGroup() const { return FIsKnockoutGroup; }

 private:
  TGrouptype FGroupSubtype = none;
  bool FIsIsolatedGroup = false;
  bool FIsKnockoutGroup = false;
};

class TgtPDForm : public TgtPDXObject {
 public:
  TgtPDForm(TgtPDDocument* AParentDoc, TgtPDElement* AResourceElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDForm() override;

  bool IsForm() const override { return true; }

  // /FormType when an integer, else -1 (looked for again next time).
  int32_t FormType();
  // Over /BBox or /Matrix when an array; nullptr otherwise. Kept.
  TgtPDRect* BBox();
  TgtPDMatrix* Matrix();
  // The form's own /Resources (a view with the form as parent, kept), or
  // the view installed by SetResources; nullptr without either.
  TgtPDResource* Resources();
  // Installs resources that belong to someone else (the view listing a form
  // without /Resources): the form draws with them and does not free them.
  void SetResources(TgtPDResource* Value);
  bool ResourcesInherited() const { return FResourcesInherited; }
  // Over /Group when a dictionary; kept.
  TgtPDGroup* Group();

 private:
  int32_t FFormType = -1;
  std::unique_ptr<TgtPDRect> FBBox;
  std::unique_ptr<TgtPDMatrix> FMatrix;
  std::unique_ptr<TgtPDResource> FOwnResources;
  TgtPDResource* FResources = nullptr;
  bool FResourcesInherited = false;
  std::unique_ptr<TgtPDGroup> FGroup;
};

// A PostScript XObject: recognised, never drawn.
class TgtPDPostScript : public TgtPDXObject {
 public:
  // Keeps only the resource element: neither document nor stream.
  TgtPDPostScript(TgtPDDocument*, TgtPDElement* AResourceElement, TgtPDBaseObject*)
      : TgtPDXObject(nullptr, AResourceElement, nullptr) {}
};

}  // namespace pdf
