#pragma once
// The Word document class for ".rtf" (the registry lower-cases the
// extension): the Word document over the framework's own RTF reader. Every
// file is handed to the reader whatever its first bytes are; opening and
// saving are its capabilities (3), though only reading is built.
#include "docs/readers/word_document.h"

namespace readers {

// A page of an RTF document draws as a DOCX page does.
using TgtRTFPage = TgtxWordDocumentPage;

class TgtRTFDocument : public TgtWordDocument {
 public:
  TgtRTFDocument();

  static framework::TgtEngineCapabilities GetEngineCapabilities() {
    return framework::SetBit(framework::ecOpen) | framework::SetBit(framework::ecSave);
  }
};

}  // namespace readers
