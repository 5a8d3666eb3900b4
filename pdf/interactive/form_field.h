#pragma once
// The common view of one AcroForm field: a widget annotation over the
// field's dictionary with the field's names, value, flags, colours,
// orientation and font, and MakeFormField, which picks the field class by
// /FT and /Ff (or by an XFA field node). Reads go to the dictionary each
// time and keep what they found; the kept values answer when the
// dictionary lacks the entry. Most setters also ask viewers to rebuild
// appearances (/NeedAppearances true in the form dictionary).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/annot.h"
#include "platform/xml/xml_document.h"

namespace pdf {

class TgtPDXFADocument;

enum TgtFormFieldType : uint8_t { ftText, ftCheckBox, ftRadio, ftButton, ftSignature, ftListBox, ftComboBox };
enum TgtFieldJustification : uint8_t { fjLeftJustified, fjCentered, fjRightJustified };
enum TgtFormHighlightMode : uint8_t { fmNone, fmInvert, fmOutline, fmPush, fmToggle };
enum TgtPDFormFieldOrientation : uint8_t { ffo0, ffo90, ffo180, ffo270 };
enum TgtAcroFieldPreferencesType : uint8_t { afpdReadOnly, afpdRequired, afpdNoExport };

struct TgtAcroFieldPreferences {
  uint8_t Bits = 0;
  bool Contains(TgtAcroFieldPreferencesType p) const { return (Bits >> p) & 1u; }
  void Include(TgtAcroFieldPreferencesType p) { Bits = static_cast<uint8_t>(Bits | (1u << p)); }
};

// The values the form walk passes down the field tree.
struct TgtFormFieldVals {
  std::u16string FieldName;
  std::string DAValue;
  std::u16string DefaultValue;
  TgtPDDictionary* FontDict = nullptr;  // the form's, borrowed
  int32_t FFlag = 0;
  int32_t FfFlag = 0;
};

// /Ff bits of the field base.
constexpr int32_t kFfReadOnly = 0x1;
constexpr int32_t kFfRadio = 0x8000;
constexpr int32_t kFfPushButton = 0x10000;
constexpr int32_t kFfCombo = 0x20000;

class TgtPDFormField : public TgtPDAnnot {
 public:
  // Over a field dictionary: the annotation's own constructor does not run,
  // so its kept values start at zero (Opacity 0).
  TgtPDFormField(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement);
  // A new field without a dictionary.
  TgtPDFormField();
  ~TgtPDFormField() override;

  // A new empty field of the same class with its type; the base makes none.
  virtual std::unique_ptr<TgtPDFormField> Clone() const { return nullptr; }

  // By /FT of the dictionary itself and the flags (/Ff, else its /Parent's
  // /Ff, else 0); nullptr without /FT or for an unknown one.
  static std::unique_ptr<TgtPDFormField> MakeFormField(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                       TgtPDBaseObject* ADict, const TgtFormFieldVals& AVals);

  // By the children of the node's "ui" children: the last one that names a
  // field kind ("button", "checkButton" of shape "square" or "round",
  // "choiceList" opened "onEntry" or "always", "textEdit") decides; nullptr
  // when none does ("passwordEdit" makes no field). No dictionary.
  static std::unique_ptr<TgtPDFormField> MakeFormField(const xml::XmlNode& AXFANode, const TgtFormFieldVals& AVals);

  // The part before the first "[" when the name holds AChar; else the name.
  static std::u16string CutIndexSuffix(const std::u16string& AName, char16_t AChar);

  // /T of the field, else of the group parent.
  std::u16string FieldName();
  // A literal /T.
  void SetFieldName(const std::u16string& Value);
  // /TU of the field, else of the group parent.
  std::u16string AltFieldName();
  void SetAltFieldName(const std::u16string& Value);
  const std::u16string& FullQualifiedName() const { return FFullQualifiedName; }
  void SetFullQualifiedName(const std::u16string& Value) { FFullQualifiedName = Value; }
  std::u16string DefaultValue();
  void SetDefaultValue(const std::u16string& Value);
  // /V (a name, string or array of them), starting from the group parent's.
  std::u16string Value();
  // Written by type; through a group parent (other than for radio buttons)
  // into the parent and every field of this name instead. Ends with
  // OnValueChange.
  void SetValue(const std::u16string& AValue);

  TgtFormFieldType FormFieldType() const { return FFormFieldType; }
  void SetFormFieldType(TgtFormFieldType Value) { FFormFieldType = Value; }
  int32_t Flag() const { return FFlag; }
  bool IsReadOnly() const { return FIsReadOnly; }
  // True sets /Ff bit 1; false leaves /Ff as it is.
  void SetIsReadOnly(bool Value);
  TgtAcroFieldPreferences Preferences();
  void SetPreferences(TgtAcroFieldPreferences Value) { FPreferences = Value; }
  TgtFieldJustification Justification();
  void SetJustification(TgtFieldJustification Value);
  TgtFormHighlightMode HighlightMode() const { return fmNone; }
  void SetHighlightMode(TgtFormHighlightMode Value) { FHighlightMode = Value; }
  // /MK /BG and /MK /BC of the field, else of the first kid with /MK.
  TgtPDColorValue BackGroundColor();
  void SetBackGroundColor(const TgtPDColorValue& Value);
  TgtPDColorValue BorderColor();
  void SetBorderColor(const TgtPDColorValue& Value);
  bool Transparent();
  void SetTransparent(bool Value);
  TgtPDFormFieldOrientation Orientation();
  void SetOrientation(TgtPDFormFieldOrientation Value) { FOrientation = Value; }
  int32_t RotationAngle();
  void SetRotationAngle(int32_t Value);
  TgtFont* Font() const { return FFont.get(); }
  // The form walk's font of the field's default appearance.
  void SetFont(std::unique_ptr<TgtFont> Value) { FFont = std::move(Value); }
  TgtPDFormField* GroupParent() const { return FGroupParent; }
  // Set by the form walk for the widget kids of a field.
  void SetGroupParent(TgtPDFormField* Value) { FGroupParent = Value; }
  uint32_t Triggers() const { return FTriggers; }
  void SetTriggers(uint32_t Value) { FTriggers = Value; }
  const TgtFormFieldVals& FieldVals() const { return FFieldVals; }
  // Mirror of the form's /NeedAppearances after the last request.
  bool NeedAppearances() const { return FNeedAppearances; }

  // The catalog's XFA document, fetched once when the field has a
  // dictionary; borrowed.
  TgtPDXFADocument* GetXFADocument();

  // For a changed field (or a text field with a value and no /AP): a new
  // /AP of new streams for text fields, list and combo boxes and push
  // buttons on a page (an empty one for a signature field; check boxes and
  // radio groups keep theirs), then /NeedAppearances true and, for a field
  // with a parent element, no /XFA. The old streams are left unreferenced;
  // the changed flag stays.
  void PrepareAP();

  std::function<void(TgtObject* Sender)> OnValueChange;

 protected:
  friend class TgtFieldAppearance;
  // Unless the form's /NeedAppearances is already true, writes it true.
  void RequestAppearances();
  // The form dictionary of the catalog, or nullptr.
  TgtPDDictionary* AcroForm() const;
  // The field's /MK, else the first kid's; nullptr without one.
  TgtPDDictionary* FindMK() const;
  void WriteFlag();
  // A flag bit of /Ff: read into Kept when the field has a dictionary;
  // written only when set (the bit is never cleared).
  bool ReadBit(int32_t Bit, bool& Kept);
  void WriteBit(int32_t Bit, bool& Kept, bool Value);
  // The integer entry Key of the field set to Value, in place when it is one.
  void WriteInteger(std::string_view Key, int64_t Value);
  // The field's /MK, made when it has none; nullptr without a dictionary.
  TgtPDDictionary* MakeMK();
  void WriteColor(std::string_view Key, TgtPDColorValue& Kept, const TgtPDColorValue& Value);
  TgtPDColorValue ReadColor(std::string_view Key, TgtPDColorValue& Kept) const;
  void WriteValueByType(TgtPDDictionary& D, const std::u16string& AValue);

  TgtFormFieldType FFormFieldType = ftText;
  int32_t FFlag = 0;
  bool FIsReadOnly = false;
  TgtFormFieldVals FFieldVals;

 private:
  int32_t FRotationAngle = 0;
  TgtPDColorValue FBorderColor, FBackGroundColor;
  TgtFormHighlightMode FHighlightMode = fmNone;
  std::u16string FValue, FDefaultValue, FFieldName, FAltFieldName, FFullQualifiedName;
  TgtFieldJustification FJustification = fjLeftJustified;
  TgtAcroFieldPreferences FPreferences;
  bool FTransparent = false;
  uint32_t FTriggers = 0;
  TgtPDXFADocument* FXFADoc = nullptr;
  bool FXFAFetched = false;
  TgtPDFormFieldOrientation FOrientation = ffo0;
  bool FNeedAppearances = false;
  bool FValueLock = false;
  bool FReadingValue = false;
  TgtPDFormField* FGroupParent = nullptr;
  std::unique_ptr<TgtFont> FFont;
};

}  // namespace pdf
