#pragma once
// The document component with page rendering, search and page elements.
#include "pdf/components/ex_document.h"

namespace pdf {

class TgtExProPDFDocument : public TgtExPDFDocument {
 public:
  using TgtExPDFDocument::TgtExPDFDocument;
};

}  // namespace pdf
