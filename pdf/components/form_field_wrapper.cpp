// The untyped form-field wrapper and the document's GetFormField.
#include "pdf/components/form_field_wrapper.h"

#include <algorithm>
#include <cmath>

#include "pdf/components/errors.h"
#include "pdf/components/ex_document.h"
#include "pdf/core/bookmark.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/interactive/signature_field.h"
#include "platform/rtl/codepage.h"

namespace pdf {

TgtAdditionalPreferences PreferencesFromFlags(TgtPDAnnotFlags Flags, bool LockedContentsIsLocked) {
  static constexpr struct {
    TgtPDAnnotFlag flag;
    TgtAdditionalPreference pref;
  } kMap[] = {{afInvisible, afpInvisible}, {afHidden, afpHidden},         {afNoZoom, afpNoZoom},
              {afNoRotate, afpNoRotate},   {afNoView, afpNoView},         {afReadOnly, afpReadOnlyAnnots},
              {afLocked, afpLocked},       {afToggleNoView, afpToggleNoView}};
  TgtAdditionalPreferences out;
  for (const auto& m : kMap)
    if (Flags.Contains(m.flag)) out.Include(m.pref);
  out.Include(Flags.Contains(afPrint) ? afpPrint : afpNoPrint);
  if (LockedContentsIsLocked && Flags.Contains(afLockedContents)) out.Include(afpLocked);
  return out;
}

TgtPDAnnotFlags FlagsFromPreferences(TgtAdditionalPreferences Prefs) {
  static constexpr struct {
    TgtAdditionalPreference pref;
    TgtPDAnnotFlag flag;
  } kMap[] = {{afpInvisible, afInvisible}, {afpHidden, afHidden},         {afpPrint, afPrint},
              {afpNoZoom, afNoZoom},       {afpNoRotate, afNoRotate},     {afpNoView, afNoView},
              {afpReadOnlyAnnots, afReadOnly}, {afpLocked, afLocked},     {afpToggleNoView, afToggleNoView},
              {afpLocked, afLockedContents}};
  TgtPDAnnotFlags out;
  for (const auto& m : kMap)
    if (Prefs.Contains(m.pref)) out.Include(m.flag);
  return out;
}

TgtPDFFormFieldType TgtFormField::FieldType() const {
  switch (FField->FormFieldType()) {
    case ftText: return TgtPDFFormFieldType::ftText;
    case ftCheckBox: return TgtPDFFormFieldType::ftCheckBox;
    case ftRadio: return TgtPDFFormFieldType::ftRadio;
    case ftButton: return TgtPDFFormFieldType::ftButton;
    case ftSignature: return TgtPDFFormFieldType::ftSignature;
    case ftListBox: return TgtPDFFormFieldType::ftListBox;
    case ftComboBox: return TgtPDFFormFieldType::ftComboBox;
  }
  return TgtPDFFormFieldType::ftText;
}

int32_t TgtFormField::MaxLen() const {
  auto* text = dynamic_cast<TgtPDFormTextField*>(FField);
  return text ? text->MaxLength() : 0;
}

void TgtFormField::SetMaxLen(int32_t Value) {
  if (auto* text = dynamic_cast<TgtPDFormTextField*>(FField)) text->SetMaxLength(Value);
}

bool TgtFormField::IsComb() const {
  auto* text = dynamic_cast<TgtPDFormTextField*>(FField);
  return text && text->IsComb();
}

void TgtFormField::SetIsComb(bool Value) {
  if (auto* text = dynamic_cast<TgtPDFormTextField*>(FField)) text->SetIsComb(Value);
}

bool TgtFormField::MultiLine() const {
  auto* text = dynamic_cast<TgtPDFormTextField*>(FField);
  return text && text->IsMultiLine();
}

void TgtFormField::SetMultiLine(bool Value) {
  if (auto* text = dynamic_cast<TgtPDFormTextField*>(FField)) text->SetIsMultiLine(Value);
}

int32_t TgtFormField::OptionCount() const {
  auto* radio = dynamic_cast<TgtPDFormRadioButton*>(FField);
  return radio ? radio->GetItemCount() : 0;
}

rtl::StringList* TgtFormField::AllowedValues() {
  FAllowedValues.reset();
  if (auto* choice = dynamic_cast<TgtPDFormChoiceBox*>(FField)) {
    FAllowedValues = std::make_unique<rtl::StringList>();
    const int32_t n = choice->OptionCount();
    for (int32_t i = 0; i < n; ++i) FAllowedValues->Add(choice->GetOption(i));
  } else if (auto* radio = dynamic_cast<TgtPDFormRadioButton*>(FField)) {
    FAllowedValues = std::make_unique<rtl::StringList>();
    const int32_t n = radio->OptionCount();
    for (int32_t i = 0; i < n; ++i) FAllowedValues->Add(rtl::AnsiToWide(radio->GetOption(i)));
  }
  return FAllowedValues.get();
}

void TgtFormField::SetAllowedValues(const rtl::StringList& Value) {
  if (auto* choice = dynamic_cast<TgtPDFormChoiceBox*>(FField)) {
    for (int32_t i = 0; i < Value.Count(); ++i) choice->SetOption(i, Value.Strings(i));
  } else if (auto* radio = dynamic_cast<TgtPDFormRadioButton*>(FField)) {
    for (int32_t i = 0; i < Value.Count(); ++i) radio->SetItemState(i, rtl::WideToAnsi(Value.Strings(i)));
  }
}

TgtFontInfo& TgtFormField::DefaultFont() {
  if (const TgtFont* font = FField->Font()) {
    FDefaultFont.Name = rtl::AnsiToWide(font->Name());
    FDefaultFont.ActualSize = font->Size();
    FDefaultFont.Color = rtl::AnsiToWide(graphics::ColorToString(font->Color()));
  }
  return FDefaultFont;
}

TgtBorderAttribute& TgtFormField::BorderAttribute() {
  FBorder.SetBorderWidth(FField->BorderWidth());
  FBorder.SetBorderStyle(FField->BorderStyle());
  return FBorder;
}

void TgtFormField::SetBorderAttribute(const TgtBorderAttribute& Value) {
  FField->SetBorderWidth(Value.BorderWidth());
  FField->SetBorderStyle(Value.BorderStyle());
}

graphics::Color TgtFormField::BackgroundColor() const {
  const TgtPDColorValue c = FField->BackGroundColor();
  const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return graphics::RGB(byte(c.Value[0]), byte(c.Value[1]), byte(c.Value[2]));
}

void TgtFormField::SetBackgroundColor(graphics::Color Value) {
  TgtPDColorValue c;
  c.ColorSpace = DeviceRGB;
  c.Value[0] = graphics::GetRValue(Value) / 255.0;
  c.Value[1] = graphics::GetGValue(Value) / 255.0;
  c.Value[2] = graphics::GetBValue(Value) / 255.0;
  FField->SetBackGroundColor(c);
}

TgtAdditionalPreferences TgtFormField::AdditionalPreferences() const {
  return PreferencesFromFlags(FField->Flags(), false);
}

void TgtFormField::SetAdditionalPreferences(TgtAdditionalPreferences Value) {
  FField->SetFlags(FlagsFromPreferences(Value));
}

void TgtFormField::SetVisible(bool Value) {
  TgtAdditionalPreferences p = AdditionalPreferences();
  if (Value) {
    p.Exclude(afpInvisible);
    p.Exclude(afpHidden);
  } else {
    p.Include(afpInvisible);
    p.Include(afpHidden);
  }
  SetAdditionalPreferences(p);
}

void TgtFormField::SetPrintable(bool Value) {
  TgtAdditionalPreferences p = AdditionalPreferences();
  if (Value) {
    p.Include(afpPrint);
    p.Exclude(afpNoPrint);
  } else {
    p.Exclude(afpPrint);
    p.Include(afpNoPrint);
  }
  SetAdditionalPreferences(p);
}

void TgtFormField::SetRequired(bool Value) {
  TgtAcroFieldPreferences p = FField->Preferences();
  const auto bit = static_cast<uint8_t>(1u << afpdRequired);
  p.Bits = static_cast<uint8_t>(Value ? (p.Bits | bit) : (p.Bits & ~bit));
  FField->SetPreferences(p);
}

bool TgtFormField::GetIsChecked() const {
  auto* box = dynamic_cast<TgtPDFormCheckBox*>(FField);
  return box && box->IsChecked();
}

void TgtFormField::SetIsChecked(bool Value) {
  if (auto* box = dynamic_cast<TgtPDFormCheckBox*>(FField)) box->SetIsChecked(Value);
}

TgtPDSignatureField& TgtFormField::SignatureField() const {
  auto* sig = dynamic_cast<TgtPDSignatureField*>(FField);
  if (!sig) throw EAcroFormError(u"Field (" + FField->FieldName() + u") is not a signature field");
  return *sig;
}

void TgtFormField::Fill(const std::u16string& APFXFileName, const std::string& APFXPassword,
                        rtl::TDateTime ADateTime, const std::u16string& AReason, const std::u16string& ALocation,
                        const std::u16string& AContactInfo, bool ADetached) {
  SignatureField().Fill(APFXFileName, APFXPassword, ADateTime, AReason, ALocation, AContactInfo, ADetached);
}

void TgtFormField::Fill(const std::u16string& APFXFileName, const std::string& APFXPassword,
                        const std::u16string& AReason, const std::u16string& ALocation,
                        const std::u16string& AContactInfo, bool ADetached) {
  SignatureField().Fill(APFXFileName, APFXPassword, AReason, ALocation, AContactInfo, ADetached);
}

void TgtFormField::FillUsingCertStore(const std::u16string& ACertificateStorageName,
                                      const std::u16string& ACertificateName, rtl::TDateTime ADateTime,
                                      const std::u16string& AReason, const std::u16string& ALocation,
                                      const std::u16string& AContactInfo, bool ADetached) {
  SignatureField().FillUsingCertStore(ACertificateStorageName, ACertificateName, ADateTime, AReason, ALocation,
                                      AContactInfo, ADetached);
}

void TgtFormField::FillUsingCertStore(const std::u16string& ACertificateStorageName,
                                      const std::u16string& ACertificateName, const std::u16string& AReason,
                                      const std::u16string& ALocation, const std::u16string& AContactInfo,
                                      bool ADetached) {
  SignatureField().FillUsingCertStore(ACertificateStorageName, ACertificateName, AReason, ALocation, AContactInfo,
                                      ADetached);
}

// ---- the document's lookups ---------------------------------------------------

std::unique_ptr<TgtFormField> TgtExPDFDocument::GetFormField(int32_t FieldNo) {
  if (!PDDoc() || FieldNo < 1) return nullptr;
  std::unique_ptr<TgtFormField> out;
  int32_t number = 0;
  try {
    FindField([&](TgtPDFormField& f, int32_t page, int32_t index) {
      if (++number != FieldNo) return false;
      out = std::make_unique<TgtFormField>(&f, page, index);
      return true;
    });
  } catch (const rtl::Exception&) {
    return nullptr;
  }
  return out;
}

std::unique_ptr<TgtFormField> TgtExPDFDocument::GetFormField(const std::u16string& FieldName) {
  if (!PDDoc()) return nullptr;
  std::unique_ptr<TgtFormField> out;
  FindField([&](TgtPDFormField& f, int32_t page, int32_t index) {
    if (!rtl::SameText(f.FieldName(), FieldName)) return false;
    out = std::make_unique<TgtFormField>(&f, page, index);
    return true;
  });
  if (!out) throw EFieldNotFound(u"Field (" + FieldName + u") does not exist");
  return out;
}

}  // namespace pdf
