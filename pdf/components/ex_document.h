#pragma once
// The document component with signing, text export, metadata, form-field
// and annotation operations.
#include <memory>
#include <string>

#include "pdf/components/custom_document.h"
#include "pdf/components/custom_info.h"
#include "pdf/core/wide_strings.h"

namespace pdf {

class TgtExPDFDocument : public TgtCustomPDFDocument {
 public:
  using TgtCustomPDFDocument::TgtCustomPDFDocument;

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
};

}  // namespace pdf
