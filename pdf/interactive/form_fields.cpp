#include "pdf/interactive/form_fields.h"

#include "pdf/core/gt_methods.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/page.h"

namespace pdf {

using namespace interactive;

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// The keys of /AP /N of a widget dictionary.
void AppendStates(TgtPDDictionary* widget, std::vector<std::string>& out) {
  TgtPDDictionary* ap = widget ? AsDict(widget->LookUp("AP")) : nullptr;
  TgtPDDictionary* n = ap ? AsDict(ap->LookUp("N")) : nullptr;
  if (!n) return;
  for (int32_t i = 0; i < n->GetLength(); ++i) out.push_back(n->GetKey(i));
}

bool IntegerEntry(const TgtPDDictionary* d, std::string_view key, int64_t& out) {
  const TgtPDBaseObject* o = d ? d->LookUp(key) : nullptr;
  if (!o || !o->IsInteger()) return false;
  out = static_cast<const TgtPDInteger*>(o)->GetValue();
  return true;
}

std::string NameOf(const TgtPDBaseObject* o) {
  return o && o->IsName() ? static_cast<const TgtPDName*>(o)->GetValue() : std::string();
}

// The characters of the symbols in /MK /CA, in symbol order.
constexpr char kSymbolChars[] = {'4', 'l', '6', 'u', 'n', 'H'};

bool SymbolOf(const TgtPDBaseObject* ca, TgtSelectionSymbol& out) {
  if (!ca || !ca->IsString()) return false;
  const std::string& s = static_cast<const TgtPDString*>(ca)->GetString();
  if (s.empty()) return false;
  if (s[0] == '8') {
    out = csCross;
    return true;
  }
  for (uint8_t i = 0; i < sizeof kSymbolChars; ++i)
    if (s[0] == kSymbolChars[i]) {
      out = static_cast<TgtSelectionSymbol>(i);
      return true;
    }
  return false;
}

// /CA of the dictionary's /MK (made when missing) becomes the symbol.
void WriteSymbol(TgtPDDictionary* d, TgtSelectionSymbol symbol) {
  TgtPDDictionary* mk = AsDict(d->LookUp("MK"));
  if (!mk) {
    auto fresh = std::make_unique<TgtPDDictionary>(d->GetParentDoc());
    mk = fresh.get();
    d->SetKeyValue("MK", std::move(fresh));
  }
  const std::string text(1, kSymbolChars[symbol]);
  TgtPDBaseObject* ca = mk->LookUp("CA");
  if (ca && ca->IsString()) {
    // A hex string holds the byte as its digits.
    auto* s = static_cast<TgtPDString*>(ca);
    s->SetString(s->IsHexString() ? gtMethods::TextToHex(text) : text);
    mk->SetIsChanged(true);
  } else {
    mk->SetKeyValue("CA", std::make_unique<TgtPDString>(text, false));
  }
}

TgtPDDictionary* FirstKid(TgtPDDictionary* d) {
  TgtPDArray* kids = d ? AsArray(d->LookUp("Kids")) : nullptr;
  return kids && kids->GetLength() > 0 ? AsDict(kids->Get(0)) : nullptr;
}

template <class T>
T At(const std::vector<T>& list, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)] : T();
}

}  // namespace

// ---- text field ---------------------------------------------------------

int32_t TgtPDFormTextField::MaxLength() {
  int64_t n = 0;
  if (IntegerEntry(Dict(), "MaxLen", n)) FMaxLength = static_cast<int32_t>(n);
  return FMaxLength;
}

void TgtPDFormTextField::SetMaxLength(int32_t Value) {
  FMaxLength = Value;
  WriteInteger("MaxLen", Value);
}

bool TgtPDFormTextField::IsComb() {
  if (Dict()) {
    MaxLength();
    if ((FFlag & kFfComb) && FMaxLength > 0) FIsComb = true;
  }
  return FIsComb;
}

// ---- choice fields ------------------------------------------------------

void TgtPDFormChoiceBox::LoadLists() {
  if (FLoaded || !Dict()) return;
  FLoaded = true;
  FHasValueList = true;
  TgtPDArray* opt = AsArray(Entry("Opt"));
  for (int32_t i = 0; opt && i < opt->GetLength(); ++i) {
    TgtPDBaseObject* e = opt->Get(i);
    if (TgtPDArray* pair = AsArray(e)) {
      FExportList.push_back(FieldText(pair->Get(0)));
      FValueList.push_back(FieldText(pair->Get(1)));
    } else if (e && e->IsString()) {
      FExportList.push_back(FieldText(e));
      FValueList.push_back(FExportList.back());
    }
  }
}

int32_t TgtPDFormChoiceBox::OptionCount() {
  LoadLists();
  return static_cast<int32_t>(FValueList.size());
}

std::u16string TgtPDFormChoiceBox::GetOption(int32_t Index) {
  LoadLists();
  return At(FValueList, Index);
}

std::u16string TgtPDFormChoiceBox::GetExportValue(int32_t Index) {
  LoadLists();
  return At(FExportList, Index);
}

void TgtPDFormChoiceBox::SetOption(int32_t Index, const std::u16string& Text) {
  LoadLists();
  TgtPDArray* opt = AsArray(Entry("Opt"));
  if (!opt || Index < 0) return;
  const std::string bytes = LiteralBytes(Text);
  if (Index == opt->GetLength()) {
    opt->Add(std::make_unique<TgtPDString>(bytes, false));
    FValueList.push_back(Text);
    opt->SetIsChanged(true);
    return;
  }
  TgtPDBaseObject* e = opt->Get(Index);
  if (TgtPDArray* pair = AsArray(e)) e = pair->Get(0);
  if (e && e->IsString()) static_cast<TgtPDString*>(e)->SetString(bytes);
  if (Index < static_cast<int32_t>(FValueList.size())) FValueList[static_cast<size_t>(Index)] = Text;
  opt->SetIsChanged(true);
}

int32_t TgtPDFormChoiceBox::AddItem(const std::u16string& Item) {
  LoadLists();
  return AddItem(Item, Item);
}

int32_t TgtPDFormChoiceBox::AddItem(const std::u16string& ADisplayValue, const std::u16string& AValue) {
  if (TgtPDArray* opt = AsArray(Entry("Opt"))) {
    if (FHasValueList) {
      auto pair = std::make_unique<TgtPDArray>(opt->GetParentDoc());
      pair->Add(NewLiteral(AValue));
      pair->Add(NewLiteral(ADisplayValue));
      opt->Add(std::move(pair));
    } else {
      opt->Add(NewLiteral(ADisplayValue));
    }
    opt->SetIsChanged(true);
  }
  if (FHasValueList) FValueList.push_back(AValue);
  FOptionList.push_back(ADisplayValue);
  return static_cast<int32_t>(FOptionList.size());
}

bool TgtPDFormComboBox::IsEditable() {
  if (FFlag & kFfCombo) FIsEditable = (FFlag & kFfEdit) != 0;
  return FIsEditable;
}

void TgtPDFormComboBox::SetIsEditable(bool Value) {
  FIsEditable = Value;
  if (!Dict() || !Value) return;
  FFlag |= kFfEdit;
  WriteFlag();
}

void TgtPDFormComboBox::SetSelectedItemIndex(int32_t Value) {
  FSelectedItemIndex = Value;
  SetValue(GetOption(Value));
}

// ---- check box ----------------------------------------------------------

int32_t TgtPDFormCheckBox::OptionCount() {
  if (!FLoaded && Dict()) {
    FLoaded = true;
    if (Entry("AP")) {
      AppendStates(Dict(), FStates);
    } else if (TgtPDArray* kids = AsArray(Entry("Kids"))) {
      for (int32_t i = 0; i < kids->GetLength(); ++i) AppendStates(AsDict(kids->Get(i)), FStates);
    }
  }
  return static_cast<int32_t>(FStates.size());
}

std::string TgtPDFormCheckBox::GetOption(int32_t Index) {
  OptionCount();
  return At(FStates, Index);
}

bool TgtPDFormCheckBox::IsChecked() {
  if (!Dict()) return FIsChecked;
  const std::u16string value = Value();
  if (!value.empty()) {
    FIsChecked = value != u"Off";
  } else if (const TgtPDBaseObject* as = Entry("AS")) {
    FIsChecked = NameOf(as) != "Off";
  }
  return FIsChecked;
}

void TgtPDFormCheckBox::UncheckSameName() {
  auto* page = dynamic_cast<TgtPDPage*>(Page());
  TgtPDDictionary* pd = page ? page->Dictionary() : nullptr;
  TgtPDArray* annots = pd ? AsArray(pd->LookUp("Annots")) : nullptr;
  const std::u16string name = FieldName();
  for (int32_t i = 0; annots && i < annots->GetLength(); ++i) {
    TgtPDDictionary* d = AsDict(annots->Get(i));
    if (!d || d == Dict()) continue;
    auto other = MakeFormField(Doc(), ParentElement(), d, {});
    if (!other || other->FormFieldType() != ftCheckBox) continue;
    // A widget kid carries its name in its parent.
    std::unique_ptr<TgtPDFormField> parent;
    if (!d->LookUp("T"))
      if (TgtPDDictionary* up = AsDict(d->LookUp("Parent"))) {
        parent = std::make_unique<TgtPDFormField>(Doc(), up, nullptr);
        other->SetGroupParent(parent.get());
      }
    if (other->FieldName() != name) continue;
    auto* box = static_cast<TgtPDFormCheckBox*>(other.get());
    box->FBroadcastLock = true;
    box->SetIsChecked(false);
  }
}

void TgtPDFormCheckBox::SetIsChecked(bool Value) {
  FIsChecked = Value;
  TgtPDDictionary* d = Dict();
  if (d) {
    if (Value) {
      if (GroupParent() && Page() && !FBroadcastLock) UncheckSameName();
      std::string state;
      for (int32_t i = 0; i < OptionCount() && state.empty(); ++i)
        if (GetOption(i) != "Off") state = GetOption(i);
      const bool hasStates = OptionCount() > 0;
      if (!hasStates) state = NameBytes(FieldName());
      for (const char* key : {"AS", "V", "DV"}) d->SetKeyValue(key, std::make_unique<TgtPDName>(state));
      TgtPDArray* kids = hasStates ? AsArray(d->LookUp("Kids")) : nullptr;
      for (int32_t i = 0; kids && i < kids->GetLength(); ++i)
        if (TgtPDDictionary* kid = AsDict(kids->Get(i)))
          for (const char* key : {"AS", "V", "DV"})
            if (kid->LookUp(key)) kid->SetKeyValue(key, std::make_unique<TgtPDName>(state));
    } else {
      for (const char* key : {"AS", "V", "DV"}) d->SetKeyValue(key, std::make_unique<TgtPDName>("Off"));
      SetValue(u"Off");
    }
  }
  if (OnValueChange) OnValueChange(this);
}

TgtSelectionSymbol TgtPDFormCheckBox::Symbol() {
  TgtPDDictionary* d = Dict();
  if (!d) return FSymbol;
  TgtPDDictionary* owner = d->LookUp("Kids") ? FirstKid(d) : d;
  TgtPDDictionary* mk = owner ? AsDict(owner->LookUp("MK")) : nullptr;
  SymbolOf(mk ? mk->LookUp("CA") : nullptr, FSymbol);
  return FSymbol;
}

void TgtPDFormCheckBox::SetSymbol(TgtSelectionSymbol Value) {
  FSymbol = Value;
  if (TgtPDDictionary* d = Dict()) WriteSymbol(d, Value);
}

// ---- radio group --------------------------------------------------------

TgtPDFormRadioButton::~TgtPDFormRadioButton() = default;

void TgtPDFormRadioButton::LoadLists() {
  if (FLoaded || !Dict()) return;
  FLoaded = true;
  TgtPDArray* kids = AsArray(Entry("Kids"));
  for (int32_t i = 0; kids && i < kids->GetLength(); ++i) {
    TgtPDDictionary* kid = AsDict(kids->Get(i));
    if (!kid || !AsDict(kid->LookUp("P"))) continue;
    FItems.push_back(std::make_unique<TgtPDRadioItem>(Doc(), kid, this));
    std::vector<std::string> states;
    AppendStates(kid, states);
    for (auto& s : states)
      if (s != "Off") FOptions.push_back(std::move(s));
  }
}

int32_t TgtPDFormRadioButton::OptionCount() {
  LoadLists();
  return static_cast<int32_t>(FOptions.size());
}

std::string TgtPDFormRadioButton::GetOption(int32_t Index) {
  LoadLists();
  return At(FOptions, Index);
}

int32_t TgtPDFormRadioButton::AddRadioItem(std::unique_ptr<TgtPDRadioItem> AItem) {
  if (!AItem) return -1;
  FOptions.push_back(NameBytes(AItem->Value()));
  FItems.push_back(std::move(AItem));
  return static_cast<int32_t>(FItems.size()) - 1;
}

TgtSelectionSymbol TgtPDFormRadioButton::Symbol() {
  if (TgtPDDictionary* d = Dict()) {
    TgtSelectionSymbol symbol = csCircle;
    TgtPDDictionary* kid = FirstKid(d);
    TgtPDDictionary* mk = kid ? AsDict(kid->LookUp("MK")) : nullptr;
    SymbolOf(mk ? mk->LookUp("CA") : nullptr, symbol);
    FSymbol = symbol;
  }
  return FSymbol;
}

void TgtPDFormRadioButton::SetSymbol(TgtSelectionSymbol Value) {
  FSymbol = Value;
  if (TgtPDDictionary* d = Dict()) WriteSymbol(d, Value);
}

bool TgtPDFormRadioButton::AtleastOneSelectedItem() {
  if (Dict()) FAtleastOneSelectedItem = (FFlag & kFfNoToggleToOff) != 0;
  return FAtleastOneSelectedItem;
}

void TgtPDFormRadioButton::SetAtleastOneSelectedItem(bool Value) {
  FAtleastOneSelectedItem = Value;
  if (!Dict() || !Value) return;
  FFlag |= kFfNoToggleToOff;
  WriteFlag();
}

int32_t TgtPDFormRadioButton::GetItemCount() {
  LoadLists();
  return static_cast<int32_t>(FItems.size());
}

TgtPDRadioItem* TgtPDFormRadioButton::GetRadioItem(int32_t Index) {
  LoadLists();
  return Index >= 0 && Index < static_cast<int32_t>(FItems.size()) ? FItems[static_cast<size_t>(Index)].get()
                                                                   : nullptr;
}

void TgtPDFormRadioButton::SetItemState(int32_t Index, const std::string& AState) {
  LoadLists();
  TgtPDArray* kids = AsArray(Entry("Kids"));
  TgtPDDictionary* kid = kids ? AsDict(kids->Get(Index)) : nullptr;
  const TgtPDBaseObject* as = kid ? kid->LookUp("AS") : nullptr;
  if (!as || (as->IsName() && static_cast<const TgtPDName*>(as)->GetValue() == AState)) return;
  kid->SetKeyValue("AS", std::make_unique<TgtPDName>(AState));
  if (AState != "Off") {
    Dict()->SetKeyValue("V", std::make_unique<TgtPDName>(AState));
    Dict()->SetKeyValue("DV", std::make_unique<TgtPDName>(AState));
  }
}

int32_t TgtPDFormRadioButton::SelectedItemIndex() {
  const std::string value = NameBytes(Value());
  for (int32_t i = 0; i < OptionCount(); ++i)
    if (GetOption(i) == value) return i;
  return -1;
}

void TgtPDFormRadioButton::SetSelectedItemIndex(int32_t Value) {
  if (Dict() && FLoaded) {
    for (int32_t i = 0; i < static_cast<int32_t>(FItems.size()); ++i)
      SetItemState(i, i == Value ? GetOption(i) : std::string("Off"));
  }
  FSelectedItemIndex = Value;
}

// ---- push button --------------------------------------------------------

TgtPDFormPushButton::TgtPDFormPushButton(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                         TgtPDElement* AParentElement)
    : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {
  TgtPDDictionary* a = AsDict(Entry("A"));
  if (!a) return;
  const TgtPDBaseObject* flags = a->LookUp("Flags");
  const bool submit = !flags || !flags->IsInteger() || static_cast<const TgtPDInteger*>(flags)->GetValue() == 4;
  if (submit) {
    std::vector<std::unique_ptr<TgtPDAction>> actions;
    actions.push_back(std::make_unique<TgtPDSubmitFormAction>(Doc(), a, this));
    SetActions(std::move(actions));
  }
}

TgtPDFormPushButton::TgtPDFormPushButton() : FRollOverCaption() { FFormFieldType = ftButton; }

std::u16string TgtPDFormPushButton::ReadCaption(std::string_view Key, std::u16string& Kept) {
  TgtPDDictionary* mk = FindMK();
  const TgtPDBaseObject* c = mk ? mk->LookUp(Key) : nullptr;
  if (c && c->IsString()) {
    const auto* s = static_cast<const TgtPDString*>(c);
    Kept = s->Text();
  }
  return Kept;
}

void TgtPDFormPushButton::WriteCaption(std::string_view Key, std::u16string& Kept, const std::u16string& Value) {
  Kept = Value;
  TgtPDDictionary* mk = MakeMK();
  if (!mk) return;
  TgtPDBaseObject* c = mk->LookUp(Key);
  if (c && c->IsString()) {
    SetStringText(*static_cast<TgtPDString*>(c), Value);
    mk->SetIsChanged(true);
  } else {
    mk->SetKeyValue(Key, NewLiteral(Value));
  }
}

TgtAcroPushButtonCaptionPosition TgtPDFormPushButton::PushButtonCaptionPosition() {
  int64_t tp = 0;
  if (IntegerEntry(FindMK(), "TP", tp) && tp >= apbpCaption && tp <= apbpCaptionOnIcon)
    FCaptionPosition = static_cast<TgtAcroPushButtonCaptionPosition>(tp);
  return FCaptionPosition;
}

void TgtPDFormPushButton::SetPushButtonCaptionPosition(TgtAcroPushButtonCaptionPosition Value) {
  FCaptionPosition = Value;
  TgtPDDictionary* mk = MakeMK();
  if (!mk) return;
  mk->SetKeyValue("TP", std::make_unique<TgtPDInteger>(Value));
}

}  // namespace pdf
