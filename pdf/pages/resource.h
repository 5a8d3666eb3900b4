#pragma once
// The view of a /Resources dictionary: its sub-dictionaries by kind and new
// resource names for content the program writes. The typed lists of fonts,
// XObjects, colour spaces, graphics states, patterns and shadings are added
// by the classes that build their entries.
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;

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
  // Nothing of its own until typed lists are kept.
  void Update() override {}
};

}  // namespace pdf
