#include "richtext/import/base_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace richtext {

// --- TRVIntegerList ----------------------------------------------------------

TRVIntegerList TRVIntegerList::CreateEx(int count, int32_t value) {
  TRVIntegerList list;
  list.InitWith(value, count);
  return list;
}

int32_t TRVIntegerList::ItemAt(int index) const {
  if (index < 0 || index >= Count()) rtl::ThrowListIndexError(index);
  return items_[static_cast<size_t>(index)];
}

void TRVIntegerList::PutAt(int index, int32_t value) {
  if (index < 0 || index >= Count()) rtl::ThrowListIndexError(index);
  items_[static_cast<size_t>(index)] = value;
}

int TRVIntegerList::Add(int32_t value) {
  items_.push_back(value);
  return Count() - 1;
}

void TRVIntegerList::Insert(int index, int32_t value) {
  if (index < 0 || index > Count()) rtl::ThrowListIndexError(index);
  items_.insert(items_.begin() + index, value);
}

void TRVIntegerList::Delete(int index) {
  if (index < 0 || index >= Count()) rtl::ThrowListIndexError(index);
  items_.erase(items_.begin() + index);
}

int TRVIntegerList::AddUnique(int32_t value) {
  auto it = std::find(items_.begin(), items_.end(), value);
  if (it != items_.end()) return static_cast<int>(it - items_.begin());
  return Add(value);
}

bool TRVIntegerList::IsIdentityMap() const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] != static_cast<int32_t>(i)) return false;
  return true;
}

void TRVIntegerList::FillReverseMap(TRVIntegerList& map) const {
  for (int i = 0; i < Count(); ++i) map.PutAt(items_[static_cast<size_t>(i)], i);
}

void TRVIntegerList::InitWith(int32_t value, int count) {
  items_.assign(static_cast<size_t>(std::max(count, 0)), value);
}

void TRVIntegerList::Fill(int32_t value) { std::fill(items_.begin(), items_.end(), value); }

void TRVIntegerList::Sort() { std::sort(items_.begin(), items_.end()); }

bool TRVIntegerList::AreAllEqualTo(int32_t value) const {
  return std::all_of(items_.begin(), items_.end(), [value](int32_t v) { return v == value; });
}

namespace {
void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t GetLE32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
}  // namespace

void TRVIntegerList::SaveToStream(rtl::Stream& stream) const {
  std::string bytes((items_.size() + 1) * 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  PutLE32(p, static_cast<uint32_t>(items_.size()));
  for (size_t i = 0; i < items_.size(); ++i) PutLE32(p + 4 * (i + 1), static_cast<uint32_t>(items_[i]));
  stream.WriteBytes(bytes);
}

void TRVIntegerList::LoadFromStream(rtl::Stream& stream) {
  unsigned char head[4];
  stream.ReadBuffer(head, 4);
  auto count = static_cast<int32_t>(GetLE32(head));
  items_.clear();
  int64_t left = stream.Size() - stream.Position();
  if (count < 0 || int64_t{count} * 4 > left) throw rtl::ReadError("Stream read error");
  std::string bytes(static_cast<size_t>(count) * 4, '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  items_.resize(static_cast<size_t>(count));
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < items_.size(); ++i) items_[i] = static_cast<int32_t>(GetLE32(p + 4 * i));
}

void TRVColorList::AddUnique(int32_t value) {
  if (value != kNone) TRVIntegerList::AddUnique(value);
}

// --- TRVMemoryStream ---------------------------------------------------------

void TRVMemoryStream::SetCapacity(int64_t newCapacity) {
  if (newCapacity > 0 && newCapacity != size_) {
    if (newCapacity > std::numeric_limits<int64_t>::max() - kMemoryDelta)
      throw rtl::StreamError("Out of memory while expanding memory stream");
    newCapacity = (newCapacity + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
  }
  if (newCapacity == capacity_) return;
  if (newCapacity <= 0) {
    std::free(memory_);
    memory_ = nullptr;
    capacity_ = 0;
    return;
  }
  void* p = static_cast<uint64_t>(newCapacity) > SIZE_MAX ? nullptr
                                                           : std::realloc(memory_, static_cast<size_t>(newCapacity));
  if (!p) throw rtl::StreamError("Out of memory while expanding memory stream");
  memory_ = static_cast<char*>(p);
  capacity_ = newCapacity;
}

void TRVMemoryStream::SetSize(int64_t newSize) {
  newSize = std::max<int64_t>(newSize, 0);
  int64_t oldPosition = position_;
  SetCapacity(newSize);
  // Bytes the stream did not hold before read as zeros, not as old memory.
  if (newSize > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(newSize - size_));
  size_ = newSize;
  if (oldPosition > newSize) Seek(0, rtl::SeekOrigin::End);
}

int64_t TRVMemoryStream::Write(const void* buffer, int64_t count) {
  if (position_ < 0 || count < 0) return 0;
  if (count > std::numeric_limits<int64_t>::max() - position_) return 0;
  int64_t end = position_ + count;
  if (end <= 0) return 0;
  if (end > size_) {
    if (end > capacity_) SetCapacity(end);
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  if (count > 0) std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TRVMemoryStream::Read(void* buffer, int64_t count) {
  if (position_ < 0 || count < 0) return 0;
  int64_t n = std::min(count, size_ - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TRVMemoryStream::Seek(int64_t offset, rtl::SeekOrigin origin) {
  int64_t base = origin == rtl::SeekOrigin::Beginning ? 0 : origin == rtl::SeekOrigin::Current ? position_ : size_;
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target))
    target = offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  position_ = target;
  return position_;
}

void TRVMemoryStream::Clear() {
  std::free(memory_);
  memory_ = nullptr;
  size_ = position_ = capacity_ = 0;
}

void TRVMemoryStream::LoadFromStream(rtl::Stream& source) {
  source.SetPosition(0);
  int64_t count = source.Size();
  SetSize(count);
  if (count != 0) source.ReadBuffer(memory_, count);
}

void TRVMemoryStream::LoadFromFile(const std::string& utf8FileName) {
  rtl::FileStream file(utf8FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(file);
}

void TRVMemoryStream::SaveToStream(rtl::Stream& target) {
  if (size_ != 0) target.WriteBuffer(memory_, size_);
}

void TRVMemoryStream::SaveToFile(const std::string& utf8FileName) {
  rtl::FileStream file(utf8FileName, rtl::fmCreate);
  SaveToStream(file);
}

}  // namespace richtext
