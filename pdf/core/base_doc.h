#pragma once
// The base document: the core of an opened or new PDF file through which
// every object is reached by number. This part holds the object store of
// loaded and created objects.
#include <cstdint>
#include <memory>

#include "pdf/core/collection.h"

namespace pdf {

class TgtPDBaseDoc : public TgtObject {
 public:
  TgtPDBaseDoc() = default;
  ~TgtPDBaseDoc() override;
  TgtPDBaseDoc(const TgtPDBaseDoc&) = delete;
  TgtPDBaseDoc& operator=(const TgtPDBaseDoc&) = delete;

  // The object of that number, owned by the document; nullptr when there is
  // none. The generation is not compared.
  TgtPDBaseObject* GetObject(int32_t ObjectNumber);
  // A new indirect object passes to the collection, made on first use
  // (TgtPDCollection::Add's errors).
  void AddToCollection(TgtPDObjectPtr&& Value);
  // The written flag of the object of that number; false when there is none.
  bool IsObjectWritten(int32_t ObjectNumber);
  // nullptr before the first AddToCollection.
  TgtPDCollection* GetCollection() const { return FCollection.get(); }

 private:
  TgtPDCollection& Collection();

  std::unique_ptr<TgtPDCollection> FCollection;
};

}  // namespace pdf
