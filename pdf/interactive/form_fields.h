#pragma once
// The field classes MakeFormField creates: text, choice (list and combo),
// button (check box, radio group with its widgets, push button) and
// signature fields, with the option and state lists that value writes
// need.
#include <memory>
#include <string>
#include <vector>

#include "pdf/interactive/form_field.h"
#include "pdf/interactive/signature_field.h"

namespace pdf {

class TgtPDFormTextField : public TgtPDFormField {
 public:
  TgtPDFormTextField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormTextField() { FFormFieldType = ftText; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormTextField>(); }
};

// The options of /Opt: an element that is a pair gives its export value
// (element 0) and its display text (element 1), a string gives both.
class TgtPDFormChoiceBox : public TgtPDFormField {
 public:
  TgtPDFormChoiceBox(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormChoiceBox() = default;

  int32_t OptionCount();
  // The display text (export value) at the 0-based index; empty outside.
  std::u16string GetOption(int32_t Index);
  std::u16string GetExportValue(int32_t Index);

 private:
  void LoadLists();

  std::vector<std::u16string> FValueList, FExportList;
  bool FLoaded = false;
};

class TgtPDFormListBox : public TgtPDFormChoiceBox {
 public:
  using TgtPDFormChoiceBox::TgtPDFormChoiceBox;
  TgtPDFormListBox() { FFormFieldType = ftListBox; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormListBox>(); }
};

class TgtPDFormComboBox : public TgtPDFormChoiceBox {
 public:
  using TgtPDFormChoiceBox::TgtPDFormChoiceBox;
  TgtPDFormComboBox() { FFormFieldType = ftComboBox; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormComboBox>(); }
};

// State names: the keys of /AP /N, else of every kid's /AP /N.
class TgtPDFormCheckBox : public TgtPDFormField {
 public:
  TgtPDFormCheckBox(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormCheckBox() { FFormFieldType = ftCheckBox; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormCheckBox>(); }

  int32_t OptionCount();
  std::string GetOption(int32_t Index);

 private:
  std::vector<std::string> FStates;
  bool FLoaded = false;
};

// One widget of a radio group; its parent element is the group.
class TgtPDRadioItem : public TgtPDFormField {
 public:
  using TgtPDFormField::TgtPDFormField;
};

// The widgets are the kids whose /P is a dictionary; the options are the
// states of their /AP /N other than "Off".
class TgtPDFormRadioButton : public TgtPDFormField {
 public:
  TgtPDFormRadioButton(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormRadioButton() { FFormFieldType = ftRadio; }
  ~TgtPDFormRadioButton() override;
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormRadioButton>(); }

  int32_t OptionCount();
  std::string GetOption(int32_t Index);
  int32_t GetItemCount();
  // nullptr outside 0 .. count - 1.
  TgtPDRadioItem* GetRadioItem(int32_t Index);
  // The kid at Index of /Kids takes the state when its /AS differs; a state
  // other than "Off" also becomes the group's /V and /DV.
  void SetItemState(int32_t Index, const std::string& AState);
  // -1, or the first option equal to the group's value.
  int32_t SelectedItemIndex();
  // Every widget Off but the one at Value, which takes its option. Needs
  // the widget list (built by the option and item reads).
  void SetSelectedItemIndex(int32_t Value);

 private:
  void LoadLists();

  std::vector<std::string> FOptions;
  std::vector<std::unique_ptr<TgtPDRadioItem>> FItems;
  bool FLoaded = false;
  int32_t FSelectedItemIndex = -1;
};

class TgtPDFormPushButton : public TgtPDFormField {
 public:
  // Captions "Button"; an /A dictionary whose /Flags is 4, or that has no
  // integer /Flags, is taken as a submit-form action.
  TgtPDFormPushButton(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);
  TgtPDFormPushButton();
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormPushButton>(); }

  const std::u16string& NormalCaption() const { return FNormalCaption; }
  const std::u16string& RollOverCaption() const { return FRollOverCaption; }
  const std::u16string& DownCaption() const { return FDownCaption; }

 private:
  std::u16string FNormalCaption = u"Button", FRollOverCaption = u"Button", FDownCaption = u"Button";
};

}  // namespace pdf
