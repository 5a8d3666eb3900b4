#include "docs/readers/document_classes.h"

#include "docs/framework/image_documents.h"
#include "docs/readers/doc/doc_document.h"
#include "docs/readers/docx/docx_document.h"
#include "docs/readers/pdf_document.h"
#include "docs/readers/rtf/rtf_document.h"

namespace readers {

void RegisterDocumentClasses(framework::TgtXDOCFramework& registry) {
  framework::RegisterFrameworkLeadingClasses(registry);
  registry.RegisterDocument(framework::DocumentClassOf<TgtxPDFDocument>(), u".pdf", u"Portable Document Format");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCXDocument>(), u".docx", u"Word Document");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCXDocument>(), u".dotx", u"Word Template");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCDocument>(), u".doc", u"Word 97-2003 Document");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCDocument>(), u".dot", u"Word 97-2003 Template");
  registry.RegisterDocument(framework::DocumentClassOf<TgtRTFDocument>(), u".rtf", u"Rich Text Format");
  framework::RegisterImageDocuments(registry);
}

}  // namespace readers
