#pragma once
// The document component with signing, text export, metadata, form-field
// and annotation operations.
#include "pdf/components/custom_document.h"

namespace pdf {

class TgtExPDFDocument : public TgtCustomPDFDocument {
 public:
  using TgtCustomPDFDocument::TgtCustomPDFDocument;
};

}  // namespace pdf
