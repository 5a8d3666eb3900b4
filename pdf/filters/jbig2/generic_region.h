#pragma once
// Generic region segments (types 36, 38, 39) and the generic region decoding
// procedure that symbol dictionaries, pattern dictionaries and halftone
// regions run with parameters of their own: templates 0 to 3 (and the
// extended template 0) over the MQ decoder, with typical prediction, or MMR.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/segments.h"

namespace pdf {

class TgtJBIG2Document;
class TgtMMRDecompressor;

class TgtGenericRegion : public TgtIRegion {
 public:
  TgtGenericRegion();
  // For callers that set every parameter themselves: the coded data lies
  // in AsubInputStream (borrowed).
  explicit TgtGenericRegion(TgtIOStream* AsubInputStream);
  ~TgtGenericRegion() override;

  // Keeps the reader and parses the region header (T.88 7.4.6).
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) override;
  // Decoded on the first call; the region keeps the bitmap.
  TgtImageBitmap* GetRegionBitmap() override;
  TgtRegionSegmentInformation* GetRegionInfo() override { return &FregionInfo; }
  void ResetBitmap();

  // A bitmap of Agbw x Agbh whose coded data lies at the given window of
  // the reader (MMR, or arithmetic with the parameters already set).
  void SetParameters(bool AisMMREncoded, int64_t Agbh, int64_t Agbw, int64_t AdataLength, int64_t AdataOffset);
  // Arithmetic decoding in a caller's decoder with the caller's contexts;
  // a null decoder or context set keeps the region's own.
  void SetParameters(bool AisMMREncoded, int AgbTemplate, TgtArithmeticDecoder* Adecoder, TgtCX* Acx, int64_t Agbh,
                     int64_t Agbw, const std::vector<int16_t>& AgbAtY, const std::vector<int16_t>& AgbAtX,
                     bool AisTPGDon);
  // Every parameter, with a new region segment information.
  void SetParameters(bool AisMMREncoded, int64_t Agbh, const std::vector<int16_t>& AgbAtY,
                     const std::vector<int16_t>& AgbAtX, bool AisTPGDon, int AgbTemplate, int64_t Agbw,
                     int64_t AdataLength, int64_t AdataOffset);
  // Pixels set in ASkip (borrowed, at least the region's size) are not
  // decoded and stay white; null decodes every pixel. Arithmetic only.
  void SetSkip(const TgtImageBitmap* ASkip) { Fskip = ASkip; }
  // Bytes of the coded data that the last MMR decoding took (whole bytes).
  int64_t GetMMRBytesConsumed() const;
  // EXTTEMPLATE for callers of the full form.
  void SetUseExtTemplates(bool AValue) { FuseExtTemplates = AValue; }

  int GetGbTemplate() const { return FgbTemplate; }
  bool IsMMREncoded() const { return FisMMREncoded; }
  bool IsTPGDon() const { return FisTPGDon; }
  bool UsesExtTemplates() const { return FuseExtTemplates; }
  const std::vector<int16_t>& GetGbAtX() const { return FgbAtX; }
  const std::vector<int16_t>& GetGbAtY() const { return FgbAtY; }
  // True when any AT pixel is away from its nominal place.
  bool HasOverrides() const { return Foverrides; }

 private:
  void ParseHeader();
  void ComputeOverrides();
  void DecodeArithmetic();
  void DecodeMMR();
  template <int Template>
  void DecodeRows(TgtArithmeticDecoder& decoder, TgtCX& cx);

  TgtJBIG2Document* FDocument = nullptr;  // charged for the pixels decoded
  std::unique_ptr<TgtIOStream> FownStream;
  TgtIOStream* FsubInputStream = nullptr;
  int64_t FdataHeaderOffset = 0, FdataHeaderLength = 0, FdataOffset = 0, FdataLength = 0;
  bool FuseExtTemplates = false;
  bool FisTPGDon = false;
  int FgbTemplate = 0;
  bool FisMMREncoded = false;
  std::vector<int16_t> FgbAtX, FgbAtY;
  std::vector<bool> FgbAtOverride;
  bool Foverrides = false;
  std::unique_ptr<TgtImageBitmap> FregionBitmap;
  std::unique_ptr<TgtArithmeticDecoder> FownDecoder;
  TgtArithmeticDecoder* FarithDecoder = nullptr;
  std::unique_ptr<TgtCX> FownCX;
  TgtCX* FCX = nullptr;
  std::unique_ptr<TgtMMRDecompressor> FmmrDecompressor;
  TgtRegionSegmentInformation FregionInfo;
  const TgtImageBitmap* Fskip = nullptr;
};

}  // namespace pdf
