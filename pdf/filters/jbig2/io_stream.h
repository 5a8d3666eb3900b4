#pragma once
// The big-endian bit reader that every JBIG2 parser reads through: a window
// of 4096 bytes over the decoder's in-memory copy of the data. Past the end
// every read answers -1 (all bits set), which the parsers take as a value, so
// truncated data gives a damaged picture rather than an error.
#include <cstdint>
#include <string_view>

#include "platform/rtl/streams.h"

namespace pdf {

class TgtIOStream {
 public:
  static constexpr int64_t kWindow = 4096;

  // A reader over AData[AOffset, AOffset + ALength), cut to the data's end.
  // AData is borrowed and must outlive the reader.
  TgtIOStream(std::string_view AData, int64_t ALength, int64_t AOffset);

  // 0 or 1, or -1 at the end.
  int ReadBit();
  // ANob bits (at most 32), first bit most significant; -1 at the end.
  int64_t ReadBits(int ANob);
  int ReadByte() { return static_cast<int>(ReadBits(8)); }
  int64_t ReadInt16() { return ReadWhole(2); }
  // The unsigned 32-bit value, or -1 at the end.
  int64_t ReadInt32() { return ReadWhole(4); }
  int64_t ReadInt64() { return ReadWhole(8); }
  // Up to ALen bytes from the current byte position into ABuff + AOff; the
  // count read, -1 at the end.
  int64_t Read(uint8_t* ABuff, int64_t AOff, int64_t ALen);
  // Clamped to 0 .. length; the bit offset is left alone.
  void Seek(rtl::SeekOrigin AOrigin, int64_t AOffset);
  // To the start of the next byte when inside one.
  void SkipBits();
  void SkipBytes(int64_t AVal) { Seek(rtl::SeekOrigin::Current, AVal); }
  int64_t GetStreamPos() const { return FStreamPos; }
  void SetStreamPos(int64_t APos) { Seek(rtl::SeekOrigin::Beginning, APos); }
  int32_t GetBitOffset() const { return FBitOffset; }
  int64_t GetLength() const { return Flength; }
  // Where position 0 lies in the underlying data.
  int64_t GetOffset() const { return FOffset; }
  std::string_view GetData() const { return FWrapdStream; }

 private:
  // -1 when no byte is left; else 2, 4 or 8 bytes put together.
  int64_t ReadWhole(int ABytes);
  // Brings the byte at FStreamPos into the window; false past the end.
  bool Fill();
  int CurrentByte() {
    if ((FStreamPos < FBuffBase || FStreamPos >= FBuffTop) && !Fill()) return -1;
    return FBuffer[FStreamPos - FBuffBase];
  }

  int64_t FStreamPos = 0;
  int64_t Flength = 0;
  uint8_t FBuffer[kWindow];
  std::string_view FWrapdStream;
  int64_t FBuffBase = 0, FBuffTop = 0;
  int64_t FOffset = 0;
  int32_t FBitOffset = 0;
};

}  // namespace pdf
