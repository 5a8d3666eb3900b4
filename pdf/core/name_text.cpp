#include "pdf/core/name_text.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace pdf {

namespace {

constexpr size_t kMaxSharedLength = 64;          // longer texts are rare and seldom repeated
constexpr size_t kMaxSharedTexts = size_t{1} << 15;  // a few MB at most, for the program's life
constexpr size_t kCacheSlots = 256;

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view Text) const noexcept { return std::hash<std::string_view>{}(Text); }
};

struct Table {
  std::mutex lock;
  std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
};

Table& Texts() {
  static Table* table = new Table;  // never destroyed: names may go after static destructors
  return *table;
}

// FNV-1a: names are short, and the slot needs only a few good bits.
size_t Slot(std::string_view Text) {
  uint32_t h = 2166136261u;
  for (const char c : Text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return (h ^ (h >> 16)) & (kCacheSlots - 1);
}

// Each thread's last texts by slot, so that most names are found without
// the table's lock. Entries point into the table, whose texts never go.
thread_local const std::string* tCache[kCacheSlots];

}  // namespace

uintptr_t TgtNameText::Empty() noexcept {
  static const std::string* empty = new std::string;  // never destroyed, as the table
  return reinterpret_cast<uintptr_t>(empty);
}

uintptr_t TgtNameText::Make(std::string_view Text) {
  if (Text.empty()) return Empty();
  if (Text.size() <= kMaxSharedLength) {
    const std::string*& cached = tCache[Slot(Text)];
    if (cached && *cached == Text) return reinterpret_cast<uintptr_t>(cached);
    Table& t = Texts();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.texts.find(Text);
    if (it == t.texts.end() && t.texts.size() < kMaxSharedTexts) it = t.texts.emplace(Text).first;
    if (it != t.texts.end()) {
      cached = &*it;
      return reinterpret_cast<uintptr_t>(cached);
    }
  }
  return reinterpret_cast<uintptr_t>(new std::string(Text)) | kOwned;
}

TgtNameText::TgtNameText() : text_(Empty()) {}

TgtNameText::TgtNameText(std::string_view Text) : text_(Make(Text)) {}

TgtNameText::TgtNameText(const TgtNameText& Other)
    : text_((Other.text_ & kOwned) ? Make(Other.Str()) : Other.text_) {}

TgtNameText& TgtNameText::operator=(const TgtNameText& Other) {
  if (this != &Other) {
    const uintptr_t copy = (Other.text_ & kOwned) ? Make(Other.Str()) : Other.text_;
    Release();
    text_ = copy;
  }
  return *this;
}

TgtNameText& TgtNameText::operator=(TgtNameText&& Other) noexcept {
  if (this != &Other) {
    Release();
    text_ = Other.text_;
    Other.text_ = Empty();
  }
  return *this;
}

void TgtNameText::Release() noexcept {
  if (text_ & kOwned) delete reinterpret_cast<std::string*>(text_ & ~kOwned);
}

}  // namespace pdf
