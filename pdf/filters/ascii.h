#pragma once
// The text encodings: /ASCIIHexDecode (two hex digits a byte, ">" ends) and
// /ASCII85Decode (five characters ! to u for four bytes, z for four zeros,
// "~>" ends). The decoders skip white space (NUL, TAB, LF, FF, CR, SPACE).
#include <cstdint>

#include "pdf/filters/filter_stream.h"

namespace pdf {

// Owns its source and drops it when it goes.
class TgtASCIIHexDecode : public TgtDecode {
 public:
  explicit TgtASCIIHexDecode(TgtStream* AStream) : FStream(AStream) {}
  ~TgtASCIIHexDecode() override;
  int LookChar() override;
  int GetChar() override;
  void Reset() override;

 private:
  int NextNonWhite();

  TgtStream* FStream;
  int FBuffer = -1;
  bool FEof = false;
  TgtSourceBuffer FInput;
};

class TgtASCIIHexEncode : public TgtEncode {
 public:
  explicit TgtASCIIHexEncode(TgtStream* AStream) : FStream(AStream) {}
  using TgtEncode::Write;
  // At most Count source bytes (all when 0) as hex, 128 digits a line, then
  // ">"; answers the sum of the writes' results.
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;

 private:
  TgtStream* FStream;
};

class TgtASCII85Decode : public TgtDecode {
 public:
  explicit TgtASCII85Decode(TgtStream* AStream) : FStream(AStream) {}
  int LookChar() override;
  int GetChar() override;
  int64_t GetPosition() override;
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;

 private:
  int NextNonWhite();
  bool ReadGroup();

  TgtStream* FStream;
  uint8_t FBinaryIn[4] = {};
  int32_t Findex = 0, Fn = 0;
  bool FEof = false;
  TgtSourceBuffer FInput;
};

// Writes the four-byte groups as they fill; Write finishes with the last
// partial group and "~>".
class TgtASCII85Encode : public TgtEncode {
 public:
  explicit TgtASCII85Encode(TgtStream* AStream) : Fstream(AStream) {}
  using TgtEncode::Write;
  // Count source bytes from the source's start (fewer when it ends first).
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;
  uint32_t WriteByte(TgtStream& AStream, uint8_t ABuffer);

 private:
  uint32_t WriteChars(TgtStream& AStream, const uint8_t* Chars, int32_t Count);
  uint32_t Finish(TgtStream& AStream);

  TgtStream* Fstream;
  int32_t FLineBreak = 72;
  static constexpr int32_t FMaxLine = 72;
  int32_t FCount = 0;
  uint8_t FInData[4] = {};
};

class TgtASCIIHexStream : public TgtFilterStream {
 public:
  // The decoder owns the source.
  explicit TgtASCIIHexStream(TgtStream* AStream);
  TgtStreamType GetType() override { return stASCIIHex; }
};

class TgtASCII85Stream : public TgtFilterStream {
 public:
  TgtASCII85Stream(TgtStream* AStream, bool StreamOwned);
  TgtStreamType GetType() override { return stASCII85; }
};

}  // namespace pdf
