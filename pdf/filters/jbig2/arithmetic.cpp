#include "pdf/filters/jbig2/arithmetic.h"

#include "pdf/filters/jbig2/io_stream.h"

namespace pdf {

namespace {

struct QeRow {
  uint16_t qe;
  uint8_t nmps, nlps, sw;
};

// T.88 Table E.1.
constexpr QeRow kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};

}  // namespace

TgtCX::TgtCX(int32_t ASize, int32_t AIndex) : FIndex(AIndex), FState(static_cast<size_t>(ASize > 0 ? ASize : 1), 0) {}

TgtArithmeticDecoder::TgtArithmeticDecoder(TgtIOStream& Aiis) {
  FData = Aiis.GetData();
  FStart = Aiis.GetOffset() + Aiis.GetStreamPos();
  FEnd = Aiis.GetOffset() + Aiis.GetLength();
  FBp = FStart;
  // INITDEC
  Fb = At(FBp);
  if (Fb < 0) Fb = 0xFF;
  Fc = static_cast<uint32_t>(Fb) << 16;
  ByteIn();
  Fc <<= 7;
  Fct -= 7;
  Fa = 0x8000;
}

void TgtArithmeticDecoder::ByteIn() {
  if (Fb == 0xFF) {
    const int b1 = At(FBp + 1);
    if (b1 < 0 || b1 > 0x8F) {
      // A marker (or the end of the data): the reader stays on the 0xFF.
      if (b1 < 0) ++FPastEnd;
      Fc += 0xFF00;
      Fct = 8;
    } else {
      ++FBp;
      Fb = b1;
      Fc += static_cast<uint32_t>(b1) << 9;
      Fct = 7;
    }
  } else {
    const int b = At(FBp + 1);
    if (b < 0) {
      ++FPastEnd;
      Fb = 0xFF;
      Fc += 0xFF00;
      Fct = 8;
      return;
    }
    ++FBp;
    Fb = b;
    Fc += static_cast<uint32_t>(b) << 8;
    Fct = 8;
  }
}

void TgtArithmeticDecoder::RenormD() {
  do {
    if (Fct == 0) ByteIn();
    Fa <<= 1;
    Fc <<= 1;
    --Fct;
  } while ((Fa & 0x8000) == 0);
}

int TgtArithmeticDecoder::DecodeState(uint8_t& AState) {
  const QeRow& row = kQe[AState & 0x7F];
  const uint32_t qe = row.qe;
  int mps = AState >> 7;
  int d;
  Fa -= qe;
  if ((Fc >> 16) < qe) {
    // The less probable part, with conditional exchange.
    if (Fa < qe) {
      d = mps;
      AState = static_cast<uint8_t>((mps << 7) | row.nmps);
    } else {
      d = 1 - mps;
      if (row.sw) mps = 1 - mps;
      AState = static_cast<uint8_t>((mps << 7) | row.nlps);
    }
    Fa = qe;
    RenormD();
    return d;
  }
  Fc -= qe << 16;
  if (Fa & 0x8000) return mps;
  if (Fa < qe) {
    d = 1 - mps;
    if (row.sw) mps = 1 - mps;
    AState = static_cast<uint8_t>((mps << 7) | row.nlps);
  } else {
    d = mps;
    AState = static_cast<uint8_t>((mps << 7) | row.nmps);
  }
  RenormD();
  return d;
}

int TgtArithmeticIntegerDecoder::DecodeBit(TgtCX& cx) {
  cx.Setindex(Fprev);
  const int d = Fdecoder->Decode(cx);
  Fprev = Fprev < 256 ? (Fprev << 1) | d : (((Fprev << 1) | d) & 511) | 256;
  return d;
}

int64_t TgtArithmeticIntegerDecoder::Decode(TgtCX* AcxIAX) {
  TgtCX own(512, 1);
  TgtCX& cx = AcxIAX ? *AcxIAX : own;
  Fprev = 1;
  const int s = DecodeBit(cx);
  // T.88 Table A.1: the prefix picks the value length and offset.
  static constexpr int kBits[6] = {2, 4, 6, 8, 12, 32};
  static constexpr int64_t kOffset[6] = {0, 4, 20, 84, 340, 4436};
  int line = 0;
  while (line < 5 && DecodeBit(cx) == 1) ++line;
  int64_t v = 0;
  for (int i = 0; i < kBits[line]; ++i) v = (v << 1) | DecodeBit(cx);
  v += kOffset[line];
  if (s == 0) return v;
  return v > 0 ? -v : kJBIG2OOB;
}

int64_t TgtArithmeticIntegerDecoder::DecodeIAID(TgtCX& AcxIAID, int64_t AsymCodeLen) {
  if (AsymCodeLen <= 0) return 0;
  int64_t prev = 1;
  const int64_t contexts = AcxIAID.Size();
  for (int64_t i = 0; i < AsymCodeLen; ++i) {
    AcxIAID.Setindex(static_cast<int32_t>(prev < contexts ? prev : 0));
    prev = (prev << 1) | Fdecoder->Decode(AcxIAID);
  }
  return prev - (int64_t{1} << AsymCodeLen);
}

}  // namespace pdf
