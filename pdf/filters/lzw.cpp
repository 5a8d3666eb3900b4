#include "pdf/filters/lzw.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/exceptions.h"

namespace pdf {

TgtLZWDecode::TgtLZWDecode(TgtStream* ALZWStream, TgtStream* AStream, int32_t APredictor, int32_t AColumns,
                           int32_t AColor, int32_t ABits, int32_t AEarlyChange)
    : FStream(AStream), FEarlyChange(AEarlyChange) {
  if (APredictor != 1) {
    FStreamPredictor = std::make_unique<TgtStreamPredictor>(ALZWStream, APredictor, AColor, AColumns, ABits);
    if (!FStreamPredictor->IsOk()) FStreamPredictor.reset();
  }
  ClearTable();
}

void TgtLZWDecode::ClearTable() {
  FNextCode = 258;
  FNextBits = 9;
  FSeqLength = FSeqIndex = 0;
  FFirst = true;
}

void TgtLZWDecode::Reset() {
  if (!FStream) throw ExInvalidStream();
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  FEof = false;
  FInputBuf = 0;
  FInputBits = 0;
  FInputPos = FInputEnd = 0;
  ClearTable();
  if (FStreamPredictor) FStreamPredictor->Reset();
}

int64_t TgtLZWDecode::GetPosition() { return FStream ? FStream->GetPosition() : -1; }

int32_t TgtLZWDecode::GetCode() {
  if (!FStream) throw ExInvalidStream();
  while (FInputBits < FNextBits) {
    if (FInputPos == FInputEnd) {
      FInputPos = 0;
      FInputEnd = FStream->Read(FInput.data(), static_cast<uint32_t>(FInput.size()));
      if (FInputEnd == 0) return -1;
    }
    FInputBuf = (FInputBuf << 8) | FInput[FInputPos++];
    FInputBits += 8;
  }
  const int32_t code = static_cast<int32_t>((FInputBuf >> (FInputBits - FNextBits)) & ((1u << FNextBits) - 1));
  FInputBits -= FNextBits;
  return code;
}

bool TgtLZWDecode::ProcessNextCode() {
  if (FEof) return false;
  int32_t code;
  for (;;) {
    code = GetCode();
    if (code == 256) {
      ClearTable();
      continue;
    }
    break;
  }
  if (code < 0 || code == 257) {
    FEof = true;
    return false;
  }
  const int32_t prevLength = FSeqLength;
  if (code < 256) {
    FSeqBuf[0] = static_cast<uint8_t>(code);
    FSeqLength = 1;
  } else if (code < FNextCode) {
    const int32_t length = FDecodeTable[code].length;
    int32_t c = code;
    for (int32_t i = length - 1; i > 0; --i) {
      FSeqBuf[i] = FDecodeTable[c].tail;
      c = FDecodeTable[c].head;
    }
    FSeqBuf[0] = static_cast<uint8_t>(c);
    FSeqLength = length;
  } else if (code == FNextCode && !FFirst) {
    // The previous sequence, still in the buffer, and its own first byte.
    FSeqBuf[prevLength] = FNewChar;
    FSeqLength = prevLength + 1;
  } else {
    FEof = true;
    return false;
  }
  FNewChar = FSeqBuf[0];
  if (FFirst) {
    FFirst = false;
  } else if (FNextCode < kTableSize) {
    // A full table takes no more entries; decoding goes on with 12-bit codes.
    FDecodeTable[FNextCode] = Entry{prevLength + 1, FPrevCode, FNewChar};
    ++FNextCode;
    if (FNextCode + FEarlyChange == 512)
      FNextBits = 10;
    else if (FNextCode + FEarlyChange == 1024)
      FNextBits = 11;
    else if (FNextCode + FEarlyChange == 2048)
      FNextBits = 12;
  }
  FPrevCode = code;
  FSeqIndex = 0;
  return true;
}

int TgtLZWDecode::ReadRawChar() {
  if (FSeqIndex >= FSeqLength && !ProcessNextCode()) return -1;
  return FSeqBuf[FSeqIndex++];
}

int TgtLZWDecode::GetChar() {
  if (FStreamPredictor) return FStreamPredictor->ReadChar();
  return ReadRawChar();
}

int TgtLZWDecode::LookChar() {
  if (FStreamPredictor) return FStreamPredictor->LookChar();
  if (FSeqIndex >= FSeqLength && !ProcessNextCode()) return -1;
  return FSeqBuf[FSeqIndex];
}

uint32_t TgtLZWDecode::Read(uint8_t* Buffer, uint32_t Count) {
  if (FStreamPredictor) return TgtDecode::Read(Buffer, Count);
  uint32_t n = 0;
  while (n < Count) {
    if (FSeqIndex >= FSeqLength && !ProcessNextCode()) break;
    const uint32_t run = std::min<uint32_t>(Count - n, static_cast<uint32_t>(FSeqLength - FSeqIndex));
    std::memcpy(Buffer + n, FSeqBuf.data() + FSeqIndex, run);
    n += run;
    FSeqIndex += static_cast<int32_t>(run);
  }
  return n;
}

TgtLZWStream::TgtLZWStream(TgtStream* AStream, bool StreamOwned, int32_t APredictor, int32_t AColumns,
                           int32_t AColor, int32_t ABits, int32_t AEarlyChange)
    : TgtFilterStream(AStream, StreamOwned) {
  FEncoder = std::make_unique<TgtLZWEncode>(AStream);
  FDecoder = std::make_unique<TgtLZWDecode>(this, AStream, APredictor, AColumns, AColor, ABits, AEarlyChange);
}

}  // namespace pdf
