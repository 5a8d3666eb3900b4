#pragma once
// The document component with signing, text export, metadata, form-field
// and annotation operations.
#include <string>

#include "pdf/components/custom_document.h"
#include "pdf/components/custom_info.h"

namespace pdf {

class TgtExPDFDocument : public TgtCustomPDFDocument {
 public:
  using TgtCustomPDFDocument::TgtCustomPDFDocument;

  // ---- XMP metadata (custom_info.cpp) ----
  // Inserts the property into the document's packet (the empty packet when
  // it has none) and stores the packet as a new metadata stream; the old
  // one stays unreferenced. Without a document nothing happens;
  // EInvalidPropertyName leaves the document as it was. The caller keeps
  // CustomDocInfo. Characters outside the system code page are lost.
  void AddCustomPDFInfo(const TgtCustomPDFInfo& CustomDocInfo);
  // Stores the text, in the system code page, as the packet unchanged.
  void SetXMLMetadata(const std::u16string& AXMLMetaData);
};

}  // namespace pdf
