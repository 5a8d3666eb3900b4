#include "docs/readers/document_classes.h"

#include "docs/framework/image_documents.h"
#include "docs/readers/docx/docx_document.h"
#include "docs/readers/pdf_document.h"

namespace readers {

void RegisterDocumentClasses(framework::TgtXDOCFramework& registry) {
  framework::RegisterFrameworkLeadingClasses(registry);
  registry.RegisterDocument(framework::DocumentClassOf<TgtxPDFDocument>(), u".pdf", u"Portable Document Format");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCXDocument>(), u".docx", u"Word Document");
  registry.RegisterDocument(framework::DocumentClassOf<TgtxDOCXDocument>(), u".dotx", u"Word Template");
  framework::RegisterImageDocuments(registry);
  // And the RTF, ".doc" and ".dot" rows here.
}

}  // namespace readers
