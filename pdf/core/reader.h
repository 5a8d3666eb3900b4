#pragma once
// The reader: opens a byte source and builds its cross-reference table.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/streams.h"
#include "pdf/core/xref.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDBaseDoc;

class TgtPDReader : public TgtObject {
 public:
  explicit TgtPDReader(TgtPDBaseDoc* ParentDoc) : FParentDoc(ParentDoc) {}
  ~TgtPDReader() override;
  TgtPDReader(const TgtPDReader&) = delete;
  TgtPDReader& operator=(const TgtPDReader&) = delete;

  // ExFileNotFound "File Not Found" when the file does not exist,
  // ExFileOpenError "File Open error" when it cannot be opened for reading;
  // the reader keeps the file open until it goes.
  void LoadFromFile(const std::u16string& Filename);
  // Keeps Stream (the caller's, which must outlive the reader and every
  // object read from it) and builds the table; a damaged table is repaired,
  // an empty source raises ExInvalidPDFFile.
  void LoadFromStream(rtl::Stream* Stream);
  // A new object for the caller, with its written flag cleared; nullptr for
  // an absent or unreadable object.
  TgtPDObjectPtr Fetch(int32_t ObjectNumber);
  // A copy of the table's trailer, or nullptr.
  std::unique_ptr<TgtPDDictionary> GetTrailer() const;
  TgtPDXRef* GetXRef() const { return FXRef.get(); }
  rtl::Stream* GetFileStream() const { return FFile; }

 private:
  std::unique_ptr<rtl::Stream> FOwnedFile;
  rtl::Stream* FFile = nullptr;
  TgtStreamRef FStream;
  TgtPDBaseDoc* FParentDoc;
  std::unique_ptr<TgtPDXRef> FXRef;  // declared last: goes before the stream it reads
};

}  // namespace pdf
