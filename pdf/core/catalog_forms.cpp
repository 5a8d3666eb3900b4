// The catalog's form: the walk of /AcroForm /Fields into field views, the
// lookup of a widget's view, the font of a default appearance and the XFA
// form document.
#include <charconv>
#include <cmath>

#include "pdf/core/catalog.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/form_field.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/interactive/xfa_document.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

// Field trees from files can be cyclic or absurdly deep; real forms are a
// handful of levels.
constexpr int32_t kMaxFieldDepth = 64;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// The same object: one number for indirect objects, one address otherwise.
bool SameObject(const TgtPDBaseObject* a, const TgtPDBaseObject* b) {
  if (!a || !b) return false;
  if (a == b) return true;
  return !a->IsDirect() && !b->IsDirect() && a->GetObjNumber() == b->GetObjNumber();
}

// A /T: a literal spelling out "FEFF" digits, a hex string, a literal
// starting with FE FF, else the bytes in the system code page.
std::u16string PartialName(const TgtPDBaseObject* T) {
  const auto& s = *static_cast<const TgtPDString*>(T);
  const std::string& bytes = s.GetString();
  if (!s.IsHexString() && bytes.size() >= 4) {
    std::string head = bytes.substr(0, 4);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "FEFF") return gtMethods::DecodePDFTextString(bytes);
  }
  return interactive::FieldText(s);
}

std::string DecodedBytes(TgtPDStream& Stream) {
  std::string bytes;
  Stream.Reset();
  uint8_t buffer[4096];
  for (uint32_t got; (got = Stream.Read(buffer, sizeof buffer)) > 0;)
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  return bytes;
}

// The whole token as a number ("+" and a leading "." allowed).
bool ParseNumber(std::string_view Token, double& Out) {
  if (!Token.empty() && Token.front() == '+') Token.remove_prefix(1);
  std::string text(Token);
  if (!text.empty() && text.front() == '.') text.insert(0, "0");
  if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, Out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// A colour operand: not a number counts as 0; 0..1 scales to 0..255, and
// values outside are held at the ends.
uint8_t Channel(std::string_view Token) {
  double v = 0;
  if (!ParseNumber(Token, v) || !std::isfinite(v)) v = 0;
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<uint8_t>(std::lround(v * 255));
}

}  // namespace

TgtPDDictionary* TgtPDCatalog::AcroFormField() {
  if (!FAcroFormLooked) {
    TgtPDDictionary* dict = Dictionary();
    FAcroFormFields = dict ? AsDict(dict->LookUp("AcroForm")) : nullptr;
    FAcroFormLooked = FAcroFormFields != nullptr;
  }
  return FAcroFormFields;
}

void TgtPDCatalog::AddFormObjectRef(std::unique_ptr<TgtPDFormField> AField) {
  if (!AField) return;
  for (const auto& kept : FFormObjectRef)
    if (kept.get() == AField.get()) return;
  FFormObjectRef.push_back(std::move(AField));
}

void TgtPDCatalog::ProcessAcroFormField(TgtPDBaseObject* AAcroForm) {
  FFormWalked = true;
  TgtPDDictionary* form = AsDict(AAcroForm);
  if (!form) return;
  TgtFormFieldVals vals;
  if (TgtPDDictionary* dr = AsDict(form->LookUp("DR"))) vals.FontDict = AsDict(dr->LookUp("Font"));
  std::string da;
  if (TgtPDBaseObject* o = form->LookUp("DA"); o && o->IsString()) da = static_cast<TgtPDString*>(o)->GetString();
  vals.DAValue = da;
  TgtPDArray* fields = AsArray(form->LookUp("Fields"));
  if (!fields) return;
  FFormFieldList.clear();
  FWalkSeen.clear();
  FWalkDepth = 0;
  for (int32_t i = 0; i < fields->GetLength(); ++i) {
    ProcessField(nullptr, fields->Get(i), vals);
    vals.FieldName.clear();
    vals.DefaultValue.clear();
    vals.FFlag = 0;
    vals.FfFlag = 0;
    vals.DAValue = da;
  }
  FWalkSeen.clear();
}

void TgtPDCatalog::ProcessField(TgtPDFormField* AParent, TgtPDBaseObject* AField, TgtFormFieldVals& AVals) {
  (void)AParent;  // passed down for callers that want it; the walk does not
  TgtPDDictionary* d = AsDict(AField);
  if (!d || FWalkDepth >= kMaxFieldDepth) return;
  if (!d->IsDirect() && !FWalkSeen.insert(d->GetObjNumber()).second) return;
  // Everything a field sets holds for its kids only: a sibling sees the
  // values of the parent again.
  const TgtFormFieldVals entry = AVals;
  if (TgtPDBaseObject* f = d->LookUp("F"); f && f->IsInteger())
    AVals.FFlag = static_cast<int32_t>(static_cast<TgtPDInteger*>(f)->GetValue());
  if (TgtPDBaseObject* dv = d->LookUp("DV")) AVals.DefaultValue = interactive::FieldText(dv);
  if (TgtPDBaseObject* da = d->LookUp("DA"); da && da->IsString())
    AVals.DAValue = static_cast<TgtPDString*>(da)->GetString();
  if (TgtPDDictionary* dr = AsDict(d->LookUp("DR")))
    if (TgtPDDictionary* font = AsDict(dr->LookUp("Font"))) AVals.FontDict = font;
  if (TgtPDBaseObject* t = d->LookUp("T"); t && t->IsString()) {
    const std::u16string part = PartialName(t);
    AVals.FieldName = AVals.FieldName.empty() ? part : AVals.FieldName + u"." + part;
  }
  TgtPDFormField* made = nullptr;
  if (d->LookUp("FT")) {
    if (std::unique_ptr<TgtPDFormField> field = TgtPDFormField::MakeFormField(Doc(), this, d, AVals)) {
      field->SetFullQualifiedName(AVals.FieldName);
      field->SetFont(FontFromDA(AVals.DAValue, AVals.FontDict));
      made = field.get();
      FFormFieldList.push_back(made);
      AddFormObjectRef(std::move(field));
    }
  }
  // Kids are named from this field's own path, at any depth.
  if (TgtPDArray* kids = AsArray(d->LookUp("Kids"))) {
    ++FWalkDepth;
    for (int32_t i = 0; i < kids->GetLength(); ++i) ProcessField(made, kids->Get(i), AVals);
    --FWalkDepth;
  }
  AVals = entry;
}

TgtPDFormField* TgtPDCatalog::GetAcroFormField(const TgtPDBaseObject* AFormField) {
  if (!FFormWalked) ProcessAcroFormField(AcroFormField());
  if (!AFormField) return nullptr;
  TgtPDBaseObject* object = const_cast<TgtPDBaseObject*>(AFormField);
  if (object->IsIndirectRef()) {
    TgtPDBaseDoc* base = Doc() && Doc()->BaseDoc() ? Doc()->BaseDoc() : nullptr;
    object = base ? base->GetObject(object->GetObjNumber()) : nullptr;
  }
  TgtPDDictionary* d = AsDict(object);
  if (!d) return nullptr;
  const auto viewOf = [this](const TgtPDBaseObject* o) -> TgtPDFormField* {
    for (TgtPDFormField* f : FFormFieldList)
      if (SameObject(f->BaseObject(), o)) return f;
    return nullptr;
  };
  TgtPDDictionary* parentDict = AsDict(d->LookUp("Parent"));
  TgtPDFormField* parent = parentDict ? viewOf(parentDict) : nullptr;
  if (TgtPDFormField* found = viewOf(d)) {
    // A radio widget that repeats /FT has a view of its own, without name
    // or value: its group stands for it, as for widgets without /FT.
    if (parent && parent != found && parent->FormFieldType() == ftRadio && !d->LookUp("T")) return parent;
    if (parent && parent != found && parent->FormFieldType() != ftRadio) found->SetGroupParent(parent);
    return found;
  }
  if (!parent) return nullptr;
  if (parent->FormFieldType() == ftRadio) return parent;
  std::unique_ptr<TgtPDFormField> clone = parent->Clone();
  if (!clone) return nullptr;
  clone->SetBaseObject(d);
  clone->SetParentDoc(Doc());
  clone->SetParentElement(this);
  std::u16string own;
  if (TgtPDBaseObject* t = d->LookUp("T"); t && t->IsString()) own = PartialName(t);
  clone->SetFullQualifiedName(parent->FullQualifiedName() + own);
  clone->SetGroupParent(parent);
  TgtPDFormField* result = clone.get();
  FFormFieldList.push_back(result);
  AddFormObjectRef(std::move(clone));
  return result;
}

std::vector<std::string> TgtPDCatalog::SplitText(const std::string& AText) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = AText.find(' ', from)) != std::string::npos; from = at + 1)
    parts.push_back(AText.substr(from, at - from));
  parts.push_back(AText.substr(from));
  return parts;
}

void TgtPDCatalog::SetFontNameAndStyle(TgtFont& AFont, const std::string& AText) {
  if (AText.empty()) return;
  AFont.SetName(AText.substr(0, AText.find_first_of(",-")));
  graphics::FontStyles style = AFont.Style();
  if (AText.find("Bold") != std::string::npos) style.Include(graphics::FontStyle::fsBold);
  if (AText.find("Italic") != std::string::npos) style.Include(graphics::FontStyle::fsItalic);
  AFont.SetStyle(style);
}

std::unique_ptr<TgtFont> TgtPDCatalog::FontFromDA(const std::string& ADAValue, TgtPDDictionary* /*AFontDict*/) {
  auto font = std::make_unique<TgtFont>();
  const std::vector<std::string> tokens = SplitText(ADAValue);
  for (const std::string& token : tokens) {
    if (token.find('/') == std::string::npos) continue;
    std::string name;
    for (char c : token)
      if (c != '/') name += c;
    SetFontNameAndStyle(*font, name);
    break;
  }
  // An operator whose operands are missing or no numbers is skipped: a
  // damaged /DA keeps the defaults instead of stopping the form walk.
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& op = tokens[i];
    if (op == "Tf") {
      double size = 0;
      if (i < 1 || !ParseNumber(tokens[i - 1], size) || !std::isfinite(size) || std::fabs(size) > 1e6) continue;
      const auto rounded = static_cast<int32_t>(std::nearbyint(size));
      if (rounded == 0) {
        font->SetAutoSize(true);
        font->SetSize(8);
      } else {
        font->SetSize(rounded);
      }
    } else if (op == "rg" && i >= 3) {
      font->SetColor(graphics::RGB(Channel(tokens[i - 3]), Channel(tokens[i - 2]), Channel(tokens[i - 1])));
    } else if (op == "g" && i >= 1) {
      const uint8_t level = Channel(tokens[i - 1]);
      font->SetColor(graphics::RGB(level, level, level));
    }
  }
  return font;
}

TgtPDXFADocument* TgtPDCatalog::PDXFADoc() {
  if (FPDXFADoc) return FPDXFADoc;
  TgtPDDictionary* form = AcroFormField();
  TgtPDArray* xfa = form ? AsArray(form->LookUp("XFA")) : nullptr;
  if (!xfa) return nullptr;
  std::string preamble, templ, datasets;
  for (int32_t i = 0; i + 1 < xfa->GetLength(); i += 2) {
    TgtPDBaseObject* name = xfa->Get(i);
    TgtPDBaseObject* packet = xfa->Get(i + 1);
    if (!name || !name->IsString() || !packet || !packet->IsStream()) continue;
    const std::string& key = static_cast<TgtPDString*>(name)->GetString();
    std::string* into = key == "preamble" ? &preamble : key == "template" ? &templ : key == "datasets" ? &datasets
                                                                                                         : nullptr;
    // Every decoded byte: /Length counts the encoded ones.
    if (into) *into = DecodedBytes(*static_cast<TgtPDStream*>(packet));
  }
  rtl::MemoryStream preambleStream(preamble);
  const int64_t tagEnd = gtMethods::FindTagEnd(preambleStream);
  const std::string head = preamble.substr(0, static_cast<size_t>(std::max<int64_t>(tagEnd, 0)));
  rtl::MemoryStream templateStream(head + templ);
  rtl::MemoryStream datasetsStream(head + datasets);
  auto view = std::make_unique<TgtPDXFADocument>(Doc(), this, datasetsStream, templateStream);
  FPDXFADoc = view.get();
  FPDXFADocView = std::move(view);
  return FPDXFADoc;
}

}  // namespace pdf
