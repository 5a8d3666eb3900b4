#include "pdf/components/page_range.h"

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

[[noreturn]] void RangeError(const std::u16string& item) {
  throw EInvalidPageError(u"Invalid page range (" + item + u")");
}

[[noreturn]] void NumberError(int32_t number) {
  throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(number) + u")");
}

}  // namespace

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
      if (!rtl::TryValToInt(left, first) || !rtl::TryValToInt(right, last)) RangeError(item);
      if (first < 1 || last < first || last > PageCount) RangeError(item);
      for (int64_t page = first; page <= last; ++page) result.push_back(static_cast<int32_t>(page));
    } else {
      int32_t page = 0;
      if (!rtl::TryValToInt(item, page)) RangeError(item);
      if (page < 1 || page > PageCount) NumberError(page);
      result.push_back(page);
    }
  }
  PageNumbers = std::move(result);
}

}  // namespace pdf
