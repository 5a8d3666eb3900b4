// The document's signature lists: the signature fields of its pages and
// the signatures they carry.
#include "pdf/core/pd_document.h"
#include "pdf/interactive/signature_field.h"

namespace pdf {

TgtPDSignatureFields* TgtPDDocument::GetSignatureFields() {
  if (!FSignatureFields) {
    auto fields = std::make_shared<TgtPDSignatureFields>();
    const int64_t count = PageCount();
    for (int64_t p = 1; p <= count; ++p)
      for (TgtPDFormField* field : PageFormFields(p))
        if (auto* signature = dynamic_cast<TgtPDSignatureField*>(field)) fields->Add(signature);
    FSignatureFields = std::move(fields);
  }
  return FSignatureFields.get();
}

TgtPDSignatures* TgtPDDocument::GetSignatures() {
  // Kept once built, also when GetIsSigned builds the field list anew.
  if (!FSignatures) {
    auto signatures = std::make_shared<TgtPDSignatures>();
    TgtPDSignatureFields* fields = GetSignatureFields();
    for (int32_t i = 0; i < fields->Count(); ++i)
      if (TgtPDSignature* signature = fields->GetItem(i)->Signature()) signatures->Add(signature);
    FSignatures = std::move(signatures);
  }
  return FSignatures.get();
}

bool TgtPDDocument::GetIsSigned() {
  FSignatureFields.reset();
  TgtPDSignatureFields* fields = GetSignatureFields();
  for (int32_t i = 0; i < fields->Count(); ++i) {
    TgtPDSignature* signature = fields->GetItem(i)->Signature();
    if (signature && !signature->Contents().empty()) return true;
  }
  return false;
}

int32_t TgtPDDocument::SignatureCount() { return FSignatureFields ? FSignatureFields->Count() : 0; }

int32_t TgtPDDocument::SignatureFieldCount() { return FSignatures ? FSignatures->Count() : 0; }

}  // namespace pdf
