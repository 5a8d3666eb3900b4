#pragma once
// Generic refinement region segments (types 40, 42, 43) and the refinement
// procedure that text regions and symbol dictionaries run for refined
// symbols: templates 0 and 1 over a reference bitmap, with typical
// prediction.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/segments.h"

namespace pdf {

class TgtGenericRefinementRegion : public TgtIRegion {
 public:
  TgtGenericRefinementRegion();
  ~TgtGenericRefinementRegion() override;

  // Keeps the reader and parses the region header (T.88 7.4.7).
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) override;
  // Decoded on the first call. A segment's reference is the region bitmap
  // of the first segment it refers to or, when it refers to none, the area
  // of the page bitmap that the region covers.
  TgtImageBitmap* GetRegionBitmap() override;
  TgtRegionSegmentInformation* GetRegionInfo() override { return &FregionInfo; }

  // For callers that refine a symbol: a null decoder or context set keeps
  // the region's own; the reference is borrowed.
  void SetParameters(TgtCX* Acx, TgtArithmeticDecoder* AarithmeticDecoder, int AgrTemplate, int64_t AregionWidth,
                     int64_t AregionHeight, const TgtImageBitmap* AgrReference, int64_t AgrReferenceDX,
                     int64_t AgrReferenceDY, bool AisTPGRon, const std::vector<int16_t>& AgrAtX,
                     const std::vector<int16_t>& AgrAtY);

  int GetTemplate() const { return FTemplate; }
  bool IsTPGROn() const { return FisTPGROn; }
  bool IsOverridden() const { return FOverriden; }

 private:
  void ParseHeader();
  void ResolveReference();
  void Decode();

  std::unique_ptr<TgtIOStream> FsubInputStream;
  TgtSegmentHeader* FsegmentHeader = nullptr;
  TgtRegionSegmentInformation FregionInfo;
  bool FisTPGROn = false;
  int FTemplate = 0;
  std::vector<int16_t> FgrAtX{-1, -1}, FgrAtY{-1, -1};
  std::unique_ptr<TgtImageBitmap> FregionBitmap;
  const TgtImageBitmap* FreferenceBitmap = nullptr;
  std::unique_ptr<TgtImageBitmap> FownReference;  // a copy of the page's area
  int64_t FreferenceDX = 0, FreferenceDY = 0;
  std::unique_ptr<TgtArithmeticDecoder> FownDecoder;
  TgtArithmeticDecoder* FarithDecoder = nullptr;
  std::unique_ptr<TgtCX> FownCX;
  TgtCX* FCX = nullptr;
  bool FOverriden = false;
  std::vector<bool> FgrAtOverride{false, false};
};

}  // namespace pdf
