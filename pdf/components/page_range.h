#pragma once
// Page-range texts such as "1,2, 8-12" or "3-" turned into page numbers.
#include <cstdint>
#include <string>
#include <vector>

namespace pdf {

using TgtPageNumbers = std::vector<int32_t>;

// Replaces PageNumbers by the pages of PageRange for a document of PageCount
// pages, in the order written, duplicates kept; an empty text means every
// page. Raises EInvalidPageError for an unreadable item or a page outside
// 1..PageCount; PageNumbers is then left as it was.
void ParsePageRange(const std::u16string& PageRange, int32_t PageCount, TgtPageNumbers& PageNumbers);

}  // namespace pdf
