#pragma once
// /RunLengthDecode: a length byte 0..127 copies the next 1..128 bytes, 129..255
// repeats the next byte 257 - length times, 128 ends the data.
#include <array>
#include <cstdint>

#include "pdf/filters/filter_stream.h"

namespace pdf {

class TgtRunLengthDecode : public TgtDecode {
 public:
  explicit TgtRunLengthDecode(TgtStream* AStream) : FStream(AStream) {}
  int LookChar() override;
  int GetChar() override;
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;

 private:
  bool FillBuffer();

  TgtStream* FStream;
  std::array<uint8_t, 128> FBuffer{};
  int32_t FNextChar = 0, FBufEnd = 0;  // 0-based here
  bool FEof = false;
};

// Pulls the source a byte at a time from its current position and produces
// runs on demand; no end byte is written.
class TgtRunLengthEncode : public TgtEncode {
 public:
  explicit TgtRunLengthEncode(TgtStream* AStream) : FStream(AStream) {}
  using TgtEncode::Write;
  // Encodes at most Count bytes of output into OutStream.
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;

 private:
  // Builds the next run at the front of FBuffer; false at the end.
  bool EncodeRun();

  TgtStream* FStream;
  // The run (length byte, data), then bytes read ahead.
  std::array<uint8_t, 132> FBuffer{};
  int32_t FBuffPtr = 0, FBuffEnd = 0, FNextEnd = 0;
  bool FEof = false;
};

class TgtRunLengthStream : public TgtFilterStream {
 public:
  TgtRunLengthStream(TgtStream* AStream, bool AStreamOwned);
  TgtStreamType GetType() override { return stRunLength; }
};

}  // namespace pdf
