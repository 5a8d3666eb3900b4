#pragma once
// The signature field (/FT /Sig): its kept values, the signature read back
// from /V and checked once, the caption mirrored to /MK /CA and the
// resources of its normal appearance.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/interactive/form_field.h"
#include "pdf/interactive/signature.h"

namespace pdf {

class TgtPDResource;

class TgtPDSignatureField : public TgtPDFormField {
 public:
  // A new field of type ftSignature without a signature object.
  TgtPDSignatureField();
  // The same with a signature object of its defaults (the argument is not
  // used).
  explicit TgtPDSignatureField(bool DummyParameter);
  // Over an existing field dictionary (MakeFormField sets type and flags).
  TgtPDSignatureField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);
  ~TgtPDSignatureField() override;

  // A new, empty field of type ftSignature: nothing of this one is copied.
  std::unique_ptr<TgtPDFormField> Clone() const override;

  // The field's signature. On first use, when the field has none and a
  // dictionary whose /V is a dictionary, one is read from /V (each entry
  // only when present with the right kind) and validated; nullptr when /V
  // is missing or no dictionary. The field owns it.
  TgtPDSignature* Signature();
  // /MK /CA of the field dictionary when present (kept), else the kept
  // value. Writing keeps the value and sets the string /MK /CA, creating /MK
  // when the field has none.
  std::u16string NormalCaption();
  void SetNormalCaption(const std::u16string& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // ---- the fill road (signature_fill.cpp) ----
  // Prepares an unsigned field for signing on the next save, once: records
  // whether the document already holds a signature, and unless the field's
  // /V is already a dictionary (then nothing changes) gives the field a new
  // signature (SubFilter adbe.pkcs7.detached with ADetached, else
  // adbe.pkcs7.sha1), for a rectangle of non-zero size a new /AP showing
  // the display lines, the placeholder as /V, and flags the document for
  // signing. Without a date the record has none. A PFX file that does not
  // open with the password raises "Invalid password!" while the lines are
  // built; the field and the document then stay unsigned and unflagged.
  void Fill(const std::u16string& APFXFileName, const std::string& APFXPassword, rtl::TDateTime ADateTime,
            const std::u16string& AReason, const std::u16string& ALocation, const std::u16string& AContactInfo,
            bool ADetached);
  void Fill(const std::u16string& APFXFileName, const std::string& APFXPassword, const std::u16string& AReason,
            const std::u16string& ALocation, const std::u16string& AContactInfo, bool ADetached);
  // The same with a certificate of a system store; a store or certificate
  // that is missing only leaves the signer's name out of the appearance.
  void FillUsingCertStore(const std::u16string& ACertificateStorageName, const std::u16string& ACertificateName,
                          rtl::TDateTime ADateTime, const std::u16string& AReason, const std::u16string& ALocation,
                          const std::u16string& AContactInfo, bool ADetached);
  void FillUsingCertStore(const std::u16string& ACertificateStorageName, const std::u16string& ACertificateName,
                          const std::u16string& AReason, const std::u16string& ALocation,
                          const std::u16string& AContactInfo, bool ADetached);

  // The resources of the normal appearance: a view over /AP /N /Resources,
  // made once and owned; when /N is a stream without /Resources, the
  // annotation's inherited resources (not kept); otherwise nullptr.
  TgtPDResource* Resource();

 private:
  // The fill road's steps; Certify names the certificate in the new
  // signature.
  void FillWith(const std::function<void(TgtPDSignature&)>& Certify, rtl::TDateTime ADateTime,
                const std::u16string& AReason, const std::u16string& ALocation, const std::u16string& AContactInfo,
                bool ADetached);
  // /AP with /N, a new form XObject showing the signature's lines.
  std::unique_ptr<TgtPDDictionary> CreateAppearance();
  int32_t CreateAppearanceStream();
  // A new simple font of the field's font registered in the appearance
  // resources (made under the field's /Resources when it has none); its
  // resource name, and its dictionary in FontDict.
  std::string CreateFont(TgtFont& AFont, TgtPDBaseObject*& FontDict);

  // The /V dictionary's entries into the signature.
  static void ReadValue(const TgtPDDictionary& V, TgtPDSignature& S);

  std::unique_ptr<TgtPDSignature> FSignature;
  std::unique_ptr<TgtPDResource> FResource;
  std::u16string FNormalCaption;
  bool FVisible = false;
};

// The document's signature fields in page order; it owns none.
class TgtPDSignatureFields {
 public:
  void Add(TgtPDSignatureField* Value) { FItems.push_back(Value); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The field at the 0-based index; nullptr outside 0 .. Count - 1.
  TgtPDSignatureField* GetItem(int32_t Index) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<TgtPDSignatureField*> FItems;
};

// The signature fields of the document's form: every dictionary under
// /AcroForm /Fields (kids followed, each once, depth capped) whose own /FT
// is /Sig, in tree order, as MakeFormField makes them. The list owns the
// views; empty without a form.
std::vector<std::unique_ptr<TgtPDSignatureField>> FormSignatureFields(TgtPDDocument& Doc);

}  // namespace pdf
