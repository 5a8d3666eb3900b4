#include "docs/readers/rtf/rtf_document.h"

#include "docs/readers/rtf/rtf_parser.h"

namespace readers {

TgtRTFDocument::TgtRTFDocument() : TgtWordDocument(MakeRTFParser, {}) {}

}  // namespace readers
