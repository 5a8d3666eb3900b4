#include "pdf/filters/jbig2/generic_region.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/mmr.h"

namespace pdf {

namespace {

struct AtPos {
  int16_t x, y;
};

// Nominal AT pixels per template; the extended template 0 moves twelve of
// template 0's own pixels.
constexpr AtPos kNominal0[4] = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
constexpr AtPos kNominalExt[12] = {{-2, 0}, {0, -2}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1},
                                   {-3, 0}, {-4, 0}, {2, -2},  {3, -1},  {-2, -2}, {-3, -1}};
constexpr AtPos kNominal1[1] = {{3, -1}};
constexpr AtPos kNominal23[1] = {{2, -1}};

// The context bits of each template in the standard's order: the pixels of
// a row above form a run of bits, the nearest-right pixel lowest, so that
// every context is three shifting windows.
struct Layout {
  int lo2, hi2, base2;  // row y-2: pixels dx = lo2..hi2 at bit base2 - dx (no row when lo2 > hi2)
  int lo1, hi1, base1;  // row y-1
  int n0;               // row y: pixels dx = -n0..-1 at bit -dx - 1
  uint32_t sltp;        // the context of typical prediction
};
constexpr Layout kLayout[4] = {
    {-2, 2, 13, -3, 3, 7, 4, 0x9B25},
    {-1, 2, 11, -2, 3, 6, 3, 0x0795},
    {-1, 1, 8, -2, 2, 4, 2, 0x00E5},
    {1, 0, 0, -3, 2, 6, 4, 0x0195},
};

constexpr int kContextBits[4] = {16, 13, 10, 10};

// The context bit of a template's pixel at (dx, dy), or -1 when it has none.
int BitOf(int tmpl, int dx, int dy) {
  const Layout& l = kLayout[tmpl];
  if (dy == -2 && dx >= l.lo2 && dx <= l.hi2) return l.base2 - dx;
  if (dy == -1 && dx >= l.lo1 && dx <= l.hi1) return l.base1 - dx;
  if (dy == 0 && dx >= -l.n0 && dx <= -1) return -dx - 1;
  return -1;
}

const AtPos* Nominal(int tmpl, bool ext, size_t& count) {
  if (tmpl == 0) {
    count = ext ? 12 : 4;
    return ext ? kNominalExt : kNominal0;
  }
  count = 1;
  return tmpl == 1 ? kNominal1 : kNominal23;
}

inline uint32_t Pix(const uint8_t* row, int64_t c) { return (row[c >> 3] >> (7 - (c & 7))) & 1u; }

}  // namespace

TgtGenericRegion::TgtGenericRegion() = default;
TgtGenericRegion::TgtGenericRegion(TgtIOStream* AsubInputStream)
    : FsubInputStream(AsubInputStream), FregionInfo(AsubInputStream) {}
TgtGenericRegion::~TgtGenericRegion() = default;

void TgtGenericRegion::Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) {
  FDocument = AHeader.GetDocument();
  FownStream = std::move(AIOStream);
  FsubInputStream = FownStream.get();
  FregionInfo = TgtRegionSegmentInformation(FsubInputStream);
  ParseHeader();
}

void TgtGenericRegion::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FdataHeaderOffset = s.GetStreamPos();
  FregionInfo.ParseHeader();
  const int flags = s.ReadByte() & 0xFF;
  FisMMREncoded = (flags & 1) != 0;
  FgbTemplate = (flags >> 1) & 3;
  FisTPGDon = (flags & 8) != 0;
  FuseExtTemplates = (flags & 16) != 0;
  FgbAtX.clear();
  FgbAtY.clear();
  if (!FisMMREncoded) {
    const size_t pairs = FgbTemplate == 0 ? (FuseExtTemplates ? 12 : 4) : 1;
    for (size_t i = 0; i < pairs; ++i) {
      FgbAtX.push_back(static_cast<int8_t>(s.ReadByte()));
      FgbAtY.push_back(static_cast<int8_t>(s.ReadByte()));
    }
  }
  FdataOffset = s.GetStreamPos();
  FdataHeaderLength = FdataOffset - FdataHeaderOffset;
  FdataLength = s.GetLength() - FdataHeaderLength;
}

void TgtGenericRegion::ComputeOverrides() {
  size_t count = 0;
  const AtPos* nominal = Nominal(FgbTemplate, FuseExtTemplates && FgbTemplate == 0, count);
  FgbAtOverride.assign(FgbAtX.size(), false);
  Foverrides = false;
  for (size_t i = 0; i < FgbAtX.size() && i < FgbAtY.size(); ++i) {
    const bool moved = i >= count || FgbAtX[i] != nominal[i].x || FgbAtY[i] != nominal[i].y;
    FgbAtOverride[i] = moved;
    Foverrides |= moved;
  }
}

void TgtGenericRegion::ResetBitmap() { FregionBitmap.reset(); }

int64_t TgtGenericRegion::GetMMRBytesConsumed() const {
  return FmmrDecompressor ? FmmrDecompressor->BytesConsumed() : 0;
}

TgtImageBitmap* TgtGenericRegion::GetRegionBitmap() {
  if (!FregionBitmap) {
    if (FDocument) {
      // A size checked first fails as too large, not as over the budget.
      TgtImageBitmap::CheckSize(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
      FDocument->ChargeRegionPixels(FregionInfo.GetBitmapWidth() * FregionInfo.GetBitmapHeight());
    }
    if (FisMMREncoded)
      DecodeMMR();
    else
      DecodeArithmetic();
  }
  return FregionBitmap.get();
}

void TgtGenericRegion::DecodeMMR() {
  TgtIOStream data(FsubInputStream->GetData(), FdataLength, FsubInputStream->GetOffset() + FdataOffset);
  FmmrDecompressor = std::make_unique<TgtMMRDecompressor>(FregionInfo.GetBitmapWidth(), data,
                                                          FregionInfo.GetBitmapHeight());
  FregionBitmap = FmmrDecompressor->Uncompress();
}

void TgtGenericRegion::DecodeArithmetic() {
  ComputeOverrides();
  auto bitmap = std::make_unique<TgtImageBitmap>(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
  FregionBitmap = std::move(bitmap);
  if (!FarithDecoder) {
    FsubInputStream->SetStreamPos(FdataOffset);
    FownDecoder = std::make_unique<TgtArithmeticDecoder>(*FsubInputStream);
    FarithDecoder = FownDecoder.get();
  }
  if (!FCX) {
    FownCX = std::make_unique<TgtCX>(65536, 1);
    FCX = FownCX.get();
  }
  switch (FgbTemplate) {
    case 0: return DecodeRows<0>(*FarithDecoder, *FCX);
    case 1: return DecodeRows<1>(*FarithDecoder, *FCX);
    case 2: return DecodeRows<2>(*FarithDecoder, *FCX);
    default: return DecodeRows<3>(*FarithDecoder, *FCX);
  }
}

template <int Template>
void TgtGenericRegion::DecodeRows(TgtArithmeticDecoder& decoder, TgtCX& cx) {
  constexpr Layout l = kLayout[Template];
  constexpr bool hasRow2 = l.lo2 <= l.hi2;
  constexpr uint32_t mask2 = hasRow2 ? (1u << (l.hi2 - l.lo2 + 1)) - 1 : 0;
  constexpr uint32_t mask1 = (1u << (l.hi1 - l.lo1 + 1)) - 1;
  constexpr uint32_t mask0 = (1u << l.n0) - 1;
  constexpr int shift2 = hasRow2 ? l.base2 - l.hi2 : 0;
  constexpr int shift1 = l.base1 - l.hi1;

  TgtImageBitmap& bm = *FregionBitmap;
  const int64_t width = bm.GetWidth(), height = bm.GetHeight();
  const int64_t stride = bm.GetRowStride();
  uint8_t* stats = cx.Data();
  if (cx.Size() < (1 << kContextBits[Template])) {
    // A caller's context set too small for the template: use our own.
    FownCX = std::make_unique<TgtCX>(65536, 1);
    FCX = FownCX.get();
    stats = FCX->Data();
  }

  // The overridden AT pixels: their context bit and offset.
  struct Moved {
    uint32_t bit;
    int dx, dy;
  };
  std::vector<Moved> moved;
  size_t count = 0;
  const AtPos* nominal = Nominal(Template, FuseExtTemplates && Template == 0, count);
  for (size_t i = 0; i < FgbAtOverride.size(); ++i)
    if (FgbAtOverride[i] && i < count)
      moved.push_back({1u << BitOf(Template, nominal[i].x, nominal[i].y), FgbAtX[i], FgbAtY[i]});

  // Rows above, copied with two zero bytes behind so that pixels right of
  // the width read as 0 without a test.
  std::vector<uint8_t> above1(static_cast<size_t>(stride) + 2, 0), above2(static_cast<size_t>(stride) + 2, 0);
  int ltp = 0;
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = bm.Row(y);
    const uint8_t* skipRow = Fskip && y < Fskip->GetHeight() ? Fskip->Row(y) : nullptr;
    const int64_t skipWidth = Fskip ? Fskip->GetWidth() : 0;
    if (FisTPGDon) {
      ltp ^= decoder.DecodeState(stats[l.sltp]);
      if (ltp) {
        if (y > 0) std::memcpy(row, bm.Row(y - 1), static_cast<size_t>(stride));
        continue;
      }
    }
    std::fill(above1.begin(), above1.end(), 0);
    std::fill(above2.begin(), above2.end(), 0);
    if (y >= 1) std::memcpy(above1.data(), bm.Row(y - 1), static_cast<size_t>(stride));
    if (hasRow2 && y >= 2) std::memcpy(above2.data(), bm.Row(y - 2), static_cast<size_t>(stride));
    const uint8_t* p1 = above1.data();
    const uint8_t* p2 = above2.data();
    uint32_t w2 = 0, w1 = 0, w0 = 0;
    if constexpr (hasRow2)
      for (int c = 0; c <= l.hi2; ++c) w2 = (w2 << 1) | (c < width ? Pix(p2, c) : 0);
    for (int c = 0; c <= l.hi1; ++c) w1 = (w1 << 1) | (c < width ? Pix(p1, c) : 0);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t ctx = (w2 << shift2) | (w1 << shift1) | w0;
      for (const Moved& m : moved)
        ctx = (ctx & ~m.bit) | (bm.GetPixel(x + m.dx, y + m.dy) ? m.bit : 0);
      const int d = skipRow && x < skipWidth && Pix(skipRow, x) ? 0 : decoder.DecodeState(stats[ctx]);
      if (d) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      if constexpr (hasRow2) w2 = ((w2 << 1) | (x + 1 + l.hi2 < width ? Pix(p2, x + 1 + l.hi2) : 0)) & mask2;
      w1 = ((w1 << 1) | (x + 1 + l.hi1 < width ? Pix(p1, x + 1 + l.hi1) : 0)) & mask1;
      w0 = ((w0 << 1) | static_cast<uint32_t>(d)) & mask0;
    }
  }
}

void TgtGenericRegion::SetParameters(bool AisMMREncoded, int64_t Agbh, int64_t Agbw, int64_t AdataLength,
                                     int64_t AdataOffset) {
  FisMMREncoded = AisMMREncoded;
  FregionInfo.SetBitmapHeight(Agbh);
  FregionInfo.SetBitmapWidth(Agbw);
  FdataLength = AdataLength;
  FdataOffset = AdataOffset;
  FmmrDecompressor.reset();
  ResetBitmap();
}

void TgtGenericRegion::SetParameters(bool AisMMREncoded, int AgbTemplate, TgtArithmeticDecoder* Adecoder, TgtCX* Acx,
                                     int64_t Agbh, int64_t Agbw, const std::vector<int16_t>& AgbAtY,
                                     const std::vector<int16_t>& AgbAtX, bool AisTPGDon) {
  FisMMREncoded = AisMMREncoded;
  FgbTemplate = AgbTemplate & 3;
  if (Adecoder) FarithDecoder = Adecoder;
  if (Acx) FCX = Acx;
  FregionInfo.SetBitmapHeight(Agbh);
  FregionInfo.SetBitmapWidth(Agbw);
  FgbAtY = AgbAtY;
  FgbAtX = AgbAtX;
  FisTPGDon = AisTPGDon;
  FmmrDecompressor.reset();
  ResetBitmap();
}

void TgtGenericRegion::SetParameters(bool AisMMREncoded, int64_t Agbh, const std::vector<int16_t>& AgbAtY,
                                     const std::vector<int16_t>& AgbAtX, bool AisTPGDon, int AgbTemplate,
                                     int64_t Agbw, int64_t AdataLength, int64_t AdataOffset) {
  FregionInfo = TgtRegionSegmentInformation(FsubInputStream);
  FisMMREncoded = AisMMREncoded;
  FregionInfo.SetBitmapHeight(Agbh);
  FregionInfo.SetBitmapWidth(Agbw);
  FgbAtY = AgbAtY;
  FgbAtX = AgbAtX;
  FisTPGDon = AisTPGDon;
  FgbTemplate = AgbTemplate & 3;
  FdataLength = AdataLength;
  FdataOffset = AdataOffset;
  FmmrDecompressor.reset();
  ResetBitmap();
}

}  // namespace pdf
