#pragma once
// The typed form-field wrappers: one class per field kind over a core field,
// either the document's (borrowed, from GetPDFFormField) or one the wrapper
// made itself for AddFormField (owned by the wrapper; the page writes a copy
// of it). Texts, colours, units and sets are converted at each forward; the
// signature member reads a signed field's value and certificate back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/components/form_field_wrapper.h"
#include "pdf/components/outline.h"
#include "pdf/components/types.h"
#include "pdf/interactive/action.h"
#include "pdf/interactive/form_fields.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"

namespace pdf {

enum TgtPDFFormCheckboxSymbol : uint8_t { pfcsCheck, pfcsCircle, pfcsCross, pfcsDiamond, pfcsSquare, pfcsStar };
enum TgtFormFieldActionTriggers : uint8_t {
  fftOnEnter,
  fftOnExit,
  fftOnPress,
  fftOnRelease,
  fftOnFocus,
  fftOnBlur,
  fftKeyStroke,
  fftFormat,
  fftValidate,
  fftCalculate
};
enum TgtPushButtonAction : uint8_t { pbaNone, pbaSubmit, pbaReset, pbaJavaScript };
using TgtPushButtonCaptionPosition = TgtAcroPushButtonCaptionPosition;

class TgtPDFFormField {
 public:
  virtual ~TgtPDFFormField();
  TgtPDFFormField(const TgtPDFFormField&) = delete;
  TgtPDFFormField& operator=(const TgtPDFFormField&) = delete;

  // The wrapper for a document's field by its kind; nullptr for a kind
  // without one. The field stays the document's.
  static std::unique_ptr<TgtPDFFormField> Wrap(TgtPDFormField& Core, int32_t PageNum);

  virtual TgtPDFFormFieldType FieldType() const { return TgtPDFFormFieldType::ftText; }
  // Converts Rect and the border width from Value to points (Rect is then
  // written as if in pixels, as its setter takes it).
  virtual void SetMeasurementUnit(TgtMeasurementUnit Value);
  TgtMeasurementUnit MeasurementUnit() const { return FUnit; }
  bool MeasurementUnitSet() const { return FUnitSet; }

  TgtPDFormField* FormField() const { return FCore; }
  int32_t PageNum() const { return FPageNum; }

  std::u16string FieldName() const { return FCore ? FCore->FieldName() : std::u16string(); }
  void SetFieldName(const std::u16string& Value) { FCore->SetFieldName(Value); }
  std::u16string QualifiedName() const { return FCore->FullQualifiedName(); }
  std::u16string AltFieldName() const { return FCore->AltFieldName(); }
  void SetAltFieldName(const std::u16string& Value) { FCore->SetAltFieldName(Value); }
  std::u16string Value() const { return FCore->Value(); }
  std::u16string FieldValue() const { return Value(); }
  void SetValue(const std::u16string& Value) {
    if (FCore) FCore->SetValue(Value);
  }
  std::u16string DefaultValue() const { return FCore->DefaultValue(); }
  void SetDefaultValue(const std::u16string& Value) { FCore->SetDefaultValue(Value); }
  // Name, style, size and colour of the core font copied into the
  // wrapper's font (left as it was when the core has none).
  graphics::Font& Font();
  void SetFont(const graphics::Font& Value);
  TgtAcroFieldPreferences Preferences() const;
  void SetPreferences(TgtAcroFieldPreferences Value);
  // The widget's /F; afpLocked also reads from LockedContents.
  TgtAdditionalPreferences AdditionalPreferences() const { return PreferencesFromFlags(FCore->Flags(), true); }
  void SetAdditionalPreferences(TgtAdditionalPreferences Value) { FCore->SetFlags(FlagsFromPreferences(Value)); }
  graphics::Color BorderColor() const;
  void SetBorderColor(graphics::Color Value);
  // A gray background reads as white.
  graphics::Color BackgroundColor() const;
  void SetBackgroundColor(graphics::Color Value);
  TgtFieldJustification Justification() const { return FCore->Justification(); }
  void SetJustification(TgtFieldJustification Value) { FCore->SetJustification(Value); }
  // In pixels: read at the screen's resolution, written at 96 per inch; a
  // write does nothing when the core has no rectangle.
  TgtRect Rect() const;
  void SetRect(const TgtRect& Value);
  bool Transparent() const { return FCore->Transparent(); }
  void SetTransparent(bool Value) { FCore->SetTransparent(Value); }
  bool ReadOnly() const { return FCore->IsReadOnly(); }
  void SetReadOnly(bool Value) { FCore->SetIsReadOnly(Value); }
  TgtPDFormFieldOrientation Orientation() const { return FCore->Orientation(); }
  void SetOrientation(TgtPDFormFieldOrientation Value) { FCore->SetOrientation(Value); }
  int32_t RotationAngle() const { return FCore->RotationAngle(); }
  void SetRotationAngle(int32_t Value) {
    if (FCore) FCore->SetRotationAngle(Value);
  }
  // Bound to the core field, made on first read.
  TgtBorderAttribute& BorderAttribute();
  // Keeps Value in place of the earlier attribute and copies its width
  // and style to the core field.
  void SetBorderAttribute(std::unique_ptr<TgtBorderAttribute> Value);
  // Over the first action of the core field's list (nullptr when empty),
  // made on first read; the wrapper owns it.
  TgtPDFAction* Action();
  // The action's core action replaces the first entry of the list, or is
  // appended to an empty one; the wrapper takes the action.
  void SetAction(std::unique_ptr<TgtPDFAction> Value);
  TgtFormFieldActionTriggers Trigger() const;
  void SetTrigger(TgtFormFieldActionTriggers Value);
  // Appends the action's core action and the trigger; AAction becomes the
  // current Action.
  void AddAction(std::unique_ptr<TgtPDFAction> AAction, TgtFormFieldActionTriggers ATrigger);
  std::function<void(TgtObject*)>& OnValueChange() { return FCore->OnValueChange; }

 protected:
  // A new field of the caller's: the wrapper owns Core.
  explicit TgtPDFFormField(std::unique_ptr<TgtPDFormField> Core);
  // A document's field, borrowed.
  TgtPDFFormField(TgtPDFormField& Core, int32_t PageNum);

  // Moves the action's core action into the field's list at Index (an
  // index at the end appends).
  void PutAction(TgtPDFAction& Action, size_t Index);
  // The core field the wrapper made, handed over; nullptr when it is
  // borrowed or already given away. The wrapper keeps forwarding to it.
  std::unique_ptr<TgtPDFormField> ReleaseOwned() { return std::move(FOwned); }

  TgtPDFormField* FCore = nullptr;

 private:
  std::unique_ptr<TgtPDFormField> FOwned;
  graphics::Font FFont;
  int32_t FPageNum = 0;
  std::unique_ptr<TgtBorderAttribute> FBorder;
  std::unique_ptr<TgtPDFAction> FAction;
  TgtMeasurementUnit FUnit = muPixels;
  bool FUnitSet = false;
};

class TgtPDFFormTextField : public TgtPDFFormField {
 public:
  TgtPDFFormTextField();
  TgtPDFFormTextField(TgtPDFormTextField& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftText; }

  bool IsMultiline() const { return Text().IsMultiLine(); }
  void SetIsMultiline(bool Value) { Text().SetIsMultiLine(Value); }
  bool IsPassword() const { return Text().IsPasswordField(); }
  void SetIsPassword(bool Value) { Text().SetIsPasswordField(Value); }
  bool IsFileSelect() const { return Text().IsFileSelect(); }
  void SetIsFileSelect(bool Value) { Text().SetIsFileSelect(Value); }
  bool IsDoNotSpellCheck() const { return Text().IsDoNotSpellCheck(); }
  void SetIsDoNotSpellCheck(bool Value) { Text().SetIsDoNotSpellCheck(Value); }
  bool IsDoNotScroll() const { return Text().IsDoNotScroll(); }
  void SetIsDoNotScroll(bool Value) { Text().SetIsDoNotScroll(Value); }
  bool IsComb() const { return Text().IsComb(); }
  void SetIsComb(bool Value) { Text().SetIsComb(Value); }
  int32_t MaxLength() const { return Text().MaxLength(); }
  void SetMaxLength(int32_t Value) { Text().SetMaxLength(Value); }
  // The core font's automatic size.
  bool AutoFit() const { return FCore->Font() && FCore->Font()->AutoSize(); }

 private:
  TgtPDFormTextField& Text() const { return static_cast<TgtPDFormTextField&>(*FCore); }
};

class TgtPDFFormCheckBox : public TgtPDFFormField {
 public:
  TgtPDFFormCheckBox();
  TgtPDFFormCheckBox(TgtPDFormCheckBox& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftCheckBox; }

  bool Checked() const { return Box().IsChecked(); }
  void SetChecked(bool Value) { Box().SetIsChecked(Value); }
  TgtPDFFormCheckboxSymbol Symbol() const { return static_cast<TgtPDFFormCheckboxSymbol>(Box().Symbol()); }
  void SetSymbol(TgtPDFFormCheckboxSymbol Value) { Box().SetSymbol(static_cast<TgtSelectionSymbol>(Value)); }

 private:
  TgtPDFormCheckBox& Box() const { return static_cast<TgtPDFormCheckBox&>(*FCore); }
};

// One widget of a radio group, until AddItem hands it to a group.
class TgtPDFFormRadioItem : public TgtPDFFormField {
 public:
  TgtPDFFormRadioItem();
  // The core widget, for the group that takes it; nullptr once taken.
  std::unique_ptr<TgtPDRadioItem> TakeCore();
};

class TgtPDFFormRadioButton : public TgtPDFFormField {
 public:
  TgtPDFFormRadioButton();
  TgtPDFFormRadioButton(TgtPDFormRadioButton& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftRadio; }

  // The group takes the item's core widget (the item wrapper keeps
  // forwarding to it); its index, or -1 for an item already taken.
  int32_t AddItem(TgtPDFFormRadioItem& RadioItem);
  int32_t ItemCount() const { return Group().GetItemCount(); }
  int32_t OptionCount() const { return Group().OptionCount(); }
  // The on-state name at the 0-based index.
  std::u16string GetOption(int32_t Index) const;
  int32_t SelectedItemIndex() const { return Group().SelectedItemIndex(); }
  void SetSelectedItemIndex(int32_t Value) { Group().SetSelectedItemIndex(Value); }
  bool AtleastOneSelectedItem() const { return Group().AtleastOneSelectedItem(); }
  void SetAtleastOneSelectedItem(bool Value) { Group().SetAtleastOneSelectedItem(Value); }
  TgtPDFFormCheckboxSymbol Symbol() const { return static_cast<TgtPDFFormCheckboxSymbol>(Group().Symbol()); }
  void SetSymbol(TgtPDFFormCheckboxSymbol Value) { Group().SetSymbol(static_cast<TgtSelectionSymbol>(Value)); }

 private:
  TgtPDFormRadioButton& Group() const { return static_cast<TgtPDFormRadioButton&>(*FCore); }
};

class TgtPDFFormComboBox : public TgtPDFFormField {
 public:
  TgtPDFFormComboBox();
  TgtPDFFormComboBox(TgtPDFormComboBox& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftComboBox; }

  // The new option's index.
  int32_t AddItem(const std::u16string& Item) { return Combo().AddItem(Item) - 1; }
  bool IsEditable() const { return Combo().IsEditable(); }
  void SetIsEditable(bool Value) { Combo().SetIsEditable(Value); }
  bool IsSortList() const { return Combo().IsSortedList(); }
  void SetIsSortList(bool Value) { Combo().SetIsSortedList(Value); }
  int32_t OptionCount() const { return Combo().OptionCount(); }
  int32_t SelectedItemIndex() const { return Combo().SelectedItemIndex(); }
  void SetSelectedItemIndex(int32_t Value) { Combo().SetSelectedItemIndex(Value); }
  std::u16string GetOption(int32_t Index) const { return Combo().GetOption(Index); }

 private:
  TgtPDFormComboBox& Combo() const { return static_cast<TgtPDFormComboBox&>(*FCore); }
};

class TgtPDFFormListBox : public TgtPDFFormField {
 public:
  // The background starts white.
  TgtPDFFormListBox();
  TgtPDFFormListBox(TgtPDFormListBox& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftListBox; }

  int32_t AddItem(const std::u16string& Item) { return List().AddItem(Item) - 1; }
  bool IsMultiSelect() const { return List().IsMultiSelect(); }
  void SetIsMultiSelect(bool Value) { List().SetIsMultiSelect(Value); }
  bool IsSortList() const { return List().IsSortedList(); }
  void SetIsSortList(bool Value) { List().SetIsSortedList(Value); }
  int32_t OptionCount() const { return List().OptionCount(); }
  // Empty for a negative index.
  std::u16string GetOption(int32_t Index) const { return Index < 0 ? std::u16string() : List().GetOption(Index); }
  // Reads 0 always; a write sets the value to that option's text (empty
  // for an index of no option).
  int32_t SelectedItemIndex() const { return 0; }
  void SetSelectedItemIndex(int32_t Value) { SetValue(GetOption(Value)); }

 private:
  TgtPDFormListBox& List() const { return static_cast<TgtPDFormListBox&>(*FCore); }
};

class TgtPDFFormPushButton : public TgtPDFFormField {
 public:
  // The background starts as the button face colour.
  TgtPDFFormPushButton();
  TgtPDFFormPushButton(TgtPDFormPushButton& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftButton; }

  std::u16string NormalCaption() const { return Button().NormalCaption(); }
  void SetNormalCaption(const std::u16string& Value) { Button().SetNormalCaption(Value); }
  std::u16string RolloverCaption() const { return Button().RollOverCaption(); }
  void SetRolloverCaption(const std::u16string& Value) { Button().SetRollOverCaption(Value); }
  std::u16string DownCaption() const { return Button().DownCaption(); }
  void SetDownCaption(const std::u16string& Value) { Button().SetDownCaption(Value); }
  TgtPushButtonCaptionPosition CaptionPosition() const { return Button().PushButtonCaptionPosition(); }
  void SetCaptionPosition(TgtPushButtonCaptionPosition Value) { Button().SetPushButtonCaptionPosition(Value); }

  // The kind of the remembered action; pbaNone writes nothing, the others
  // append a new action of that kind and remember it.
  TgtPushButtonAction ButtonAction() const;
  void SetButtonAction(TgtPushButtonAction Value);
  // Of the first action when it submits, else fsfHTML; a write makes a
  // submit action when none is remembered.
  TgtFormSubmitFormat FormSubmitFormat() const;
  void SetFormSubmitFormat(TgtFormSubmitFormat Value);
  // The first action's URL or script when it has that kind, else empty.
  std::u16string SubmitURL() const;
  void SetSubmitURL(const std::u16string& Value);
  std::u16string JavaScript() const;
  void SetJavaScript(const std::u16string& Value);

 private:
  TgtPDFormPushButton& Button() const { return static_cast<TgtPDFormPushButton&>(*FCore); }
  TgtPDAction* FirstAction() const;
  // Appends a new core action of the kind and remembers it.
  TgtPDAction* AppendAction(TgtPDActionType Kind);

  TgtPDAction* FRemembered = nullptr;
};

class TgtPDFSigCertificate {
 public:
  std::u16string Signer() const { return FSigner; }
  std::u16string Subject() const { return FSubject; }
  std::u16string Issuer() const { return FIssuer; }
  rtl::TDateTime ValidFrom() const { return FValidFrom; }
  rtl::TDateTime ValidTill() const { return FValidTill; }
  bool IsExpired() const { return FIsExpired; }
  // Copies what the verification found out about the signer.
  void Fill(TgtSigCertificate& Source);

 private:
  std::u16string FSigner, FSubject, FIssuer;
  rtl::TDateTime FValidFrom = 0, FValidTill = 0;
  bool FIsExpired = false;
};

// What a signed field's value says, read once; validity and certificate
// are asked of the field's value again at each read.
class TgtPDFSignature {
 public:
  explicit TgtPDFSignature(TgtPDSignatureField& Field);
  std::u16string Author() const { return FAuthor; }
  std::u16string ContactInfo() const { return FContactInfo; }
  std::u16string Location() const { return FLocation; }
  std::u16string Reason() const { return FReason; }
  std::string Handler() const { return FHandler; }
  TgtSigSubfilter SubFilter() const { return FSubFilter; }
  rtl::TDateTime DateTime() const { return FDateTime; }
  TgtPDSignatureField* Field() const { return FField; }
  // Whether the signature matches the signed bytes of the file read.
  bool IsValid();
  // The signer's certificate; nullptr once the field has no value.
  TgtPDFSigCertificate* Certificate();

 private:
  TgtPDSignatureField* FField;
  std::u16string FAuthor, FContactInfo, FLocation, FReason;
  std::string FHandler;
  TgtSigSubfilter FSubFilter = sfX509RsaSha1;
  rtl::TDateTime FDateTime = 0;
  bool FIsValid = false;
  TgtPDFSigCertificate FCertificateData;
  TgtPDFSigCertificate* FCertificate = &FCertificateData;
};

class TgtPDFFormSignature : public TgtPDFFormField {
 public:
  TgtPDFFormSignature();
  TgtPDFFormSignature(TgtPDSignatureField& Core, int32_t PageNum) : TgtPDFFormField(Core, PageNum) {}
  ~TgtPDFFormSignature() override;
  TgtPDFFormFieldType FieldType() const override { return TgtPDFFormFieldType::ftSignature; }

  // Made on first use and kept; nullptr (and nothing kept) while the
  // field has no signature value.
  TgtPDFSignature* Signature();

 private:
  std::unique_ptr<TgtPDFSignature> FSignature;
};

// Wrappers of one page or one name search; it owns them, and frees an item
// when it is deleted.
class TgtPDFFormList {
 public:
  void Add(std::unique_ptr<TgtPDFFormField> Item) { FItems.push_back(std::move(Item)); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr outside 0 .. Count - 1.
  TgtPDFFormField* GetItem(int32_t Index) const;
  // Hands the item to the caller and drops it from the list.
  std::unique_ptr<TgtPDFFormField> Extract(int32_t Index);
  void Delete(int32_t Index) { Extract(Index); }

 private:
  std::vector<std::unique_ptr<TgtPDFFormField>> FItems;
};

}  // namespace pdf
