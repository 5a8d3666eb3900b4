#pragma once
// Undoes the row predictors of Flate and LZW data: TIFF Predictor 2 and the
// PNG row filters (Predictor 10 to 15, the filter chosen per row by its tag
// byte). The rows come from the filter stream's ReadRawChar, undecoded by
// the predictor.
#include <cstdint>
#include <vector>

#include "pdf/core/object.h"

namespace pdf {

class TgtStream;

// A decoder that hands out its undecoded bytes in blocks, so the predictor
// takes a row at a time instead of a byte at a time.
class TgtRawSource {
 public:
  // Up to Count bytes, fewer only at the end of the data.
  virtual uint32_t ReadRaw(uint8_t* Buffer, uint32_t Count) = 0;

 protected:
  ~TgtRawSource() = default;
};

class TgtStreamPredictor : public TgtObject {
 public:
  // AStream is borrowed. A predictor whose parameters are out of range is
  // not OK, and its owner drops it.
  TgtStreamPredictor(TgtStream* AStream, int32_t APredictor, int32_t AComponents, int32_t AWidth, int32_t ABits);

  bool IsOk() const { return FOk; }
  int LookChar();
  int ReadChar();
  // Up to Count predicted bytes, fewer only at the end.
  uint32_t Read(uint8_t* Buffer, uint32_t Count);
  // Rows come from ASource (borrowed) rather than the stream's ReadRawChar.
  void SetRawSource(TgtRawSource* ASource) { FRaw = ASource; }
  // The next pass starts from a row of zeros again.
  void Reset();

 private:
  bool FetchRow();
  void UndoTiff();

  TgtStream* FStream;
  TgtRawSource* FRaw = nullptr;
  int32_t FPredictor, FWidth, FComps, FBits;
  int32_t FValues = 0, FPixBytes = 0, FRowBytes = 0, FLineIndex = 0;
  std::vector<uint8_t> FLine;  // FPixBytes zeros, then the current row
  std::vector<uint8_t> FPrev;  // the row before, for Paeth's upper left
  std::vector<uint8_t> FIn;    // the undecoded row with its tag byte
  bool FOk = false;
};

}  // namespace pdf
