#pragma once
// /FlateDecode: the program's own inflater (zlib header, deflate data; the
// checksum trailer is never read) with the row predictors, and the encoder,
// which compresses through zlib at the fastest level.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/predictor.h"

namespace pdf {

// One entry of a decoding table. The root table is indexed by the next
// kRootBits of input (codes are stored bit-reversed, so every index whose low
// bits are a code's holds it); a longer code's root entry links to a
// sub-table indexed by the bits after the root's.
struct TgtFlateCode {
  uint8_t op;    // a kind below; for a base also its count of extra bits
  uint8_t bits;  // the code's length (a link: the root's bits)
  uint16_t val;  // the byte, base length or distance, or sub-table start
};

struct TgtFlateTables;

class TgtFlateDecode : public TgtDecode, private TgtRawSource {
 public:
  // AStream is the source (borrowed); APredictorStream the filter stream
  // whose ReadRawChar feeds the predictor. No header is read before Reset.
  TgtFlateDecode(TgtStream* AStream, TgtStream* APredictorStream, int32_t APredictor, int32_t AColumns,
                 int32_t AColors, int32_t ABits);
  ~TgtFlateDecode() override;

  int LookChar() override;
  int GetChar() override;
  // The inflated byte, never predicted.
  int ReadRawChar() override;
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  // Hands the window and the input block back for the next decoder of the
  // thread to use, and ends the data until the next Reset: for a reader
  // done with the stream while its object lives on (a document keeps every
  // stream's decoder, and fresh buffers for each cost a page fault apiece).
  void ReleaseBuffers() override;

  static constexpr uint32_t kWindow = 32768;

 private:
  enum class Step { Done, EndOfBlock, Bad };

  uint32_t ReadRaw(uint8_t* Buffer, uint32_t Count) override;
  // Decodes into the buffer behind the delivered bytes; false when nothing
  // more comes.
  bool ReadMore();
  bool StartBlock();
  bool ReadDynamicTables();
  // Huffman-coded symbols until the block ends or the buffer reaches Target.
  Step InflateCodes(uint32_t& Pos, uint32_t Target);
  // One symbol with every input check, for the last bytes of the source.
  Step SlowSymbol(uint32_t& Pos);
  const TgtFlateCode* SlowCode(const TgtFlateCode* Table, int32_t RootBits);
  bool PullBits(int32_t n);
  int32_t GetBits(int32_t n);
  int NextByte();
  // Moves the unread input to the front of the block and reads more behind
  // it; false when the source gives nothing more.
  bool TopUpInput();

  TgtStream* FStream;
  // The output buffer, the tables and the input block are made by the first
  // Reset: a stream object carries its filters from the moment it is
  // parsed, and most are never read. The buffer holds the last window of
  // history in front of the bytes decoded since, so a match never wraps;
  // FIndex..FEnd are the bytes not yet delivered.
  std::unique_ptr<uint8_t[]> FBuffer;
  std::unique_ptr<TgtFlateTables> FTables;
  uint32_t FIndex = 0, FEnd = 0;
  // The bit reservoir, least significant bit next. Bits above FBitCount are
  // zero or the input's next bits, so loading those bytes again is harmless.
  uint64_t FBits = 0;
  int32_t FBitCount = 0;
  const TgtFlateCode* FLitTab = nullptr;
  const TgtFlateCode* FDistTab = nullptr;
  bool FCompressedBlock = false;
  uint32_t FBlockLength = 0;
  bool FEndOfBlock = true, FEof = true;
  std::unique_ptr<TgtStreamPredictor> FStreamPred;
  // Source bytes read ahead in blocks.
  static constexpr uint32_t kInput = 4096;
  std::unique_ptr<uint8_t[]> FInput;
  uint32_t FInputPos = 0, FInputEnd = 0;
  bool FSourceEnd = false;
};

class TgtFlateEncode : public TgtEncode {
 public:
  explicit TgtFlateEncode(TgtStream* AStream) : FStream(AStream) {}
  // Compresses the source's whole platform stream (from its start; Count is
  // not used) into the destination's platform stream; answers the
  // destination's size. ExCompressionError when zlib fails.
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;
  // Compresses the buffer and writes the result to the source stream.
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;

 private:
  TgtStream* FStream;
};

class TgtFlateStream : public TgtFilterStream {
 public:
  TgtFlateStream(TgtStream* AStream, int32_t APredictor, int32_t AColumns, int32_t AColors, int32_t ABits,
                 bool AStreamOwned);
  TgtStreamType GetType() override { return stFlate; }
};

}  // namespace pdf
