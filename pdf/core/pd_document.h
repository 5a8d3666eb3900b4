#pragma once
// The document object that higher layers hold for an opened PDF file. So far
// its shell: the base document it owns and the object numbering.
#include <cstdint>
#include <memory>

#include "pdf/core/base_doc.h"

namespace pdf {

class TgtPDDocument : public TgtObject {
 public:
  // Without a base document until one is opened.
  TgtPDDocument() = default;
  // Over an existing base document, which the document then owns.
  explicit TgtPDDocument(std::unique_ptr<TgtPDBaseDoc> ABaseDoc) : FBaseDoc(std::move(ABaseDoc)) {}
  TgtPDDocument(const TgtPDDocument&) = delete;
  TgtPDDocument& operator=(const TgtPDDocument&) = delete;

  TgtPDBaseDoc* BaseDoc() const { return FBaseDoc.get(); }
  // The highest object number in use, from the reader's table; new objects
  // take the next one and store it back. 0 without an opened file.
  int32_t LastObjectNumber() const;
  void SetLastObjectNumber(int32_t Value);

 private:
  std::unique_ptr<TgtPDBaseDoc> FBaseDoc;
};

inline int32_t TgtPDDocument::LastObjectNumber() const {
  const TgtPDReader* reader = FBaseDoc ? FBaseDoc->GetReader() : nullptr;
  return reader && reader->GetXRef() ? reader->GetXRef()->GetLastObjectNumber() : 0;
}

inline void TgtPDDocument::SetLastObjectNumber(int32_t Value) {
  const TgtPDReader* reader = FBaseDoc ? FBaseDoc->GetReader() : nullptr;
  if (reader && reader->GetXRef()) reader->GetXRef()->SetLastObjectNumber(Value);
}

}  // namespace pdf
