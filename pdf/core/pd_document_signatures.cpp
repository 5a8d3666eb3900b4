// The document's signature fields: the lists of the fields on its pages and
// the signatures they carry, and new signature fields for a signed save.
#include "pdf/core/pd_document.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/signature_field.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"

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

void TgtPDDocument::AddFormField(TgtPDFormField& AFormField, int64_t APageNo) {
  TgtPDPage* page = GetPage(APageNo);
  if (!page || !FBaseDoc) return;
  bool sign = false;
  if (auto* field = dynamic_cast<TgtPDSignatureField*>(&AFormField)) {
    if (TgtPDSignature* s = field->Signature())
      sign = s->CertificateMode() == gtcmCertStore
                 ? !s->CertificateStorageName().empty() && !s->CertificateName().empty()
                 : !s->PFXFileName().empty();
    // Before the new field: the signatures already present.
    FBaseDoc->SetIsSigned(GetIsSigned());
  }
  page->AddFormField(AFormField);
  // Only a field that was added asks for signing: one whose appearance
  // failed (a PFX the password does not open) leaves the save plain.
  if (sign) FBaseDoc->SetSignDoc(true);
}

namespace {

// The field of both AddSignature forms, before its certificate is named.
std::unique_ptr<TgtPDSignatureField> NewSignatureField(const TgtPDRect& APosition, const std::u16string& AFieldName,
                                                       const std::u16string& AReason, const std::u16string& ALocation,
                                                       const std::u16string& AContactInfo, double ADateTime,
                                                       const TgtSigDisplayOptions& AOptions,
                                                       const TgtPDColorValue& ABackGroundColor, TgtFont* AFont,
                                                       const std::u16string& AAuthorName) {
  auto field = std::make_unique<TgtPDSignatureField>(true);
  field->SetFieldName(AFieldName);
  field->SetRect(TgtPDRect(APosition.Left(), APosition.Top(), APosition.Right(), APosition.Bottom()));
  field->SetVisible(APosition.Left() != APosition.Right() && APosition.Top() != APosition.Bottom());
  field->SetBackGroundColor(ABackGroundColor);
  if (AFont) {
    TgtFont* font = field->Font();
    font->SetName(AFont->Name());
    font->SetColor(AFont->Color());
    font->SetSize(AFont->Size());
    font->SetStyle(AFont->Style());
  }
  TgtPDSignature* s = field->Signature();
  s->SetAuthor(AAuthorName);
  s->SetReason(AReason);
  s->SetLocation(ALocation);
  s->SetContactInfo(AContactInfo);
  s->SetDateTime(ADateTime);
  s->SetSigDispOptions(AOptions);
  s->SetVisible(field->Visible());
  return field;
}

}  // namespace

int32_t TgtPDDocument::AddSignature(const std::u16string& APFXFileName, const std::string& APFXPassword,
                                    int64_t APageNumber, const TgtPDRect& APosition, const std::u16string& AFieldName,
                                    const std::u16string& AReason, const std::u16string& ALocation,
                                    const std::u16string& AContactInfo, double ADateTime,
                                    const TgtSigDisplayOptions& ATextDIsplayOptions,
                                    const TgtPDColorValue& ABackGroundColor, TgtFont* AFont, bool ADetached,
                                    const std::u16string& AAuthorName) {
  std::unique_ptr<TgtPDSignatureField> field =
      NewSignatureField(APosition, AFieldName, AReason, ALocation, AContactInfo, ADateTime, ATextDIsplayOptions,
                        ABackGroundColor, AFont, AAuthorName);
  TgtPDSignature* s = field->Signature();
  s->SetCertificateMode(gtcmPFXFile);
  s->SetPFXFileName(APFXFileName);
  s->SetPFXPassword(APFXPassword);
  // The writer signs no adbe.x509.rsa_sha1: without ADetached the save
  // would always be cancelled, so the PKCS#7 SHA-1 form is asked for.
  s->SetSubFilter(ADetached ? sfPkcs7Detached : sfPkcs7Sha1);
  AddFormField(*field, APageNumber);
  return 0;
}

int32_t TgtPDDocument::AddSignatureUsingCertStore(const std::u16string& ACertificateStorageName,
                                                  const std::u16string& ACertificateName, int64_t APageNumber,
                                                  const TgtPDRect& APosition, const std::u16string& AFieldName,
                                                  const std::u16string& AReason, const std::u16string& ALocation,
                                                  const std::u16string& AContactInfo, double ADateTime,
                                                  const TgtSigDisplayOptions& ATextDIsplayOptions,
                                                  const TgtPDColorValue& ABackGroundColor, TgtFont* AFont,
                                                  bool ADetached, const std::u16string& AAuthorName) {
  std::unique_ptr<TgtPDSignatureField> field =
      NewSignatureField(APosition, AFieldName, AReason, ALocation, AContactInfo, ADateTime, ATextDIsplayOptions,
                        ABackGroundColor, AFont, AAuthorName);
  TgtPDSignature* s = field->Signature();
  s->SetCertificateMode(gtcmCertStore);
  s->SetCertificateStorageName(ACertificateStorageName);
  s->SetCertificateName(ACertificateName);
  s->SetSubFilter(ADetached ? sfPkcs7Detached : sfPkcs7Sha1);
  AddFormField(*field, APageNumber);
  return 0;
}

}  // namespace pdf
