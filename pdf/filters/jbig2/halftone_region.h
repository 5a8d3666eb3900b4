#pragma once
// Pattern dictionary segments (type 16) and halftone region segments
// (types 20, 22, 23): a grid of gray values, decoded as Gray-coded bit
// planes, each cell drawn with the pattern of its value.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/jbig2/segments.h"

namespace pdf {

class TgtPatternDictionary : public TgtIDictionary {
 public:
  // At most this many patterns: each one is a bitmap object of its own.
  static constexpr int64_t kMaxPatterns = int64_t{1} << 16;

  TgtPatternDictionary();
  ~TgtPatternDictionary() override;

  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> Asis) override;
  // T.88 7.4.4.1.
  void ParseHeader();
  // Decoded on the first call (T.88 6.7.5). Errors are swallowed: the
  // answer is the list as far as it was made, null when it was not.
  const std::vector<const TgtImageBitmap*>* GetDictionary() override;

  int GetHdTemplate() const { return FhdTemplate; }
  bool IsMMREncoded() const { return FisMMREncoded; }
  int GetHdpWidth() const { return FhdpWidth; }
  int GetHdpHeight() const { return FhdpHeight; }
  int64_t GetGrayMax() const { return FgrayMax; }

 private:
  void Decode();

  TgtSegmentHeader* FHeader = nullptr;
  int64_t FdataHeaderOffset = 0, FdataHeaderLength = 0, FdataOffset = 0, FdataLength = 0;
  std::vector<int16_t> FgbAtX, FgbAtY;
  int FhdTemplate = 0;
  bool FisMMREncoded = false;
  int FhdpWidth = 0, FhdpHeight = 0;
  std::unique_ptr<TgtIOStream> FsubInputStream;
  int64_t FgrayMax = 0;
  std::vector<std::unique_ptr<TgtImageBitmap>> FownPatterns;
  std::unique_ptr<std::vector<const TgtImageBitmap*>> Fpatterns;
  bool Fdecoded = false;
};

class TgtHalftoneRegion : public TgtIRegion {
 public:
  TgtHalftoneRegion();
  ~TgtHalftoneRegion() override;

  // Keeps the reader and parses the header (T.88 7.4.5.1).
  void Init(TgtSegmentHeader& Ahdr, std::unique_ptr<TgtIOStream> Asis) override;
  // Decoded on the first call. Raises TgtJBIG2Exception when no pattern is
  // found or a gray value lies beyond the patterns.
  TgtImageBitmap* GetRegionBitmap() override;
  TgtRegionSegmentInformation* GetRegionInfo() override { return &FregionInfo; }

  int GetCombinationOperator() const { return FhCombinationOperator; }
  bool IsSkipEnabled() const { return FhSkipEnabled; }
  int GetTemplate() const { return FhTemplate; }
  bool IsMMREncoded() const { return FisMMREncoded; }
  int64_t GetGridWidth() const { return FhGridWidth; }
  int64_t GetGridHeight() const { return FhGridHeight; }
  int64_t GetGridX() const { return FhGridX; }
  int64_t GetGridY() const { return FhGridY; }
  int64_t GetRegionX() const { return FhRegionX; }
  int64_t GetRegionY() const { return FhRegionY; }

  // The position of grid cell (mg, ng) in the region: arithmetic shifts,
  // so negative positions stay negative.
  static int64_t CellX(int64_t AGridX, int64_t ARegionX, int64_t ARegionY, int64_t mg, int64_t ng) {
    return (AGridX + mg * ARegionY + ng * ARegionX) >> 8;
  }
  static int64_t CellY(int64_t AGridY, int64_t ARegionX, int64_t ARegionY, int64_t mg, int64_t ng) {
    return (AGridY + mg * ARegionX - ng * ARegionY) >> 8;
  }

 private:
  void ParseHeader();
  void CollectPatterns();
  std::unique_ptr<TgtImageBitmap> SkipBitmap() const;
  // The HBPP plain bit planes of the grid, lowest first.
  std::vector<std::unique_ptr<TgtImageBitmap>> DecodeGrayPlanes(int ABitsPerPixel, const TgtImageBitmap* ASkip);
  void Decode();

  std::unique_ptr<TgtIOStream> FsubInputStream;
  TgtSegmentHeader* FsegmentHeader = nullptr;
  int64_t FdataHeaderOffset = 0, FdataHeaderLength = 0, FdataOffset = 0, FdataLength = 0;
  TgtRegionSegmentInformation FregionInfo;
  int FhDefaultPixel = 0;
  int FhCombinationOperator = coOR;
  bool FhSkipEnabled = false;
  int FhTemplate = 0;
  bool FisMMREncoded = false;
  int64_t FhGridWidth = 0, FhGridHeight = 0;
  int64_t FhGridX = 0, FhGridY = 0;
  int64_t FhRegionX = 0, FhRegionY = 0;
  std::unique_ptr<TgtImageBitmap> FhalftoneRegionBitmap;
  std::vector<const TgtImageBitmap*> Fpatterns;
};

}  // namespace pdf
