#pragma once
// The engine with the interactive and encoding additions on top of the
// file-writing engine, and the component class the application creates.
#include "pdfwriter/common/enums.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/datetime.h"

namespace pdfwriter {

class TgtPDFFormField;
class TgtPDFFormSignatureField;

class TgtExPDFEngine : public TgtCustomPDFEngine {
 public:
  explicit TgtExPDFEngine(rtl::Component* owner = nullptr);
  ~TgtExPDFEngine() override;

  // The signature field of the document being written: rect is in the
  // engine's measurement unit relative to the page band; font (may be null)
  // is copied. Called by the document start while signing is enabled.
  void SetSignatureField(const std::u16string& Author, const std::u16string& CertFileName,
                         const std::u16string& CertPassword, const std::u16string& FieldName,
                         const std::u16string& Reason, const std::u16string& Location,
                         const std::u16string& ContactInfo, rtl::TDateTime DateTime, int32_t PageNo,
                         const docengine::TgtRect& Rect, graphics::Color BackColor,
                         TgtSigFieldAppearenceOptions AppearanceOptions, const graphics::Font* Font);
  // The same with the rectangle (0, 0, 0, 0) and the field's default font.
  void SetSignatureField(const std::u16string& Author, const std::u16string& CertFileName,
                         const std::u16string& CertPassword, const std::u16string& FieldName,
                         const std::u16string& Reason, const std::u16string& Location,
                         const std::u16string& ContactInfo, rtl::TDateTime DateTime, graphics::Color BackColor,
                         TgtSigFieldAppearenceOptions AppearanceOptions, int32_t PageNo);
  // Takes the field over in every case. Before BeginDoc, or when its
  // top-left corner lies outside the page band, it is dropped; otherwise it
  // is placed on the current page (its rectangle is in the measurement unit,
  // relative to the page band), gets its key and font, and is written when
  // the document ends.
  void AddFormItem(std::unique_ptr<TgtPDFFormField> AField);

  // The field's rectangle and page become the signature's.
  void ApplySigFieldPosition();
  TgtPDFFormSignatureField* SigFormField() const { return FSigFormField.get(); }

  // CCITT fax data of the bitmap: one-dimensional coding for ifCCITT3,
  // two-dimensional for any other format. The bitmap is left unchanged.
  std::unique_ptr<rtl::MemoryStream> EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                      docengine::TgtOutputImageFormat format) override;

  std::u16string ClassName() const override { return u"TgtExPDFEngine"; }

 protected:
  void StartDocument() override;
  void FinishDocument() override;
  void FinishPage() override;
  std::string GetCatalogEntries() override;

  int32_t FAcroForms = 0;
  std::unique_ptr<TgtPDFFormSignatureField> FSigFormField;
  // The form fields of the open document, in the order added, each under
  // its key (the field object's number).
  struct TgtFormFieldEntry {
    int32_t Key = 0;
    std::unique_ptr<TgtPDFFormField> Field;
  };
  std::vector<TgtFormFieldEntry> FPDFFormFields;

 private:
  friend class FormFieldWriter;  // pdf_forms.cpp
  void PrepareSignature();
  // The fields' objects with their appearances, then the AcroForm dictionary.
  void WriteAcroForm();
  // The last font-table entry for a field's font, added when missing.
  int FindFormFont(const graphics::Font& font, bool standardType1);
};

// The component the application drives.
class TgtPDFEngine : public TgtExPDFEngine {
 public:
  explicit TgtPDFEngine(rtl::Component* owner = nullptr) : TgtExPDFEngine(owner) {}
  std::u16string ClassName() const override { return u"TgtPDFEngine"; }
};

}  // namespace pdfwriter
