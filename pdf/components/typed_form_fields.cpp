// The typed form-field wrappers, the signature read-back and the document's
// GetPDFFormField, GetPDFFormFieldsByName and AddFormField.
#include "pdf/components/typed_form_fields.h"

#include <algorithm>
#include <cmath>

#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/ex_document.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/signature_field.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

// The button face of the reference desktop, as a system colour.
constexpr graphics::Color kBtnFace = static_cast<graphics::Color>(0xFF00000Fu);

uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

graphics::Color FromColorValue(const TgtPDColorValue& c) {
  return graphics::RGB(Byte(c.Value[0]), Byte(c.Value[1]), Byte(c.Value[2]));
}

}  // namespace

// ---- the base -------------------------------------------------------------------

TgtPDFFormField::TgtPDFFormField(std::unique_ptr<TgtPDFormField> Core)
    : FCore(Core.get()), FOwned(std::move(Core)) {}

TgtPDFFormField::TgtPDFFormField(TgtPDFormField& Core, int32_t PageNum) : FCore(&Core), FPageNum(PageNum) {}

TgtPDFFormField::~TgtPDFFormField() = default;

std::unique_ptr<TgtPDFFormField> TgtPDFFormField::Wrap(TgtPDFormField& Core, int32_t PageNum) {
  // By class rather than by the kind the view was given: a wrapper's casts
  // must hold for whatever view the document made.
  if (auto* f = dynamic_cast<TgtPDFormTextField*>(&Core)) return std::make_unique<TgtPDFFormTextField>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDFormCheckBox*>(&Core)) return std::make_unique<TgtPDFFormCheckBox>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDFormRadioButton*>(&Core))
    return std::make_unique<TgtPDFFormRadioButton>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDFormPushButton*>(&Core)) return std::make_unique<TgtPDFFormPushButton>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDSignatureField*>(&Core)) return std::make_unique<TgtPDFFormSignature>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDFormComboBox*>(&Core)) return std::make_unique<TgtPDFFormComboBox>(*f, PageNum);
  if (auto* f = dynamic_cast<TgtPDFormListBox*>(&Core)) return std::make_unique<TgtPDFFormListBox>(*f, PageNum);
  return nullptr;
}

void TgtPDFFormField::SetMeasurementUnit(TgtMeasurementUnit Value) {
  FUnit = Value;
  TgtRect r = Rect();
  r.Left = TgtCustomPDFDocument::ToPoints(Value, r.Left);
  r.Top = TgtCustomPDFDocument::ToPoints(Value, r.Top);
  r.Right = TgtCustomPDFDocument::ToPoints(Value, r.Right);
  r.Bottom = TgtCustomPDFDocument::ToPoints(Value, r.Bottom);
  SetRect(r);
  TgtBorderAttribute& border = BorderAttribute();
  border.SetBorderWidth(TgtCustomPDFDocument::ToPoints(Value, border.BorderWidth()));
  FUnitSet = true;
}

graphics::Font& TgtPDFFormField::Font() {
  if (const TgtFont* core = FCore->Font()) {
    FFont.SetName(rtl::AnsiToWide(core->Name()));
    FFont.SetStyle(core->Style());
    FFont.SetSize(core->Size());
    FFont.SetColor(core->Color());
  }
  return FFont;
}

void TgtPDFFormField::SetFont(const graphics::Font& Value) {
  FFont = Value;
  TgtFont* core = FCore->Font();
  if (!core) {
    FCore->SetFont(std::make_unique<TgtFont>());
    core = FCore->Font();
  }
  core->SetName(rtl::WideToAnsi(Value.Name()));
  core->SetStyle(Value.Style());
  core->SetSize(Value.Size());
  core->SetColor(Value.GetColor());
}

TgtAcroFieldPreferences TgtPDFFormField::Preferences() const {
  TgtAcroFieldPreferences p = FCore->Preferences();
  p.Bits &= 7;
  return p;
}

void TgtPDFFormField::SetPreferences(TgtAcroFieldPreferences Value) {
  Value.Bits &= 7;
  FCore->SetPreferences(Value);
}

graphics::Color TgtPDFFormField::BorderColor() const { return FromColorValue(FCore->BorderColor()); }

void TgtPDFFormField::SetBorderColor(graphics::Color Value) { FCore->SetBorderColor(DeviceRGBValue(Value)); }

graphics::Color TgtPDFFormField::BackgroundColor() const {
  const TgtPDColorValue c = FCore->BackGroundColor();
  return c.ColorSpace == DeviceGray ? graphics::clWhite : FromColorValue(c);
}

void TgtPDFFormField::SetBackgroundColor(graphics::Color Value) { FCore->SetBackGroundColor(DeviceRGBValue(Value)); }

TgtRect TgtPDFFormField::Rect() const {
  TgtRect out;
  if (const TgtPDRect* r = FCore->Rect()) {
    out.Left = TgtCustomPDFDocument::FromPoints(muPixels, r->Left());
    out.Top = TgtCustomPDFDocument::FromPoints(muPixels, r->Top());
    out.Right = TgtCustomPDFDocument::FromPoints(muPixels, r->Right());
    out.Bottom = TgtCustomPDFDocument::FromPoints(muPixels, r->Bottom());
  }
  return out;
}

void TgtPDFFormField::SetRect(const TgtRect& Value) {
  if (!FCore->Rect()) return;
  FCore->SetRect(TgtPDRect(TgtCustomPDFDocument::ToPoints(muPixels, Value.Left),
                           TgtCustomPDFDocument::ToPoints(muPixels, Value.Top),
                           TgtCustomPDFDocument::ToPoints(muPixels, Value.Right),
                           TgtCustomPDFDocument::ToPoints(muPixels, Value.Bottom)));
}

TgtBorderAttribute& TgtPDFFormField::BorderAttribute() {
  if (!FBorder) FBorder = std::make_unique<TgtBorderAttribute>(FCore);
  return *FBorder;
}

void TgtPDFFormField::SetBorderAttribute(std::unique_ptr<TgtBorderAttribute> Value) {
  if (!Value) return;
  FCore->SetBorderWidth(Value->BorderWidth());
  FCore->SetBorderStyle(Value->BorderStyle());
  FBorder = std::move(Value);
}

TgtPDFAction* TgtPDFFormField::Action() {
  if (!FAction && !FCore->Actions().empty()) FAction = std::make_unique<THackgtPDFAction>(FCore->Actions().front().get());
  return FAction.get();
}

void TgtPDFFormField::PutAction(TgtPDFAction& Action, size_t Index) {
  std::vector<std::unique_ptr<TgtPDAction>>& list = FCore->Actions();
  if (Index < list.size() && list[Index].get() == Action.PDAction()) return;
  // Only an action the wrapper made can move into the list; one borrowed
  // from elsewhere stays where it lives.
  std::unique_ptr<TgtPDAction> core = Action.ReleaseOwned();
  if (!core) return;
  if (Index < list.size())
    list[Index] = std::move(core);
  else
    list.push_back(std::move(core));
}

void TgtPDFFormField::SetAction(std::unique_ptr<TgtPDFAction> Value) {
  if (!Value) return;
  PutAction(*Value, 0);
  FAction = std::move(Value);
}

TgtFormFieldActionTriggers TgtPDFFormField::Trigger() const {
  return static_cast<TgtFormFieldActionTriggers>(std::min<uint32_t>(FCore->Triggers() & 0xF, fftCalculate));
}

void TgtPDFFormField::SetTrigger(TgtFormFieldActionTriggers Value) {
  FCore->SetTriggers((FCore->Triggers() & ~0xFu) | Value);
}

void TgtPDFFormField::AddAction(std::unique_ptr<TgtPDFAction> AAction, TgtFormFieldActionTriggers ATrigger) {
  if (!AAction) return;
  const size_t at = FCore->Actions().size();
  PutAction(*AAction, at);
  // The core keeps eight triggers of four bits; later actions take the
  // first trigger when written.
  if (at < 8) FCore->SetTriggers((FCore->Triggers() & ~(0xFu << (4 * at))) | (uint32_t{ATrigger} << (4 * at)));
  FAction = std::move(AAction);
}

// ---- the kinds ------------------------------------------------------------------

TgtPDFFormTextField::TgtPDFFormTextField() : TgtPDFFormField(std::make_unique<TgtPDFormTextField>()) {}

TgtPDFFormCheckBox::TgtPDFFormCheckBox() : TgtPDFFormField(std::make_unique<TgtPDFormCheckBox>()) {}

TgtPDFFormRadioItem::TgtPDFFormRadioItem() : TgtPDFFormField(std::make_unique<TgtPDRadioItem>()) {}

std::unique_ptr<TgtPDRadioItem> TgtPDFFormRadioItem::TakeCore() {
  std::unique_ptr<TgtPDFormField> core = ReleaseOwned();
  return std::unique_ptr<TgtPDRadioItem>(static_cast<TgtPDRadioItem*>(core.release()));
}

TgtPDFFormRadioButton::TgtPDFFormRadioButton() : TgtPDFFormField(std::make_unique<TgtPDFormRadioButton>()) {}

int32_t TgtPDFFormRadioButton::AddItem(TgtPDFFormRadioItem& RadioItem) {
  std::unique_ptr<TgtPDRadioItem> core = RadioItem.TakeCore();
  if (!core) return -1;
  return Group().AddRadioItem(std::move(core));
}

std::u16string TgtPDFFormRadioButton::GetOption(int32_t Index) const {
  return rtl::AnsiToWide(Group().GetOption(Index));
}

TgtPDFFormComboBox::TgtPDFFormComboBox() : TgtPDFFormField(std::make_unique<TgtPDFormComboBox>()) {}

TgtPDFFormListBox::TgtPDFFormListBox() : TgtPDFFormField(std::make_unique<TgtPDFormListBox>()) {
  SetBackgroundColor(graphics::clWhite);
}

TgtPDFFormPushButton::TgtPDFFormPushButton() : TgtPDFFormField(std::make_unique<TgtPDFormPushButton>()) {
  SetBackgroundColor(kBtnFace);
}

TgtPDAction* TgtPDFFormPushButton::FirstAction() const {
  std::vector<std::unique_ptr<TgtPDAction>>& list = FCore->Actions();
  return list.empty() ? nullptr : list.front().get();
}

TgtPDAction* TgtPDFFormPushButton::AppendAction(TgtPDActionType Kind) {
  std::unique_ptr<TgtPDAction> made;
  if (Kind == actionSubmitForm)
    made = std::make_unique<TgtPDSubmitFormAction>();
  else if (Kind == actionResetForm)
    made = std::make_unique<TgtPDResetFormAction>();
  else
    made = std::make_unique<TgtPDJavaScriptAction>();
  FRemembered = made.get();
  FCore->Actions().push_back(std::move(made));
  return FRemembered;
}

TgtPushButtonAction TgtPDFFormPushButton::ButtonAction() const {
  if (!FRemembered) return pbaNone;
  switch (FRemembered->ActionType()) {
    case actionSubmitForm: return pbaSubmit;
    case actionResetForm: return pbaReset;
    case actionJavaScript: return pbaJavaScript;
    default: return pbaNone;
  }
}

void TgtPDFFormPushButton::SetButtonAction(TgtPushButtonAction Value) {
  if (Value == pbaSubmit) AppendAction(actionSubmitForm);
  if (Value == pbaReset) AppendAction(actionResetForm);
  if (Value == pbaJavaScript) AppendAction(actionJavaScript);
}

TgtFormSubmitFormat TgtPDFFormPushButton::FormSubmitFormat() const {
  auto* submit = dynamic_cast<TgtPDSubmitFormAction*>(FirstAction());
  return submit ? submit->Format() : fsfHTML;
}

void TgtPDFFormPushButton::SetFormSubmitFormat(TgtFormSubmitFormat Value) {
  if (TgtPDAction* first = FirstAction()) FRemembered = first;
  auto* submit = dynamic_cast<TgtPDSubmitFormAction*>(FRemembered);
  if (!submit) submit = static_cast<TgtPDSubmitFormAction*>(AppendAction(actionSubmitForm));
  submit->SetFormat(Value);
}

std::u16string TgtPDFFormPushButton::SubmitURL() const {
  auto* submit = dynamic_cast<TgtPDSubmitFormAction*>(FirstAction());
  return submit ? submit->URL() : std::u16string();
}

void TgtPDFFormPushButton::SetSubmitURL(const std::u16string& Value) {
  if (TgtPDAction* first = FirstAction()) FRemembered = first;
  if (auto* submit = dynamic_cast<TgtPDSubmitFormAction*>(FRemembered)) submit->SetURL(Value);
}

std::u16string TgtPDFFormPushButton::JavaScript() const {
  auto* script = dynamic_cast<TgtPDJavaScriptAction*>(FirstAction());
  return script ? script->JavaScript() : std::u16string();
}

void TgtPDFFormPushButton::SetJavaScript(const std::u16string& Value) {
  auto* script = dynamic_cast<TgtPDJavaScriptAction*>(FRemembered);
  if (!script) script = static_cast<TgtPDJavaScriptAction*>(AppendAction(actionJavaScript));
  script->SetJavaScript(Value);
}

// ---- signatures -----------------------------------------------------------------

void TgtPDFSigCertificate::Fill(TgtSigCertificate& Source) {
  FSigner = Source.Signer();
  FSubject = Source.Subject();
  FIssuer = Source.Issuer();
  FValidFrom = Source.ValidFrom();
  FValidTill = Source.ValidTill();
  FIsExpired = Source.IsExpired();
}

TgtPDFSignature::TgtPDFSignature(TgtPDSignatureField& Field) : FField(&Field) {
  if (TgtPDSignature* s = Field.Signature()) {
    FAuthor = s->Author();
    FContactInfo = s->ContactInfo();
    FLocation = s->Location();
    FReason = s->Reason();
    FHandler = s->Handler();
    FSubFilter = s->SubFilter();
    FDateTime = s->DateTime();
  }
  if (IsValid()) Certificate();
}

bool TgtPDFSignature::IsValid() {
  if (TgtPDSignature* s = FField->Signature()) FIsValid = s->IsValid();
  return FIsValid;
}

TgtPDFSigCertificate* TgtPDFSignature::Certificate() {
  TgtPDSignature* s = FField->Signature();
  if (!s) {
    FCertificate = nullptr;
    return nullptr;
  }
  if (s->Certificate().CertContext()) {
    FCertificate = &FCertificateData;
    FCertificate->Fill(s->Certificate());
  }
  return FCertificate;
}

TgtPDFFormSignature::TgtPDFFormSignature() : TgtPDFFormField(std::make_unique<TgtPDSignatureField>(true)) {}

TgtPDFFormSignature::~TgtPDFFormSignature() = default;

TgtPDFSignature* TgtPDFFormSignature::Signature() {
  if (FSignature) return FSignature.get();
  auto& field = static_cast<TgtPDSignatureField&>(*FCore);
  // A field of the caller's holds a signature record before it is ever
  // signed; only a read value (or a filled one) counts.
  TgtPDSignature* s = field.Signature();
  if (!s || (s->Contents().empty() && !field.BaseObject())) return nullptr;
  FSignature = std::make_unique<TgtPDFSignature>(field);
  return FSignature.get();
}

// ---- the list -------------------------------------------------------------------

TgtPDFFormField* TgtPDFFormList::GetItem(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

std::unique_ptr<TgtPDFFormField> TgtPDFFormList::Extract(int32_t Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  std::unique_ptr<TgtPDFFormField> out = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  return out;
}

// ---- the document's operations ------------------------------------------------------

std::unique_ptr<TgtPDFFormField> TgtExPDFDocument::GetPDFFormField(int32_t FieldNo) {
  if (!PDDoc() || FieldNo < 1) return nullptr;
  std::unique_ptr<TgtPDFFormField> out;
  int32_t number = 0;
  try {
    FindField([&](TgtPDFormField& f, int32_t page, int32_t) {
      if (++number != FieldNo) return false;
      out = TgtPDFFormField::Wrap(f, page);
      return true;
    });
  } catch (const rtl::Exception&) {
    return nullptr;
  }
  return out;
}

namespace {

bool NameMatches(TgtPDFormField& f, const std::u16string& Name) {
  return rtl::SameText(f.FieldName(), Name) || rtl::SameText(f.FullQualifiedName(), Name);
}

}  // namespace

std::unique_ptr<TgtPDFFormField> TgtExPDFDocument::GetPDFFormField(const std::u16string& FieldName) {
  if (!PDDoc()) return nullptr;
  std::unique_ptr<TgtPDFFormField> out;
  FindField([&](TgtPDFormField& f, int32_t page, int32_t) {
    if (!NameMatches(f, FieldName)) return false;
    out = TgtPDFFormField::Wrap(f, page);
    return out != nullptr;
  });
  if (!out) throw EFieldNotFound(u"Field (" + FieldName + u") does not exist");
  return out;
}

std::unique_ptr<TgtPDFFormList> TgtExPDFDocument::GetPDFFormFieldsByName(const std::u16string& FieldName) {
  if (!PDDoc()) return nullptr;
  auto list = std::make_unique<TgtPDFFormList>();
  FindField([&](TgtPDFormField& f, int32_t page, int32_t) {
    if (NameMatches(f, FieldName))
      if (std::unique_ptr<TgtPDFFormField> w = TgtPDFFormField::Wrap(f, page)) list->Add(std::move(w));
    return false;
  });
  if (list->Count() == 0) throw EFieldNotFound(u"Field (" + FieldName + u") does not exist");
  return list;
}

void TgtExPDFDocument::AddFormField(TgtPDFFormField& AFormField, int32_t APageNumber) {
  if (!PDDoc()) return;
  AFormField.SetMeasurementUnit(muPoints);
  PDDoc()->AddFormField(*AFormField.FormField(), APageNumber);
}

}  // namespace pdf
