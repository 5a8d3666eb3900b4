#pragma once
// New indirect objects of the page views: the number after the document's
// highest, which becomes the highest.
#include <cstdint>

#include "pdf/core/pd_document.h"

namespace pdf {

inline int32_t NextObjectNumber(TgtPDDocument& Doc) {
  const int32_t n = Doc.LastObjectNumber() + 1;
  Doc.SetLastObjectNumber(n);
  return n;
}

}  // namespace pdf
