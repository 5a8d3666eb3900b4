#pragma once
// The document component with signing, text export, metadata, form-field
// and annotation operations.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/components/custom_document.h"
#include "pdf/components/custom_info.h"
#include "pdf/components/form_field_wrapper.h"
#include "pdf/core/wide_strings.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"

namespace pdf {

// What a visible signature shows; a set of them is a bit set.
enum TgtDisplayTextOption : uint8_t { dtoReason, dtoName, dtoDate, dtoLabels, dtoLocation };
using TgtDisplayTextOptions = uint8_t;
constexpr TgtDisplayTextOptions DisplayTextOption(TgtDisplayTextOption o) { return static_cast<uint8_t>(1u << o); }

class TgtExPDFDocument : public TgtCustomPDFDocument {
 public:
  using TgtCustomPDFDocument::TgtCustomPDFDocument;

  // ---- signing (signing.cpp) ----
  // Adds a signature field to page PageNumber, signed by the next save with
  // the PFX file's certificate (adbe.pkcs7.detached when ADetached, else
  // adbe.pkcs7.sha1); an empty PFX name adds an unsigned field. FieldBounds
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
  // CustomDocInfo. Characters outside the system code page are lost.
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

  // ---- form-field wrappers (form_field_wrapper.cpp) ----
  // The field of that running number with its page; nullptr without a
  // document or for a number of no field.
  std::unique_ptr<TgtFormField> GetFormField(int32_t FieldNo);
  // The first field whose own name (not the qualified one) equals FieldName
  // in any letter case; EFieldNotFound "Field (%s) does not exist" when
  // none does; nullptr without a document.
  std::unique_ptr<TgtFormField> GetFormField(const std::u16string& FieldName);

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
};

}  // namespace pdf
