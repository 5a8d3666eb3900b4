#include "bench/components/extract_all.h"

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/unicode.h"

namespace benchcomponents {

void ExtractAllPages(pdf::TgtPDDocument& source, const std::string& out) {
  pdf::TgtPDDocument target;
  target.NewDocument(pdf::TgtPDRect(0, 0, 612, 792));
  target.DeletePage(1);
  target.Catalog()->PageTree()->InsertPages(0, source.Catalog()->PageTree(), 1, source.PageCount(), 2);
  pdf::TgtPDSaveFlags flags;
  flags.Full = true;
  target.SaveDocument(rtl::FromUtf8(out), flags);
}

}  // namespace benchcomponents
