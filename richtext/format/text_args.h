#pragma once
// Helpers the two graphic interfaces share: the string arguments as views,
// byte text widened in the canvas font's character set, and the letter
// spacing switched off for the length of an operation.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"

namespace richtext::detail {

inline std::u16string_view W(const void* Str, int Length) {
  return Str && Length > 0 ? std::u16string_view(static_cast<const char16_t*>(Str), size_t(Length))
                           : std::u16string_view();
}

inline std::string_view A(const void* Str, int Length) {
  return Str && Length > 0 ? std::string_view(static_cast<const char*>(Str), size_t(Length)) : std::string_view();
}

// Byte text as UTF-16 in the selected font's character set; false when its
// characters do not match its bytes one to one (multi-byte text), so that
// per-character answers would not line up.
inline bool WidenOneToOne(gdi::HDC dc, const void* Str, int Length, std::u16string& out) {
  const unsigned cp = gdi::CharsetCodePage(static_cast<uint8_t>(gdi::GetTextCharsetInfo(dc, nullptr, 0)));
  try {
    out = rtl::MultiByteToWide(cp ? cp : 1252, A(Str, Length));
  } catch (const rtl::Exception&) {
    return false;
  }
  return out.size() == size_t(std::max(0, Length));
}

// Letter spacing 0 on the context until the end of the scope, also when an
// exception passes.
class NoLetterSpacing {
 public:
  explicit NoLetterSpacing(gdi::HDC dc) : dc_(dc), saved_(gdi::GetTextCharacterExtra(dc)) {
    if (saved_ != 0) gdi::SetTextCharacterExtra(dc_, 0);
  }
  ~NoLetterSpacing() {
    if (saved_ != 0) gdi::SetTextCharacterExtra(dc_, saved_);
  }
  NoLetterSpacing(const NoLetterSpacing&) = delete;
  NoLetterSpacing& operator=(const NoLetterSpacing&) = delete;
  int Saved() const { return saved_; }

 private:
  gdi::HDC dc_;
  int saved_;
};

inline bool IsInvisibleForWidth(char16_t c) { return c == 0x00AD || c == 0x200B || c == 0x2060; }

// Moves of "everything strictly right of a threshold" collected first and
// applied in one pass: a value moves by the sum of the amounts whose
// threshold lies left of it. Each move keeps the order of the values it
// moves, so thresholds taken before or after earlier moves choose the same
// values; applying them at once keeps long lines linear.
class Shifts {
 public:
  void Add(int threshold, int amount) {
    if (amount != 0) events_.push_back({threshold, amount});
  }
  void Apply(int* values, int count) {
    if (events_.empty() || !values) return;
    Prepare();
    for (int i = 0; i < count; ++i) {
      const auto it = std::lower_bound(events_.begin(), events_.end(), values[i],
                                       [](const Event& e, int v) { return e.threshold < v; });
      const size_t n = static_cast<size_t>(it - events_.begin());
      if (n > 0) values[i] = static_cast<int>(values[i] + sums_[n - 1]);
    }
  }

 private:
  struct Event {
    int threshold;
    int amount;
  };
  void Prepare() {
    if (prepared_) return;
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.threshold < b.threshold; });
    int64_t sum = 0;
    for (const Event& e : events_) sums_.push_back(sum += e.amount);
    prepared_ = true;
  }
  std::vector<Event> events_;
  std::vector<int64_t> sums_;
  bool prepared_ = false;
};

}  // namespace richtext::detail
