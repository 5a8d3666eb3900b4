#include "pdf/content/function.h"

#include <cmath>
#include <exception>

#include "pdf/core/pd_stream.h"

namespace pdf {

namespace {

const TgtPDArray* ArrayOf(const TgtPDBaseObject* o) {
  return o && o->IsArray() ? static_cast<const TgtPDArray*>(o) : nullptr;
}

// Pairs of numbers from an array of at most 64 (an odd last element is
// checked but not kept); the pair count, or -1.
int32_t ReadPairs(const TgtPDArray& a, std::array<std::array<double, 2>, 32>& pairs) {
  const int32_t count = a.GetLength() / 2;
  if (count > 32) return -1;
  for (int32_t i = 0; i < a.GetLength(); ++i) {
    double v;
    if (!TgtPDFunction::NumberValue(a.Get(i), v)) return -1;
    if (i < 2 * count) pairs[static_cast<size_t>(i / 2)][static_cast<size_t>(i % 2)] = v;
  }
  return count;
}

}  // namespace

// ---- base ----

bool TgtPDFunction::NumberValue(const TgtPDBaseObject* o, double& out) {
  if (!o) return false;
  if (o->IsInteger()) {
    out = static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
    return true;
  }
  if (o->IsReal()) {
    out = static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
    return true;
  }
  return false;
}

void TgtPDFunction::Transform(const TgtDoubleArray&, TgtDoubleArray&) const {}

double TgtPDFunction::Lerp(double Ax, double AXmin, double AXmax, double AYmin, double AYmax) {
  const double span = AXmax - AXmin;
  if (!(span > 0)) return 0;
  return AYmin + (Ax - AXmin) * (AYmax - AYmin) / span;
}

TgtDoubleArray TgtPDFunction::Interpolate(double Ax, double AXmin, double AXmax, double AYmin, double AYmax) {
  TgtDoubleArray r{};
  r[0] = Lerp(Ax, AXmin, AXmax, AYmin, AYmax);
  return r;
}

double TgtPDFunction::ClampTo(double x, double lo, double hi) {
  if (!(x >= lo)) x = lo;
  if (x > hi) x = hi;
  return x;
}

bool TgtPDFunction::Init(const TgtPDDictionary* ADict) {
  FHasRange = false;
  FN = 0;
  const TgtPDArray* domain = ArrayOf(ADict->LookUp("Domain"));
  if (!domain) return false;
  const int32_t m = ReadPairs(*domain, FDomain);
  if (m < 0) return false;
  FM = m;
  const TgtPDArray* range = ArrayOf(ADict->LookUp("Range"));
  if (!range) return true;
  FHasRange = true;
  const int32_t n = ReadPairs(*range, FRange);
  if (n < 0) return false;
  FN = n;
  return true;
}

std::unique_ptr<TgtPDFunction> TgtPDFunction::MakeFunction(TgtPDBaseObject* AFuncObj) {
  TgtPDFunctionBudget budget;
  return MakeFunction(AFuncObj, budget);
}

std::unique_ptr<TgtPDFunction> TgtPDFunction::MakeFunction(TgtPDBaseObject* AFuncObj,
                                                            TgtPDFunctionBudget& ABudget) {
  if (!AFuncObj) return nullptr;
  if (AFuncObj->IsName("Identity")) return std::make_unique<TgtPDIdentityFunction>();
  const TgtPDDictionary* dict = nullptr;
  if (AFuncObj->IsStream())
    dict = static_cast<const TgtPDStream*>(AFuncObj)->GetDict();
  else if (AFuncObj->IsDict())
    dict = static_cast<const TgtPDDictionary*>(AFuncObj);
  if (!dict) return nullptr;
  if (ABudget.depth > TgtPDFunctionBudget::kMaxDepth || ABudget.functionsLeft <= 0) return nullptr;
  --ABudget.functionsLeft;
  const TgtPDBaseObject* type = dict->LookUp("FunctionType");
  if (!type || !type->IsInteger()) return nullptr;
  std::unique_ptr<TgtPDFunction> f;
  try {
    switch (static_cast<const TgtPDInteger*>(type)->GetValue()) {
      case 0: f = std::make_unique<TgtPDSampledFunction>(AFuncObj, dict, ABudget); break;
      case 2: f = std::make_unique<TgtPDExponentialFunction>(AFuncObj, dict); break;
      case 3: f = std::make_unique<TgtPDStitchingFunction>(AFuncObj, dict, ABudget); break;
      case 4: f = std::make_unique<TgtPDPostScriptFunction>(AFuncObj, dict); break;
      default: return nullptr;
    }
  } catch (const std::exception&) {
    // Damaged input (a reference the document cannot load, memory) makes
    // no function rather than an error for the page.
    return nullptr;
  }
  if (!f->IsOk()) return nullptr;
  return f;
}

// ---- exponential ----

TgtPDExponentialFunction::TgtPDExponentialFunction(TgtPDBaseObject*, const TgtPDDictionary* ADict) {
  FOk = ADict && Build(ADict);
}

bool TgtPDExponentialFunction::ReadC(const TgtPDDictionary* ADict, const char* AKey, TgtDoubleArray& AC,
                                     double ADefault) {
  const TgtPDArray* a = ArrayOf(ADict->LookUp(AKey));
  if (!a) {
    AC[0] = ADefault;
    return true;
  }
  if (a->GetLength() > 32) return false;
  for (int32_t i = 0; i < a->GetLength(); ++i)
    if (!NumberValue(a->Get(i), AC[static_cast<size_t>(i)])) return false;
  FN = a->GetLength();
  return true;
}

bool TgtPDExponentialFunction::Build(const TgtPDDictionary* ADict) {
  if (!Init(ADict) || FM != 1) return false;
  const int32_t rangeCount = FN;
  // An absent C0 means one output, which a Range must agree with; an absent
  // C1 needs one output whatever C0 said.
  const TgtPDArray* c0 = ArrayOf(ADict->LookUp("C0"));
  if (c0 ? FHasRange && c0->GetLength() != rangeCount : FHasRange && rangeCount != 1) return false;
  if (!c0) FN = 1;
  if (!ReadC(ADict, "C0", FC0, 0)) return false;
  const TgtPDArray* c1 = ArrayOf(ADict->LookUp("C1"));
  if (c1 ? FHasRange && c1->GetLength() != rangeCount : FN != 1) return false;
  if (!ReadC(ADict, "C1", FC1, 1)) return false;
  return NumberValue(ADict->LookUp("N"), FE);
}

std::unique_ptr<TgtPDFunction> TgtPDExponentialFunction::Copy() const {
  return std::unique_ptr<TgtPDFunction>(new TgtPDExponentialFunction());
}

void TgtPDExponentialFunction::Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const {
  const double p = std::pow(ClampToDomain(0, AInput[0]), FE);
  for (int32_t i = 0; i < FN; ++i) {
    double y = FC0[i] + p * (FC1[i] - FC0[i]);
    if (std::isnan(y)) y = 0;
    if (FHasRange) y = ClampTo(y, FRange[i][0], FRange[i][1]);
    AOutput[i] = y;
  }
}

// ---- stitching ----

TgtPDStitchingFunction::TgtPDStitchingFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict) {
  TgtPDFunctionBudget budget;
  FOk = AFunctObj && ADict && Build(ADict, budget);
}

TgtPDStitchingFunction::TgtPDStitchingFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict,
                                               TgtPDFunctionBudget& ABudget) {
  FOk = AFunctObj && ADict && Build(ADict, ABudget);
}

bool TgtPDStitchingFunction::Build(const TgtPDDictionary* ADict, TgtPDFunctionBudget& ABudget) {
  if (!Init(ADict) || FM != 1) return false;
  const TgtPDArray* funcs = ArrayOf(ADict->LookUp("Functions"));
  if (!funcs || funcs->GetLength() == 0) return false;
  const int32_t k = funcs->GetLength();
  {
    struct Deeper {
      int& d;
      explicit Deeper(int& depth) : d(++depth) {}
      ~Deeper() { --d; }
    } deeper(ABudget.depth);
    for (int32_t i = 0; i < k; ++i) {
      auto f = MakeFunction(funcs->Get(i), ABudget);
      if (!f) return false;
      FFuncs.push_back(std::move(f));
    }
  }
  FN = FFuncs[0]->GetOutputSize();
  for (size_t i = 1; i < FFuncs.size(); ++i)
    if (FFuncs[i]->GetInputSize() != 1 || FFuncs[i]->GetOutputSize() != FN) return false;

  const TgtPDBaseObject* boundsObj = ADict->LookUp("Bounds");
  if (boundsObj) {
    const TgtPDArray* bounds = ArrayOf(boundsObj);
    if (!bounds || bounds->GetLength() != k - 1) return false;
    FBounds.assign(static_cast<size_t>(k - 1), 0.0);
    for (int32_t i = 0; i < k - 1; ++i) {
      const TgtPDBaseObject* e = bounds->Get(i);
      if (e && !NumberValue(e, FBounds[static_cast<size_t>(i)])) return false;
    }
  } else if (k != 1) {
    return false;
  }

  const TgtPDArray* encode = ArrayOf(ADict->LookUp("Encode"));
  if (!encode || encode->GetLength() != 2 * k) return false;
  FEncode.assign(static_cast<size_t>(2 * k), 0.0);
  for (int32_t i = 0; i < 2 * k; ++i)
    if (!NumberValue(encode->Get(i), FEncode[static_cast<size_t>(i)])) return false;
  FK = k;
  return true;
}

std::unique_ptr<TgtPDFunction> TgtPDStitchingFunction::Copy() const {
  return std::unique_ptr<TgtPDFunction>(new TgtPDStitchingFunction());
}

TgtPDFunction* TgtPDStitchingFunction::GetFunc(int32_t Index) const {
  return Index >= 0 && Index < FK ? FFuncs[static_cast<size_t>(Index)].get() : nullptr;
}

void TgtPDStitchingFunction::Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const {
  if (!FOk) return;
  // One function too takes its input through Encode: reversing the output
  // instead ("Encode [1 0]") would turn a light ramp dark.
  const double x = AInput[0];
  int32_t i = 0;
  while (i < FK - 1 && !(x <= FBounds[static_cast<size_t>(i)])) ++i;
  const double low = i == 0 ? FDomain[0][0] : FBounds[static_cast<size_t>(i - 1)];
  const double high = i == FK - 1 ? FDomain[0][1] : FBounds[static_cast<size_t>(i)];
  TgtDoubleArray in = AInput;
  in[0] = Lerp(x, low, high, FEncode[static_cast<size_t>(2 * i)], FEncode[static_cast<size_t>(2 * i + 1)]);
  FFuncs[static_cast<size_t>(i)]->Transform(in, AOutput);
}

// ---- identity and PostScript ----

TgtPDIdentityFunction::TgtPDIdentityFunction() {
  FM = FN = 32;
  for (auto& d : FDomain) d = {0, 1};
}

TgtPDIdentityFunction::TgtPDIdentityFunction(TgtPDBaseObject*, const TgtPDDictionary*)
    : TgtPDIdentityFunction() {}

TgtPDPostScriptFunction::TgtPDPostScriptFunction(TgtPDBaseObject*, const TgtPDDictionary*) {}

}  // namespace pdf
