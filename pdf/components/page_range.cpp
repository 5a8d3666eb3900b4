#include "pdf/components/page_range.h"

#include <limits>

#include "pdf/components/errors.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

std::u16string Trimmed(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

[[noreturn]] void RangeError(const std::u16string& item) {
  throw EInvalidPageError(u"Invalid page range (" + item + u")");
}

[[noreturn]] void NumberError(int32_t number) {
  throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(number) + u")");
}

}  // namespace

bool TryValToInt(const std::u16string& Text, int32_t& Value) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == u' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == u'-' || Text[i] == u'+')) negative = Text[i++] == u'-';
  int base = 10;
  if (i < Text.size() && Text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == u'0' && (Text[i + 1] == u'x' || Text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i == Text.size()) return false;
  // Decimal must fit the signed range; hexadecimal may use all 32 bits and
  // wraps, as the platform's conversion does.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                    : static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    const int digit = base == 16 ? HexDigit(Text[i]) : (Text[i] >= u'0' && Text[i] <= u'9' ? Text[i] - u'0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  const uint32_t bits = static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(magnitude)
                                                       : static_cast<uint32_t>(magnitude));
  Value = static_cast<int32_t>(bits);
  return true;
}

void ParsePageRange(const std::u16string& PageRange, int32_t PageCount, TgtPageNumbers& PageNumbers) {
  const std::u16string text = PageRange.empty() ? u"1-" + rtl::IntToStr(PageCount) : PageRange;
  rtl::StringList items;
  items.SetCommaText(text);

  TgtPageNumbers result;
  for (int n = 0; n < items.Count(); ++n) {
    const std::u16string item = items[n];
    const size_t dash = item.find(u'-');
    if (dash != std::u16string::npos) {
      std::u16string left = Trimmed(std::u16string_view(item).substr(0, dash));
      std::u16string right = Trimmed(std::u16string_view(item).substr(dash + 1));
      if (left.empty()) left = u"1";
      if (right.empty()) right = rtl::IntToStr(PageCount);
      int32_t first = 0;
      int32_t last = 0;
      if (!TryValToInt(left, first) || !TryValToInt(right, last)) RangeError(item);
      if (first < 1 || last < first || last > PageCount) RangeError(item);
      for (int64_t page = first; page <= last; ++page) result.push_back(static_cast<int32_t>(page));
    } else {
      int32_t page = 0;
      if (!TryValToInt(item, page)) RangeError(item);
      if (page < 1 || page > PageCount) NumberError(page);
      result.push_back(page);
    }
  }
  PageNumbers = std::move(result);
}

}  // namespace pdf
