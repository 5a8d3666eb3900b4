#include "pdf/filters/run_length.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pdf/core/exceptions.h"

namespace pdf {

// ---- TgtRunLengthDecode ----------------------------------------------------

bool TgtRunLengthDecode::FillBuffer() {
  if (FEof) return false;
  if (!FStream) throw ExInvalidStream();
  const int length = FStream->GetChar();
  if (length < 0 || length == 128) {
    FEof = true;
    return false;
  }
  FNextChar = 0;
  if (length < 128) {
    FBufEnd = length + 1;
    // Bytes missing at the end of the source read as 0xFF.
    const uint32_t got = FStream->Read(FBuffer.data(), static_cast<uint32_t>(FBufEnd));
    std::fill(FBuffer.begin() + got, FBuffer.begin() + FBufEnd, 0xFF);
  } else {
    FBufEnd = 257 - length;
    const int c = FStream->GetChar();
    std::fill(FBuffer.begin(), FBuffer.begin() + FBufEnd, static_cast<uint8_t>(c < 0 ? 0xFF : c));
  }
  return true;
}

int TgtRunLengthDecode::LookChar() {
  if (FNextChar >= FBufEnd && !FillBuffer()) return -1;
  return FBuffer[FNextChar];
}

int TgtRunLengthDecode::GetChar() {
  if (FNextChar >= FBufEnd && !FillBuffer()) return -1;
  return FBuffer[FNextChar++];
}

uint32_t TgtRunLengthDecode::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  while (n < Count) {
    if (FNextChar >= FBufEnd && !FillBuffer()) break;
    const uint32_t run = std::min<uint32_t>(Count - n, static_cast<uint32_t>(FBufEnd - FNextChar));
    std::memcpy(Buffer + n, FBuffer.data() + FNextChar, run);
    n += run;
    FNextChar += static_cast<int32_t>(run);
  }
  return n;
}

void TgtRunLengthDecode::Reset() {
  if (!FStream) throw ExInvalidStream();
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  FNextChar = FBufEnd = 0;
  FEof = false;
}

// ---- TgtRunLengthEncode ----------------------------------------------------

// Bytes read ahead sit at FBuffer[FBuffEnd .. FNextEnd) behind the run that
// goes out; the next run takes them first.
bool TgtRunLengthEncode::EncodeRun() {
  if (FEof) return false;
  uint8_t held[2];
  const int32_t heldCount = FNextEnd - FBuffEnd;
  for (int32_t i = 0; i < heldCount; ++i) held[i] = FBuffer[FBuffEnd + i];
  int32_t heldPos = 0;
  auto next = [&]() -> int { return heldPos < heldCount ? held[heldPos++] : FStream->GetChar(); };
  FBuffPtr = FBuffEnd = FNextEnd = 0;

  const int a = next();
  if (a < 0) {
    FEof = true;
    return false;
  }
  const int c = next();
  if (c < 0) {
    FBuffer[0] = 0;
    FBuffer[1] = static_cast<uint8_t>(a);
    FBuffEnd = FNextEnd = 2;
    FEof = true;
    return true;
  }
  if (a == c) {
    int32_t n = 2;
    int ahead = -1;
    while (n < 128) {
      const int d = next();
      if (d < 0) break;
      if (d != a) {
        ahead = d;
        break;
      }
      ++n;
    }
    FBuffer[0] = static_cast<uint8_t>(257 - n);
    FBuffer[1] = static_cast<uint8_t>(a);
    FBuffEnd = FNextEnd = 2;
    if (ahead >= 0) FBuffer[FNextEnd++] = static_cast<uint8_t>(ahead);
    return true;
  }
  // A literal run: up to 128 bytes, stopping before two equal ones.
  int32_t count = 2;
  FBuffer[1] = static_cast<uint8_t>(a);
  FBuffer[2] = static_cast<uint8_t>(c);
  bool pair = false;
  while (count < 128) {
    const int d = next();
    if (d < 0) break;
    FBuffer[1 + count] = static_cast<uint8_t>(d);
    ++count;
    if (d == FBuffer[count - 1]) {
      pair = true;
      break;
    }
  }
  if (pair) {
    // The two equal bytes start the next run.
    count -= 2;
    FBuffer[0] = static_cast<uint8_t>(count - 1);
    FBuffEnd = 1 + count;
    FNextEnd = FBuffEnd + 2;
  } else {
    FBuffer[0] = static_cast<uint8_t>(count - 1);
    FBuffEnd = FNextEnd = 1 + count;
  }
  return true;
}

uint32_t TgtRunLengthEncode::Write(TgtStream& OutStream, uint32_t Count) {
  if (!FStream) throw ExInvalidStream();
  std::vector<uint8_t> out;
  try {
    out.reserve(std::min<uint32_t>(Count, 1 << 16));
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  }
  while (out.size() < Count) {
    if (FBuffPtr >= FBuffEnd && !EncodeRun()) break;
    const uint32_t run = std::min<uint32_t>(Count - static_cast<uint32_t>(out.size()),
                                            static_cast<uint32_t>(FBuffEnd - FBuffPtr));
    out.insert(out.end(), FBuffer.begin() + FBuffPtr, FBuffer.begin() + FBuffPtr + run);
    FBuffPtr += static_cast<int32_t>(run);
  }
  return OutStream.Write(out.data(), static_cast<uint32_t>(out.size()));
}

TgtRunLengthStream::TgtRunLengthStream(TgtStream* AStream, bool AStreamOwned) : TgtFilterStream(AStream, AStreamOwned) {
  FDecoder = std::make_unique<TgtRunLengthDecode>(AStream);
  FEncoder = std::make_unique<TgtRunLengthEncode>(AStream);
}

}  // namespace pdf
