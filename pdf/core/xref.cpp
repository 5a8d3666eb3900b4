#include "pdf/core/xref.h"

namespace pdf {

TgtPDXRefEntry* TgtPDXRef::GetEntry(int32_t Index) {
  return Index >= 0 && Index < GetSize() ? &FEntries[static_cast<size_t>(Index)] : nullptr;
}

bool TgtPDXRef::IsEntryFree(int32_t Index) const {
  return Index >= 0 && Index < GetSize() && FEntries[static_cast<size_t>(Index)].GetEntryType() == xeFree;
}

void TgtPDXRef::AddDefaultEntries(int32_t TillCount) {
  if (TillCount > GetSize()) FEntries.resize(static_cast<size_t>(TillCount));
}

void TgtPDXRef::SetEntry(int32_t Index, const TgtPDXRefEntry& Value) {
  if (Index < 0) return;
  if (Index >= GetSize()) FEntries.resize(static_cast<size_t>(Index) + 512);
  FEntries[static_cast<size_t>(Index)] = Value;
  FChanged = true;
}

}  // namespace pdf
