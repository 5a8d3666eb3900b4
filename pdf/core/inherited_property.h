#pragma once
// The view over one node of the page tree or of a form-field tree that
// answers which inheritable attributes the node itself defines: /MediaBox,
// /CropBox, /Resources and /Rotate for pages, /FT, /Ff, /V, /DV and /T for
// fields. It never looks above its own node (callers climb the chain of
// holders through ParentElement) and never writes to the node.
#include <cstdint>
#include <memory>

#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;
class TgtPDRect;
class TgtPDResource;

class TgtPDInheritedProperty : public TgtPDElement {
 public:
  // ANode: the node dictionary; AParentElement: the holder of the parent
  // node, or the tree. All three stay their owners'.
  TgtPDInheritedProperty(TgtPDDocument* AParentDoc, TgtPDBaseObject* ANode, TgtPDElement* AParentElement);
  // Frees the resource view it made and both rectangles, nothing else.
  ~TgtPDInheritedProperty() override;

  // One per page and per node: from the objects' pool.
  static void* operator new(std::size_t size) { return TgtPDBaseObject::operator new(size); }
  static void operator delete(void* p, std::size_t size) noexcept { TgtPDBaseObject::operator delete(p, size); }

  // The node's box, made on the first call that finds an array and kept;
  // nullptr (nothing made) while the node has none.
  TgtPDRect* GetMediaBox();
  TgtPDRect* GetCropBox();
  // The node's /Resources view, made once over (document, resources, this
  // holder's parent element); nullptr while the node has none.
  TgtPDResource* GetResource();
  // The last integer /Rotate read (0 until one is read): a missing or
  // non-integer /Rotate leaves it.
  int32_t GetRotate();
  // Looked up on every call.
  TgtPDBaseObject* GetFormFieldType();
  TgtPDBaseObject* GetFormFieldFlag();
  // Looked up until found, then kept.
  TgtPDBaseObject* GetFormFieldValue();
  TgtPDBaseObject* GetFormFiledName();
  // Looked up on every call; a value found replaces the kept one, which is
  // returned.
  TgtPDBaseObject* GetFormFieldDefaultValue();

 private:
  TgtPDBaseObject* LookUp(const char* Key) const;
  std::unique_ptr<TgtPDRect> MakeBox(const char* Key) const;

  TgtPDBaseObject* FRef = nullptr;
  bool FFreeResource = false;
  std::unique_ptr<TgtPDResource> FResource;
  std::unique_ptr<TgtPDRect> FMediaBox, FCropBox;
  int32_t FRotate = 0;
  TgtPDBaseObject* FFormFieldValue = nullptr;
  TgtPDBaseObject* FFormFieldDefaultValu = nullptr;
  TgtPDBaseObject* FFormFieldName = nullptr;
};

}  // namespace pdf
