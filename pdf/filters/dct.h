#pragma once
// /DCTDecode: JPEG data decoded by our own decoder: Huffman-coded baseline,
// extended (8-bit) and progressive frames of 1 to 4 components. Samples come
// out interleaved per pixel, rows from the top, after the colour transform.
// Unsupported or damaged headers give no data; damaged entropy data ends the
// data at the MCU row that failed (frame-buffered images are finished with
// the coefficients read so far).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/filter_stream.h"

namespace rtl {
class Stream;
}

namespace pdf {

class TgtDCTDecode : public TgtDecode {
 public:
  // AColorXForm is /ColorTransform, -1 when not given.
  TgtDCTDecode(TgtStream* AStream, int32_t AColorXForm);
  int LookChar() override;
  int GetChar() override;
  int64_t GetPosition() override;
  // Reads the headers; progressive and non-interleaved images are decoded
  // whole here.
  void Reset() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  // Releases the row and frame buffers.
  void Close();
  // The scans the last start read into its frame (a progressive or
  // non-interleaved image); those past graphics::kMaxJpegScans are left
  // unread, and the picture is what the first ones give.
  int32_t ScansRead() const { return FScansRead; }
  void GetDecodedStream(rtl::Stream&) {}

  struct HuffTable {
    uint8_t count[17] = {};     // codes of each length 1..16
    uint16_t firstCode[17] = {};
    uint8_t firstSym[17] = {};  // index of each length's first symbol
    uint8_t symbols[256] = {};
    // The next 9 bits: code length (0: longer than 9 or none) and symbol.
    uint8_t fastLength[512] = {};
    uint8_t fastSymbol[512] = {};
    // AC tables: a code of up to 9 bits and its value bits together within
    // the next 11 bits, as value * 256 + run * 16 + bits used; 0 when they
    // do not fit.
    int32_t fastAC[2048] = {};
  };

 private:
  // Zeroed memory; large blocks come straight from the system, in huge
  // pages where it offers them: a frame's coefficients run to tens of
  // megabytes, and faulting them in page by page costs about as much as
  // decoding them.
  class CoeffBuffer {
   public:
    CoeffBuffer() = default;
    CoeffBuffer(const CoeffBuffer&) = delete;
    CoeffBuffer& operator=(const CoeffBuffer&) = delete;
    ~CoeffBuffer() { Release(); }
    // Raises ExOutofMemory when refused.
    void Allocate(size_t count);
    void Release();
    int16_t* data() { return FData; }

   private:
    int16_t* FData = nullptr;
    size_t FBytes = 0;
    bool FMapped = false;
  };

  struct Component {
    int32_t id = 0, h = 1, v = 1, tq = 0, dcPred = 0;
    // Replication of each sample across and down.
    int32_t hRatio = 1, vRatio = 1;
    // Blocks of the component's own grid (non-interleaved scans) and of
    // the MCU grid.
    int32_t blocksWide = 0, blocksHigh = 0, gridWide = 0, gridHigh = 0;
    // Whole ratios (h * hRatio and v * vRatio the largest factors): the
    // plane holds the component's own samples, rows planeStride apart, and
    // the rows are replicated when delivered. Otherwise the plane holds
    // samples replicated in place, FBufWidth apart.
    bool exact = true;
    int32_t planeStride = 0;
  };
  struct ScanInfo {
    int32_t numComps = 0;
    bool comp[4] = {};
    int32_t dcTable[4] = {}, acTable[4] = {};
    int32_t firstCoeff = 0, lastCoeff = 63, ah = 0, al = 0;
  };

  // Source bytes, read ahead in blocks; two bytes of look-ahead tell a
  // marker from stuffing.
  int NextByte();
  int PeekByte(int offset);
  int Read16();
  // The next marker code, or -1 at the end of the source.
  int ReadMarker();
  bool ReadHeaders();
  bool ReadFrame(int marker);
  bool ReadHuffmanTables();
  bool ReadQuantTables();
  bool ReadScan();
  bool ReadAdobe(int length);
  void Skip(int length);
  bool Prepare();

  // Entropy-coded bits. Reading past the segment's data throws DataEnd
  // (sequential blocks: once the block is read, which is then dropped).
  void FillBits();
  // The symbol of a code longer than the fast tables', or -1.
  int DecodeLongCode(const HuffTable& table);
  int GetBits(int count);
  int GetBit();
  // The bit reader's state in locals, for the progressive decoders' loops.
  struct LocalBits;
  void ResetRestart();
  // Before an MCU: the restart marker that must come when the interval is
  // used up. False when it does not.
  bool CheckRestart();

  // Sequential data unit into coeffs (65 slots, zeroed): natural order,
  // dequantised by q when given. Returns kHasAC and kWide flags.
  template <bool Dequant>
  unsigned DecodeBlock(int32_t* coeffs, Component& c, const uint16_t* q);
  void DecodeDCFirst(int16_t* coeffs, Component& c);
  void DecodeDCRefine(int16_t* coeffs);
  void DecodeACFirst(int16_t* coeffs);
  void DecodeACRefine(int16_t* coeffs);
  void DecodeProgressiveBlock(int16_t* coeffs, Component& c);
  bool ReadMCURow();
  void ReadScanIntoFrame();
  // Frame-buffered components whose plane holds the whole frame.
  void TransformFrame();
  // The next MCU row of a frame-buffered image into the planes of the
  // exact components.
  void TransformMCURow();
  // The inverse transform of one block into the component's plane at
  // (x, y), replicated there when the component is not exact.
  void StoreBlock(const int32_t* coeffs, unsigned flags, const Component& c, int32_t x, int32_t y, int32_t planeHeight);
  // The next row, written to out (FWidth * FNumComps bytes).
  bool NextRow(uint8_t* out);
  // The next row into FRow, for reading byte by byte.
  bool NextBufferedRow();
  // A fresh decoder at the source's current position; reading without a
  // Reset starts here.
  void Start();

  TgtStream* FStream;
  bool FProgressive = false, FInterleaved = false;
  int32_t FWidth = 0, FHeight = 0, FMCUWidth = 8, FMCUHeight = 8, FBufWidth = 0, FBufHeight = 0;
  int32_t FMCUsWide = 0, FMCUsHigh = 0;
  std::array<Component, 4> FCompInfo{};
  ScanInfo FScanInfo;
  // The current scan's components in the order its data has them.
  std::vector<int> FScanOrder;
  int32_t FScansRead = 0;
  int32_t FNumComps = 0, FColorXFormParam, FColorXForm = -1;
  bool FGotJFIFMarker = false, FGotAdobeMarker = false, FGotFrame = false;
  int32_t FRestartInterval = 0;
  // The quantisation and Huffman tables, some 10 KB, made by the first
  // Reset: a stream that is only copied, never decoded, does without them.
  struct Tables {
    std::array<std::array<uint16_t, 64>, 4> quant{};
    std::array<HuffTable, 4> dc{}, ac{};
  };
  std::unique_ptr<Tables> FTables;
  bool FQuantDefined[4] = {};
  bool FdcDefined[4] = {}, FacDefined[4] = {};
  // Per component: sample planes of one MCU row (see Component::exact; a
  // frame-buffered component that is not exact has the whole frame).
  std::array<std::vector<uint8_t>, 4> FPlanes;
  // Frame-buffered: per component its coefficient blocks, 64 each.
  std::array<CoeffBuffer, 4> FCoeffs;
  // Rows delivered, rows of the planes' MCU row delivered, MCU rows
  // transformed (frame-buffered).
  int32_t FY = 0, FDy = 0, FMCURow = 0;
  int32_t FRestartCtr = 0, FRestartMarker = 0xD0, FEobRun = 0;
  // Bits right-aligned; the low FPadBits of them are zeros standing in past
  // the end of the entropy-coded data.
  uint64_t FInputBuf = 0;
  int FInputBits = 0, FPadBits = 0;
  bool FMarkerHit = false;
  // The row being delivered.
  std::vector<uint8_t> FRow;
  // Rows widened for delivery, per component.
  std::array<std::vector<uint8_t>, 4> FWide;
  size_t FRowPos = 0;
  bool FEof = true, FStarted = false;
  // Source bytes read ahead.
  std::vector<uint8_t> FIn;
  size_t FInPos = 0, FInEnd = 0;
};

// Keeps its source and writes nothing.
class TgtDCTEncode : public TgtEncode {
 public:
  explicit TgtDCTEncode(TgtStream* AStream) : FStream(AStream) {}

 private:
  [[maybe_unused]] TgtStream* FStream;
};

class TgtDCTStream : public TgtFilterStream {
 public:
  TgtDCTStream(TgtStream* AStream, int32_t AColorXForm, bool StreamOwned);
  TgtStreamType GetType() override { return stDCT; }
  TgtStream* Stream() const { return FStream; }
};

}  // namespace pdf
