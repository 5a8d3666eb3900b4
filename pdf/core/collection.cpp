#include "pdf/core/collection.h"

#include <algorithm>

#include "pdf/core/exceptions.h"

namespace pdf {

TgtPDCollection::~TgtPDCollection() {
  for (auto& [number, object] : slots_) delete object;
}

void TgtPDCollection::Add(TgtPDObjectPtr&& Value) {
  if (!Value) throw ExInvalidObject();
  const int32_t number = Value->GetObjNumber();
  // A direct object has no slot: as an unsigned number it would grow the
  // capacity without end.
  if (number < 0) throw ExInvalidObject();
  const auto found = slots_.find(number);
  if (found != slots_.end() && found->second != Value.get()) throw ExInvalidObject();
  while (number >= capacity_) capacity_ += std::max<int64_t>(capacity_ / 4, 1);
  if (found == slots_.end()) slots_.emplace(number, Value.get());
  Value.release();
}

TgtPDBaseObject* TgtPDCollection::GetObject(int32_t ObjectNumber) const {
  if (ObjectNumber < 0 || ObjectNumber >= capacity_) return nullptr;
  const auto found = slots_.find(ObjectNumber);
  return found == slots_.end() ? nullptr : found->second;
}

TgtPDObjectPtr TgtPDCollection::Extract(int32_t ObjectNumber) {
  const auto found = slots_.find(ObjectNumber);
  if (found == slots_.end()) return nullptr;
  TgtPDObjectPtr object(found->second);
  slots_.erase(found);
  return object;
}

}  // namespace pdf
