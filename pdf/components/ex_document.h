#pragma once
// The document component with signing, text export, metadata, form-field
// and annotation operations.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/components/custom_document.h"
#include "pdf/components/annotations.h"
#include "pdf/components/custom_info.h"
#include "pdf/components/document_actions.h"
#include "pdf/components/form_field_wrapper.h"
#include "pdf/components/typed_form_fields.h"
#include "pdf/core/wide_strings.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"

namespace pdf {

// What a visible signature shows; a set of them is a bit set.
enum TgtDisplayTextOption : uint8_t { dtoReason, dtoName, dtoDate, dtoLabels, dtoLocation };
using TgtDisplayTextOptions = uint8_t;
constexpr TgtDisplayTextOptions DisplayTextOption(TgtDisplayTextOption o) { return static_cast<uint8_t>(1u << o); }

class TgtExPDFDocument;
// ANewFileName starts empty; a name set there is used by the folder form of
// SaveFileAttachmentTo.
using TgtChangeAttachmentNameEvent =
    std::function<void(TgtExPDFDocument* Sender, const std::u16string& AFileName, std::u16string& ANewFileName)>;

class TgtExPDFDocument : public TgtCustomPDFDocument {
 public:
  explicit TgtExPDFDocument(rtl::Component* AOwner = nullptr);
  ~TgtExPDFDocument() override;

  // ---- actions, blank pages, attachments, fonts (document_utilities.cpp) ----
  // Without a document these do nothing, or return nullptr.
  // OpenAction goes to /OpenAction, AdditionalAction to the catalog's /AA
  // entry of TriggerType; go-to actions are turned into points first. The
  // core raises "Java Script Action required" for a non-JavaScript action
  // of a trigger other than aatBeforeDocOpen.
  void AddDocumentLevelAction(const TgtPDFDocumentLevelAction& AAction);
  // /AA O or C of the page, as given (no unit conversion); nothing for a
  // page outside the document.
  void AddPageLevelAction(const TgtPDFPageLevelAction& AAction, int32_t APageNo);
  // Nothing for aatBeforeDocOpen: /OpenAction stays.
  void RemoveExistingDocActions(TgtDocActionTriggers ATriggerType);
  void RemoveExistingPageActions(int32_t APageNo, TgtPageActionTriggers ATriggerType);
  // A page of that size (in MeasurementUnit) that becomes page APageNumber
  // (1 to PageCount + 1; other numbers add nothing). An empty component
  // first opens the blank template without its page.
  void InsertBlankPageAt(int32_t APageNumber, double PageWidth, double PageHeight);
  void Stitch(int32_t AStitchToPageNo, int32_t AStitchFromPageNo);
  void StitchSideBySide(int32_t AStitchToPageNo, int32_t AStitchFromPageNo);
  // The names of the /EmbeddedFiles tree; nullptr without a document.
  std::unique_ptr<rtl::StringList> GetEmbeddedFileNames();
  // The embedded files, then every page's file attachments, back to back.
  void SaveFileAttachmentTo(rtl::Stream& AStream);
  // The embedded files, then every page's file attachments, into the
  // folder. Only the last part of a name is used ("/" and "\" both
  // separate), so no name leaves the folder; an empty one, "." or ".."
  // takes a counter. A name already there gets "_Copy" and a number that
  // rises over the whole call.
  void SaveFileAttachmentTo(const std::u16string& APathName);
  // Built on the first call of either form and kept until the document is
  // closed or another opened: the page form after the document form gives
  // the document's list. nullptr without a document.
  TgtPDFFontList* GetFontList();
  TgtPDFFontList* GetFontList(int32_t APageNo);
  // Embeds the installed programs of the used, non-embedded TrueType fonts
  // (all, or those of that name and style).
  void EmbedUsedTrueTypeFonts();
  void EmbedUsedTrueTypeFonts(const std::u16string& AFontName, graphics::FontStyles AFontStyles);
  void ExportFDFDataTo(const std::u16string& AFileName);
  // The names of the catalog's destinations; empty without a document.
  std::unique_ptr<rtl::StringList> GetNamedDestinations();

  TgtChangeAttachmentNameEvent OnAttachmentNameChange;

  // ---- annotations (annotations.cpp) ----
  // Page numbers outside the document do nothing (nullptr lists).
  // One wrapper per annotation of the page in order, widgets skipped; the
  // caller owns the list, whose wrappers never free the annotations.
  std::unique_ptr<TgtAnnotationList> GetAnnotations(int32_t PageNum);
  // A link's go-to action is turned into points, the wrapper's geometry
  // converted from MeasurementUnit, and the seven kinds written to the
  // page; a plain TgtPDFAnnotation changes nothing.
  void InsertAnnotation(TgtPDFAnnotation& Annot, int32_t PageNumber);
  void InsertFileAttachment(TgtPDFFileAttachment& AFile, int32_t PageNumber);
  // An index outside the page's list does nothing.
  void RemoveAnnotation(int32_t PageIndex, int32_t AnnotIndex);
  void RemoveAnnotation(int32_t PageIndex, const TgtPDFAnnotation& AnnotObject);

  // ---- signing (signing.cpp) ----
  // The signer's name that the signatures added from now on carry as /Name
  // (the name a user types beside the certificate); empty: none.
  const std::u16string& SignerName() const { return FSignerName; }
  void SetSignerName(const std::u16string& Value) { FSignerName = Value; }
  // Adds a signature field to page PageNumber, signed by the next save with
  // the PFX file's certificate: a detached PKCS#7 message with a SHA-256
  // digest (adbe.pkcs7.detached) whatever ADetached asks, as a SHA-1
  // signature is not safe; an empty PFX name adds an unsigned field. FieldBounds
  // are in MeasurementUnit from the page's top-left corner; all four 0
  // makes the field invisible. An empty FieldName becomes "Signature";
  // BackgroundColor -1 paints no background; without Font the text is
  // Arial. TimeStamp 0 writes no date. EInvalidPageError "Invalid page
  // number (%d)" for a page outside the document. A visible field showing
  // the signer's name opens the PFX at once: a password that does not open
  // it raises "Invalid password!" here, and the document keeps neither the
  // field nor the request to sign. Without a document nothing happens.
  void AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword, rtl::TDateTime TimeStamp,
                    const std::u16string& Reason, const std::u16string& Location,
                    const std::u16string& ContactInfo, int32_t PageNumber, const std::u16string& FieldName,
                    TgtRect FieldBounds, TgtDisplayTextOptions DisplayTextOptions, graphics::Color BackgroundColor,
                    const graphics::Font* Font, bool ADetached);
  void AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword, const std::u16string& Reason,
                    const std::u16string& Location, const std::u16string& ContactInfo, int32_t PageNumber,
                    const std::u16string& FieldName, TgtRect FieldBounds, TgtDisplayTextOptions DisplayTextOptions,
                    graphics::Color BackgroundColor, const graphics::Font* Font, bool ADetached);
  // Invisible: no bounds, no display options, no background, no font.
  void AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword, rtl::TDateTime TimeStamp,
                    const std::u16string& Reason, const std::u16string& Location,
                    const std::u16string& ContactInfo, int32_t PageNumber, const std::u16string& FieldName,
                    bool ADetached);
  void AddSignature(const std::u16string& PFXFileName, const std::string& PFXPassword, const std::u16string& Reason,
                    const std::u16string& Location, const std::u16string& ContactInfo, int32_t PageNumber,
                    const std::u16string& FieldName, bool ADetached);
  // The same with a certificate of a system store (unsigned unless both
  // names are given). A store or certificate that is missing leaves the
  // signer's name out of the appearance; the save raises "Invalid
  // certificate name!".
  void AddSignatureUsingCertStore(const std::u16string& ACertStoreName, const std::u16string& ACertName,
                                  rtl::TDateTime ATimeStamp, const std::u16string& AReason,
                                  const std::u16string& ALocation, const std::u16string& AContactInfo,
                                  int32_t APageNumber, const std::u16string& AFieldName, TgtRect AFieldBounds,
                                  TgtDisplayTextOptions ADisplayTextOptions, graphics::Color ABackgroundColor,
                                  const graphics::Font* AFont, bool ADetached);
  void AddSignatureUsingCertStore(const std::u16string& ACertStoreName, const std::u16string& ACertName,
                                  const std::u16string& AReason, const std::u16string& ALocation,
                                  const std::u16string& AContactInfo, int32_t APageNumber,
                                  const std::u16string& AFieldName, const TgtRect& AFieldBounds,
                                  TgtDisplayTextOptions ADisplayTextOptions, graphics::Color ABackgroundColor,
                                  const graphics::Font* AFont, bool ADetached);
  void AddSignatureUsingCertStore(const std::u16string& ACertStoreName, const std::u16string& ACertName,
                                  rtl::TDateTime ATimeStamp, const std::u16string& AReason,
                                  const std::u16string& ALocation, const std::u16string& AContactInfo,
                                  int32_t APageNumber, const std::u16string& AFieldName, bool ADetached);
  void AddSignatureUsingCertStore(const std::u16string& ACertStoreName, const std::u16string& ACertName,
                                  const std::u16string& AReason, const std::u16string& ALocation,
                                  const std::u16string& AContactInfo, int32_t APageNumber,
                                  const std::u16string& AFieldName, bool ADetached);
  // True when a signature field of the document carries a signature's
  // contents; false without a document.
  bool IsDocumentSigned();

  // ---- XMP metadata (custom_info.cpp) ----
  // Inserts the property into the document's packet (the empty packet when
  // it has none) and stores the packet as a new metadata stream; the old
  // one stays unreferenced. Without a document nothing happens;
  // EInvalidPropertyName leaves the document as it was. The caller keeps
  // CustomDocInfo. A packet in UTF-8 (or none) is written in UTF-8, one in
  // other bytes as Windows-1252, whose other characters are lost.
  void AddCustomPDFInfo(const TgtCustomPDFInfo& CustomDocInfo);
  // Stores the text, in the system code page, as the packet unchanged.
  void SetXMLMetadata(const std::u16string& AXMLMetaData);

  // ---- text extraction (text_extraction.cpp) ----
  // Pages are displayed at 72 x 72 dpi, rotation 0, media box, no crop, no
  // annotations, into a fresh text export device each; range texts are
  // parsed before any page is read. The lines of one page; nullptr without
  // a document, EInvalidPageError "Invalid page number (%d)" for a page
  // outside it.
  std::unique_ptr<TgtWideStringList> ExtractTextFromPage(int32_t PageNo, bool WysiwygSpacing);
  // The pages of the range in its order, repeats kept; with PageBreak a
  // form-feed line after each page. Without a document the range is read
  // against 0 pages (the parser's error, as SaveAsText gives it).
  std::unique_ptr<TgtWideStringList> ExtractText(const std::u16string& FromPages, bool WysiwygSpacing,
                                                 bool PageBreak);
  // nullptr without a document.
  std::unique_ptr<TgtWideStringList> ExtractText(int32_t FromPage, int32_t ToPage, bool WysiwygSpacing,
                                                 bool PageBreak);
  std::unique_ptr<TgtWideStringList> ExtractText(const std::u16string& APageRange, bool PageBreak);
  // UTF-16LE without a byte-order mark, each line followed by CR LF; with
  // PageBreak a line "Page N" before each page. The file is created after
  // the first page is read and each page's lines are appended as it is
  // done, so an error leaves the text of the pages before it.
  void SaveAsText(const std::u16string& FileName, const std::u16string& APageRange, bool PageBreak,
                  bool ATrimSpaces);

  // ---- formatted text (text_out.cpp) ----
  // Draws HTMLStr (formatted_text.h) over the pages of the range, its line
  // starting at (XPos, YPos) in MeasurementUnit from the page's top-left
  // corner: each run is one text watermark placed after the previous run's
  // width on the 96-dpi screen. The range is read before anything is drawn
  // (EInvalidPageError); a bad SIZE raises rtl::ConvertError with the runs
  // before it drawn. MeasurementUnit is muPixels during the call and is
  // restored on every path. Nothing without a document.
  virtual void TextOut(const std::u16string& HTMLStr, const std::u16string& PageRange, double XPos, double YPos);
  // Every page.
  virtual void TextOut(const std::u16string& HTMLStr, double XPos, double YPos);

  // ---- form-field wrappers (form_field_wrapper.cpp) ----
  // The field of that running number with its page; nullptr without a
  // document or for a number of no field.
  std::unique_ptr<TgtFormField> GetFormField(int32_t FieldNo);
  // The first field whose own name (not the qualified one) equals FieldName
  // in any letter case; EFieldNotFound "Field (%s) does not exist" when
  // none does; nullptr without a document.
  std::unique_ptr<TgtFormField> GetFormField(const std::u16string& FieldName);

  // ---- typed form-field wrappers (typed_form_fields.cpp) ----
  // The wrapper of the field's kind for that running number, its page set;
  // nullptr without a document, for a number of no field or an error
  // while the field is read.
  std::unique_ptr<TgtPDFFormField> GetPDFFormField(int32_t FieldNo);
  // The first field whose name or qualified name equals FieldName in any
  // letter case; EFieldNotFound "Field (%s) does not exist" when none
  // does; nullptr without a document.
  std::unique_ptr<TgtPDFFormField> GetPDFFormField(const std::u16string& FieldName);
  // Every such field in number order; the same errors.
  std::unique_ptr<TgtPDFFormList> GetPDFFormFieldsByName(const std::u16string& FieldName);
  // Sets the wrapper's unit to points and writes a copy of its field onto
  // the page (widget, form entries, appearance); the wrapper stays the
  // caller's. Nothing without a document.
  void AddFormField(TgtPDFFormField& AFormField, int32_t APageNumber);

  // ---- flattening (form_flatten.cpp) ----
  // Draws the field's visible value into its page's content and removes
  // the field. Hidden and invisible fields, unchecked boxes, radio groups
  // without a choice and signature fields are removed undrawn; each drawn
  // field adds one content stream. A number of no field does nothing.
  void FlattenFormFields(int32_t FieldNo);
  // The field GetFormField finds for the name (any letter case), removed
  // by its place, so the very field drawn goes; EFieldNotFound with
  // nothing changed when none has the name.
  void FlattenFormFields(const std::u16string& FieldName);
  // Every field of the range's pages, each page's from its last field to
  // its first; the range is read first (EInvalidPageError changes
  // nothing), an empty range meaning every page.
  void FlattenFormFieldsOnPage(const std::u16string& APageRange);

 private:
  void DrawFormField(TgtFormField& Field);
  void DrawFieldText(TgtFormField& Field, const std::u16string& Text, const graphics::Font& Font, double xLeft,
                     double xRight, double yTop, double yBottom);

  std::unique_ptr<TgtPDFFontList> FFontList;
  uint64_t FFontListGeneration = 0;
  std::u16string FSignerName;
  TgtPDFFontList* MakeFontList(int32_t APageNo);
  TgtPDPage* AnnotPage(int32_t PageNumber);
  // The last list GetAnnotations returned; the caller's.
  TgtAnnotationList* FLastAnnotationList = nullptr;
};

}  // namespace pdf
