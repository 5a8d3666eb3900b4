// The document's form values: the fields of a page, writing a value into
// every field of a name, and the FDF export.
#include "pdf/core/catalog.h"
#include "pdf/core/fdf_document.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"

namespace pdf {

std::vector<TgtPDFormField*> TgtPDDocument::PageFormFields(int64_t APageNo) {
  std::vector<TgtPDFormField*> fields;
  TgtPDPage* page = GetPage(APageNo);
  const int32_t count = page ? page->GetFormFieldCount() : 0;
  for (int32_t i = 1; i <= count; ++i) {
    if (TgtPDFormField* field = page->GetFormField(i)) {
      // As the page's annotation list does: the form's view answers for
      // this page now.
      if (field->ParentElement() != page) field->SetParentElement(page);
      fields.push_back(field);
    }
  }
  return fields;
}

TgtPDFormField* TgtPDDocument::GetFormField(int64_t APageNo, int32_t Index) {
  TgtPDPage* page = GetPage(APageNo);
  return page ? page->GetFormField(Index) : nullptr;
}

TgtPDFormField* TgtPDDocument::GetFormField(int64_t APageNo, const std::u16string& AFieldName) {
  TgtPDPage* page = GetPage(APageNo);
  return page ? page->GetFormField(AFieldName) : nullptr;
}

void TgtPDDocument::SetFormValue(const std::u16string& AFieldName, const std::u16string& AValue) {
  const int64_t count = PageCount();
  for (int64_t p = 1; p <= count; ++p) {
    for (TgtPDFormField* field : PageFormFields(p)) {
      if (field->FieldName() != AFieldName) continue;
      // This walk sets every field of the name itself: a box checked here
      // must not uncheck its namesakes.
      auto* box = dynamic_cast<TgtPDFormCheckBox*>(field);
      if (box) box->SetLockValueBroadcast(true);
      try {
        field->SetValue(AValue);
      } catch (...) {
        if (box) box->SetLockValueBroadcast(false);
        throw;
      }
      if (box) box->SetLockValueBroadcast(false);
    }
  }
}

bool TgtPDDocument::ExportToFDF(const std::string& FDFDocumentPath) {
  TgtPDFDFDocument fdf(this, FDFDocumentPath);
  return fdf.ExportToFDFDocument();
}

}  // namespace pdf
