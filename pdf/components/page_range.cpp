#include "pdf/components/page_range.h"

#include "pdf/components/errors.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/page_range.h"

namespace pdf {

void ParsePageRange(const std::u16string& PageRange, int32_t PageCount, TgtPageNumbers& PageNumbers) {
  rtl::PageRangeFault fault;
  if (rtl::WalkPageRange(PageRange, PageCount, PageNumbers, fault)) return;
  if (fault.isNumber) throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(fault.number) + u")");
  throw EInvalidPageError(u"Invalid page range (" + fault.item + u")");
}

}  // namespace pdf
