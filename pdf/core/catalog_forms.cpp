// The catalog's form lookups. The form layer replaces these: until it lands
// there are no field views and no XFA document.
#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"

namespace pdf {

TgtPDFormField* TgtPDCatalog::GetAcroFormField(const TgtPDBaseObject*) { return nullptr; }

TgtPDXFADocument* TgtPDCatalog::PDXFADoc() { return FPDXFADoc; }

void TgtPDDocument::SetFormValue(const std::u16string&, const std::u16string&) {}

}  // namespace pdf
