#pragma once
// Two small views the rendering path consults: the colour map of an image
// XObject (a table per component from every sample value to a component
// value, then one colour-space conversion per pixel) and the extended
// graphics state of one ExtGState resource.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pdf/content/color_space.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDictionary;

class TgtPDImageColorMap : public TgtObject {
 public:
  // aBits -1 (no BitsPerComponent, as for image masks) counts as 1; widths
  // other than 1, 2, 4, 8 and 16 leave the map not OK, as does a Decode
  // entry (aDecodeArray; nullptr when absent) that is not an array of one
  // pair per component. aColorSpace is borrowed and may be nullptr.
  TgtPDImageColorMap(int32_t aBits, const TgtPDBaseObject* aDecodeArray, TgtPDColorSpace* aColorSpace);

  // X holds one byte per component sample; CurrentIndex is the pixel's
  // first. A sample beyond X reads as 0. Without a colour space GetGray
  // gives component 0 and GetRGB and GetCMYK leave their result unchanged;
  // a map that is not OK leaves every result unchanged.
  void GetGray(std::span<const uint8_t> X, int32_t CurrentIndex, TgtColorComp& Gray) const;
  void GetRGB(std::span<const uint8_t> X, int32_t CurrentIndex, TgtRGB& RGB) const;
  void GetCMYK(std::span<const uint8_t> X, int32_t CurrentIndex, TgtCMYK& CMYK) const;
  // The pixel at the start of X in the image's own colour space, from the
  // Decode ranges (no table).
  void GetColor(std::span<const uint8_t> X, TgtColor& Color) const;

  double GetDecodeLow(int32_t I) const { return Valid(I) ? FDecodeLow[I] : 0; }
  double GetDecodeHigh(int32_t I) const { return Valid(I) ? FDecodeLow[I] + FDecodeRange[I] : 0; }
  int32_t GetNumberOfBits() const { return FBits; }
  int32_t GetNumberOfPixelComps() const { return FNComps; }
  TgtPDColorSpace* GetColorSpace() const { return FColorSpace; }
  bool IsOk() const { return FOk; }
  // A map is not copied.
  std::unique_ptr<TgtPDImageColorMap> Copy() const { return nullptr; }

  static bool ValidBits(int32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16; }

 private:
  bool Valid(int32_t I) const { return I >= 0 && I < 32; }
  bool ReadDecode(const TgtPDBaseObject* aDecodeArray);
  void BuildIndexed(const TgtPDIndexedColorSpace& cs);
  void BuildSeparation(const TgtPDSeparationColorSpace& cs);
  void BuildDirect();
  // The colour of the pixel from the tables, and the space that converts
  // it; nullptr when none does.
  const TgtPDColorSpace* Lookup(std::span<const uint8_t> X, int32_t CurrentIndex, TgtColor& c) const;

  int32_t FBits = 0;
  TgtPDColorSpace* FColorSpace = nullptr;
  TgtPDColorSpace* FColorSpace2 = nullptr;
  // Rows only for the components in use: FNComps2 with a second space,
  // FNComps otherwise; 2^FBits entries each.
  std::vector<std::vector<TgtColorComp>> FLookUp;
  int32_t FNComps = 0;
  int32_t FNComps2 = 0;
  TgtDoubleArray FDecodeLow{};
  TgtDoubleArray FDecodeRange{};
  bool FOk = false;
};

class TgtPDGState : public TgtPDElement {
 public:
  TgtPDGState(TgtObject* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject, std::string ATag);

  // /CA and /ca: -1 while the entry is not a number (looked up again at the
  // next call).
  long double StrokeAlpha();
  long double NonStrokeAlpha();
  // The /SMask dictionary (a stream's dictionary does not count); nullptr
  // for a name such as /None.
  TgtPDDictionary* SMask();
  // /LW and /LC are not read.
  double LineWidth() const { return 0; }
  int32_t LineCapStyle() const { return 0; }
  const std::string& Tag() const { return FTag; }
  void SetTag(std::string ATag) { FTag = std::move(ATag); }

 private:
  long double ReadAlpha(const char* key, long double& field);
  TgtPDDictionary* Dict() const;

  std::string FTag;
  long double FStrokeAlpha = -1;
  long double FNonStrokeAlpha = -1;
  TgtPDDictionary* FSMask = nullptr;
};

}  // namespace pdf
