#include "pdf/filters/jbig2/halftone_region.h"

#include <algorithm>
#include <string>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/generic_region.h"

namespace pdf {

// ---- TgtPatternDictionary ---------------------------------------------------------

TgtPatternDictionary::TgtPatternDictionary() = default;
TgtPatternDictionary::~TgtPatternDictionary() = default;

void TgtPatternDictionary::Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) {
  FHeader = &AHeader;
  FsubInputStream = std::move(Asis);
  ParseHeader();
}

void TgtPatternDictionary::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FdataHeaderOffset = s.GetStreamPos();
  s.ReadBits(5);
  FhdTemplate = static_cast<int>(s.ReadBits(2) & 3);
  FisMMREncoded = s.ReadBit() == 1;
  FhdpWidth = s.ReadByte() & 0xFF;
  FhdpHeight = s.ReadByte() & 0xFF;
  FgrayMax = s.ReadInt32();
  FdataOffset = s.GetStreamPos();
  FdataHeaderLength = FdataOffset - FdataHeaderOffset;
  FdataLength = s.GetLength() - FdataHeaderLength;
}

const std::vector<const TgtImageBitmap*>* TgtPatternDictionary::GetDictionary() {
  if (!Fdecoded) {
    Fdecoded = true;
    try {
      Decode();
    } catch (...) {
      // What was made stands; the halftone that finds nothing says so.
    }
  }
  return Fpatterns.get();
}

void TgtPatternDictionary::Decode() {
  if (FhdpWidth <= 0 || FhdpHeight <= 0 || FgrayMax < 0 || FgrayMax >= kMaxPatterns)
    throw TgtJBIG2Exception("JBIG2 pattern dictionary of unusable size");
  const int64_t count = FgrayMax + 1;
  const int64_t width = count * FhdpWidth;
  TgtImageBitmap::CheckSize(width, FhdpHeight);
  if (TgtJBIG2Document* doc = FHeader ? FHeader->GetDocument() : nullptr)
    doc->ChargeRegionPixels(width * FhdpHeight);
  // The first AT pixel lies one pattern to the left.
  const auto w = static_cast<int16_t>(-FhdpWidth);
  if (FhdTemplate == 0) {
    FgbAtX = {w, -3, 2, -2};
    FgbAtY = {0, -1, -2, -2};
  } else {
    FgbAtX = {w};
    FgbAtY = {0};
  }
  TgtGenericRegion region(FsubInputStream.get());
  region.SetParameters(FisMMREncoded, FhdpHeight, FgbAtY, FgbAtX, false, FhdTemplate, width, FdataLength, FdataOffset);
  const TgtImageBitmap& collective = *region.GetRegionBitmap();
  Fpatterns = std::make_unique<std::vector<const TgtImageBitmap*>>();
  for (int64_t i = 0; i < count; ++i) {
    FownPatterns.push_back(std::make_unique<TgtImageBitmap>(
        collective.GetRegionOfInterest({i * FhdpWidth, 0, (i + 1) * FhdpWidth, FhdpHeight})));
    Fpatterns->push_back(FownPatterns.back().get());
  }
}

// ---- TgtHalftoneRegion ------------------------------------------------------------

TgtHalftoneRegion::TgtHalftoneRegion() = default;
TgtHalftoneRegion::~TgtHalftoneRegion() = default;

void TgtHalftoneRegion::Init(TgtSegmentHeader& Ahdr, std::unique_ptr<TgtIOStream> Asis) {
  FsegmentHeader = &Ahdr;
  FsubInputStream = std::move(Asis);
  FregionInfo = TgtRegionSegmentInformation(FsubInputStream.get());
  ParseHeader();
}

void TgtHalftoneRegion::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FdataHeaderOffset = s.GetStreamPos();
  FregionInfo.ParseHeader();
  const int flags = s.ReadByte() & 0xFF;
  FhDefaultPixel = (flags >> 7) & 1;
  const int op = (flags >> 4) & 7;
  FhCombinationOperator = op <= 3 ? op : coREPLACE;
  FhSkipEnabled = (flags & 8) != 0;
  FhTemplate = (flags >> 1) & 3;
  FisMMREncoded = (flags & 1) != 0;
  FhGridWidth = s.ReadInt32();
  FhGridHeight = s.ReadInt32();
  FhGridX = static_cast<int32_t>(s.ReadInt32());
  FhGridY = static_cast<int32_t>(s.ReadInt32());
  FhRegionX = s.ReadInt16() & 0xFFFF;
  FhRegionY = s.ReadInt16() & 0xFFFF;
  FdataOffset = s.GetStreamPos();
  FdataHeaderLength = FdataOffset - FdataHeaderOffset;
  FdataLength = s.GetLength() - FdataHeaderLength;
}

TgtImageBitmap* TgtHalftoneRegion::GetRegionBitmap() {
  if (!FhalftoneRegionBitmap) {
    if (TgtJBIG2Document* doc = FsegmentHeader ? FsegmentHeader->GetDocument() : nullptr) {
      TgtImageBitmap::CheckSize(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
      doc->ChargeRegionPixels(FregionInfo.GetBitmapWidth() * FregionInfo.GetBitmapHeight());
    }
    Decode();
  }
  return FhalftoneRegionBitmap.get();
}

void TgtHalftoneRegion::CollectPatterns() {
  Fpatterns.clear();
  if (!FsegmentHeader) return;
  try {
    for (TgtSegmentHeader* h : FsegmentHeader->GetRTSegments()) {
      if (!h || h->GetSegmentType() != stPatternDictionary) continue;
      auto* dictionary = dynamic_cast<TgtIDictionary*>(h->GetSegmentData());
      const std::vector<const TgtImageBitmap*>* patterns = dictionary ? dictionary->GetDictionary() : nullptr;
      if (patterns) Fpatterns.insert(Fpatterns.end(), patterns->begin(), patterns->end());
    }
  } catch (...) {
    // The patterns found so far are used.
  }
}

std::unique_ptr<TgtImageBitmap> TgtHalftoneRegion::SkipBitmap() const {
  // T.88 6.6.5.1: cells whose pattern would fall wholly outside the region.
  auto skip = std::make_unique<TgtImageBitmap>(FhGridWidth, FhGridHeight);
  const int64_t pw = Fpatterns[0]->GetWidth(), ph = Fpatterns[0]->GetHeight();
  const int64_t bw = FregionInfo.GetBitmapWidth(), bh = FregionInfo.GetBitmapHeight();
  for (int64_t mg = 0; mg < FhGridHeight; ++mg)
    for (int64_t ng = 0; ng < FhGridWidth; ++ng) {
      const int64_t x = CellX(FhGridX, FhRegionX, FhRegionY, mg, ng);
      const int64_t y = CellY(FhGridY, FhRegionX, FhRegionY, mg, ng);
      if (x + pw <= 0 || x >= bw || y + ph <= 0 || y >= bh) skip->SetPixel(ng, mg, 1);
    }
  return skip;
}

std::vector<std::unique_ptr<TgtImageBitmap>> TgtHalftoneRegion::DecodeGrayPlanes(int ABitsPerPixel,
                                                                                   const TgtImageBitmap* ASkip) {
  std::vector<std::unique_ptr<TgtImageBitmap>> planes(static_cast<size_t>(ABitsPerPixel));
  if (ABitsPerPixel == 0) return planes;
  // T.88 Table C.4.
  const std::vector<int16_t> atX = {static_cast<int16_t>(FhTemplate <= 1 ? 3 : 2), -3, 2, -2};
  const std::vector<int16_t> atY = {-1, -1, -2, -2};
  TgtGenericRegion region(FsubInputStream.get());
  region.SetParameters(FisMMREncoded, FhGridHeight, atY, atX, false, FhTemplate, FhGridWidth, FdataLength,
                       FdataOffset);
  if (!FisMMREncoded) region.SetSkip(ASkip);
  int64_t consumed = 0;
  for (int j = ABitsPerPixel - 1; j >= 0; --j) {
    if (FisMMREncoded && j != ABitsPerPixel - 1) {
      // Each plane's MMR data follows the previous plane's.
      region.SetParameters(true, FhGridHeight, FhGridWidth, FdataLength - consumed, FdataOffset + consumed);
    } else {
      region.ResetBitmap();
    }
    planes[static_cast<size_t>(j)] = std::make_unique<TgtImageBitmap>(std::move(*region.GetRegionBitmap()));
    if (FisMMREncoded) consumed += region.GetMMRBytesConsumed();
    if (j + 1 < ABitsPerPixel) {
      // Gray code to plain bits: this plane XOR the one above.
      std::vector<uint8_t>& lower = planes[static_cast<size_t>(j)]->GetByteArray();
      const std::vector<uint8_t>& upper = planes[static_cast<size_t>(j) + 1]->GetByteArray();
      for (size_t i = 0; i < lower.size(); ++i) lower[i] ^= upper[i];
    }
  }
  return planes;
}

void TgtHalftoneRegion::Decode() {
  auto bitmap = std::make_unique<TgtImageBitmap>(FregionInfo.GetBitmapWidth(), FregionInfo.GetBitmapHeight());
  if (FhDefaultPixel == 1) bitmap->SetByteArray(0xFF);
  CollectPatterns();
  if (Fpatterns.empty()) throw TgtJBIG2Exception("JBIG2 halftone region finds no patterns");
  const int64_t count = static_cast<int64_t>(Fpatterns.size());
  int bpp = 0;
  while ((int64_t{1} << bpp) < count) ++bpp;
  if (bpp > 31) throw TgtJBIG2Exception("JBIG2 halftone region with too many patterns");
  TgtImageBitmap::CheckSize(FhGridWidth, FhGridHeight);
  if (TgtJBIG2Document* doc = FsegmentHeader ? FsegmentHeader->GetDocument() : nullptr)
    doc->ChargeRegionPixels(FhGridWidth * FhGridHeight * std::max(bpp, 1));
  const std::unique_ptr<TgtImageBitmap> skip = FhSkipEnabled ? SkipBitmap() : nullptr;
  const std::vector<std::unique_ptr<TgtImageBitmap>> planes = DecodeGrayPlanes(bpp, skip.get());

  // T.88 6.6.5.2: one pattern per cell.
  for (int64_t mg = 0; mg < FhGridHeight; ++mg) {
    for (int64_t ng0 = 0; ng0 < FhGridWidth; ng0 += 8) {
      // A group of up to 8 columns: one byte of each plane.
      const int64_t cells = std::min<int64_t>(8, FhGridWidth - ng0);
      uint8_t bytes[32] = {};
      for (int j = 0; j < bpp; ++j) bytes[j] = planes[static_cast<size_t>(j)]->Row(mg)[ng0 >> 3];
      for (int64_t k = 0; k < cells; ++k) {
        const int64_t ng = ng0 + k;
        int64_t gray = 0;
        for (int j = 0; j < bpp; ++j) gray |= int64_t{(bytes[j] >> (7 - k)) & 1} << j;
        if (gray >= count)
          throw TgtJBIG2Exception("JBIG2 halftone gray value " + std::to_string(gray) + " beyond the " +
                                  std::to_string(count) + " patterns");
        bitmap->Blit(*Fpatterns[static_cast<size_t>(gray)], CellX(FhGridX, FhRegionX, FhRegionY, mg, ng),
                     CellY(FhGridY, FhRegionX, FhRegionY, mg, ng), FhCombinationOperator);
      }
    }
  }
  FhalftoneRegionBitmap = std::move(bitmap);
}

}  // namespace pdf
