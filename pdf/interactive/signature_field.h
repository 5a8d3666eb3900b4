#pragma once
// The signature field (/FT /Sig): its kept values, the signature read back
// from /V and checked once, the caption mirrored to /MK /CA and the
// resources of its normal appearance.
#include <cstdint>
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
  // The resources of the normal appearance: a view over /AP /N /Resources,
  // made once and owned; when /N is a stream without /Resources, the
  // annotation's inherited resources (not kept); otherwise nullptr.
  TgtPDResource* Resource();

 private:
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
