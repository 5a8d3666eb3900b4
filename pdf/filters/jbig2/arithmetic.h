#pragma once
// The MQ arithmetic decoder of JBIG2 with its context statistics, and the
// integer and symbol-ID decoders built on it.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace pdf {

class TgtIOStream;

// The one out-of-band value of the integer and Huffman decoders.
inline constexpr int64_t kJBIG2OOB = std::numeric_limits<int64_t>::max();

// Statistics of ASize contexts: a Qe-table state (0..46) and an MPS bit each,
// all zero at creation. The index selects the context the accessors use.
class TgtCX {
 public:
  TgtCX(int32_t ASize, int32_t AIndex);
  void Setindex(int32_t AIndex) { FIndex = AIndex; }
  int32_t Getindex() const { return FIndex; }
  int Getcx() const { return FState[FIndex] & 0x7F; }
  void Setcx(int AValue) { FState[FIndex] = static_cast<uint8_t>((FState[FIndex] & 0x80) | (AValue & 0x7F)); }
  int Mps() const { return FState[FIndex] >> 7; }
  void Togglemps() { FState[FIndex] ^= 0x80; }
  int32_t Size() const { return static_cast<int32_t>(FState.size()); }
  // State in bits 0-6, MPS in bit 7, one byte per context.
  uint8_t* Data() { return FState.data(); }

 private:
  int32_t FIndex;
  std::vector<uint8_t> FState;
};

// T.88 Annex E: the code register is not inverted and the less probable
// symbol takes the low part of the interval. The decoder reads the data of
// its reader from the reader's current byte position to the reader's end;
// past that end it behaves as if the data had ended with the 0xFF marker
// (every further byte input adds 0xFF00), so data whose end code was
// stripped still decodes its last pixels.
class TgtArithmeticDecoder {
 public:
  explicit TgtArithmeticDecoder(TgtIOStream& Aiis);
  // One decision with the context that Acx's index selects.
  int Decode(TgtCX& Acx) { return DecodeState(Acx.Data()[Acx.Getindex()]); }
  // One decision with the given state byte (state bits 0-6, MPS bit 7).
  int DecodeState(uint8_t& AState);
  // Bytes of the coded data taken so far, counted from its first byte.
  int64_t BytesConsumed() const { return FBp - FStart; }
  // Bytes made up past the end of the data so far: loops that decode an
  // unknown count of values stop once this grows large.
  int64_t BytesPastEnd() const { return FPastEnd; }

 private:
  void ByteIn();
  void RenormD();
  int At(int64_t APos) const { return APos < FEnd ? static_cast<uint8_t>(FData[static_cast<size_t>(APos)]) : -1; }

  int32_t Fct = 0;
  uint32_t Fa = 0;
  int Fb = 0;
  uint32_t Fc = 0;
  std::string_view FData;
  int64_t FStart = 0, FBp = 0, FEnd = 0;
  int64_t FPastEnd = 0;
};

// T.88 Annex A: the IAx procedures and the symbol-ID procedure IAID.
class TgtArithmeticIntegerDecoder {
 public:
  explicit TgtArithmeticIntegerDecoder(TgtArithmeticDecoder& Adecoder) : Fdecoder(&Adecoder) {}
  // One integer with 512 contexts, or kJBIG2OOB; a null AcxIAX uses fresh
  // statistics for this call only.
  int64_t Decode(TgtCX* AcxIAX);
  // One symbol ID of AsymCodeLen bits; contexts: 2^AsymCodeLen of them.
  int64_t DecodeIAID(TgtCX& AcxIAID, int64_t AsymCodeLen);

 private:
  int DecodeBit(TgtCX& cx);

  TgtArithmeticDecoder* Fdecoder;
  int32_t Fprev = 1;
};

}  // namespace pdf
