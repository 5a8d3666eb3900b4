#pragma once
// The engine with the interactive and encoding additions on top of the
// file-writing engine, and the component class the application creates.
#include <array>

#include "pdfwriter/common/enums.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/datetime.h"

namespace pdfwriter {

class TgtAnnotAction;
class TgtDocEventJSAction;
class TgtPageEventAction;
class TgtPDFAnnot;
class TgtPDFCustomDocInfo;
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

  // Takes the annotation over in every case. Before BeginDoc, or when its
  // top-left corner lies outside the page band, it is dropped; otherwise it
  // belongs to the current page and is written when the document ends. An
  // annotation of no kind, or a file attachment whose file does not exist,
  // is refused with an exception and leaves no trace.
  void AddAnnotItem(std::unique_ptr<TgtPDFAnnot> AAnnot);
  // The page event of its page, replacing an earlier one; dropped before
  // BeginDoc.
  void AddPageEventAction(std::unique_ptr<TgtPageEventAction> APageEventAction);
  // The document's JavaScript texts. BeginDoc empties them, so they take
  // effect when set after it. A null object changes nothing.
  TgtDocEventJSAction& DocEventJSAction() const { return *FDocEventJSAction; }
  void SetDocEventJSAction(std::unique_ptr<TgtDocEventJSAction> value);
  // One more property of the document's XMP metadata; dropped before
  // BeginDoc. A name that is not an XML name (without a colon) is refused
  // with an exception.
  void AddCustomDocInfo(std::unique_ptr<TgtPDFCustomDocInfo> ACustomDocInfo);
  // Attaches the file at the full path under the given name: the folder is
  // the path's parent when the path ends with the name, else the whole path.
  void AttachFile(const std::u16string& AAttachmentFilepath, const std::u16string& AAttachmentName,
                  const std::u16string& ADescription);
  virtual void AttachFile(const std::u16string& AAttachmentFilepath, const std::u16string& AAttachmentName);

  // The action as an annotation's "/A << ... >> " entry for annotation
  // object n; empty when there is nothing to write.
  std::string GetAnnotActionText(TgtAnnotAction& action, int32_t n);
  // The action as a page event for page object n, starting with its type
  // name; empty when there is nothing to write (a go-to to a page not
  // started yet).
  std::string GetPageEventActionText(TgtAnnotAction& action, int32_t n);

  // The field's rectangle and page become the signature's.
  void ApplySigFieldPosition();
  TgtPDFFormSignatureField* SigFormField() const { return FSigFormField.get(); }

  // CCITT fax data of the bitmap: one-dimensional coding for ifCCITT3,
  // two-dimensional for any other format. The bitmap is left unchanged.
  std::unique_ptr<rtl::MemoryStream> EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                      docengine::TgtOutputImageFormat format) override;

  std::u16string ClassName() const override { return u"TgtExPDFEngine"; }

  // The few bytes in which the conversion framework's writer differs from
  // this one; the defaults are this writer's.
  struct TgtExWriterRules {
    bool FieldWidgetFlags = true;        // "/F " on field dictionaries (radio items always carry "/F 4")
    bool SpacedRadioItemRect = true;     // "/Rect [ ... ]" on radio items, else "/Rect [...]"
    bool SigFlagsInAcroForm = true;      // "/SigFlags 3" in a signed document's AcroForm
    bool SignatureShowsAll = false;      // the signature field's options all set before they are copied
    bool AppearanceColourSpace = false;  // push buttons and normal check boxes colour through GetCSFor...
    bool AnnotFlags = true;              // "/F " on annotations
    std::array<const char*, 4> AttachmentIcons{"/Graph", "/Paperclip", "/PushPin", "/Tag"};
  };

 protected:
  virtual TgtExWriterRules ExWriterRules() const { return {}; }
  void StartDocument() override;
  void FinishDocument() override;
  void FinishPage() override;
  std::string GetCatalogEntries() override;
  std::string GetPageEntries() override;
  std::string CustomXmpDescriptions() override;

  int32_t FAcroForms = 0;
  int32_t FCstDocInfo = 0;
  int32_t FDocEventJS = 0;
  std::unique_ptr<TgtPDFFormSignatureField> FSigFormField;
  // The form fields of the open document, in the order added, each under
  // its key (the field object's number).
  struct TgtFormFieldEntry {
    int32_t Key = 0;
    std::unique_ptr<TgtPDFFormField> Field;
  };
  std::vector<TgtFormFieldEntry> FPDFFormFields;
  // The accepted annotations in the order of acceptance, each under its
  // object number.
  struct TgtAnnotEntry {
    int32_t Key = 0;
    std::unique_ptr<TgtPDFAnnot> Annot;
  };
  std::vector<TgtAnnotEntry> FAnnotList;
  std::vector<std::unique_ptr<TgtPDFCustomDocInfo>> FCstDocInfoList;
  // At most one event per page, the last one added.
  std::vector<std::unique_ptr<TgtPageEventAction>> FPageEventActionList;
  std::unique_ptr<TgtDocEventJSAction> FDocEventJSAction;

 private:
  friend class FormFieldWriter;  // pdf_forms.cpp
  void PrepareSignature();
  // The fields' objects with their appearances, then the AcroForm dictionary.
  void WriteAcroForm();
  // The last font-table entry for a field's font, added when missing.
  int FindFormFont(const graphics::Font& font, bool standardType1);
  friend class AnnotationWriter;  // pdf_annots.cpp
  void WriteAnnotations();
  void WriteDocEventJSActions();
  void WriteCustomDocInfoMetadata();
  // The texts of one page's /AA entry, or empty.
  std::string PageEventEntry();
  // Frees what the lists of one document hold.
  void ClearDocumentLists();
  // Hex digits of the text in the ANSI code page, encrypted for object n.
  std::string HexBytes(std::u16string_view text, int32_t n);
  // The page object of a page begun so far, else 0.
  int32_t PageObjectNumber(int32_t pageNo) const;
  // "/D [" page " " fit " " coordinates " ]" with the coordinates of the
  // page-event and remote forms.
  std::string DestinationArray(const std::string& page, uint8_t fitType, const docengine::TgtRect& r, uint8_t zoom,
                               int32_t heightPage) const;
};

// The component the application drives.
class TgtPDFEngine : public TgtExPDFEngine {
 public:
  explicit TgtPDFEngine(rtl::Component* owner = nullptr) : TgtExPDFEngine(owner) {}
  std::u16string ClassName() const override { return u"TgtPDFEngine"; }
};

}  // namespace pdfwriter
