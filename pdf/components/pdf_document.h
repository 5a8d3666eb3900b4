#pragma once
// The document component the main window holds.
#include "pdf/components/ex_pro_document.h"

namespace pdf {

class TgtPDFDocument : public TgtExProPDFDocument {
 public:
  using TgtExProPDFDocument::TgtExProPDFDocument;
};

}  // namespace pdf
