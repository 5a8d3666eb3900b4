#include "pdf/filters/jbig2/refinement_region.h"

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"

namespace pdf {

TgtGenericRefinementRegion::TgtGenericRefinementRegion() = default;
TgtGenericRefinementRegion::~TgtGenericRefinementRegion() = default;

void TgtGenericRefinementRegion::Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) {
  FsegmentHeader = &AHeader;
  FsubInputStream = std::move(Asis);
  FregionInfo = TgtRegionSegmentInformation(FsubInputStream.get());
  ParseHeader();
}

void TgtGenericRefinementRegion::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FregionInfo.ParseHeader();
  const int flags = s.ReadByte() & 0xFF;
  FisTPGROn = (flags & 2) != 0;
  FTemplate = flags & 1;
  if (FTemplate == 0) {
    FgrAtX[0] = static_cast<int8_t>(s.ReadByte());
    FgrAtY[0] = static_cast<int8_t>(s.ReadByte());
    FgrAtX[1] = static_cast<int8_t>(s.ReadByte());
    FgrAtY[1] = static_cast<int8_t>(s.ReadByte());
  }
}

void TgtGenericRefinementRegion::ResolveReference() {
  if (FreferenceBitmap || !FsegmentHeader) return;
  const std::vector<TgtSegmentHeader*> referred = FsegmentHeader->GetRTSegments();
  if (!referred.empty()) {
    auto* region = referred[0] ? dynamic_cast<TgtIRegion*>(referred[0]->GetSegmentData()) : nullptr;
    if (!region || !region->GetRegionBitmap())
      throw TgtJBIG2Exception("JBIG2 refinement region refers to no region");
    FreferenceBitmap = region->GetRegionBitmap();
  } else {
    // No segment referred to: the page as composed so far, in the area the
    // region covers, is refined.
    TgtJBIG2Document* doc = FsegmentHeader->GetDocument();
    TgtJBIG2Page* page = doc ? doc->GetPage(FsegmentHeader->GetPageAssocoation()) : nullptr;
    const TgtImageBitmap* pageBitmap = page ? page->GetBitmapSoFar() : nullptr;
    if (!pageBitmap) throw TgtJBIG2Exception("JBIG2 refinement region has no reference");
    const int64_t x = FregionInfo.GetXLocation(), y = FregionInfo.GetYLocation();
    FownReference = std::make_unique<TgtImageBitmap>(pageBitmap->GetRegionOfInterest(
        {x, y, x + FregionInfo.GetBitmapWidth(), y + FregionInfo.GetBitmapHeight()}));
    FreferenceBitmap = FownReference.get();
  }
  FreferenceDX = FreferenceDY = 0;
}

namespace {

// Refinements of refinements resolve their references recursively; data
// may chain them only this deep.
constexpr int kMaxReferenceDepth = 64;
thread_local int referenceDepth = 0;

struct DepthGuard {
  DepthGuard() {
    if (++referenceDepth > kMaxReferenceDepth) {
      --referenceDepth;
      throw TgtJBIG2Exception("JBIG2 refinement regions chained too deep");
    }
  }
  ~DepthGuard() { --referenceDepth; }
};

}  // namespace

TgtImageBitmap* TgtGenericRefinementRegion::GetRegionBitmap() {
  if (!FregionBitmap) {
    const DepthGuard guard;
    ResolveReference();
    if (TgtJBIG2Document* doc = FsegmentHeader ? FsegmentHeader->GetDocument() : nullptr) {
      TgtImageBitmap::CheckSize(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
      doc->ChargeRegionPixels(FregionInfo.GetBitmapWidth() * FregionInfo.GetBitmapHeight());
    }
    Decode();
  }
  return FregionBitmap.get();
}

void TgtGenericRefinementRegion::SetParameters(TgtCX* Acx, TgtArithmeticDecoder* AarithmeticDecoder, int AgrTemplate,
                                               int64_t AregionWidth, int64_t AregionHeight,
                                               const TgtImageBitmap* AgrReference, int64_t AgrReferenceDX,
                                               int64_t AgrReferenceDY, bool AisTPGRon,
                                               const std::vector<int16_t>& AgrAtX,
                                               const std::vector<int16_t>& AgrAtY) {
  if (Acx) FCX = Acx;
  if (AarithmeticDecoder) FarithDecoder = AarithmeticDecoder;
  FTemplate = AgrTemplate & 1;
  FregionInfo.SetBitmapWidth(AregionWidth);
  FregionInfo.SetBitmapHeight(AregionHeight);
  FreferenceBitmap = AgrReference;
  FreferenceDX = AgrReferenceDX;
  FreferenceDY = AgrReferenceDY;
  FisTPGROn = AisTPGRon;
  for (size_t i = 0; i < 2; ++i) {
    FgrAtX[i] = i < AgrAtX.size() ? AgrAtX[i] : -1;
    FgrAtY[i] = i < AgrAtY.size() ? AgrAtY[i] : -1;
  }
  FregionBitmap.reset();
}

void TgtGenericRefinementRegion::Decode() {
  FgrAtOverride[0] = FTemplate == 0 && (FgrAtX[0] != -1 || FgrAtY[0] != -1);
  FgrAtOverride[1] = FTemplate == 0 && (FgrAtX[1] != -1 || FgrAtY[1] != -1);
  FOverriden = FgrAtOverride[0] || FgrAtOverride[1];
  auto bitmap = std::make_unique<TgtImageBitmap>(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
  if (!FreferenceBitmap) throw TgtJBIG2Exception("JBIG2 refinement region has no reference");
  if (!FarithDecoder) {
    FownDecoder = std::make_unique<TgtArithmeticDecoder>(*FsubInputStream);
    FarithDecoder = FownDecoder.get();
  }
  if (!FCX || FCX->Size() < 8192) {
    FownCX = std::make_unique<TgtCX>(8192, 1);
    FCX = FownCX.get();
  }
  const TgtImageBitmap& ref = *FreferenceBitmap;
  TgtImageBitmap& out = *bitmap;
  uint8_t* stats = FCX->Data();
  TgtArithmeticDecoder& decoder = *FarithDecoder;
  const int64_t width = out.GetWidth(), height = out.GetHeight();
  const int64_t dx = FreferenceDX, dy = FreferenceDY;
  const int ax1 = FgrAtX[0], ay1 = FgrAtY[0], ax2 = FgrAtX[1], ay2 = FgrAtY[1];
  // T.88 6.3.5.3: the context bits in the standard's order; reference pixels
  // at (x - dx, y - dy).
  const auto context = [&](int64_t x, int64_t y) -> uint32_t {
    const int64_t rx = x - dx, ry = y - dy;
    const auto c = [&](int64_t i, int64_t j) -> uint32_t { return static_cast<uint32_t>(out.GetPixel(i, j)); };
    const auto r = [&](int64_t i, int64_t j) -> uint32_t { return static_cast<uint32_t>(ref.GetPixel(i, j)); };
    if (FTemplate == 0)
      return (c(x + ax1, y + ay1) << 12) | (c(x, y - 1) << 11) | (c(x + 1, y - 1) << 10) | (c(x - 1, y) << 9) |
             (r(rx + ax2, ry + ay2) << 8) | (r(rx, ry - 1) << 7) | (r(rx + 1, ry - 1) << 6) | (r(rx - 1, ry) << 5) |
             (r(rx, ry) << 4) | (r(rx + 1, ry) << 3) | (r(rx - 1, ry + 1) << 2) | (r(rx, ry + 1) << 1) |
             r(rx + 1, ry + 1);
    return (c(x - 1, y - 1) << 9) | (c(x, y - 1) << 8) | (c(x + 1, y - 1) << 7) | (c(x - 1, y) << 6) |
           (r(rx, ry - 1) << 5) | (r(rx - 1, ry) << 4) | (r(rx, ry) << 3) | (r(rx + 1, ry) << 2) |
           (r(rx, ry + 1) << 1) | r(rx + 1, ry + 1);
  };
  const uint32_t sltp = FTemplate == 0 ? 0x0100 : 0x0080;
  int ltp = 0;
  for (int64_t y = 0; y < height; ++y) {
    if (FisTPGROn) ltp ^= decoder.DecodeState(stats[sltp]);
    uint8_t* row = out.Row(y);
    for (int64_t x = 0; x < width; ++x) {
      int d = -1;
      if (ltp) {
        // Typical prediction: a pixel whose 3 x 3 reference neighbourhood
        // is all one colour takes that colour.
        const int64_t rx = x - dx, ry = y - dy;
        int sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += ref.GetPixel(rx + i, ry + j);
        if (sum == 0) d = 0;
        if (sum == 9) d = 1;
      }
      if (d < 0) d = decoder.DecodeState(stats[context(x, y)]);
      if (d) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  FregionBitmap = std::move(bitmap);
}

}  // namespace pdf
