#pragma once
// /CCITTFaxDecode: bilevel images in the Group 3 one- and two-dimensional
// codings (K = 0, K > 0 with a tag bit per line) and Group 4 (K < 0), as
// rows of packed bytes, most significant bit first, 1 = white unless BlackIs1.
// Damaged data never raises: bad run codes count as one-pixel runs, lines
// are completed to Columns, and a bad mode code ends the data.
#include <cstdint>
#include <vector>

#include "pdf/filters/filter_stream.h"

namespace pdf {

class TgtCCITTDecode : public TgtDecode {
 public:
  // Columns of 0 or less become 1, of 2147483644 or more 2147483643. A line
  // wider than graphics::kMaxPixelCount gives no data at all.
  TgtCCITTDecode(TgtStream* AStream, int32_t AK, bool AEndOfLine, bool AEncodedByteAlign, int32_t AColumns,
                 int32_t ARows, bool AEndOfBlock, bool ABlackIs1);
  int LookChar() override;
  int GetChar() override;
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;

 private:
  // The state of a fresh decoder at the source's current position; reading
  // without a Reset starts here.
  void Start();
  // The next count bits (1..16) as a number, missing low bits at the end of
  // the source as zeros; -1 when no bit is left.
  int LookBits(int count);
  void EatBits(int count) { FInputBits = count > FInputBits ? 0 : FInputBits - count; }
  // Zero bits skipped while the next 12 are all zero; true when an
  // end-of-line code follows, which is then eaten.
  bool SkipToEndOfLine();
  // One run: make-up codes while their value is above 63, then a
  // terminating code. Bad codes count as a run of 1.
  int64_t ReadRun(bool black);
  // The mode code's index (see the .cpp), or -1 for no code or no data.
  int ReadMode();
  bool DecodeTwoDimensional();
  void DecodeOneDimensional();
  // Decodes the next line into FLine; false when there is none.
  bool NextLine();
  void PackLine();
  void AddChange(int32_t APos);

  TgtStream* FStream;
  int32_t FEncoding;
  bool FEndOfLine, FByteAlign;
  int32_t FColumns, FRows;
  bool FEndOfBlock, FBlack;
  bool FStarted = false, FEof = true, FNextLine2D = false, FTooWide = false, FDamaged = false;
  int32_t FRow = 0;
  TgtSourceBuffer FInput;
  uint64_t FInputBuf = 0;
  int FInputBits = 0;
  // Changing elements: the positions where the colour changes, the first to
  // black; ended by Columns (three times on the reference line, so that b2
  // can always be read). 32 bits wide, so no width is out of reach.
  std::vector<int32_t> FRefLine, FCodingLine;
  // The current line's bytes and how many have been delivered.
  std::vector<uint8_t> FLine;
  size_t FLinePos = 0;
};

// Keeps its source and writes nothing.
class TgtCCITTEncode : public TgtEncode {
 public:
  explicit TgtCCITTEncode(TgtStream* AStream) : FStream(AStream) {}

 private:
  [[maybe_unused]] TgtStream* FStream;
};

class TgtCCITTStream : public TgtFilterStream {
 public:
  TgtCCITTStream(TgtStream* AStream, bool AStreamOwned, bool ABlackIs1, bool AEndOfBlock, int32_t ARows,
                 int32_t AColumns, bool AEncodedByteAlign, bool AEndOfLine, int32_t AK);
  TgtStreamType GetType() override { return stCCITTFax; }
};

}  // namespace pdf
