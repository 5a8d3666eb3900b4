#pragma once
// /LZWDecode: 9- to 12-bit codes, most significant bit first, clear code
// 256, end code 257, the early code-width change, and the row predictors.
// The encoder does nothing.
#include <array>
#include <cstdint>
#include <memory>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/predictor.h"

namespace pdf {

class TgtLZWDecode : public TgtDecode {
 public:
  // ALZWStream is the filter stream whose ReadRawChar feeds the predictor.
  TgtLZWDecode(TgtStream* ALZWStream, TgtStream* AStream, int32_t APredictor, int32_t AColumns, int32_t AColor,
               int32_t ABits, int32_t AEarlyChange);

  int LookChar() override;
  int GetChar() override;
  // The decoded byte before prediction.
  int ReadRawChar() override;
  int64_t GetPosition() override;
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;

  static constexpr int32_t kTableSize = 4096;

 private:
  struct Entry {
    int32_t length;
    int32_t head;
    uint8_t tail;
  };
  void ClearTable();
  int32_t GetCode();
  // Decodes the next sequence; false at the end of the data.
  bool ProcessNextCode();

  TgtStream* FStream;
  std::unique_ptr<TgtStreamPredictor> FStreamPredictor;
  int32_t FEarlyChange;
  bool FEof = false;
  uint32_t FInputBuf = 0;
  int32_t FInputBits = 0;
  std::array<Entry, kTableSize> FDecodeTable{};
  int32_t FNextCode = 258, FNextBits = 9, FPrevCode = 0;
  uint8_t FNewChar = 0;
  std::array<uint8_t, kTableSize> FSeqBuf{};
  int32_t FSeqLength = 0, FSeqIndex = 0;
  bool FFirst = true;
  // Source bytes read ahead in blocks.
  std::array<uint8_t, 4096> FInput{};
  uint32_t FInputPos = 0, FInputEnd = 0;
};

class TgtLZWEncode : public TgtEncode {
 public:
  explicit TgtLZWEncode(TgtStream* AStream) : FStream(AStream) {}

 private:
  [[maybe_unused]] TgtStream* FStream;
};

class TgtLZWStream : public TgtFilterStream {
 public:
  TgtLZWStream(TgtStream* AStream, bool StreamOwned, int32_t APredictor, int32_t AColumns, int32_t AColor,
               int32_t ABits, int32_t AEarlyChange);
  TgtStreamType GetType() override { return stLZW; }
};

}  // namespace pdf
