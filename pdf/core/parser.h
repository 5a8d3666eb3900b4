#pragma once
// The lexer turns the bytes of a stream into tokens, each a PDF object; the
// parser assembles tokens into complete objects: arrays, dictionaries,
// indirect references and stream objects. Malformed input yields objects
// (error, end-of-data, stray commands), never exceptions.
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/objects.h"
#include "pdf/core/streams.h"

namespace pdf {

class TgtPDXRef;

class TgtPDLexer : public TgtObject {
 public:
  // Reads from the stream's current position; Owned drops the creator's
  // reference to the stream when the lexer goes.
  TgtPDLexer(TgtStream* AStream, bool Owned);
  ~TgtPDLexer() override;
  TgtPDLexer(const TgtPDLexer&) = delete;
  TgtPDLexer& operator=(const TgtPDLexer&) = delete;

  // The next token, owned by the caller; TgtPDEOF at the end of data.
  TgtPDObjectPtr GetObject();
  // The stream position just after the first byte of the last token read.
  uint32_t GetCurrentObjOffset() const { return FOffset; }
  uint32_t GetPosition() { return static_cast<uint32_t>(FStream->GetPosition()); }
  void SetPosition(uint32_t APosition) { FStream->SetPosition(APosition, rtl::SeekOrigin::Beginning); }
  void SkipChar() { Get(); }
  // Past the next LF, or CR and the LF right after it.
  void SkiptoNextLine();
  TgtStream* GetStream() const { return FStream; }
  // The next token into Slot; a token object of the same kind already there
  // is reused rather than allocated again.
  void GetObject(TgtPDObjectPtr& Slot);

 private:
  // Every byte goes through these: on a file stream they are inlined calls
  // of its window rather than virtual ones.
  int Get() { return FFile ? FFile->TgtFileStream::GetChar() : FStream->GetChar(); }
  int Look() { return FFile ? FFile->TgtFileStream::LookChar() : FStream->LookChar(); }
  // Skips white space and comments; the first byte of the token or -1.
  int SkipBlanks();
  void ReadNumber(int first, TgtPDObjectPtr& Slot);
  TgtPDObjectPtr ReadLiteralString();
  TgtPDObjectPtr ReadHexString();
  // The first byte (if any) and the regular bytes after it, at most 127
  // kept; a 128th is dropped.
  std::string_view ReadRegular(int first);
  // Leaves in Slot a token object of Kind to be set, when one is at hand:
  // the one already there, else a spare; false when a new one is needed.
  // An object of another kind that leaves the slot is kept as a spare.
  bool Reuse(TgtPDObjectPtr& Slot, TgtPDObjTypes Kind);
  TgtPDObjectPtr* SpareFor(TgtPDObjTypes Kind);
  void PutCommand(TgtPDObjectPtr& Slot, std::string_view Text);
  void PutInteger(TgtPDObjectPtr& Slot, int32_t Value);
  void PutName(TgtPDObjectPtr& Slot, std::string_view Text);

  TgtStream* FStream;
  TgtFileStream* FFile;  // FStream when it is a file stream
  char FTokenBuf[128];
  // One spare token object of each kind the parser passes over most, so
  // that the tokens of an object are not allocated one by one.
  TgtPDObjectPtr FSpareName, FSpareInteger, FSpareCommand;
  bool FOwned;
  uint32_t FOffset = 0;
};

class TgtPDParser : public TgtObject {
 public:
  // Containers nested deeper than this end there as an error object.
  static constexpr int kMaxDepth = 512;

  // Takes over the lexer; AXRef may be null (no document behind the bytes).
  // Resets the lexer's stream and reads two tokens of look-ahead.
  TgtPDParser(TgtPDXRef* AXRef, TgtPDLexer* ALexer, bool AAllowStreams);
  ~TgtPDParser() override;
  TgtPDParser(const TgtPDParser&) = delete;
  TgtPDParser& operator=(const TgtPDParser&) = delete;

  // The next complete object, owned by the caller. AObjNum and AGenNum name
  // the indirect object being read; a non-empty AFileKey asks for string
  // decryption, which unencrypted documents do not need.
  TgtPDObjectPtr GetObject(std::string_view AFileKey = {}, int32_t AObjNum = -1, int32_t AGenNum = -1);
  TgtStream* GetStream() const { return FLexer->GetStream(); }
  // Just after the look-ahead, not after the current token.
  int64_t GetPosition() { return FLexer->GetPosition(); }
  // The offset of the first byte of the last object GetObject returned.
  int64_t GetObjectOffset() const { return FObjectOffset; }
  // Starts again as a new parser would on the lexer's stream: resets the
  // stream and reads the look-ahead afresh. The token objects and container
  // storage are kept for the next objects.
  void Restart();

 private:
  void Shift();
  void Refill();
  TgtPDObjectPtr GetObjectAt(int depth, std::string_view AFileKey, int32_t AObjNum, int32_t AGenNum);
  TgtPDObjectPtr ParseStream(std::unique_ptr<TgtPDDictionary>& dict, int32_t AObjNum, int32_t AGenNum);
  TgtPDBaseDoc* Doc() const;

  TgtPDXRef* FXRef;
  TgtPDLexer* FLexer;
  // The values and entries of the containers being read, innermost last:
  // a container is made once its size is known, so its storage is
  // allocated once and holds no spare room.
  std::vector<TgtPDObjectPtr> FValues;
  std::vector<TgtDict::Entry> FEntries;
  TgtPDObjectPtr FBufObject1, FBufObject2;
  int32_t FInlineImage = 0;
  int64_t FObjectOffset = 0;
  bool FAllowStreams;
  uint32_t FOffset1 = 0, FOffset2 = 0, FOffset3 = 0;
  // Where the last search for "endstream" started and what it found (-1:
  // nothing up to the end).
  int64_t FSearchFrom = -1, FSearchHit = -1;
};

}  // namespace pdf
