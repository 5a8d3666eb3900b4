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

struct TgtFlateCode {
  uint16_t len;  // 0: no code reaches this index
  uint16_t val;
};

// Every code of length L sits at each index whose low L bits are its bits
// reversed, so one masked look-up finds the symbol.
struct TgtFlateHuffManTab {
  std::vector<TgtFlateCode> codes;
  int32_t maxLen = 0;
};

class TgtFlateDecode : public TgtDecode {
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
  void ReleaseBuffers();

  static constexpr uint32_t kWindow = 32768;

 private:
  // Decodes into the window; false when nothing more comes.
  bool ReadMore();
  bool StartBlock();
  bool ReadDynamicTables();
  bool FillBits(int32_t n);
  int32_t GetBits(int32_t n);
  int32_t GetCode(const TgtFlateHuffManTab& tab);
  int NextByte();
  bool RefillInput();

  TgtStream* FStream;
  // The window and the input block are made by the first Reset: a stream
  // object carries its filters from the moment it is parsed, and most are
  // never read.
  std::unique_ptr<uint8_t[]> FBuffer;
  uint32_t FIndex = 0;
  uint32_t FRemaining = 0;
  // Bytes decoded since Reset (kWindow or more once all the window holds
  // them, or once its unwritten part has been cleared).
  uint64_t FWritten = 0;
  uint64_t FCodeBuffer = 0;
  int32_t FCodeSize = 0;
  std::array<uint16_t, 318> FCodeLengths{};
  TgtFlateHuffManTab FLitCodeTable, FDistCodeTable;
  const TgtFlateHuffManTab* FLitTab = nullptr;
  const TgtFlateHuffManTab* FDistTab = nullptr;
  bool FCompressedBlock = false;
  uint32_t FBlockLength = 0;
  bool FEndOfBlock = true, FEof = true;
  std::unique_ptr<TgtStreamPredictor> FStreamPred;
  // Source bytes read ahead in blocks.
  static constexpr uint32_t kInput = 4096;
  std::unique_ptr<uint8_t[]> FInput;
  uint32_t FInputPos = 0, FInputEnd = 0;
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
