#pragma once
// Which thumbnail image object a page can share with an earlier page: per
// image resource index, the objects written from it and the settings each
// was written with.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pdfwriter {

// Item: a thumbnail record with `IndexNo` (the image resource index) and
// `bool IsEqual(const Item&) const` (the settings that make two objects alike).
template <class Item>
class ThumbnailReuseList {
 public:
  // The number of an object written for the probe's resource with equal
  // settings, when one of the earlier pages (null: no thumbnail) shows that
  // resource; 0 otherwise.
  int32_t Find(const std::vector<const Item*>& earlierPages, const Item& probe) const {
    if (probe.IndexNo < 0 || static_cast<size_t>(probe.IndexNo) >= lists_.size()) return 0;
    for (const Item* page : earlierPages) {
      if (!page || page->IndexNo != probe.IndexNo) continue;
      for (const auto& [number, item] : lists_[probe.IndexNo])
        if (item->IsEqual(probe)) return number;
    }
    return 0;
  }
  // Records an object written under `number` from the item's resource.
  void Add(int32_t number, std::unique_ptr<Item> item) {
    if (item->IndexNo < 0) return;
    const auto index = static_cast<size_t>(item->IndexNo);
    if (lists_.size() <= index) lists_.resize(index + 1);
    lists_[index].emplace_back(number, std::move(item));
  }
  void Clear() { lists_.clear(); }

 private:
  std::vector<std::vector<std::pair<int32_t, std::unique_ptr<Item>>>> lists_;
};

}  // namespace pdfwriter
