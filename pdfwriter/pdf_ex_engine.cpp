#include "pdfwriter/pdf_ex_engine.h"

#include "pdfwriter/annotations.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/form_fields.h"
#include "pdfwriter/settings.h"
#include "platform/graphics/ccitt.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

TgtExPDFEngine::TgtExPDFEngine(rtl::Component* owner)
    : TgtCustomPDFEngine(owner), FDocEventJSAction(std::make_unique<TgtDocEventJSAction>()) {}

TgtExPDFEngine::~TgtExPDFEngine() = default;

std::unique_ptr<rtl::MemoryStream> TgtExPDFEngine::EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                                    docengine::TgtOutputImageFormat format) {
  return std::make_unique<rtl::MemoryStream>(graphics::EncodeFaxBitmap(bitmap, format != docengine::ifCCITT3));
}

void TgtExPDFEngine::StartDocument() {
  TgtCustomPDFEngine::StartDocument();
  ClearDocumentLists();
  // Texts set before the document started do not carry over.
  *FDocEventJSAction = TgtDocEventJSAction();
  if (DigitalSignature().Enabled()) PrepareSignature();
}

void TgtExPDFEngine::PrepareSignature() {
  TgtFieldProperties& field = DigitalSignature().FieldProperties();
  if (ExWriterRules().SignatureShowsAll) field.SetFieldAppearenceOptions(TgtSigFieldAppearenceOptions::All());
  const TgtSignature& signature = DigitalSignature().SignatureProperties();
  const TgtSigFieldBounds& bounds = field.FieldBounds();
  docengine::TgtRect rect{bounds.LLeft(), bounds.LTop(), bounds.LRight(), bounds.LBotom()};
  if (field.Visible()) {
    if (rect.Right <= rect.Left) rect.Right = rect.Left + 1;
    if (rect.Bottom <= rect.Top) rect.Bottom = rect.Top + 1;
  }
  if (rect.Right == 0 && rect.Top == 0) rect = docengine::TgtRect{};
  SetSignatureField(signature.Author(), signature.CertFileName(), signature.CertPassword(), field.FieldName(),
                    signature.Reason(), signature.Location(), signature.ContactInfo(), signature.DateTime(),
                    field.PageNumber(), rect, field.FillColor(), field.FieldAppearenceOptions(), &field.Font());
}

void TgtExPDFEngine::SetSignatureField(const std::u16string& Author, const std::u16string& CertFileName,
                                       const std::u16string& CertPassword, const std::u16string& FieldName,
                                       const std::u16string& Reason, const std::u16string& Location,
                                       const std::u16string& ContactInfo, rtl::TDateTime DateTime, int32_t PageNo,
                                       const docengine::TgtRect& Rect, graphics::Color BackColor,
                                       TgtSigFieldAppearenceOptions AppearanceOptions, const graphics::Font* Font) {
  auto field = std::make_unique<TgtPDFFormSignatureField>();
  field->SetFieldName(FieldName);
  field->SetBackgroundColor(BackColor);
  if (Font) field->SetFont(*Font);
  // The given rectangle, in engine pixels; an invisible field keeps none.
  if (DigitalSignature().FieldProperties().Visible()) field->SetRect(ToNativeRect(Rect));
  field->SetPageNo(PageNo);
  TgtSignature& signature = field->Signature();
  signature.SetAuthor(Author);
  signature.SetCertFileName(CertFileName);
  signature.SetCertPassword(CertPassword);
  signature.SetReason(Reason);
  signature.SetLocation(Location);
  signature.SetContactInfo(ContactInfo);
  signature.SetDateTime(DateTime);
  signature.SetSigFieldAppearenceOptions(AppearanceOptions);
  FSigFormField = std::move(field);
  FSignDoc = true;
  FSignature = &FSigFormField->Signature();
  FSigFieldName = FSigFormField->FieldName();
  SetBandType(docengine::btContent);
  docengine::TgtRect placed = FSigFormField->Rect();
  placed.Left += FBandRect.Left;
  placed.Right += FBandRect.Left;
  placed.Top += FBandRect.Top;
  placed.Bottom += FBandRect.Top;
  FSigFormField->SetRect(placed);
  ApplySigFieldPosition();
}

void TgtExPDFEngine::SetSignatureField(const std::u16string& Author, const std::u16string& CertFileName,
                                       const std::u16string& CertPassword, const std::u16string& FieldName,
                                       const std::u16string& Reason, const std::u16string& Location,
                                       const std::u16string& ContactInfo, rtl::TDateTime DateTime,
                                       graphics::Color BackColor, TgtSigFieldAppearenceOptions AppearanceOptions,
                                       int32_t PageNo) {
  SetSignatureField(Author, CertFileName, CertPassword, FieldName, Reason, Location, ContactInfo, DateTime, PageNo,
                    docengine::TgtRect{}, BackColor, AppearanceOptions, nullptr);
}

void TgtExPDFEngine::ApplySigFieldPosition() {
  if (!FSigFormField) return;
  SetSignatureRect(FSigFormField->Rect(), FSigFormField->PageNo());
}

void TgtExPDFEngine::SetDocEventJSAction(std::unique_ptr<TgtDocEventJSAction> value) {
  if (value) FDocEventJSAction = std::move(value);
}

namespace {

bool HasDocumentScripts(const TgtDocEventJSAction& js) {
  return !(js.BeforeClose() + js.BeforeSave() + js.AfterSave() + js.BeforePrint() + js.AfterPrint()).empty();
}

}  // namespace

std::string TgtExPDFEngine::GetCatalogEntries() {
  std::string text = TgtCustomPDFEngine::GetCatalogEntries();
  if (FAcroForms > 0) text += " /AcroForm " + ObjectReference(FAcroForms);
  if (FCstDocInfo > 0) text += " /Metadata " + ObjectReference(FCstDocInfo);
  if (FDocEventJS > 0) text += " /AA " + ObjectReference(FDocEventJS);
  return text;
}

void TgtExPDFEngine::ClearDocumentLists() {
  FAnnotList.clear();
  FPDFFormFields.clear();
  FCstDocInfoList.clear();
  FPageEventActionList.clear();
  FAcroForms = 0;
  FCstDocInfo = 0;
  FDocEventJS = 0;
}

void TgtExPDFEngine::FinishDocument() {
  // A signature page the document never reached has no widget to list: the
  // file is written unsigned and the caller is told so.
  const int32_t missingPage = FSignDoc && FSigObjNumber == 0 ? FSigPageNumber : 0;
  if (missingPage != 0) FSignDoc = false;
  try {
    if (FWriter) {
      if (!FAnnotList.empty()) WriteAnnotations();
      if (FSignDoc || !FPDFFormFields.empty()) WriteAcroForm();
      // A PDF/A file has one packet, which then holds these entries too.
      if (!FCstDocInfoList.empty() && !IsPDFAVersion(PDFVersion())) {
        FCstDocInfo = NextObjectNumber();
        WriteCustomDocInfoMetadata();
      }
      if (HasDocumentScripts(*FDocEventJSAction)) {
        FDocEventJS = NextObjectNumber();
        WriteDocEventJSActions();
      }
    }
    TgtCustomPDFEngine::FinishDocument();
  } catch (...) {
    ClearDocumentLists();
    throw;
  }
  ClearDocumentLists();
  if (missingPage != 0)
    throw rtl::Exception(u"The document has no page " + rtl::IntToStr(missingPage) +
                         u" for its signature field; it was written unsigned");
}

}  // namespace pdfwriter
