#pragma once
// The writer: saves an opened (and edited) document as a complete new file
// or as an incremental update appended to a copy of the opened file. It
// drives the object serialisers from the catalog and the information
// dictionary, then writes the cross-reference data, the trailer and the end
// of file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/streams.h"
#include "pdf/core/xref.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDBaseDoc;
class TgtPDDictionary;

class TgtPDWriter : public TgtObject {
 public:
  explicit TgtPDWriter(TgtPDBaseDoc* ParentDoc) : FParentDoc(ParentDoc) {}
  ~TgtPDWriter() override;
  TgtPDWriter(const TgtPDWriter&) = delete;
  TgtPDWriter& operator=(const TgtPDWriter&) = delete;

  // Creates (replaces) the file and saves into it; the file is closed when
  // the save ends. An empty name raises ExInvalidFileName; a file that cannot
  // be created, or that is the file the document was loaded from, raises
  // ExFileCreateError with the system's message.
  void SaveDocument(const std::u16string& Filename);
  // Writes from Stream's start; Stream stays the caller's. No stream raises
  // ExInvalidStream "Invalid Stream". The document's save options choose a
  // complete file (Full, Header) or an update (Incremental).
  // When the document is to be signed (SignDoc), a "%PDF-1.5" file, or an
  // update of a signed one, whose placeholder then takes the signature
  // dictionary and the signature of the bytes around /Contents. Stream must
  // then also read. Refusals (ExInvalidPassword "Invalid password!",
  // "Invalid certificate name!", "Signing cancelled!"; a missing
  // placeholder, texts or a signature too long for its room) come after the
  // file is complete and before the placeholder changes.
  void SaveDocument(rtl::Stream* Stream);

  TgtPDXRef* GetXRef() const { return FXRef.get(); }
  rtl::Stream* GetFileStream() const { return FFile; }

 private:
  void WriteHeader(const std::string& Header);
  void CopySourceFile();
  void WriteTrailer(bool Incremental, int32_t Size);
  // When the output is encrypted: the Encrypt dictionary (the file's own,
  // its entries replaced, or a new indirect one the trailer then names) with
  // the output's /O, /U, /P, /V, /R and /Length, and the /ID of two equal
  // upper-case hex strings of the output's file identifier. nullptr when the
  // output is not encrypted.
  TgtPDDictionary* BuildEncryptDictionary();

  // Encrypts a string of the object numbered Num, Gen as the save does.
  using StringEncryptor = std::function<std::string(std::string_view Plain, int32_t Num, int32_t Gen)>;
  // Signing (writer_sign.cpp): the signature dictionary written over the
  // placeholder's room, and the bytes around its /Contents signed. With an
  // encryptor its strings but /Contents are encrypted, as every string of
  // the file is.
  void WriteSignatureDictionary(const StringEncryptor& Encrypt);
  // The offset just after the placeholder dictionary's "<<" in the output;
  // 0 when the output holds none. Number and Gen take the placeholder
  // object's numbers.
  int64_t FindSignaturePlaceholder(int32_t& Number, int32_t& Gen);
  // The signature blob over the signed bytes, made as the document's
  // signing parameters say.
  std::string SignByteRanges(std::string_view Data);

  std::string FEOFBytes = "%%EOF";
  std::unique_ptr<TgtFileStream> FStream;
  rtl::Stream* FFile = nullptr;
  std::unique_ptr<TgtPDXRef> FXRef;
  TgtPDBaseDoc* FParentDoc;
};

// Writes Root and every indirect object reachable from it that has not been
// written yet, referenced objects first, on an explicit work stack (a long
// /Next chain is no recursion). A full save gives each written indirect
// object the next number of XRef; an only-changed save keeps every number
// and writes just the changed objects (and those whose written targets
// changed). Returns the bytes of Root's own text.
int64_t SaveObjectGraph(TgtPDBaseObject* Root, TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef);

}  // namespace pdf
