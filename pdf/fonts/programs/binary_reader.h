#pragma once
// The byte readers of the font-program handlers: a little-endian reader over
// a stream (the TrueType and Type 1 handlers swap to big-endian themselves)
// and a big-endian reader over a byte array, with the byte-order and text
// routines they share.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/fonts/programs/font_engine.h"
#include "platform/rtl/streams.h"

namespace pdf {

// Text encodings a binary reader decodes characters and strings with.
enum class TgtReaderEncoding { UTF8, UTF16 /* little-endian */, ASCII };

class TgtBinaryReader {
 public:
  // A null stream raises "Argument must not be nil".
  TgtBinaryReader(rtl::Stream* Stream, TgtReaderEncoding AEncoding, bool AOwnsStream);
  TgtBinaryReader(rtl::Stream* Stream, TgtReaderEncoding AEncoding = TgtReaderEncoding::UTF8);
  // Opens the file read-only and owns that stream.
  TgtBinaryReader(const std::string& FileName, TgtReaderEncoding Encoding);
  virtual ~TgtBinaryReader();
  TgtBinaryReader(const TgtBinaryReader&) = delete;
  TgtBinaryReader& operator=(const TgtBinaryReader&) = delete;

  virtual rtl::Stream* BaseStream() const { return FStream; }
  virtual void Close();
  virtual bool IsEOF();

  // 0 at or past the end, nothing read.
  virtual uint8_t ReadByte();
  int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
  // 0 when fewer than four bytes remain, nothing read.
  virtual uint32_t ReadCardinal();
  uint32_t ReadUInt32() { return ReadCardinal(); }

  // These raise "Stream read error" on a short read.
  virtual bool ReadBoolean();
  virtual int8_t ReadShortInt();
  virtual int16_t ReadSmallInt();
  int16_t ReadInt16() { return ReadSmallInt(); }
  virtual uint16_t ReadWord();
  uint16_t ReadUInt16() { return ReadWord(); }
  virtual int32_t ReadInteger();
  int32_t ReadInt32() { return ReadInteger(); }
  virtual int64_t ReadInt64();
  virtual uint64_t ReadUInt64();
  virtual float ReadSingle();
  virtual double ReadDouble();

  // Up to Count bytes; fewer at the end.
  virtual std::string ReadBytes(int32_t Count);
  // Up to Count bytes into Buffer from index; the number read.
  virtual int32_t Read(std::string& Buffer, int32_t index, int32_t Count);

  // Characters: -1 at the end for Read and PeekChar; ReadChar raises there.
  virtual int32_t Read();
  virtual int32_t PeekChar();
  virtual char16_t ReadChar();
  virtual int32_t Read(std::u16string& Buffer, int32_t index, int32_t Count);
  virtual std::u16string ReadChars(int32_t Count);

  // A 7-bit packed length, then that many bytes decoded with the encoding.
  virtual std::u16string ReadString();
  virtual int32_t ReadPackedLength();

 private:
  void Need(void* buffer, int64_t count);
  int32_t DecodeChar();  // -1 at the end

  TgtReaderEncoding FEncoding;
  bool FOwnsStream = false;
  bool FTwoBytesPerChar = false;
  int32_t FMaxCharsSize = 0;
  char16_t FPendingLow = 0;  // second half of a character outside the BMP
  rtl::Stream* FStream = nullptr;
};

class TgtByteArrayReader {
 public:
  explicit TgtByteArrayReader(std::string AfontByteArr);
  explicit TgtByteArrayReader(std::shared_ptr<const std::string> AfontByteArr);

  // The byte at the position, advancing; -1 at or past the end (no move).
  int32_t Read();
  int32_t ReadByte() { return Read(); }
  int32_t ReadUnsignedByte() { return Read(); }
  int32_t ReadCard8() { return Read(); }
  int32_t ReadOffSize() { return Read(); }
  int32_t ReadUnsignedShort();
  int32_t ReadCard16() { return ReadUnsignedShort(); }
  int32_t ReadSID() { return ReadUnsignedShort(); }
  int32_t ReadInt();
  int32_t ReadOffset(int32_t AoffSize);
  std::string ReadBytes(int32_t ALen);
  // The next line without its end (CR, LF or CR LF); empty at the end.
  std::u16string ReadLine();

  int64_t GetFilePointer() const { return FFilePointer; }
  void SetFilePointer(int64_t ANewPosition) { FFilePointer = ANewPosition; }
  void Seek(int64_t APos) { FFilePointer = APos; }
  bool HasRemaining() const { return FFilePointer >= 0 && FFilePointer < ALength(); }
  int64_t ALength() const { return FFontArr ? static_cast<int64_t>(FFontArr->size()) : 0; }
  std::u16string GetString() const;
  void Close();

 private:
  std::shared_ptr<const std::string> FFontArr;
  int64_t FFilePointer = 0;
};

// Byte order: big-endian file values to machine order.
uint32_t SwapBytes32(uint32_t value);
uint16_t SwapBytes16(uint16_t value);
std::array<uint8_t, 2> WordToBytes(uint16_t value);  // high byte first
// One character per byte, code = byte value.
std::u16string BytesToText(std::string_view bytes);

// The next line of a stream without its end; a CR LF pair is one end.
std::u16string ReadStreamLine(rtl::Stream& stream);
// The next line through a reader, with the CR or LF that ended it.
std::u16string ReadReaderLine(TgtBinaryReader& reader);
bool ReaderAtEnd(TgtBinaryReader& reader);
// Digits 0-9 then A-Z; 0 or below gives "0".
std::u16string IntToBase(int64_t value, int base);
// Each character as a decimal digit, times 8 per place; a non-digit raises ConvertError.
int64_t OctalToInt(std::u16string_view text);

}  // namespace pdf
