#pragma once
// A list of wide texts, each with an optional object that the list may own;
// saved as UTF-16LE or as ANSI lines.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/object.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtWideStringList : public TgtObject {
 public:
  explicit TgtWideStringList(bool AOwnsObjects = true) : FOwnsObject(AOwnsObjects) {}
  ~TgtWideStringList() override;
  TgtWideStringList(const TgtWideStringList&) = delete;
  TgtWideStringList& operator=(const TgtWideStringList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool OwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool Value) { FOwnsObject = Value; }

  int32_t Add(const std::u16string& S) { return AddObject(S, nullptr); }
  int32_t AddObject(const std::u16string& S, TgtObject* AObject);
  // Below Count the items from Index on move up; above Count empty items fill
  // the gap; a negative Index does nothing.
  void Insert(int32_t Index, const std::u16string& S);
  // Outside the list nothing happens.
  void Delete(int32_t Index);
  void Clear();

  // Empty text, or no object, outside the list.
  std::u16string Get(int32_t Index) const;
  TgtObject* GetObject(int32_t Index) const;
  // Replaces below Count, appends at Count, ignores other positions.
  void Put(int32_t Index, const std::u16string& S);

  // Exact comparison of code units; -1 when absent.
  int32_t IndexOf(const std::u16string& S) const;
  // A to Z compared without regard to case.
  int32_t IndexOfIgnoreCase(const std::u16string& S) const;
  // Exchanges text and object when both positions are inside.
  void Swap(int32_t Index1, int32_t Index2);

  // A quicksort over positions; the comparison always sees the items' current
  // positions. Not stable.
  using TCompare = std::function<int(TgtWideStringList& List, int32_t Index1, int32_t Index2)>;
  void CustomSort(const TCompare& Compare);

  // Each item as UTF-16LE code units and CR LF, no byte-order mark.
  void SaveToFile(const std::u16string& FileName);
  void SaveToStream(rtl::Stream& Stream);
  // Each item in the system code page and CR LF.
  void SaveToStreamA(rtl::Stream& Stream);

 private:
  struct Item {
    std::u16string text;
    TgtObject* object = nullptr;
  };
  void QuickSort(int32_t L, int32_t R, const TCompare& Compare);
  void FreeObject(TgtObject* object) {
    if (FOwnsObject) delete object;
  }

  std::vector<Item> FItems;
  bool FOwnsObject;
};

}  // namespace pdf
