#include "pdf/interactive/signature_field.h"

#include <limits>
#include <set>

#include "pdf/core/catalog.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/inherited_property.h"
#include "pdf/core/pd_stream.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/resource.h"
#include "platform/rtl/hex.h"

namespace pdf {

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

const TgtPDString* StringEntry(const TgtPDDictionary& D, std::string_view Key) {
  const TgtPDBaseObject* o = D.LookUp(Key);
  return o && o->IsString() ? static_cast<const TgtPDString*>(o) : nullptr;
}

// The signing time of /M; 0 for a text without "D:" or a date or time the
// calendar does not know.
rtl::TDateTime SigningTime(const TgtPDString& M) {
  gtMethods::TgtDateTimeRec r;
  gtMethods::ParsePDFDate(M.IsHexString() ? M.GetHexToString() : M.GetString(), r);
  rtl::TDateTime date = 0, time = 0;
  if (!rtl::TryEncodeDate(r.Year, r.Month, r.Day, date) || !rtl::TryEncodeTime(r.Hour, r.Minute, r.Second, 0, time))
    return 0;
  return date + time;
}

// A /ByteRange entry; -1 for a missing entry, one that is no integer or
// does not fit, which no range check lets pass.
int32_t RangeEntry(const TgtPDArray& A, int32_t Index) {
  const TgtPDBaseObject* o = Index < A.GetLength() ? A.Get(Index) : nullptr;
  if (!o || !o->IsInteger()) return -1;
  const int64_t v = static_cast<const TgtPDInteger*>(o)->GetValue();
  return v < 0 || v > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(v);
}

constexpr int kMaxFieldDepth = 64;

void CollectSignatureFields(TgtPDDocument& Doc, TgtPDBaseObject* Node, int Depth, std::set<const void*>& Seen,
                            std::vector<std::unique_ptr<TgtPDSignatureField>>& Out) {
  TgtPDDictionary* d = AsDict(Node);
  if (!d || Depth > kMaxFieldDepth || !Seen.insert(d).second) return;
  const TgtPDBaseObject* ft = d->LookUp("FT");
  if (ft && ft->IsName() && static_cast<const TgtPDName*>(ft)->GetValue() == "Sig") {
    std::unique_ptr<TgtPDFormField> f = TgtPDFormField::MakeFormField(&Doc, nullptr, d, {});
    if (auto* sig = dynamic_cast<TgtPDSignatureField*>(f.get())) {
      f.release();
      Out.emplace_back(sig);
    }
    return;
  }
  const TgtPDBaseObject* kids = d->LookUp("Kids");
  if (!kids || !kids->IsArray()) return;
  const auto* a = static_cast<const TgtPDArray*>(kids);
  for (int32_t i = 0; i < a->GetLength(); ++i) CollectSignatureFields(Doc, a->Get(i), Depth + 1, Seen, Out);
}

}  // namespace

TgtPDSignatureField::TgtPDSignatureField() { FFormFieldType = ftSignature; }

TgtPDSignatureField::TgtPDSignatureField(bool /*DummyParameter*/) : FSignature(std::make_unique<TgtPDSignature>()) {
  FFormFieldType = ftSignature;
}

TgtPDSignatureField::TgtPDSignatureField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                         TgtPDElement* AParentElement)
    : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {
  FFormFieldType = ftSignature;
}

TgtPDSignatureField::~TgtPDSignatureField() = default;

std::unique_ptr<TgtPDFormField> TgtPDSignatureField::Clone() const {
  return std::make_unique<TgtPDSignatureField>();
}

void TgtPDSignatureField::ReadValue(const TgtPDDictionary& V, TgtPDSignature& S) {
  if (const TgtPDString* s = StringEntry(V, "Name")) S.SetAuthor(interactive::FieldText(*s));
  if (const TgtPDString* s = StringEntry(V, "Reason")) S.SetReason(interactive::FieldText(*s));
  if (const TgtPDString* s = StringEntry(V, "Location")) S.SetLocation(interactive::FieldText(*s));
  if (const TgtPDString* s = StringEntry(V, "ContactInfo")) S.SetContactInfo(interactive::FieldText(*s));
  const TgtPDBaseObject* filter = V.LookUp("Filter");
  if (filter && filter->IsName()) S.SetHandler(static_cast<const TgtPDName*>(filter)->GetValue());
  if (const TgtPDString* m = StringEntry(V, "M")) S.SetDateTime(SigningTime(*m));
  // Hex digits as the hex string holds them; a literal string's bytes are
  // turned into digits, so Contents is always hex.
  if (const TgtPDString* c = StringEntry(V, "Contents"))
    S.SetContents(c->IsHexString() ? c->GetString() : rtl::BytesToHex(c->GetString()));
  const TgtPDBaseObject* sub = V.LookUp("SubFilter");
  TgtSigSubfilter kind;
  if (sub && sub->IsName() && SubfilterFromName(static_cast<const TgtPDName*>(sub)->GetValue(), kind))
    S.SetSubFilter(kind);
  const TgtPDBaseObject* range = V.LookUp("ByteRange");
  if (range && range->IsArray()) {
    const auto& a = *static_cast<const TgtPDArray*>(range);
    S.SetByteOffset(RangeEntry(a, 0), RangeEntry(a, 1), RangeEntry(a, 2), RangeEntry(a, 3));
  }
}

TgtPDSignature* TgtPDSignatureField::Signature() {
  if (FSignature) return FSignature.get();
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* v = d ? AsDict(d->LookUp("V")) : nullptr;
  if (!v) return nullptr;
  FSignature = std::make_unique<TgtPDSignature>(Doc(), this, d);
  ReadValue(*v, *FSignature);
  FSignature->Validate();
  return FSignature.get();
}

std::u16string TgtPDSignatureField::NormalCaption() {
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* mk = d ? AsDict(d->LookUp("MK")) : nullptr;
  const TgtPDBaseObject* ca = mk ? mk->LookUp("CA") : nullptr;
  if (ca && ca->IsString()) FNormalCaption = interactive::FieldText(ca);
  return FNormalCaption;
}

void TgtPDSignatureField::SetNormalCaption(const std::u16string& Value) {
  FNormalCaption = Value;
  TgtPDDictionary* mk = MakeMK();
  if (!mk) return;
  mk->SetKeyValue("CA", interactive::NewLiteral(Value));
}

TgtPDResource* TgtPDSignatureField::Resource() {
  if (FResource) return FResource.get();
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* ap = d ? AsDict(d->LookUp("AP")) : nullptr;
  TgtPDBaseObject* n = ap ? ap->LookUp("N") : nullptr;
  if (!n || !n->IsStream()) return nullptr;
  TgtPDDictionary* nd = static_cast<TgtPDStream*>(n)->GetDict();
  if (TgtPDDictionary* res = nd ? AsDict(nd->LookUp("Resources")) : nullptr) {
    FResource = std::make_unique<TgtPDResource>(Doc(), res, this);
    return FResource.get();
  }
  return FInheritedProp ? FInheritedProp->GetResource() : nullptr;
}

std::vector<std::unique_ptr<TgtPDSignatureField>> FormSignatureFields(TgtPDDocument& Doc) {
  std::vector<std::unique_ptr<TgtPDSignatureField>> out;
  TgtPDCatalog* catalog = Doc.Catalog();
  TgtPDDictionary* root = catalog ? catalog->Dictionary() : nullptr;
  TgtPDDictionary* form = root ? AsDict(root->LookUp("AcroForm")) : nullptr;
  const TgtPDBaseObject* fields = form ? form->LookUp("Fields") : nullptr;
  if (!fields || !fields->IsArray()) return out;
  std::set<const void*> seen;
  const auto* a = static_cast<const TgtPDArray*>(fields);
  for (int32_t i = 0; i < a->GetLength(); ++i) CollectSignatureFields(Doc, a->Get(i), 0, seen, out);
  return out;
}

TgtPDSignatureField* TgtPDSignatureFields::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)];
}

}  // namespace pdf
