#include "docs/readers/doc/doc_document.h"

#include "docs/readers/doc/doc_parser.h"
#include "docs/readers/docx/docx_document.h"

namespace readers {

TgtxDOCDocument::TgtxDOCDocument() : TgtWordDocument(MakeDOCParser, {u".doc"}) {}

void TgtxDOCDocument::RefuseFormat(rtl::Stream&, const std::u16string&) {
  throw EDOCError("Not a Word 97-2003 document: the file is no compound file");
}

}  // namespace readers
