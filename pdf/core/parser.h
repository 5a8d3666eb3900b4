#pragma once
// The lexer turns the bytes of a stream into tokens, each a PDF object; the
// parser assembles tokens into complete objects: arrays, dictionaries,
// indirect references and stream objects. Malformed input yields objects
// (error, end-of-data, stray commands), never exceptions.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/objects.h"
#include "pdf/core/streams.h"

namespace pdf {

class TgtPDXRef;

// One token as the lexer read it: its kind and value in place, with no
// object behind it. The parser makes objects only of the tokens it hands out,
// so the brackets, keys and numbers of a container cost no allocation.
struct TgtPDToken {
  // The longest name or word kept; the byte after it is lost.
  static constexpr size_t kMaxWord = 127;

  TgtPDObjTypes kind = otEOF;  // otInteger, otReal, otName, otString, otCommand, otBoolean, otNull, otEOF, otError
  bool hex = false;            // a string written as hex digits
  uint8_t size = 0;            // of word
  int64_t integer = 0;         // an integer's value; 1 or 0 for a boolean
  double real = 0;
  char word[kMaxWord];  // a name (escapes decoded) or a command's word
  std::string text;     // a string's bytes

  std::string_view Word() const { return {word, size}; }
  void SetWord(const void* Bytes, size_t Size) {
    size = static_cast<uint8_t>(Size);
    std::memcpy(word, Bytes, Size);
  }
  bool Is(std::string_view Command) const { return kind == otCommand && Word() == Command; }
  // The token as a new object, the caller's.
  TgtPDObjectPtr MakeObject() const;
};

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
  // The next token into Token, with no allocation but a long string's.
  // Most tokens lie whole in a file or memory stream's window and are read
  // there in one pass; the rest, and other streams, take the byte-by-byte
  // road.
  void Next(TgtPDToken& Token) {
    if (!FWindowed || !NextInWindow(Token)) NextByBytes(Token);
  }
  // The stream position just after the first byte of the last token read.
  uint32_t GetCurrentObjOffset() const { return FOffset; }
  uint32_t GetPosition() { return static_cast<uint32_t>(FStream->GetPosition()); }
  void SetPosition(uint32_t APosition) { FStream->SetPosition(APosition, rtl::SeekOrigin::Beginning); }
  void SkipChar() { Get(); }
  // Past the next LF, or CR and the LF right after it.
  void SkiptoNextLine();
  TgtStream* GetStream() const { return FStream; }

 private:
  // Every byte goes through these: on a file stream they are inlined calls
  // of its window rather than virtual ones.
  int Get() { return FFile ? FFile->TgtFileStream::GetChar() : FStream->GetChar(); }
  int Look() { return FFile ? FFile->TgtFileStream::LookChar() : FStream->LookChar(); }
  // The unread bytes in place: a file stream's window, or the rest of a
  // memory stream (with At, the position of Begin then). False for other
  // streams.
  bool Window(const uint8_t*& Begin, const uint8_t*& End, int64_t* At = nullptr) {
    if (FFile) {
      Begin = FFile->WindowBegin(), End = FFile->WindowEnd();
      return true;
    }
    if (!FMemory) return false;
    const int64_t at = FMemory->Window(Begin, End);
    if (At) *At = at;
    return true;
  }
  // Consumes N bytes of the window.
  void Skip(int32_t N) { FFile ? FFile->Skip(N) : FMemory->Skip(N); }
  // The next token when it lies whole in the window; else false, with only
  // the white space before it consumed.
  bool NextInWindow(TgtPDToken& Token);
  void NextByBytes(TgtPDToken& Token);
  // A word's token: a boolean, null or a command.
  static void ClassifyWord(TgtPDToken& Token);
  // Skips white space and comments; the first byte of the token or -1.
  int SkipBlanks();
  void ReadNumber(int first, TgtPDToken& Token);
  void ReadLiteralString(std::string& Out);
  void ReadHexString(std::string& Out);
  // The first byte (if any) and the regular bytes after it into the
  // token's word, at most kMaxWord kept; one more is dropped. True when a
  // '#' was among them.
  bool ReadRegular(int first, TgtPDToken& Token);

  TgtStream* FStream;
  TgtFileStream* FFile;      // FStream when it is a file stream
  TgtMemoryStream* FMemory;  // FStream when it is a memory stream
  bool FWindowed;            // one of the two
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
  // stream and reads the look-ahead afresh. The tokens and container
  // storage are kept for the next objects.
  void Restart();

 private:
  TgtPDToken& Cur() { return FTokens[FCur]; }
  TgtPDToken& Ahead() { return FTokens[FCur ^ 1]; }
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
  // The current token and the one after it; Shift swaps their roles.
  TgtPDToken FTokens[2];
  int FCur = 0;
  int32_t FInlineImage = 0;
  int64_t FObjectOffset = 0;
  bool FAllowStreams;
  uint32_t FOffset1 = 0, FOffset2 = 0, FOffset3 = 0;
  // Where the last search for "endstream" started and what it found (-1:
  // nothing up to the end).
  int64_t FSearchFrom = -1, FSearchHit = -1;
};

}  // namespace pdf
