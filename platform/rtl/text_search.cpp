#include "platform/rtl/text_search.h"

#include <algorithm>

#include "platform/rtl/codepage.h"

namespace rtl {

int PosFrom(std::u16string_view sub, std::u16string_view text, int start) {
  if (sub.empty()) return 0;
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from > text.size()) return 0;
  const size_t at = text.find(sub, from);
  return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view oldPattern,
                              std::u16string_view newPattern) {
  if (oldPattern.empty()) return std::u16string(text);
  // Simple case mapping keeps the length, so positions found in the
  // upper-cased copy are positions in the original.
  const std::u16string upperText = Upper(text);
  const std::u16string upperPattern = Upper(oldPattern);
  std::u16string out;
  size_t pos = 0;
  for (size_t at; (at = upperText.find(upperPattern, pos)) != std::u16string::npos; pos = at + oldPattern.size()) {
    out.append(text.substr(pos, at - pos));
    out.append(newPattern);
  }
  out.append(text.substr(pos));
  return out;
}

std::u16string RightText(std::u16string_view text, int count) {
  if (count <= 0) return {};
  const size_t n = std::min<size_t>(static_cast<size_t>(count), text.size());
  return std::u16string(text.substr(text.size() - n));
}

}  // namespace rtl
