#include "docs/readers/document_classes.h"

#include "docs/framework/image_documents.h"
#include "docs/readers/pdf_document.h"

namespace readers {

void RegisterDocumentClasses(framework::TgtXDOCFramework& registry) {
  framework::RegisterFrameworkLeadingClasses(registry);
  registry.RegisterDocument(framework::DocumentClassOf<TgtxPDFDocument>(), u".pdf", u"Portable Document Format");
  // The Word documents' ".docx" and ".dotx" rows come here once they exist.
  framework::RegisterImageDocuments(registry);
  // And the RTF, ".doc" and ".dot" rows here.
}

}  // namespace readers
