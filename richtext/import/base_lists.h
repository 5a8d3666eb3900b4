#pragma once
// The containers the rich-text engine builds on: an owning object list, a list
// of 32-bit integers, a colour list without duplicates and a memory stream
// that grows in 256 KB steps.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace richtext {

// Owns its objects: Delete and Clear free them (Clear from the first to the
// last), destruction clears.
template <class T>
class TRVList : public rtl::ObjectList<T> {
 public:
  TRVList() : rtl::ObjectList<T>(true) {}

  // Removes the slot at index without freeing its object.
  void DeleteAsPointer(int index) {
    (void)this->Items(index);  // raises ListError for a bad index, before ownership changes
    this->SetOwnsObjects(false);
    this->Delete(index);
    this->SetOwnsObjects(true);
  }
  // Orders the slots by the objects' addresses.
  void SortPointers() { this->Sort(std::less<T*>()); }
  // Binary search in a list sorted by compare(list item, findThis): the
  // index of an item comparing equal, else -1.
  template <class Compare>
  int Find(const T* findThis, Compare compare) const {
    int lo = 0, hi = this->Count() - 1;
    while (hi >= lo) {
      int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2);
      int c = compare(this->Items(mid), findThis);
      if (c < 0) lo = mid + 1;
      else if (c > 0) hi = mid - 1;
      else return mid;
    }
    return -1;
  }
};

class TRVIntegerList {
 public:
  TRVIntegerList() = default;
  static TRVIntegerList CreateEx(int count, int32_t value);
  static TRVIntegerList CreateCopy(const TRVIntegerList& source) { return source; }
  virtual ~TRVIntegerList() = default;
  TRVIntegerList(const TRVIntegerList&) = default;
  TRVIntegerList& operator=(const TRVIntegerList&) = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Element access raises ListError for an index outside the list.
  int32_t ItemAt(int index) const;
  void PutAt(int index, int32_t value);
  int32_t operator[](int index) const { return ItemAt(index); }
  int Add(int32_t value);
  void Insert(int index, int32_t value);
  void Delete(int index);
  void Clear() { items_.clear(); }
  void Assign(const TRVIntegerList& source) { items_ = source.items_; }

  // The index of the first element equal to value; appended when none is.
  int AddUnique(int32_t value);
  bool IsIdentityMap() const;
  // map[self[i]] = i for every i; map must already be long enough (a value
  // outside it raises ListError).
  void FillReverseMap(TRVIntegerList& map) const;
  void InitWith(int32_t value, int count);
  void Fill(int32_t value);
  void Sort();
  bool AreAllEqualTo(int32_t value) const;

  // The count, then each element, as 32-bit little-endian integers.
  void SaveToStream(rtl::Stream& stream) const;
  // A count that is negative or larger than the stream can hold raises
  // ReadError and leaves the list empty: nothing is reserved on its word.
  void LoadFromStream(rtl::Stream& stream);

  const std::vector<int32_t>& Items() const { return items_; }

 private:
  std::vector<int32_t> items_;
};

// Colours without duplicates and without clNone.
class TRVColorList : public TRVIntegerList {
 public:
  static constexpr int32_t kNone = 0x1FFFFFFF;  // clNone
  void AddUnique(int32_t value);
};

// A memory stream that reserves in steps of 256 KB, so that many small
// writes move the bytes seldom. Position may lie beyond the size (or before
// 0, through Seek): reading and writing there do nothing.
class TRVMemoryStream : public rtl::Stream {
 public:
  static constexpr int64_t kMemoryDelta = 262144;

  TRVMemoryStream() = default;
  ~TRVMemoryStream() override { Clear(); }
  TRVMemoryStream(const TRVMemoryStream&) = delete;
  TRVMemoryStream& operator=(const TRVMemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // No bound check: the new position is what the origin and offset give.
  int64_t Seek(int64_t offset, rtl::SeekOrigin origin) override;
  int64_t Size() override { return size_; }
  // Raises StreamError "Out of memory while expanding memory stream" when
  // the block cannot grow; the stream is then unchanged.
  void SetSize(int64_t newSize) override;

  void Clear();
  int64_t Capacity() const { return capacity_; }
  char* Memory() { return memory_; }
  const char* Memory() const { return memory_; }

  // The whole source from its start.
  void LoadFromStream(rtl::Stream& source);
  void LoadFromFile(const std::string& utf8FileName);
  void SaveToStream(rtl::Stream& target);
  void SaveToFile(const std::string& utf8FileName);

 private:
  void SetCapacity(int64_t newCapacity);

  char* memory_ = nullptr;
  int64_t size_ = 0, position_ = 0, capacity_ = 0;
};

}  // namespace richtext
