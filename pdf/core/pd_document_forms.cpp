// The document's form values: the fields of a page, writing a value into
// every field of a name, and the FDF export.
#include <unordered_set>

#include "pdf/core/catalog.h"
#include "pdf/core/fdf_document.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"

namespace pdf {

namespace {

bool IsWidget(const TgtPDDictionary& D) {
  const TgtPDBaseObject* subtype = D.LookUp("Subtype");
  return !subtype || subtype->IsName("Widget");
}

}  // namespace

std::vector<TgtPDFormField*> TgtPDDocument::PageFormFields(int64_t APageNo) {
  std::vector<TgtPDFormField*> fields;
  TgtPDPage* page = GetPage(APageNo);
  TgtPDDictionary* dict = page ? page->Dictionary() : nullptr;
  TgtPDBaseObject* annots = dict ? dict->LookUp("Annots") : nullptr;
  if (!annots || !annots->IsArray()) return fields;
  auto* list = static_cast<TgtPDArray*>(annots);
  std::unordered_set<int32_t> seen;
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    TgtPDBaseObject* a = list->Get(i);
    if (!a || !a->IsDict() || !IsWidget(*static_cast<TgtPDDictionary*>(a))) continue;
    if (!a->IsDirect() && !seen.insert(a->GetObjNumber()).second) continue;
    if (TgtPDFormField* field = FCatalog->GetAcroFormField(a)) {
      field->SetParentElement(page);
      fields.push_back(field);
    }
  }
  return fields;
}

TgtPDFormField* TgtPDDocument::GetFormField(int64_t APageNo, int32_t Index) {
  const std::vector<TgtPDFormField*> fields = PageFormFields(APageNo);
  if (Index < 1 || Index > static_cast<int32_t>(fields.size())) return nullptr;
  return fields[static_cast<size_t>(Index - 1)];
}

TgtPDFormField* TgtPDDocument::GetFormField(int64_t APageNo, const std::u16string& AFieldName) {
  for (TgtPDFormField* field : PageFormFields(APageNo))
    if (field->FieldName() == AFieldName) return field;
  return nullptr;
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
