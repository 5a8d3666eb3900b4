#pragma once
// The view of a /Resources dictionary: its sub-dictionaries by kind, the
// typed list of its XObjects and new resource names for content the program
// writes. The typed lists of fonts, colour spaces, graphics states, patterns
// and shadings are added by the classes that build their entries.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;
class TgtPDXObject;

enum TgtPDResourceType : uint8_t {
  resExtGState,
  resColorSpace,
  resPattern,
  resShading,
  resXObject,
  resFont,
  resProcSet,
  resProperties,
};

// The key of a kind's sub-dictionary ("ExtGState", "Font", ...).
const char* ResourceKey(TgtPDResourceType ResourceType);

class TgtPDResource : public TgtPDElement {
 public:
  // AResources: the /Resources dictionary (nullptr for none); it stays its
  // owner's, as do the document and the parent element.
  TgtPDResource(TgtPDDocument* AParentDoc, TgtPDBaseObject* AResources, TgtPDElement* AParentElement);
  ~TgtPDResource() override;

  TgtPDDictionary* Dictionary() const;
  // The sub-dictionary of that kind (references resolved); nullptr when it
  // is absent or not a dictionary. With ACreate an absent one is added as an
  // empty direct dictionary; a present value of another kind is left alone.
  TgtPDDictionary* GetSubDictionary(TgtPDResourceType ResourceType, bool ACreate = false);
  // The kind's prefix ("QRGS", "QRCS", "QRPtrn", "QRShd", "QRXbj", "QRFnt",
  // "QRProS", "QRProp") followed by the digits of a random number in
  // 0..2147483646. A name already in the kind's sub-dictionary is drawn
  // again.
  std::string GetResourceName(TgtPDResourceType ResourceType);
  // The XObject list, loaded on first use from /XObject (when a
  // dictionary) in its order: one entry per value that makes an image, form
  // or PostScript object, tagged with its key. A form without /Resources of
  // its own draws with this view's. Lookups lend the entry, by exact tag or
  // by 0-based index; nullptr when there is none.
  TgtPDXObject* LookUpXObject(std::string_view Name);
  TgtPDXObject* GetXObject(int32_t Index);
  int32_t XObjectCount();
  // The index of AXObject when this very object is listed; otherwise the
  // list takes it over and the new index is returned.
  int32_t AddXObject(TgtPDXObject* AXObject);
  // The typed entry for an object just entered under Name in /XObject: it
  // takes the place of a listed entry of that name (which is freed), else
  // it is appended. Objects of no XObject kind are not listed.
  void EnterXObject(const std::string& Name, TgtPDBaseObject* AObject);

  // Nothing of its own: the XObject list needs no writing back.
  void Update() override {}

 private:
  void LoadXObjects();

  std::vector<std::unique_ptr<TgtPDXObject>> FXObjectList;
  bool FXObjectsLoaded = false;
};

}  // namespace pdf
