#include "richtext/import/rtf_tables.h"

#include "platform/rtl/lists.h"

namespace richtext {

TRVRTFStyleSheetEntry& TRVRTFStyleSheet::Add() {
  entries_.push_back(std::make_unique<TRVRTFStyleSheetEntry>());
  index_.Added(entries_.back()->Number, Count() - 1);
  return *entries_.back();
}

void TRVRTFStyleSheet::SetNumber(int i, int32_t number) {
  int32_t old = (*this)[i].Number;
  (*this)[i].Number = number;
  index_.Renumbered(*this, i, old, number, [](const TRVRTFStyleSheetEntry& e) { return e.Number; });
}

void TRVRTFStyleSheet::Clear() {
  index_.Clear();
  entries_.clear();
  lastPara_ = lastChar_ = -1;
}

int TRVRTFStyleSheet::GetEntry(int32_t number) const {
  if (number < 0) return -1;
  return index_.Find(number);
}

int TRVRTFStyleSheet::Cached(int32_t number, int& last) {
  if (last >= 0 && last < Count() && (*this)[last].Number == number) return last;
  last = GetEntry(number);
  return last;
}

void TRVRTFStyleSheet::CalculateLinks() {
  for (auto& e : entries_) {
    std::u16string& n = e->Name;
    size_t b = n.find_first_not_of(u' ');
    n = b == std::u16string::npos ? std::u16string() : n.substr(b, n.find_last_not_of(u' ') - b + 1);
    e->LinkIndex = GetEntry(e->LinkNumber);
    e->BasedOnIndex = GetEntry(e->BasedOnNumber);
    e->NextIndex = GetEntry(e->NextNumber);
  }
}

TRVRTFListLevel97& TRVRTFList97::Items(int i) {
  if (i < 0 || (i >= Count() && (i >= kMaxLevels || levels_.empty()))) rtl::ThrowListIndexError(i);
  while (Count() <= i) {
    const TRVRTFListLevel97& last = *levels_.back();
    auto copy = std::make_unique<TRVRTFListLevel97>(last);
    copy->LeftIndentTw = last.LeftIndentTw + 720;
    copy->IndentsUpdated = false;
    levels_.push_back(std::move(copy));
  }
  return *levels_[static_cast<size_t>(i)];
}

TRVRTFListLevel97& TRVRTFList97::AddLevel() {
  levels_.push_back(std::make_unique<TRVRTFListLevel97>());
  return *levels_.back();
}

TRVRTFList97& TRVRTFListTable97::Add() {
  lists_.push_back(std::make_unique<TRVRTFList97>());
  index_.Added(lists_.back()->Id, Count() - 1);
  return *lists_.back();
}

void TRVRTFListTable97::Clear() {
  index_.Clear();
  lists_.clear();
}

void TRVRTFListTable97::SetId(int i, int32_t id) {
  int32_t old = (*this)[i].Id;
  (*this)[i].Id = id;
  index_.Renumbered(*this, i, old, id, [](const TRVRTFList97& l) { return l.Id; });
}

int TRVRTFListTable97::FindList(int32_t id) const {
  return index_.Find(id);
}

TRVRTFListOverrideLevel97& TRVRTFListOverride97::AddNew() {
  levels_.push_back(std::make_unique<TRVRTFListOverrideLevel97>());
  return *levels_.back();
}

TRVRTFListOverride97& TRVRTFListOverrideTable97::Add() {
  overrides_.push_back(std::make_unique<TRVRTFListOverride97>());
  index_.Added(overrides_.back()->Number, Count() - 1);
  return *overrides_.back();
}

void TRVRTFListOverrideTable97::Clear() {
  index_.Clear();
  overrides_.clear();
}

void TRVRTFListOverrideTable97::SetNumber(int i, int32_t number) {
  int32_t old = (*this)[i].Number;
  (*this)[i].Number = number;
  index_.Renumbered(*this, i, old, number, [](const TRVRTFListOverride97& o) { return o.Number; });
}

int TRVRTFListOverrideTable97::FindListOverride(int32_t number) const {
  return index_.Find(number);
}

}  // namespace richtext
