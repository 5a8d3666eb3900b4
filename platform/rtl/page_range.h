#pragma once
// The walk over a page-range text ("1, 3-5", "2-", "" for every page) that
// the PDF components and the document framework share; each raises its own
// error from the fault the walk reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

struct PageRangeFault {
  // True for a single page outside 1..pageCount (number holds it); false for
  // an item that does not read or a range outside the document (item holds it).
  bool isNumber = false;
  std::u16string item;
  int32_t number = 0;
};

// Items end at commas, blanks and control characters; double quotes group
// them. "a-b" takes the pages a to b ascending, an empty a meaning 1 and an
// empty b the page count; order and duplicates are kept, and an empty text
// stands for "1-<pageCount>". Returns false at the first bad item, with the
// fault filled in and pages left as they were.
bool WalkPageRange(std::u16string_view range, int32_t pageCount, std::vector<int32_t>& pages,
                   PageRangeFault& fault);

}  // namespace rtl
