#pragma once
// The FDF export of a document's form values: "%FDF-1.2", one root object
// whose /FDF dictionary lists every field annotation's name and value (push
// buttons left out) with the document's version and file name, a trailer
// naming that root and the document's /ID, and "%%EOF"; no cross-reference
// table. Also the name-tree view, which carries only its kind.
#include <memory>
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDDocument;

class TgtPDFDFDocument : public TgtPDElement {
 public:
  // Writes into AStream from its position; with AIsOwned the FDF document
  // frees the stream.
  TgtPDFDFDocument(TgtPDDocument* AParentDoc, rtl::Stream* AStream, bool AIsOwned);
  // The first export creates (or empties) the file at that path.
  TgtPDFDFDocument(TgtPDDocument* AParentDoc, const std::string& FDFDocumentPath);
  ~TgtPDFDFDocument() override;
  TgtPDFDFDocument(const TgtPDFDFDocument&) = delete;
  TgtPDFDFDocument& operator=(const TgtPDFDFDocument&) = delete;

  // Header, body, trailer and end; true. A file that cannot be created
  // raises PDModelException::ExFileCreateError with nothing written (a later
  // export tries again); other errors pass, leaving what was written. A
  // second export appends a second complete FDF. Every string is written
  // plain, also for an encrypted document: an FDF has no Encrypt entry.
  bool ExportToFDFDocument();

  const std::string& Header() const { return FHeader; }
  TgtPDDictionary* Trailer() const { return FTrailer.get(); }

 private:
  void WriteFDFHeader();
  void WriteFDFBody();
  void WriteFDFTrailer();
  void WriteFDFEnd();
  // One entry per form-field annotation of every page, in page order.
  std::unique_ptr<TgtPDArray> BuildFDFFields();
  TgtPDDocument* Doc() const;
  TgtPDBaseDoc* Base() const;
  void Write(const std::string& Text);

  std::string FHeader;
  bool FIsOwned = true;
  std::unique_ptr<TgtPDDictionary> FTrailer;
  std::unique_ptr<TgtPDDictionary> FRoot;
  TgtPDDictionary* FBody = nullptr;  // FRoot's /FDF
  rtl::Stream* FStream = nullptr;
  std::unique_ptr<rtl::FileStream> FFile;
  std::string FFileName;
};

enum TgtPDNameTreeType : uint8_t {
  nttDests,
  nttAppearence,
  nttJavaScript,
  nttPages,
  nttTemplates,
  nttIds,
  nttUrls,
  nttEmbeddedFiles,
  nttAlternatePresentations,
  nttRenditions,
};

// A view of one name tree of the name dictionary: its kind, nothing more.
// Nothing makes one yet (the document's CreateNameTree and GetNameTree give
// none).
class TgtPDNameTree : public TgtPDElement {
 public:
  TgtPDNameTreeType TreeType() const { return FTreeType; }

 private:
  TgtPDNameTreeType FTreeType = nttDests;
};

}  // namespace pdf
