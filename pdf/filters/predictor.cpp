#include "pdf/filters/predictor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    FIn.assign(static_cast<size_t>(FRowBytes - FPixBytes) + 1, 0);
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

uint32_t TgtStreamPredictor::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  while (n < Count) {
    if (FLineIndex >= FRowBytes && !FetchRow()) break;
    const uint32_t run = std::min(Count - n, static_cast<uint32_t>(FRowBytes - FLineIndex));
    std::memcpy(Buffer + n, FLine.data() + FLineIndex, run);
    n += run;
    FLineIndex += static_cast<int32_t>(run);
  }
  return n;
}

bool TgtStreamPredictor::FetchRow() {
  if (!FStream && !FRaw) throw ExInvalidStream();
  const bool tagged = FPredictor >= 10;
  const uint32_t want = static_cast<uint32_t>(FRowBytes - FPixBytes) + (tagged ? 1 : 0);
  uint8_t* in = FIn.data();
  uint32_t got = 0;
  if (FRaw) {
    got = FRaw->ReadRaw(in, want);
  } else {
    for (; got < want; ++got) {
      const int c = FStream->ReadRawChar();
      if (c < 0) break;
      in[got] = static_cast<uint8_t>(c);
    }
  }
  int filter = FPredictor;
  if (tagged) {
    if (got == 0) return false;
    filter = 10 + in[0];
    ++in;
    --got;
  }
  // A row cut short keeps the previous row's tail; no row at all ends.
  if (got == 0) return false;
  uint8_t* line = FLine.data();
  const int32_t bpp = FPixBytes;
  const int32_t end = bpp + static_cast<int32_t>(got);
  // The line still holds the row before: "up" is the byte about to be
  // replaced, so only Paeth, which also needs the upper left, keeps a copy.
  switch (filter) {
    case 11:
      for (int32_t i = bpp; i < end; ++i) line[i] = static_cast<uint8_t>(in[i - bpp] + line[i - bpp]);
      break;
    case 12:
      for (int32_t i = bpp; i < end; ++i) line[i] = static_cast<uint8_t>(in[i - bpp] + line[i]);
      break;
    case 13:
      for (int32_t i = bpp; i < end; ++i) line[i] = static_cast<uint8_t>(in[i - bpp] + (line[i - bpp] + line[i]) / 2);
      break;
    case 14: {
      std::copy(FLine.begin(), FLine.begin() + end, FPrev.begin());
      const uint8_t* prev = FPrev.data();
      for (int32_t i = bpp; i < end; ++i) {
        const int left = line[i - bpp], up = prev[i], upLeft = prev[i - bpp];
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        const int predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
        line[i] = static_cast<uint8_t>(in[i - bpp] + predicted);
      }
      break;
    }
    default:
      std::memcpy(line + bpp, in, got);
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
