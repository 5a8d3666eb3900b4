// Apart from the extraction corpus run: the page view's header and the
// components' own page types do not meet in one file.
#include "tests/pdf/components/corpus/page_annots.h"

#include "pdf/core/containers.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"

namespace componenttest {

bool PageHasAnnots(pdf::TgtPDDocument& doc, int64_t page) {
  pdf::TgtPDPage* p = doc.GetPage(page);
  const auto* d = p && p->BaseObject() && p->BaseObject()->IsDict()
                      ? static_cast<const pdf::TgtPDDictionary*>(p->BaseObject())
                      : nullptr;
  return d && d->LookUp("Annots");
}

}  // namespace componenttest
