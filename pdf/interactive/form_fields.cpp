#include "pdf/interactive/form_fields.h"

#include "pdf/interactive/text_strings.h"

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

template <class T>
T At(const std::vector<T>& list, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)] : T();
}

}  // namespace

// ---- choice fields ------------------------------------------------------

void TgtPDFormChoiceBox::LoadLists() {
  if (FLoaded || !Dict()) return;
  FLoaded = true;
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

}  // namespace pdf
