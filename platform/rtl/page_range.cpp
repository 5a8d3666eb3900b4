#include "platform/rtl/page_range.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"

namespace rtl {

namespace {

bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

std::u16string Trimmed(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

bool Fail(PageRangeFault& fault, bool isNumber, const std::u16string& item, int32_t number) {
  fault.isNumber = isNumber;
  fault.item = item;
  fault.number = number;
  return false;
}

}  // namespace

bool WalkPageRange(std::u16string_view range, int32_t pageCount, std::vector<int32_t>& pages,
                   PageRangeFault& fault) {
  const std::u16string text = range.empty() ? u"1-" + IntToStr(pageCount) : std::u16string(range);
  StringList items;
  items.SetCommaText(text);

  std::vector<int32_t> result;
  for (int n = 0; n < items.Count(); ++n) {
    const std::u16string item = items[n];
    const size_t dash = item.find(u'-');
    if (dash != std::u16string::npos) {
      std::u16string left = Trimmed(std::u16string_view(item).substr(0, dash));
      std::u16string right = Trimmed(std::u16string_view(item).substr(dash + 1));
      if (left.empty()) left = u"1";
      if (right.empty()) right = IntToStr(pageCount);
      int32_t first = 0;
      int32_t last = 0;
      if (!TryValToInt(left, first) || !TryValToInt(right, last)) return Fail(fault, false, item, 0);
      if (first < 1 || last < first || last > pageCount) return Fail(fault, false, item, 0);
      for (int64_t page = first; page <= last; ++page) result.push_back(static_cast<int32_t>(page));
    } else {
      int32_t page = 0;
      if (!TryValToInt(item, page)) return Fail(fault, false, item, 0);
      if (page < 1 || page > pageCount) return Fail(fault, true, item, page);
      result.push_back(page);
    }
  }
  pages = std::move(result);
  return true;
}

}  // namespace rtl
