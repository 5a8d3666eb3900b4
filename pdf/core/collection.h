#pragma once
// The store in which a document keeps the objects it has loaded or created,
// by object number. It owns them. Storage is sparse: the capacity is a
// number that grows by a quarter, not an allocation.
#include <cstdint>
#include <unordered_map>

#include "pdf/core/objects.h"

namespace pdf {

class TgtPDBaseDoc;

class TgtPDCollection : public TgtObject {
 public:
  TgtPDCollection(TgtPDBaseDoc* ParentDoc, int64_t Capacity) : FParentDoc(ParentDoc), capacity_(Capacity) {}
  ~TgtPDCollection() override;
  TgtPDCollection(const TgtPDCollection&) = delete;
  TgtPDCollection& operator=(const TgtPDCollection&) = delete;

  // Stores Value under its object number, growing the capacity by a quarter
  // (at least 1) until the number fits. Raises ExInvalidObject "Invalid
  // Object" for no object, a direct object, or a number whose slot holds
  // another object; Value then stays with the caller.
  void Add(TgtPDObjectPtr&& Value);
  // nullptr when the slot is empty or the number is outside the capacity.
  TgtPDBaseObject* GetObject(int32_t ObjectNumber) const;
  // Takes the object out of its slot and gives it to the caller.
  TgtPDObjectPtr Extract(int32_t ObjectNumber);
  int64_t Capacity() const { return capacity_; }
  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }

 private:
  TgtPDBaseDoc* FParentDoc;
  int64_t capacity_;
  std::unordered_map<int32_t, TgtPDBaseObject*> slots_;
};

}  // namespace pdf
