#pragma once
// The untyped form-field wrapper the document hands out by number or name:
// the document's core field seen through the caller's strings, colours and
// sets. The wrapper never owns the core field; the caller owns the wrapper.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/interactive/annot.h"
#include "pdf/interactive/form_field.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"

namespace pdf {

class TgtPDSignatureField;

// The wrapper kinds; a list box is 6 and a combo box 7 (5 is never made).
enum class TgtPDFFormFieldType : uint8_t {
  ftText,
  ftCheckBox,
  ftRadio,
  ftButton,
  ftSignature,
  ftChoice,
  ftListBox,
  ftComboBox
};

enum TgtAdditionalPreference : uint8_t {
  afpInvisible,
  afpHidden,
  afpPrint,
  afpNoPrint,
  afpNoZoom,
  afpNoRotate,
  afpNoView,
  afpReadOnlyAnnots,
  afpLocked,
  afpToggleNoView
};

struct TgtAdditionalPreferences {
  uint16_t Bits = 0;
  bool Contains(TgtAdditionalPreference p) const { return (Bits >> p) & 1u; }
  void Include(TgtAdditionalPreference p) { Bits = static_cast<uint16_t>(Bits | (1u << p)); }
  void Exclude(TgtAdditionalPreference p) { Bits = static_cast<uint16_t>(Bits & ~(1u << p)); }
};

// The widget's /F as the set; LockedContents also reads as afpLocked when
// asked (the typed wrappers do, the untyped one does not).
TgtAdditionalPreferences PreferencesFromFlags(TgtPDAnnotFlags Flags, bool LockedContentsIsLocked);
// The whole /F value: afpNoPrint writes nothing, afpLocked both lock bits.
TgtPDAnnotFlags FlagsFromPreferences(TgtAdditionalPreferences Prefs);

// Free-standing (width 1 and solid until changed), or bound to a core
// field, whose border width and style it then reads and writes.
class TgtBorderAttribute {
 public:
  TgtBorderAttribute() = default;
  explicit TgtBorderAttribute(TgtPDAnnot* Bound) : FBound(Bound) {}

  double BorderWidth() const { return FBound ? FBound->BorderWidth() : FWidth; }
  void SetBorderWidth(double Value) { FBound ? FBound->SetBorderWidth(Value) : void(FWidth = Value); }
  TgtAnnotBorderStyle BorderStyle() const { return FBound ? FBound->BorderStyle() : FStyle; }
  void SetBorderStyle(TgtAnnotBorderStyle Value) { FBound ? FBound->SetBorderStyle(Value) : void(FStyle = Value); }

 private:
  TgtPDAnnot* FBound = nullptr;
  double FWidth = 1.0;
  TgtAnnotBorderStyle FStyle = absSolid;
};

struct TgtFontInfo {
  std::u16string Name;
  // The colour as a colour-name text ("clRed", "$00BBGGRR").
  std::u16string Color;
  double ActualSize = 0;
  // Made on first assignment, by copy.
  const graphics::Font* Font() const { return FFont.get(); }
  void SetFont(const graphics::Font& Value) { FFont = std::make_unique<graphics::Font>(Value); }

 private:
  std::unique_ptr<graphics::Font> FFont;
};

class TgtFormField {
 public:
  // Index is the field's place among its page's fields (from 1).
  TgtFormField(TgtPDFormField* Field, int32_t PageNum, int32_t Index)
      : FField(Field), FPageNum(PageNum), FIndex(Index) {}

  TgtPDFormField* FormField() const { return FField; }
  int32_t PageNum() const { return FPageNum; }
  int32_t IndexOnPage() const { return FIndex; }

  std::u16string FieldName() const { return FField->FieldName(); }
  void SetFieldName(const std::u16string& Value) { FField->SetFieldName(Value); }
  std::u16string QualifiedName() const { return FField->FullQualifiedName(); }
  std::u16string DefaultValue() const { return FField->DefaultValue(); }
  void SetDefaultValue(const std::u16string& Value) { FField->SetDefaultValue(Value); }
  std::u16string FieldDescription() const { return FField->AltFieldName(); }
  void SetFieldDescription(const std::u16string& Value) { FField->SetAltFieldName(Value); }
  std::u16string FieldValue() const { return FField->Value(); }
  void SetFieldValue(const std::u16string& Value) { FField->SetValue(Value); }
  TgtPDFFormFieldType FieldType() const;

  // Text fields only: other kinds read 0 or false and ignore writes.
  int32_t MaxLen() const;
  void SetMaxLen(int32_t Value);
  bool IsComb() const;
  void SetIsComb(bool Value);
  bool MultiLine() const;
  void SetMultiLine(bool Value);
  // The widgets of a radio group; 0 for other kinds.
  int32_t OptionCount() const;
  // The options of a list or combo box, or the on-state names of a radio
  // group, in a list rebuilt on every read; nullptr for other kinds.
  rtl::StringList* AllowedValues();
  // Sets option i to line i; the list stays the caller's.
  void SetAllowedValues(const rtl::StringList& Value);
  // Name, size and colour text of the field's default appearance font.
  TgtFontInfo& DefaultFont();
  // A copy of the core's width and style.
  TgtBorderAttribute& BorderAttribute();
  void SetBorderAttribute(const TgtBorderAttribute& Value);
  graphics::Color BackgroundColor() const;
  void SetBackgroundColor(graphics::Color Value);
  TgtFieldJustification Justification() const { return FField->Justification(); }
  void SetJustification(TgtFieldJustification Value) { FField->SetJustification(Value); }
  bool Transparent() const { return FField->Transparent(); }
  void SetTransparent(bool Value) { FField->SetTransparent(Value); }
  bool ReadOnly() const { return FField->IsReadOnly(); }
  void SetReadOnly(bool Value) { FField->SetIsReadOnly(Value); }
  TgtPDFormFieldOrientation Orientation() const { return FField->Orientation(); }
  TgtAdditionalPreferences AdditionalPreferences() const;
  void SetAdditionalPreferences(TgtAdditionalPreferences Value);
  bool Visible() const { return !AdditionalPreferences().Contains(afpInvisible); }
  void SetVisible(bool Value);
  bool Printable() const { return AdditionalPreferences().Contains(afpPrint); }
  void SetPrintable(bool Value);
  bool Required() const { return FField->Preferences().Contains(afpdRequired); }
  void SetRequired(bool Value);
  bool GetIsChecked() const;
  void SetIsChecked(bool Value);
  // The core rectangle in points from the page's top, unchanged; nullptr
  // when the field has none.
  TgtPDRect* FieldRect() const { return FField->Rect(); }

  // Sign this empty signature field on the next save. EAcroFormError
  // "Field (%s) is not a signature field" for any other kind, with nothing
  // changed.
  void Fill(const std::u16string& APFXFileName, const std::string& APFXPassword, rtl::TDateTime ADateTime,
            const std::u16string& AReason, const std::u16string& ALocation, const std::u16string& AContactInfo,
            bool ADetached);
  void Fill(const std::u16string& APFXFileName, const std::string& APFXPassword, const std::u16string& AReason,
            const std::u16string& ALocation, const std::u16string& AContactInfo, bool ADetached);
  void FillUsingCertStore(const std::u16string& ACertificateStorageName, const std::u16string& ACertificateName,
                          rtl::TDateTime ADateTime, const std::u16string& AReason, const std::u16string& ALocation,
                          const std::u16string& AContactInfo, bool ADetached);
  void FillUsingCertStore(const std::u16string& ACertificateStorageName, const std::u16string& ACertificateName,
                          const std::u16string& AReason, const std::u16string& ALocation,
                          const std::u16string& AContactInfo, bool ADetached);

 private:
  TgtPDSignatureField& SignatureField() const;

  TgtPDFormField* FField;
  int32_t FPageNum;
  int32_t FIndex;
  TgtBorderAttribute FBorder;
  TgtFontInfo FDefaultFont;
  std::unique_ptr<rtl::StringList> FAllowedValues;
};

}  // namespace pdf
