#include "pdf/interactive/form_field.h"

#include <algorithm>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/interactive/text_strings.h"

namespace pdf {

using namespace interactive;

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

double NumberOf(const TgtPDBaseObject* o) {
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
}

bool IntegerEntry(const TgtPDDictionary* d, std::string_view key, int64_t& out) {
  const TgtPDBaseObject* o = d ? d->LookUp(key) : nullptr;
  if (!o || !o->IsInteger()) return false;
  out = static_cast<const TgtPDInteger*>(o)->GetValue();
  return true;
}

// A /V string as Value reads it: a text string (UTF-16BE or UTF-8 behind
// their byte-order marks, else PDFDocEncoding).
std::u16string ValueText(const TgtPDString& s) { return s.Text(); }

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty() || lines.empty()) lines.push_back(cur);
  return lines;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <class T>
std::unique_ptr<TgtPDFormField> New(TgtPDDocument* d, TgtPDBaseObject* o, TgtPDElement* p, TgtFormFieldType t) {
  auto f = std::make_unique<T>(d, o, p);
  f->SetFormFieldType(t);
  return f;
}

}  // namespace

// ---- construction -------------------------------------------------------

TgtPDFormField::TgtPDFormField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                               TgtPDElement* AParentElement)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject), FFont(std::make_unique<TgtFont>()) {
  FAnnotType = annotWidget;
}

TgtPDFormField::TgtPDFormField() : FFont(std::make_unique<TgtFont>()) { FAnnotType = annotWidget; }

TgtPDFormField::~TgtPDFormField() = default;

std::unique_ptr<TgtPDFormField> TgtPDFormField::MakeFormField(TgtPDDocument* AParentDoc,
                                                              TgtPDElement* AParentElement, TgtPDBaseObject* ADict,
                                                              const TgtFormFieldVals& AVals) {
  TgtPDDictionary* d = AsDict(ADict);
  if (!d) return nullptr;
  int64_t flags = 0;
  if (!IntegerEntry(d, "Ff", flags)) IntegerEntry(AsDict(d->LookUp("Parent")), "Ff", flags);
  const TgtPDBaseObject* ft = d->LookUp("FT");
  if (!ft || !ft->IsName()) return nullptr;
  const std::string& type = static_cast<const TgtPDName*>(ft)->GetValue();
  auto* doc = AParentDoc;
  auto* par = AParentElement;
  std::unique_ptr<TgtPDFormField> f;
  if (type == "Btn") {
    if (flags == -1)
      f = New<TgtPDFormCheckBox>(doc, d, par, ftCheckBox);
    else if (flags & kFfPushButton)
      f = New<TgtPDFormPushButton>(doc, d, par, ftButton);
    else if (flags & kFfRadio)
      f = New<TgtPDFormRadioButton>(doc, d, par, ftRadio);
    else
      f = New<TgtPDFormCheckBox>(doc, d, par, ftCheckBox);
  } else if (type == "Tx") {
    f = New<TgtPDFormTextField>(doc, d, par, ftText);
  } else if (type == "Ch") {
    if (flags & kFfCombo)
      f = New<TgtPDFormComboBox>(doc, d, par, ftComboBox);
    else
      f = New<TgtPDFormListBox>(doc, d, par, ftListBox);
  } else if (type == "Sig") {
    f = New<TgtPDSignatureField>(doc, d, par, ftSignature);
  } else {
    return nullptr;
  }
  f->FFlag = static_cast<int32_t>(flags);
  f->FIsReadOnly = flags != -1 && (flags & kFfReadOnly);
  f->FFieldVals = AVals;
  return f;
}

std::unique_ptr<TgtPDFormField> TgtPDFormField::MakeFormField(const xml::XmlNode& AXFANode,
                                                              const TgtFormFieldVals& AVals) {
  std::unique_ptr<TgtPDFormField> f;
  auto Take = [&](std::unique_ptr<TgtPDFormField> made) { f = std::move(made); };
  for (const xml::XmlNode& ui : AXFANode.ChildNodes()) {
    if (ui.Kind() != xml::NodeKind::Element || ui.NodeName() != u"ui") continue;
    for (const xml::XmlNode& kind : ui.ChildNodes()) {
      if (kind.Kind() != xml::NodeKind::Element) continue;
      const std::u16string name = kind.NodeName();
      if (name == u"button") {
        Take(std::make_unique<TgtPDFormPushButton>());
      } else if (name == u"checkButton") {
        const auto shape = kind.Attribute(u"shape");
        if (shape == u"square") Take(std::make_unique<TgtPDFormCheckBox>());
        if (shape == u"round") Take(std::make_unique<TgtPDFormRadioButton>());
      } else if (name == u"choiceList") {
        const auto open = kind.Attribute(u"open");
        if (open == u"onEntry") Take(std::make_unique<TgtPDFormComboBox>());
        if (open == u"always") Take(std::make_unique<TgtPDFormListBox>());
      } else if (name == u"textEdit") {
        Take(std::make_unique<TgtPDFormTextField>());
      }
    }
  }
  if (f) f->FFieldVals = AVals;
  return f;
}

std::u16string TgtPDFormField::CutIndexSuffix(const std::u16string& AName, char16_t AChar) {
  if (AName.find(AChar) == std::u16string::npos) return AName;
  const size_t bracket = AName.find(u'[');
  return bracket == std::u16string::npos ? std::u16string() : AName.substr(0, bracket);
}

// ---- names and values ---------------------------------------------------

std::u16string TgtPDFormField::FieldName() {
  const TgtPDBaseObject* t = Entry("T");
  if (!t && FGroupParent) t = FGroupParent->Entry("T");
  if (t && t->IsString()) FFieldName = FieldText(*static_cast<const TgtPDString*>(t));
  return FFieldName;
}

void TgtPDFormField::SetFieldName(const std::u16string& Value) {
  FFieldName = Value;
  if (TgtPDDictionary* d = Dict()) d->SetKeyValue("T", NewLiteral(Value));
  RequestAppearances();
}

std::u16string TgtPDFormField::AltFieldName() {
  const TgtPDBaseObject* t = Entry("TU");
  if (!t && FGroupParent) t = FGroupParent->Entry("TU");
  if (t && t->IsString()) FAltFieldName = AnnotText(*static_cast<const TgtPDString*>(t));
  return FAltFieldName;
}

void TgtPDFormField::SetAltFieldName(const std::u16string& Value) {
  FAltFieldName = Value;
  TgtPDBaseObject* tu = Entry("TU");
  if (!tu && FGroupParent) tu = FGroupParent->Entry("TU");
  if (tu && tu->IsString()) {
    SetStringText(*static_cast<TgtPDString*>(tu), Value);
  } else if (TgtPDDictionary* target = FGroupParent && FGroupParent->Dict() ? FGroupParent->Dict() : Dict()) {
    target->SetKeyValue("TU", NewLiteral(Value));
  }
  RequestAppearances();
}

std::u16string TgtPDFormField::DefaultValue() {
  const TgtPDBaseObject* dv = Entry("DV");
  if (dv && (dv->IsString() || dv->IsName())) FDefaultValue = FieldText(dv);
  return FDefaultValue;
}

void TgtPDFormField::SetDefaultValue(const std::u16string& Value) {
  FDefaultValue = Value;
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* dv = d->LookUp("DV");
    if (dv && dv->IsString()) {
      SetStringText(*static_cast<TgtPDString*>(dv), Value);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("DV", NewLiteral(Value));
    }
  }
  RequestAppearances();
}

std::u16string TgtPDFormField::Value() {
  // A group-parent chain that loops back ends at the field read twice.
  if (FReadingValue) return FValue;
  FReadingValue = true;
  std::u16string result = FValue;
  try {
    if (FGroupParent) result = FGroupParent->Value();
  } catch (...) {
    FReadingValue = false;
    throw;
  }
  FReadingValue = false;
  const TgtPDBaseObject* v = Entry("V");
  if (!v) return FGroupParent ? result : FValue;
  if (v->IsName()) {
    result = NameText(*static_cast<const TgtPDName*>(v));
  } else if (v->IsString()) {
    result = ValueText(*static_cast<const TgtPDString*>(v));
  } else if (v->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(v);
    result.clear();
    for (int32_t i = 0; i < a->GetLength(); ++i) {
      const TgtPDBaseObject* e = a->Get(i);
      if (!e) continue;
      if (e->IsName()) {
        result += NameText(*static_cast<const TgtPDName*>(e));
      } else if (e->IsString()) {
        result += ValueText(*static_cast<const TgtPDString*>(e));
        result += u'\r';
      }
    }
  }
  return result;
}

void TgtPDFormField::SetValue(const std::u16string& AValue) {
  if (AValue != FValue) FIsChanged = true;
  FValue = AValue;
  if (FGroupParent && FFormFieldType != ftRadio) {
    if (!FGroupParent->FValueLock) {
      FGroupParent->FValueLock = true;
      try {
        FGroupParent->SetValue(AValue);
        if (Doc()) Doc()->SetFormValue(FieldName(), AValue);
      } catch (...) {
        FGroupParent->FValueLock = false;
        throw;
      }
      FGroupParent->FValueLock = false;
    }
  } else if (TgtPDDictionary* d = Dict()) {
    WriteValueByType(*d, AValue);
  }
  if (OnValueChange) OnValueChange(this);
}

void TgtPDFormField::WriteValueByType(TgtPDDictionary& D, const std::u16string& AValue) {
  switch (FFormFieldType) {
    case ftCheckBox: {
      auto* box = dynamic_cast<TgtPDFormCheckBox*>(this);
      const std::string value = NameBytes(AValue);
      if (value == "Off") {
        D.SetKeyValue("AS", std::make_unique<TgtPDName>("Off"));
        D.SetKeyValue("V", std::make_unique<TgtPDName>("Off"));
      } else if (!box || box->OptionCount() == 0) {
        D.SetKeyValue("V", std::make_unique<TgtPDName>(value));
      } else {
        std::string state;
        for (int32_t i = 0; i < box->OptionCount(); ++i)
          if (EqualsIgnoreCase(box->GetOption(i), value)) {
            state = box->GetOption(i);
            break;
          }
        if (!state.empty()) D.SetKeyValue("AS", std::make_unique<TgtPDName>(state));
        D.SetKeyValue("V", std::make_unique<TgtPDName>(state));
      }
      break;
    }
    case ftRadio: {
      if (auto* radio = dynamic_cast<TgtPDFormRadioButton*>(this)) {
        const std::string value = NameBytes(AValue);
        int32_t index = -1;
        for (int32_t i = 0; i < radio->OptionCount() && index < 0; ++i)
          if (radio->GetOption(i) == value) index = i;
        radio->SetSelectedItemIndex(index);
      }
      D.SetKeyValue("V", std::make_unique<TgtPDName>(NameBytes(AValue)));
      break;
    }
    case ftComboBox: {
      auto* combo = dynamic_cast<TgtPDFormChoiceBox*>(this);
      for (int32_t i = 0; combo && i < combo->OptionCount(); ++i) {
        if (combo->GetExportValue(i) != AValue && combo->GetOption(i) != AValue) continue;
        D.SetKeyValue("V", NewLiteral(AValue));
        D.SetKeyValue("I", std::make_unique<TgtPDInteger>(i));
      }
      break;
    }
    case ftListBox: {
      auto* list = dynamic_cast<TgtPDFormChoiceBox*>(this);
      if (!list) break;
      auto IndexOfDisplay = [&](const std::u16string& line) {
        for (int32_t i = 0; i < list->OptionCount(); ++i)
          if (list->GetOption(i) == line) return i;
        return -1;
      };
      // An empty value is no choice at all: nothing stays selected.
      if (AValue.empty()) {
        D.Remove("V");
        D.Remove("I");
        break;
      }
      const std::vector<std::u16string> lines = SplitLines(AValue);
      if (lines.size() > 1) {
        auto values = std::make_unique<TgtPDArray>(D.GetParentDoc());
        auto indexes = std::make_unique<TgtPDArray>(D.GetParentDoc());
        for (const auto& line : lines) {
          const int32_t i = IndexOfDisplay(line);
          if (i < 0) continue;
          values->Add(NewHexText(line));
          indexes->Add(std::make_unique<TgtPDInteger>(i));
        }
        D.SetKeyValue("V", std::move(values));
        D.SetKeyValue("I", std::move(indexes));
      } else if (const int32_t i = IndexOfDisplay(lines.front()); i >= 0) {
        D.SetKeyValue("V", NewLiteral(lines.front()));
        D.SetKeyValue("I", std::make_unique<TgtPDInteger>(i));
      }
      break;
    }
    default:
      D.SetKeyValue("V", NewHexText(AValue));
      break;
  }
}

// ---- flags, preferences, justification ----------------------------------

void TgtPDFormField::WriteFlag() { WriteInteger("Ff", FFlag); }

void TgtPDFormField::WriteInteger(std::string_view Key, int64_t Value) {
  TgtPDDictionary* d = Dict();
  if (!d) return;
  TgtPDBaseObject* o = d->LookUp(Key);
  if (o && o->IsInteger()) {
    static_cast<TgtPDInteger*>(o)->SetValue(Value);
    d->SetIsChanged(true);
  } else {
    d->SetKeyValue(Key, std::make_unique<TgtPDInteger>(Value));
  }
}

bool TgtPDFormField::ReadBit(int32_t Bit, bool& Kept) {
  if (Dict()) Kept = (FFlag & Bit) != 0;
  return Kept;
}

void TgtPDFormField::WriteBit(int32_t Bit, bool& Kept, bool Value) {
  Kept = Value;
  if (!Dict() || !Value) return;
  FFlag |= Bit;
  WriteFlag();
}

TgtPDDictionary* TgtPDFormField::MakeMK() {
  TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  TgtPDDictionary* mk = AsDict(d->LookUp("MK"));
  if (!mk) {
    auto fresh = std::make_unique<TgtPDDictionary>(d->GetParentDoc());
    mk = fresh.get();
    d->SetKeyValue("MK", std::move(fresh));
  }
  return mk;
}

void TgtPDFormField::SetIsReadOnly(bool Value) {
  FIsReadOnly = Value;
  int64_t current = 0;
  if (IntegerEntry(Dict(), "Ff", current)) FFlag = static_cast<int32_t>(current);
  if (Value) FFlag |= kFfReadOnly;
  WriteFlag();
  RequestAppearances();
}

TgtAcroFieldPreferences TgtPDFormField::Preferences() {
  if (Dict()) {
    if (FFlag & 0x1) FPreferences.Include(afpdReadOnly);
    if (FFlag & 0x2) FPreferences.Include(afpdRequired);
    if (FFlag & 0x4) FPreferences.Include(afpdNoExport);
  }
  return FPreferences;
}

TgtFieldJustification TgtPDFormField::Justification() {
  int64_t q = 0;
  if (IntegerEntry(Dict(), "Q", q) && q >= 0 && q <= 2) FJustification = static_cast<TgtFieldJustification>(q);
  return FJustification;
}

void TgtPDFormField::SetJustification(TgtFieldJustification Value) {
  FJustification = Value;
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* q = d->LookUp("Q");
    if (q && q->IsInteger()) {
      static_cast<TgtPDInteger*>(q)->SetValue(Value);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("Q", std::make_unique<TgtPDInteger>(Value));
    }
  }
  RequestAppearances();
}

// ---- /MK: colours, transparency, rotation -------------------------------

TgtPDDictionary* TgtPDFormField::FindMK() const {
  TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  if (TgtPDDictionary* mk = AsDict(d->LookUp("MK"))) return mk;
  if (TgtPDArray* kids = AsArray(d->LookUp("Kids")))
    for (int32_t i = 0; i < kids->GetLength(); ++i)
      if (TgtPDDictionary* kid = AsDict(kids->Get(i)))
        if (TgtPDDictionary* mk = AsDict(kid->LookUp("MK"))) return mk;
  return nullptr;
}

TgtPDColorValue TgtPDFormField::ReadColor(std::string_view Key, TgtPDColorValue& Kept) const {
  TgtPDDictionary* mk = FindMK();
  TgtPDArray* a = mk ? AsArray(mk->LookUp(Key)) : nullptr;
  if (!a) return Kept;
  const int32_t n = a->GetLength();
  if (n != 1 && n != 3 && n != 4) return Kept;
  TgtPDColorValue c;
  for (int32_t i = 0; i < n; ++i) {
    const TgtPDBaseObject* e = a->Get(i);
    c.Value[i] = e && e->IsNumber() ? NumberOf(e) : 0.0;
  }
  if (n == 1) {
    c.ColorSpace = DeviceGray;
    c.Value[1] = c.Value[2] = c.Value[0];
  } else {
    c.ColorSpace = n == 3 ? DeviceRGB : DeviceCMYK;
  }
  Kept = c;
  return Kept;
}

void TgtPDFormField::WriteColor(std::string_view Key, TgtPDColorValue& Kept, const TgtPDColorValue& Value) {
  Kept = Value;
  TgtPDDictionary* mk = MakeMK();
  if (!mk) return;
  if (TgtPDArray* a = AsArray(mk->LookUp(Key))) {
    for (int32_t i = 0; i < a->GetLength() && i < 4; ++i) {
      TgtPDBaseObject* e = a->Get(i);
      if (e && e->IsReal())
        static_cast<TgtPDReal*>(e)->SetValue(Value.Value[i]);
      else
        a->SetValue(std::make_unique<TgtPDReal>(Value.Value[i]), i);
    }
    a->SetIsChanged(true);
    mk->SetIsChanged(true);
  } else {
    auto fresh = std::make_unique<TgtPDArray>(mk->GetParentDoc());
    for (int i = 0; i < 3; ++i) fresh->Add(std::make_unique<TgtPDReal>(Value.Value[i]));
    mk->SetKeyValue(Key, std::move(fresh));
  }
}

TgtPDColorValue TgtPDFormField::BackGroundColor() { return ReadColor("BG", FBackGroundColor); }
void TgtPDFormField::SetBackGroundColor(const TgtPDColorValue& Value) { WriteColor("BG", FBackGroundColor, Value); }
TgtPDColorValue TgtPDFormField::BorderColor() { return ReadColor("BC", FBorderColor); }
void TgtPDFormField::SetBorderColor(const TgtPDColorValue& Value) { WriteColor("BC", FBorderColor, Value); }

bool TgtPDFormField::Transparent() {
  TgtPDDictionary* mk = FindMK();
  if (!mk) return false;
  auto NonEmpty = [&](std::string_view key) {
    TgtPDArray* a = AsArray(mk->LookUp(key));
    return a && a->GetLength() > 0;
  };
  return !NonEmpty("BG") && !NonEmpty("BC");
}

void TgtPDFormField::SetTransparent(bool Value) {
  FTransparent = Value;
  if (Value) {
    auto Empty = [](TgtPDDictionary* widget) {
      TgtPDDictionary* mk = widget ? AsDict(widget->LookUp("MK")) : nullptr;
      if (!mk) return;
      for (const char* key : {"BG", "BC"})
        if (TgtPDArray* a = AsArray(mk->LookUp(key)))
          while (a->GetLength() > 0) a->Remove(a->GetLength() - 1);
      mk->SetIsChanged(true);
    };
    if (auto* radio = dynamic_cast<TgtPDFormRadioButton*>(this)) {
      for (int32_t i = 0; i < radio->GetItemCount(); ++i) Empty(radio->GetRadioItem(i)->Dict());
    } else {
      Empty(Dict());
    }
  }
  RequestAppearances();
}

TgtPDFormFieldOrientation TgtPDFormField::Orientation() {
  TgtPDDictionary* mk = FindMK();
  int64_t r = 0;
  // Without /MK /R the kept value answers, as for every other entry: a new
  // field keeps what its page set.
  if (!mk || !IntegerEntry(mk, "R", r)) return FOrientation;
  switch (r) {
    case 0: FOrientation = ffo0; break;
    case 90: FOrientation = ffo90; break;
    case 180: FOrientation = ffo180; break;
    case 270: FOrientation = ffo270; break;
    default: break;
  }
  return FOrientation;
}

int32_t TgtPDFormField::RotationAngle() {
  int64_t r = 0;
  if (IntegerEntry(FindMK(), "R", r)) FRotationAngle = static_cast<int32_t>(r);
  return FRotationAngle;
}

void TgtPDFormField::SetRotationAngle(int32_t Value) {
  if (Value != FRotationAngle) FIsChanged = true;
  FRotationAngle = Value;
}

// ---- the form dictionary ------------------------------------------------

TgtPDDictionary* TgtPDFormField::AcroForm() const {
  TgtPDCatalog* catalog = Doc() ? Doc()->Catalog() : nullptr;
  TgtPDDictionary* root = catalog ? catalog->Dictionary() : nullptr;
  return root ? AsDict(root->LookUp("AcroForm")) : nullptr;
}

void TgtPDFormField::RequestAppearances() {
  FNeedAppearances = true;
  if (!Dict()) return;
  TgtPDDictionary* form = AcroForm();
  if (!form) return;
  const TgtPDBaseObject* na = form->LookUp("NeedAppearances");
  if (na && na->IsBoolean() && static_cast<const TgtPDBoolean*>(na)->GetValue()) return;
  form->SetKeyValue("NeedAppearances", std::make_unique<TgtPDBoolean>(true));
}

TgtPDXFADocument* TgtPDFormField::GetXFADocument() {
  if (!FXFAFetched && Dict() && Doc() && Doc()->Catalog()) {
    FXFAFetched = true;
    FXFADoc = Doc()->Catalog()->PDXFADoc();
  }
  return FXFADoc;
}

}  // namespace pdf
