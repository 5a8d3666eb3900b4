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

// /Ff bits of the text and choice fields.
constexpr int32_t kFfMultiLine = 0x1000;
constexpr int32_t kFfPassword = 0x2000;
constexpr int32_t kFfNoToggleToOff = 0x4000;
constexpr int32_t kFfEdit = 0x40000;
constexpr int32_t kFfSort = 0x80000;
constexpr int32_t kFfFileSelect = 0x100000;
constexpr int32_t kFfMultiSelect = 0x200000;
constexpr int32_t kFfDoNotSpellCheck = 0x400000;
constexpr int32_t kFfDoNotScroll = 0x800000;
constexpr int32_t kFfComb = 0x1000000;

// Flag reads give the bit of the /Ff the factory read (the kept value
// without a dictionary); a write of true sets the bit and writes /Ff, a
// write of false changes only the kept value.
class TgtPDFormTextField : public TgtPDFormField {
 public:
  TgtPDFormTextField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormTextField() { FFormFieldType = ftText; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormTextField>(); }

  bool IsMultiLine() { return ReadBit(kFfMultiLine, FIsMultiLine); }
  void SetIsMultiLine(bool Value) { WriteBit(kFfMultiLine, FIsMultiLine, Value); }
  bool IsPasswordField() { return ReadBit(kFfPassword, FIsPasswordField); }
  void SetIsPasswordField(bool Value) { WriteBit(kFfPassword, FIsPasswordField, Value); }
  bool IsFileSelect() { return ReadBit(kFfFileSelect, FIsFileSelect); }
  void SetIsFileSelect(bool Value) { WriteBit(kFfFileSelect, FIsFileSelect, Value); }
  bool IsDoNotSpellCheck() { return ReadBit(kFfDoNotSpellCheck, FIsDoNotSpellCheck); }
  void SetIsDoNotSpellCheck(bool Value) { WriteBit(kFfDoNotSpellCheck, FIsDoNotSpellCheck, Value); }
  bool IsDoNotScroll() { return ReadBit(kFfDoNotScroll, FIsDoNotScroll); }
  void SetIsDoNotScroll(bool Value) { WriteBit(kFfDoNotScroll, FIsDoNotScroll, Value); }
  // True once the comb bit is met with a /MaxLen above 0; never reset by a
  // read.
  bool IsComb();
  void SetIsComb(bool Value) { WriteBit(kFfComb, FIsComb, Value); }
  // /MaxLen when it is an integer, else the kept value.
  int32_t MaxLength();
  void SetMaxLength(int32_t Value);

 private:

  bool FIsPasswordField = false, FIsMultiLine = false, FIsComb = false, FIsFileSelect = false;
  bool FIsDoNotSpellCheck = false, FIsDoNotScroll = false;
  int32_t FMaxLength = 0;
};

// The options of /Opt: an element that is a pair gives its export value
// (element 0) and its display text (element 1), a string gives both;
// other elements are skipped. The option list holds only what AddItem
// added.
class TgtPDFormChoiceBox : public TgtPDFormField {
 public:
  TgtPDFormChoiceBox(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormChoiceBox() : FHasValueList(true) {}

  int32_t OptionCount();
  // The display text (export value) at the 0-based index; empty outside.
  std::u16string GetOption(int32_t Index);
  std::u16string GetExportValue(int32_t Index);
  // The /Opt element at Index takes Text (a pair in its first element);
  // Index equal to the length of /Opt appends a literal string. Nothing
  // without /Opt.
  void SetOption(int32_t Index, const std::u16string& Text);
  // Appends the pair [item item] to /Opt when there is one; the new size of
  // the option list.
  int32_t AddItem(const std::u16string& Item);
  // Appends [AValue ADisplayValue] to /Opt when there is one; the new size
  // of the option list.
  int32_t AddItem(const std::u16string& ADisplayValue, const std::u16string& AValue);
  const std::vector<std::u16string>& OptionList() const { return FOptionList; }

  // Flag writes of true also write /Ff, as the text field's do.
  bool IsSortedList() { return ReadBit(kFfSort, FIsSortedList); }
  void SetIsSortedList(bool Value) { WriteBit(kFfSort, FIsSortedList, Value); }
  bool IsMultiSelect() { return ReadBit(kFfMultiSelect, FIsMultiSelect); }
  void SetIsMultiSelect(bool Value) { WriteBit(kFfMultiSelect, FIsMultiSelect, Value); }
  bool IsDoNotSpellCheck() { return ReadBit(kFfDoNotSpellCheck, FIsDoNotSpellCheck); }
  void SetIsDoNotSpellCheck(bool Value) { WriteBit(kFfDoNotSpellCheck, FIsDoNotSpellCheck, Value); }

 protected:

 private:
  void LoadLists();

  std::vector<std::u16string> FValueList, FExportList, FOptionList;
  bool FLoaded = false;
  bool FHasValueList = false;
  bool FIsSortedList = false, FIsMultiSelect = false, FIsDoNotSpellCheck = false;
};

class TgtPDFormListBox : public TgtPDFormChoiceBox {
 public:
  using TgtPDFormChoiceBox::TgtPDFormChoiceBox;
  TgtPDFormListBox() {
    FFormFieldType = ftListBox;
    SetIsSortedList(false);
    SetIsMultiSelect(false);
    SetIsDoNotSpellCheck(false);
  }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormListBox>(); }
};

class TgtPDFormComboBox : public TgtPDFormChoiceBox {
 public:
  using TgtPDFormChoiceBox::TgtPDFormChoiceBox;
  TgtPDFormComboBox() { FFormFieldType = ftComboBox; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormComboBox>(); }

  // The edit bit, read only when the combo bit is set.
  bool IsEditable();
  void SetIsEditable(bool Value);
  int32_t SelectedItemIndex() const { return FSelectedItemIndex; }
  // Writes the field's value with the option text at Value: /V and /I
  // change only when an option matches.
  void SetSelectedItemIndex(int32_t Value);

 private:
  bool FIsEditable = false;
  int32_t FSelectedItemIndex = 0;
};

// The check-box symbols: one ZapfDingbats character each in /MK /CA.
enum TgtSelectionSymbol : uint8_t { csCheck, csCircle, csCross, csDiamond, csSquare, csStar };

// State names: the keys of /AP /N, else of every kid's /AP /N.
class TgtPDFormCheckBox : public TgtPDFormField {
 public:
  TgtPDFormCheckBox(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement)
      : TgtPDFormField(AParentDoc, ABaseObject, AParentElement) {}
  TgtPDFormCheckBox() { FFormFieldType = ftCheckBox; }
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormCheckBox>(); }

  int32_t OptionCount();
  std::string GetOption(int32_t Index);

  // A value other than "Off", else an /AS other than "Off", else the kept
  // value.
  bool IsChecked();
  // True: the first state other than "Off" (the field name without
  // states) into /AS, /V and /DV, and into the kids' entries of those keys;
  // a box with a group parent first unchecks the other boxes of its name on
  // its page. False: /Off into all three, then the value "Off".
  void SetIsChecked(bool Value);
  // /MK /CA of the first kid, else of the field; an unknown character keeps
  // the kept symbol.
  TgtSelectionSymbol Symbol();
  void SetSymbol(TgtSelectionSymbol Value);
  // Set while the document writes a value into every field of the name:
  // checking the box then leaves the page's other boxes of that name alone.
  void SetLockValueBroadcast(bool Value) { FBroadcastLock = Value; }

 private:
  // Unchecks every other check box of this name among the page's /Annots.
  void UncheckSameName();

  std::vector<std::string> FStates;
  bool FLoaded = false;
  bool FIsChecked = false;
  bool FBroadcastLock = false;
  TgtSelectionSymbol FSymbol = csCheck;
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
  // The group takes the item; its value becomes an option. The item's
  // index.
  int32_t AddRadioItem(std::unique_ptr<TgtPDRadioItem> AItem);
  // The kid at Index of /Kids takes the state when its /AS differs; a state
  // other than "Off" also becomes the group's /V and /DV.
  void SetItemState(int32_t Index, const std::string& AState);
  // -1, or the first option equal to the group's value.
  int32_t SelectedItemIndex();
  // Every widget Off but the one at Value, which takes its option. Needs
  // the widget list (built by the option and item reads).
  void SetSelectedItemIndex(int32_t Value);
  // /MK /CA of the first kid; csCircle when missing or unknown.
  TgtSelectionSymbol Symbol();
  // Into the group's own /MK /CA.
  void SetSymbol(TgtSelectionSymbol Value);
  // The no-toggle-to-off bit.
  bool AtleastOneSelectedItem();
  void SetAtleastOneSelectedItem(bool Value);

 private:
  void LoadLists();

  std::vector<std::string> FOptions;
  std::vector<std::unique_ptr<TgtPDRadioItem>> FItems;
  bool FLoaded = false;
  int32_t FSelectedItemIndex = -1;
  TgtSelectionSymbol FSymbol = csCheck;
  bool FAtleastOneSelectedItem = false;
};

enum TgtAcroPushButtonCaptionPosition : uint8_t {
  apbpCaption,
  apbpIcon,
  apbpCaptionBelowIcon,
  apbpCaptionAboveIcon,
  apbpCaptionRightOfIcon,
  apbpCaptionLeftOfIcon,
  apbpCaptionOnIcon,
};

class TgtPDFormPushButton : public TgtPDFormField {
 public:
  // Captions "Button"; an /A dictionary whose /Flags is 4, or that has no
  // integer /Flags, is taken as a submit-form action.
  TgtPDFormPushButton(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);
  TgtPDFormPushButton();
  std::unique_ptr<TgtPDFormField> Clone() const override { return std::make_unique<TgtPDFormPushButton>(); }

  // /MK /CA, /RC and /AC of the field, else of the first kid; the kept
  // caption without the key.
  std::u16string NormalCaption() { return ReadCaption("CA", FNormalCaption); }
  void SetNormalCaption(const std::u16string& Value) { WriteCaption("CA", FNormalCaption, Value); }
  std::u16string RollOverCaption() { return ReadCaption("RC", FRollOverCaption); }
  void SetRollOverCaption(const std::u16string& Value) { WriteCaption("RC", FRollOverCaption, Value); }
  std::u16string DownCaption() { return ReadCaption("AC", FDownCaption); }
  void SetDownCaption(const std::u16string& Value) { WriteCaption("AC", FDownCaption, Value); }
  // /MK /TP.
  TgtAcroPushButtonCaptionPosition PushButtonCaptionPosition();
  void SetPushButtonCaptionPosition(TgtAcroPushButtonCaptionPosition Value);
  // Kept only: nothing sets it and a write has no effect.
  const std::u16string& SubmitURL() const { return FSubmitURL; }
  void SetSubmitURL(const std::u16string&) {}

 private:
  std::u16string ReadCaption(std::string_view Key, std::u16string& Kept);
  void WriteCaption(std::string_view Key, std::u16string& Kept, const std::u16string& Value);

  std::u16string FNormalCaption = u"Button", FRollOverCaption = u"Button", FDownCaption = u"Button";
  std::u16string FSubmitURL;
  TgtAcroPushButtonCaptionPosition FCaptionPosition = apbpCaption;
};

}  // namespace pdf
