#pragma once
// PDF functions: m input numbers to n output numbers, for tint transforms
// and shading colours. MakeFunction returns a function only when it is fully
// usable: sampled (FunctionType 0), exponential (2), stitching (3) and the
// name Identity. A PostScript calculator (4) is recognised, never accepted.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/containers.h"

namespace pdf {

class TgtPDStream;

// Inputs and outputs of every function: at most 32 each.
using TgtDoubleArray = std::array<double, 32>;
using TgtArrayOfDouble = std::vector<double>;

// What one MakeFunction may spend, shared by the whole tree of a stitching
// function: a stitching function that lists itself, or a wide tree of
// sub-functions, ends here instead of in a stack overflow or a long build.
struct TgtPDFunctionBudget {
  static constexpr int kMaxDepth = 8;
  static constexpr int64_t kMaxFunctions = 4096;
  static constexpr int64_t kMaxSamples = int64_t{1} << 24;

  int depth = 0;  // of the function being built; the top one is 0
  int64_t functionsLeft = kMaxFunctions;
  int64_t samplesLeft = kMaxSamples;
};

class TgtPDFunction : public TgtObject {
 public:
  // Kinds answered by GetType (not the PDF FunctionType).
  enum : uint8_t { ftIdentity = 0, ftSampled = 1, ftExponential = 2, ftStitching = 3, ftPostScript = 4 };

  // A function from a stream, a dictionary or the name Identity; nullptr
  // for anything else and for a function that is not OK. Raises nothing.
  static std::unique_ptr<TgtPDFunction> MakeFunction(TgtPDBaseObject* AFuncObj);
  // The same within the budget of an enclosing stitching function.
  static std::unique_ptr<TgtPDFunction> MakeFunction(TgtPDBaseObject* AFuncObj, TgtPDFunctionBudget& ABudget);

  // No real duplication: see each kind. The base gives nullptr.
  virtual std::unique_ptr<TgtPDFunction> Copy() const { return nullptr; }
  virtual uint8_t GetType() const { return ftIdentity; }
  // Reads the first FM inputs, writes the first FN outputs.
  virtual void Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const;
  virtual bool IsOk() const { return false; }

  int32_t GetInputSize() const { return FM; }
  int32_t GetOutputSize() const { return FN; }
  // 0 outside the inputs or outputs.
  double GetDomainMin(int32_t Index) const { return Pair(FDomain, FM, Index, 0); }
  double GetDomainMax(int32_t Index) const { return Pair(FDomain, FM, Index, 1); }
  double GetRangeMin(int32_t Index) const { return Pair(FRange, FN, Index, 0); }
  double GetRangeMax(int32_t Index) const { return Pair(FRange, FN, Index, 1); }
  bool HasRange() const { return FHasRange; }

  // Element 0 is AYmin + (Ax - AXmin) * (AYmax - AYmin) / (AXmax - AXmin),
  // or 0 when AXmax - AXmin is not greater than 0; the rest are 0.
  static TgtDoubleArray Interpolate(double Ax, double AXmin, double AXmax, double AYmin, double AYmax);
  // The value of an integer or real; false for anything else (nullptr too).
  static bool NumberValue(const TgtPDBaseObject* o, double& out);

 protected:
  using Pairs = std::array<std::array<double, 2>, 32>;

  // Domain (required) and Range (optional) of the dictionary; false when
  // either is malformed or has more than 32 pairs.
  bool Init(const TgtPDDictionary* ADict);
  // Element 0 of Interpolate.
  static double Lerp(double Ax, double AXmin, double AXmax, double AYmin, double AYmax);
  // Into [lo, hi]; a NaN becomes lo.
  static double ClampTo(double x, double lo, double hi);
  double ClampToDomain(int32_t i, double x) const { return ClampTo(x, FDomain[i][0], FDomain[i][1]); }

  int32_t FM = 0;
  int32_t FN = 0;
  Pairs FDomain{};
  Pairs FRange{};
  bool FHasRange = false;

 private:
  static double Pair(const Pairs& p, int32_t count, int32_t i, int which) {
    return i >= 0 && i < count ? p[static_cast<size_t>(i)][which] : 0;
  }
};

// FunctionType 0: a table of samples, interpolated between neighbours along
// every input (multilinear for several inputs).
class TgtPDSampledFunction : public TgtPDFunction {
 public:
  // Needs a stream; its decoded data is read once, here.
  TgtPDSampledFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict);
  TgtPDSampledFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict, TgtPDFunctionBudget& ABudget);

  uint8_t GetType() const override { return ftSampled; }
  void Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const override;
  bool IsOk() const override { return FOk; }

  int32_t GetSampleSize(int32_t Index) const;
  double GetEncodingMin(int32_t Index) const { return Index >= 0 && Index < FM ? FEncode[Index][0] : 0; }
  double GetEncodingMax(int32_t Index) const { return Index >= 0 && Index < FM ? FEncode[Index][1] : 0; }
  double GetDecodingMin(int32_t Index) const { return Index >= 0 && Index < FN ? FDecode[Index][0] : 0; }
  double GetDecodingMax(int32_t Index) const { return Index >= 0 && Index < FN ? FDecode[Index][1] : 0; }
  // The samples the data held, each scaled to 0..1; the ones the data lacked
  // (up to FNSamples) read as 0 and are not stored.
  TgtArrayOfDouble GetSamples() const;
  int64_t GetNSamples() const { return FNSamples; }

  // The widths PDF allows.
  static bool ValidBitsPerSample(int64_t bps);

 private:
  bool Build(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict, TgtPDFunctionBudget& ABudget);
  void ReadSamples(TgtPDStream& AStream, int32_t bps);
  double Sample(int64_t i) const {
    if (i >= FHave) return 0;
    const auto k = static_cast<size_t>(i);
    const uint32_t v = FBytes == 1 ? FSamples8[k] : FBytes == 2 ? FSamples16[k] : FSamples32[k];
    return static_cast<double>(v) * FScale;
  }

  std::array<int32_t, 32> FSampleSize{};
  Pairs FEncode{};
  Pairs FDecode{};
  std::array<int64_t, 32> FIdxMul{};
  // Kept as read, in the narrowest of the three that holds the width, and
  // scaled on use (the same doubles as scaling up front): a table of bytes
  // takes an eighth of the memory of doubles, and a page of shadings reads
  // tens of them.
  std::vector<uint8_t> FSamples8;
  std::vector<uint16_t> FSamples16;
  std::vector<uint32_t> FSamples32;
  int64_t FHave = 0;
  int32_t FBytes = 1;
  double FScale = 0;
  int64_t FNSamples = 0;
  bool FOk = false;
};

// FunctionType 2: C0 + x^N * (C1 - C0) per output, for one input.
class TgtPDExponentialFunction : public TgtPDFunction {
 public:
  TgtPDExponentialFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict);

  // A new empty function that is not OK.
  std::unique_ptr<TgtPDFunction> Copy() const override;
  uint8_t GetType() const override { return ftExponential; }
  // A NaN result (a negative x with a fractional N) becomes 0; a Range then
  // clamps every result, an infinite one (x = 0 with N < 0) included.
  void Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const override;
  bool IsOk() const override { return FOk; }

  const TgtDoubleArray& GetC0() const { return FC0; }
  const TgtDoubleArray& GetC1() const { return FC1; }
  double GetE() const { return FE; }

 private:
  TgtPDExponentialFunction() = default;
  bool Build(const TgtPDDictionary* ADict);
  // C0 or C1: false for a malformed array or a length Range contradicts.
  bool ReadC(const TgtPDDictionary* ADict, const char* AKey, TgtDoubleArray& AC, double ADefault);

  TgtDoubleArray FC0{};
  TgtDoubleArray FC1{};
  double FE = 0;
  bool FOk = false;
};

// FunctionType 3: one input split by Bounds among k sub-functions.
class TgtPDStitchingFunction : public TgtPDFunction {
 public:
  TgtPDStitchingFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict);
  TgtPDStitchingFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict,
                         TgtPDFunctionBudget& ABudget);

  // A new empty function that is not OK.
  std::unique_ptr<TgtPDFunction> Copy() const override;
  uint8_t GetType() const override { return ftStitching; }
  // The input is neither clamped nor checked against the Domain; an input
  // equal to a bound goes to the function below it.
  void Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const override;
  bool IsOk() const override { return FOk; }

  int32_t GetNoOfFunctions() const { return FK; }
  // nullptr outside 0..FK - 1.
  TgtPDFunction* GetFunc(int32_t Index) const;
  const TgtArrayOfDouble& GetBounds() const { return FBounds; }
  const TgtArrayOfDouble& GetEncode() const { return FEncode; }

 private:
  TgtPDStitchingFunction() = default;
  bool Build(const TgtPDDictionary* ADict, TgtPDFunctionBudget& ABudget);

  std::vector<std::unique_ptr<TgtPDFunction>> FFuncs;
  int32_t FK = 0;
  TgtArrayOfDouble FBounds;
  TgtArrayOfDouble FEncode;
  bool FOk = false;
};

// The name Identity: 32 inputs copied to 32 outputs.
class TgtPDIdentityFunction : public TgtPDFunction {
 public:
  TgtPDIdentityFunction();
  // The dictionary is not read.
  TgtPDIdentityFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict);

  std::unique_ptr<TgtPDFunction> Copy() const override { return std::make_unique<TgtPDIdentityFunction>(); }
  uint8_t GetType() const override { return ftIdentity; }
  void Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const override { AOutput = AInput; }
  bool IsOk() const override { return true; }
};

// FunctionType 4: recognised, never evaluated and never OK.
class TgtPDPostScriptFunction : public TgtPDFunction {
 public:
  TgtPDPostScriptFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict);

  uint8_t GetType() const override { return ftPostScript; }
  std::string GetCodeString() const { return {}; }
};

}  // namespace pdf
