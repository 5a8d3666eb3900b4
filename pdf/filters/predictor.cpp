#include "pdf/filters/predictor.h"

#include <cstdlib>
#include <new>

#include "pdf/core/exceptions.h"
#include "pdf/core/streams.h"

namespace pdf {

TgtStreamPredictor::TgtStreamPredictor(TgtStream* AStream, int32_t APredictor, int32_t AComponents, int32_t AWidth,
                                       int32_t ABits)
    : FStream(AStream), FPredictor(APredictor), FWidth(AWidth), FComps(AComponents), FBits(ABits) {
  if (AWidth <= 0 || AComponents <= 0 || ABits <= 0) return;
  if (AComponents >= 2147483647 / ABits) return;
  if (AWidth >= 2147483647 / AComponents / ABits) return;
  FValues = AWidth * AComponents;
  FPixBytes = (AComponents * ABits + 7) / 8;
  if (FPixBytes > 64 || AComponents > 64) return;
  const int64_t rowBytes = FPixBytes + (static_cast<int64_t>(FValues) * ABits + 7) / 8;
  if (rowBytes > 2147483647) return;
  FRowBytes = static_cast<int32_t>(rowBytes);
  try {
    FLine.assign(FRowBytes, 0);
    FPrev.assign(FRowBytes, 0);
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  }
  FLineIndex = FRowBytes;
  FOk = true;
}

void TgtStreamPredictor::Reset() {
  if (!FOk) return;
  std::fill(FLine.begin(), FLine.end(), 0);
  FLineIndex = FRowBytes;
}

int TgtStreamPredictor::LookChar() {
  if (FLineIndex >= FRowBytes && !FetchRow()) return -1;
  return FLine[FLineIndex];
}

int TgtStreamPredictor::ReadChar() {
  if (FLineIndex >= FRowBytes && !FetchRow()) return -1;
  return FLine[FLineIndex++];
}

bool TgtStreamPredictor::FetchRow() {
  if (!FStream) throw ExInvalidStream();
  int filter = FPredictor;
  if (FPredictor >= 10) {
    const int tag = FStream->ReadRawChar();
    if (tag < 0) return false;
    filter = 10 + tag;
  }
  FPrev = FLine;
  uint8_t* line = FLine.data();
  const uint8_t* prev = FPrev.data();
  const int32_t bpp = FPixBytes;
  for (int32_t i = bpp; i < FRowBytes; ++i) {
    const int c = FStream->ReadRawChar();
    if (c < 0) {
      // A row cut short keeps the previous row's tail; no row at all ends.
      if (i == bpp) return false;
      break;
    }
    const uint8_t left = line[i - bpp];
    const uint8_t up = prev[i];
    switch (filter) {
      case 11:
        line[i] = static_cast<uint8_t>(c + left);
        break;
      case 12:
        line[i] = static_cast<uint8_t>(c + up);
        break;
      case 13:
        line[i] = static_cast<uint8_t>(c + (left + up) / 2);
        break;
      case 14: {
        const int upLeft = prev[i - bpp];
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        const int predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
        line[i] = static_cast<uint8_t>(c + predicted);
        break;
      }
      default:
        line[i] = static_cast<uint8_t>(c);
    }
  }
  if (FPredictor == 2) UndoTiff();
  FLineIndex = FPixBytes;
  return true;
}

// TIFF horizontal differencing: each component adds the one of its colour
// before it, modulo 2^bits (for 1 bit the running XOR).
void TgtStreamPredictor::UndoTiff() {
  uint8_t* line = FLine.data();
  if (FBits == 8) {
    for (int32_t i = FPixBytes; i < FRowBytes; ++i) line[i] = static_cast<uint8_t>(line[i] + line[i - FComps]);
    return;
  }
  if (FBits > 32) return;
  const uint64_t mask = FBits == 32 ? 0xFFFFFFFFu : (uint64_t{1} << FBits) - 1;
  uint64_t running[64] = {};
  uint64_t inBuf = 0, outBuf = 0;
  int inBits = 0, outBits = 0;
  int32_t in = FPixBytes, out = FPixBytes;
  for (int32_t v = 0; v < FValues; ++v) {
    while (inBits < FBits) {
      inBuf = (inBuf << 8) | line[in++];
      inBits += 8;
    }
    const uint64_t value = (inBuf >> (inBits - FBits)) & mask;
    inBits -= FBits;
    uint64_t& run = running[v % FComps];
    run = (run + value) & mask;
    outBuf = (outBuf << FBits) | run;
    outBits += FBits;
    while (outBits >= 8) {
      line[out++] = static_cast<uint8_t>(outBuf >> (outBits - 8));
      outBits -= 8;
    }
  }
  // The last, partly filled byte keeps the input's unused low bits.
  if (outBits > 0) {
    const unsigned keep = 8 - outBits;
    const uint8_t low = static_cast<uint8_t>(inBuf & ((1u << keep) - 1));
    line[out] = static_cast<uint8_t>((outBuf << keep) | low);
  }
}

}  // namespace pdf
