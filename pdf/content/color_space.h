#pragma once
// Colour spaces: they turn the components of a PDF colour into gray, RGB or
// CMYK for the output devices. No ICC profile or CIE calibration is
// evaluated: calibrated and ICC-based colours convert as their device or
// alternate equivalents; only Lab has a conversion of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/content/function.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDStream;

// One component in 16.16 fixed point: 65536 is 1.0.
using TgtColorComp = int64_t;
struct TgtColor {
  std::array<TgtColorComp, 32> Comps{};
};
struct TgtRGB {
  TgtColorComp R = 0, G = 0, B = 0;
};
struct TgtCMYK {
  TgtColorComp C = 0, M = 0, Y = 0, K = 0;
};

constexpr TgtColorComp kColorOne = 65536;

// Into 0..65536.
TgtColorComp ClampComponent(TgtColorComp c);
// Into 0..1; a NaN becomes 0.
double ClampUnit(double x);
// x * 65536 truncated toward zero, not clamped to 0..1; a NaN gives 0 and
// magnitudes beyond 2^52 saturate, so every later sum stays finite.
TgtColorComp RealToComponent(double x);
inline double ComponentToReal(TgtColorComp c) { return static_cast<double>(c) / 65536.0; }

enum TgtColorSpaceMode {
  csDeviceGray = 0,
  csCalGray = 1,
  csDeviceRGB = 2,
  csCalRGB = 3,
  csDeviceCMYK = 4,
  csLab = 5,
  csICCBased = 6,
  csIndexed = 7,
  csSeparation = 8,
  csDeviceN = 9,
  csPattern = 10
};

class TgtPDColorSpace : public TgtPDElement {
 public:
  // Base and alternate spaces nest at most this deep; a deeper one (a
  // reference cycle, say) is none.
  static constexpr int kMaxNesting = 8;

  // A new space from a name or an array (a reference is resolved), or
  // nullptr for a family that is not supported or an object that names none.
  // Raises nothing.
  static std::unique_ptr<TgtPDColorSpace> MakeColorSpace(TgtPDBaseObject* ABaseObject, std::string_view ATagName);

  virtual void GetDefaultColor(TgtColor& Color) const;
  virtual int32_t GetNoOfComps() const = 0;
  virtual TgtColorSpaceMode GetMode() const = 0;
  // One low end and one span per component.
  virtual void GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double MaxImgPixel) const;
  virtual void GetGray(TgtColor Color, TgtColorComp& GrayColor) const = 0;
  virtual void GetRGB(TgtColor Color, TgtRGB& RGBColor) const = 0;
  virtual void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const = 0;
  // The same class over the same object with the same values.
  virtual std::unique_ptr<TgtPDColorSpace> Copy() const = 0;

  const std::string& TagName() const { return FTagName; }
  // Case-sensitive.
  bool IsName(std::string_view TageName) const { return FTagName == TageName; }

 protected:
  friend struct ColorSpaceFactory;
  std::string FTagName;
};

class TgtPDDeviceGrayColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 1; }
  TgtColorSpaceMode GetMode() const override { return csDeviceGray; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;
};

class TgtPDDeviceRGBColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 3; }
  TgtColorSpaceMode GetMode() const override { return csDeviceRGB; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

 protected:
  // 0.3, 0.59, 0.11 here; CalRGB and Lab weigh 0.299, 0.587, 0.114.
  virtual std::array<double, 3> Weights() const { return {0.3, 0.59, 0.11}; }
};

class TgtPDDeviceCMYKColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 4; }
  TgtColorSpaceMode GetMode() const override { return csDeviceCMYK; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  // A blend of the sixteen corners of the CMYK cube.
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;
};

// White and black point of the CIE-based spaces.
struct TgtCIEPoints {
  double FWhiteX = 0, FWhiteY = 0, FWhiteZ = 0;
  double FBlackX = 0, FBlackY = 0, FBlackZ = 0;
};

class TgtPDCalGrayColorSpace : public TgtPDDeviceGrayColorSpace {
 public:
  TgtColorSpaceMode GetMode() const override { return csCalGray; }
  std::unique_ptr<TgtPDColorSpace> Copy() const override;
  double GetWhiteX() const { return FPoints.FWhiteX; }
  double GetWhiteY() const { return FPoints.FWhiteY; }
  double GetWhiteZ() const { return FPoints.FWhiteZ; }
  double GetBlackX() const { return FPoints.FBlackX; }
  double GetBlackY() const { return FPoints.FBlackY; }
  double GetBlackZ() const { return FPoints.FBlackZ; }
  // Stored, never applied.
  double GetGamma() const { return FGamma; }

 private:
  friend struct ColorSpaceFactory;
  TgtCIEPoints FPoints;
  double FGamma = 0;
};

class TgtPDCalRGBColorSpace : public TgtPDDeviceRGBColorSpace {
 public:
  TgtColorSpaceMode GetMode() const override { return csCalRGB; }
  std::unique_ptr<TgtPDColorSpace> Copy() const override;
  double GetWhiteX() const { return FPoints.FWhiteX; }
  double GetWhiteY() const { return FPoints.FWhiteY; }
  double GetWhiteZ() const { return FPoints.FWhiteZ; }
  double GetBlackX() const { return FPoints.FBlackX; }
  double GetBlackY() const { return FPoints.FBlackY; }
  double GetBlackZ() const { return FPoints.FBlackZ; }
  // Gamma and matrix are stored, never applied.
  double GetGammaR() const { return FGammaR; }
  double GetGammaG() const { return FGammaG; }
  double GetGammaB() const { return FGammaB; }
  const std::array<double, 9>& GetMatrix() const { return FMatrix; }

 protected:
  std::array<double, 3> Weights() const override { return {0.299, 0.587, 0.114}; }

 private:
  friend struct ColorSpaceFactory;
  TgtCIEPoints FPoints;
  double FGammaR = 0, FGammaG = 0, FGammaB = 0;
  std::array<double, 9> FMatrix{};
};

class TgtPDLabColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 3; }
  TgtColorSpaceMode GetMode() const override { return csLab; }
  // L 0..100, a aMin..aMax, b bMin..bMax.
  void GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double MaxImgPixel) const override;
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

  double GetWhiteX() const { return FPoints.FWhiteX; }
  double GetWhiteY() const { return FPoints.FWhiteY; }
  double GetWhiteZ() const { return FPoints.FWhiteZ; }
  double GetBlackX() const { return FPoints.FBlackX; }
  double GetBlackY() const { return FPoints.FBlackY; }
  double GetBlackZ() const { return FPoints.FBlackZ; }
  double GetAMin() const { return FAMin; }
  double GetAMax() const { return FAMax; }
  double GetBMin() const { return FBMin; }
  double GetBMax() const { return FBMax; }

 private:
  friend struct ColorSpaceFactory;
  // The factors from the white point; a white point whose sum through a row
  // of the table is 0 gives the factor 0 (such colours come out black).
  void ComputeFactors();

  TgtCIEPoints FPoints;
  double FAMin = 0, FAMax = 0, FBMin = 0, FBMax = 0;
  double FKR = 0, FKG = 0, FKB = 0;
};

class TgtPDICCBasedColorSpace : public TgtPDColorSpace {
 public:
  // Components after the fourth range 0..1 and default to 0.
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return FNoOfComps; }
  TgtColorSpaceMode GetMode() const override { return csICCBased; }
  // The alternate's ranges (the base rule without an alternate).
  void GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double MaxImgPixel) const override;
  // Through the alternate; without one the result is left unchanged.
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

  TgtPDColorSpace* GetAlt() const { return FAlt.get(); }
  TgtPDStream* GetProfileStream() const { return FICCProfileStream; }
  double GetRangeMin(int32_t i) const { return i >= 0 && i < 4 ? FRangeMin[i] : 0; }
  double GetRangeMax(int32_t i) const { return i >= 0 && i < 4 ? FRangeMax[i] : 1; }

 private:
  friend struct ColorSpaceFactory;
  int32_t FNoOfComps = 0;
  std::unique_ptr<TgtPDColorSpace> FAlt;
  std::array<double, 4> FRangeMin{0, 0, 0, 0};
  std::array<double, 4> FRangeMax{1, 1, 1, 1};
  TgtPDStream* FICCProfileStream = nullptr;
};

class TgtPDIndexedColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 1; }
  TgtColorSpaceMode GetMode() const override { return csIndexed; }
  // Low 0, span MaxImgPixel.
  void GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double MaxImgPixel) const override;
  // Through the base colour of the index; without a base, unchanged.
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

  TgtPDColorSpace* GetBase() const { return FBase.get(); }
  int32_t GetIndexHigh() const { return FIndexHigh; }
  // n × (hival + 1) bytes, entry i component j at n·i + j; bytes the file
  // did not supply are 0.
  const std::string& GetLookup() const { return FLookup; }
  // The lookup string as the file holds it (hex digits for a hex string).
  const std::string& GetIndexArray() const { return FIndexArray; }
  // The base colour of an index colour.
  TgtColor MapToBase(const TgtColor& Color) const;

 private:
  friend struct ColorSpaceFactory;
  std::unique_ptr<TgtPDColorSpace> FBase;
  int32_t FIndexHigh = 0;
  std::string FLookup;
  std::string FIndexArray;
};

class TgtPDSeparationColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return 1; }
  TgtColorSpaceMode GetMode() const override { return csSeparation; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

  TgtPDColorSpace* GetAlt() const { return FAlt.get(); }
  TgtPDFunction* GetFunction() const { return FFunc.get(); }
  const std::string& GetColorantName() const { return FName; }
  bool IsNonMarking() const { return FIsNonMarking; }

 private:
  friend struct ColorSpaceFactory;
  // The alternate colour of a tint through the function.
  TgtColor AltColor(const TgtColor& Color) const;

  std::string FName;
  std::unique_ptr<TgtPDColorSpace> FAlt;
  std::unique_ptr<TgtPDFunction> FFunc;
  bool FIsNonMarking = false;
};

class TgtPDDeviceNColorSpace : public TgtPDColorSpace {
 public:
  void GetDefaultColor(TgtColor& Color) const override;
  int32_t GetNoOfComps() const override { return FNoOfComps; }
  TgtColorSpaceMode GetMode() const override { return csDeviceN; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;

  TgtPDColorSpace* GetAlt() const { return FAlt.get(); }
  TgtPDFunction* GetTintTransformFunc() const { return FFunc.get(); }
  // Empty outside the colorants read.
  std::string GetColorantName(int32_t Index) const;
  bool IsNonMarking() const { return FIsNonMarking; }

 private:
  friend struct ColorSpaceFactory;
  TgtColor AltColor(const TgtColor& Color) const;

  int32_t FNoOfComps = 0;
  std::array<std::string, 32> FNames;
  std::unique_ptr<TgtPDColorSpace> FAlt;
  std::unique_ptr<TgtPDFunction> FFunc;
  bool FIsNonMarking = false;
};

// Patterns colour themselves: gray 0, RGB black, CMYK (0, 0, 0, 1).
class TgtPDPatternColorSpace : public TgtPDColorSpace {
 public:
  // Writes nothing.
  void GetDefaultColor(TgtColor&) const override {}
  int32_t GetNoOfComps() const override { return 0; }
  TgtColorSpaceMode GetMode() const override { return csPattern; }
  void GetGray(TgtColor Color, TgtColorComp& GrayColor) const override;
  void GetRGB(TgtColor Color, TgtRGB& RGBColor) const override;
  void GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const override;
  std::unique_ptr<TgtPDColorSpace> Copy() const override;
  // The underlying space is not read: always nullptr.
  TgtPDColorSpace* GetUnder() const { return nullptr; }
};

}  // namespace pdf
