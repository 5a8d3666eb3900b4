#include "pdf/core/base_doc.h"

namespace pdf {

TgtPDBaseDoc::~TgtPDBaseDoc() = default;

TgtPDCollection& TgtPDBaseDoc::Collection() {
  // Without a reader there is no cross-reference size to start from.
  if (!FCollection) FCollection = std::make_unique<TgtPDCollection>(this, 0);
  return *FCollection;
}

TgtPDBaseObject* TgtPDBaseDoc::GetObject(int32_t ObjectNumber) {
  if (!FCollection) return nullptr;
  TgtPDBaseObject* object = FCollection->GetObject(ObjectNumber);
  if (object && object->IsError()) {
    FCollection->Extract(ObjectNumber);  // an error object found there is freed
    return nullptr;
  }
  return object;
}

void TgtPDBaseDoc::AddToCollection(TgtPDObjectPtr&& Value) { Collection().Add(std::move(Value)); }

bool TgtPDBaseDoc::IsObjectWritten(int32_t ObjectNumber) {
  const TgtPDBaseObject* object = FCollection ? FCollection->GetObject(ObjectNumber) : nullptr;
  return object && object->IsWritten();
}

}  // namespace pdf
