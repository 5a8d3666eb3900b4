#include "pdf/content/image_color_map.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/containers.h"

namespace pdf {

namespace {
// The value of the last entry whose key is exactly `key`: /CA and /ca are
// different entries, so the dictionary's case-folding fallback must not
// answer one for the other.
TgtPDBaseObject* ExactLookUp(const TgtPDDictionary* d, std::string_view key) {
  if (!d) return nullptr;
  for (int32_t i = d->GetLength() - 1; i >= 0; --i)
    if (d->GetKey(i) == key) return d->GetValue(i);
  return nullptr;
}
}  // namespace

TgtPDImageColorMap::TgtPDImageColorMap(int32_t aBits, const TgtPDBaseObject* aDecodeArray,
                                       TgtPDColorSpace* aColorSpace)
    : FBits(aBits == -1 ? 1 : aBits), FColorSpace(aColorSpace) {
  // Each row holds 2^bits entries: only the widths PDF allows are built.
  if (!ValidBits(FBits)) return;
  if (!ReadDecode(aDecodeArray)) return;
  FOk = true;
  if (FColorSpace && FColorSpace->GetMode() == csIndexed) {
    const auto& cs = static_cast<const TgtPDIndexedColorSpace&>(*FColorSpace);
    if (cs.GetBase()) {
      BuildIndexed(cs);
      return;
    }
  }
  if (FColorSpace && FColorSpace->GetMode() == csSeparation) {
    const auto& cs = static_cast<const TgtPDSeparationColorSpace&>(*FColorSpace);
    if (cs.GetAlt()) {
      BuildSeparation(cs);
      return;
    }
  }
  BuildDirect();
}

bool TgtPDImageColorMap::ReadDecode(const TgtPDBaseObject* aDecodeArray) {
  const int32_t comps = FColorSpace ? std::min(FColorSpace->GetNoOfComps(), 32) : 1;
  const double maxPixel = std::ldexp(1.0, FBits) - 1;
  if (!aDecodeArray) {
    FNComps = comps;
    if (FColorSpace) FColorSpace->GetDefaultRanges(FDecodeLow, FDecodeRange, maxPixel);
    else FDecodeLow[0] = 0, FDecodeRange[0] = 1;
    return true;
  }
  if (!aDecodeArray->IsArray()) return false;
  const auto* a = static_cast<const TgtPDArray*>(aDecodeArray);
  if (a->GetLength() / 2 != comps) return false;
  FNComps = comps;
  for (int32_t i = 0; i < comps; ++i) {
    double lo = 0, hi = 0;
    TgtPDFunction::NumberValue(a->Get(2 * i), lo);
    TgtPDFunction::NumberValue(a->Get(2 * i + 1), hi);
    FDecodeLow[i] = lo;
    FDecodeRange[i] = hi - lo;
  }
  return true;
}

void TgtPDImageColorMap::BuildIndexed(const TgtPDIndexedColorSpace& cs) {
  FColorSpace2 = cs.GetBase();
  FNComps2 = std::min(FColorSpace2->GetNoOfComps(), 32);
  const int32_t hival = cs.GetIndexHigh();
  TgtDoubleArray low2{}, range2{};
  FColorSpace2->GetDefaultRanges(low2, range2, hival);
  const int32_t maxPixel = (1 << FBits) - 1;
  const std::string& lookup = cs.GetLookup();
  FLookUp.assign(static_cast<size_t>(FNComps2), std::vector<TgtColorComp>(static_cast<size_t>(maxPixel) + 1));
  for (int32_t i = 0; i <= maxPixel; ++i) {
    const double x = i * FDecodeRange[0] / maxPixel + FDecodeLow[0] + 0.5;
    const int64_t index = x <= 0 ? 0 : x >= hival ? hival : static_cast<int64_t>(x);
    for (int32_t k = 0; k < FNComps2; ++k) {
      const size_t at = static_cast<size_t>(FNComps2 * index + k);
      const double byte = at < lookup.size() ? static_cast<uint8_t>(lookup[at]) : 0;
      FLookUp[k][i] = RealToComponent(byte / 255 * range2[k] + low2[k]);
    }
  }
}

void TgtPDImageColorMap::BuildSeparation(const TgtPDSeparationColorSpace& cs) {
  FColorSpace2 = cs.GetAlt();
  FNComps2 = std::min(FColorSpace2->GetNoOfComps(), 32);
  const int32_t maxPixel = (1 << FBits) - 1;
  FLookUp.assign(static_cast<size_t>(FNComps2), std::vector<TgtColorComp>(static_cast<size_t>(maxPixel) + 1));
  for (int32_t i = 0; i <= maxPixel; ++i) {
    TgtDoubleArray in{}, out{};
    in[0] = i * FDecodeRange[0] / maxPixel + FDecodeLow[0];
    if (cs.GetFunction()) cs.GetFunction()->Transform(in, out);
    for (int32_t k = 0; k < FNComps2; ++k) FLookUp[k][i] = RealToComponent(out[k]);
  }
}

void TgtPDImageColorMap::BuildDirect() {
  const int32_t maxPixel = (1 << FBits) - 1;
  FLookUp.assign(static_cast<size_t>(FNComps), std::vector<TgtColorComp>(static_cast<size_t>(maxPixel) + 1));
  for (int32_t k = 0; k < FNComps; ++k)
    for (int32_t i = 0; i <= maxPixel; ++i)
      FLookUp[k][i] = RealToComponent(i * FDecodeRange[k] / maxPixel + FDecodeLow[k]);
}

const TgtPDColorSpace* TgtPDImageColorMap::Lookup(std::span<const uint8_t> X, int32_t CurrentIndex,
                                                  TgtColor& c) const {
  const auto sample = [&](int64_t at) -> size_t {
    return at >= 0 && static_cast<size_t>(at) < X.size() ? X[static_cast<size_t>(at)] : 0;
  };
  const auto entry = [&](int32_t k, size_t s) -> TgtColorComp {
    return s < FLookUp[k].size() ? FLookUp[k][s] : 0;
  };
  if (FColorSpace2) {
    const size_t s = sample(CurrentIndex);
    for (int32_t k = 0; k < FNComps2; ++k) c.Comps[k] = entry(k, s);
    return FColorSpace2;
  }
  for (int32_t k = 0; k < FNComps; ++k) c.Comps[k] = entry(k, sample(int64_t{CurrentIndex} + k));
  return FColorSpace;
}

void TgtPDImageColorMap::GetGray(std::span<const uint8_t> X, int32_t CurrentIndex, TgtColorComp& Gray) const {
  if (!FOk) return;
  TgtColor c;
  if (const TgtPDColorSpace* cs = Lookup(X, CurrentIndex, c)) cs->GetGray(c, Gray);
  else Gray = c.Comps[0];
}

void TgtPDImageColorMap::GetRGB(std::span<const uint8_t> X, int32_t CurrentIndex, TgtRGB& RGB) const {
  if (!FOk) return;
  TgtColor c;
  if (const TgtPDColorSpace* cs = Lookup(X, CurrentIndex, c)) cs->GetRGB(c, RGB);
}

void TgtPDImageColorMap::GetCMYK(std::span<const uint8_t> X, int32_t CurrentIndex, TgtCMYK& CMYK) const {
  if (!FOk) return;
  TgtColor c;
  if (const TgtPDColorSpace* cs = Lookup(X, CurrentIndex, c)) cs->GetCMYK(c, CMYK);
}

void TgtPDImageColorMap::GetColor(std::span<const uint8_t> X, TgtColor& Color) const {
  if (!FOk) return;
  const double maxPixel = std::ldexp(1.0, FBits) - 1;
  for (int32_t i = 0; i < FNComps; ++i) {
    const double x = static_cast<size_t>(i) < X.size() ? X[static_cast<size_t>(i)] : 0;
    Color.Comps[i] = RealToComponent(x * FDecodeRange[i] / maxPixel + FDecodeLow[i]);
  }
}

// ---- extended graphics state -------------------------------------------------------

TgtPDGState::TgtPDGState(TgtObject* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject,
                         std::string ATag)
    : FTag(std::move(ATag)) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDDictionary* TgtPDGState::Dict() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

long double TgtPDGState::ReadAlpha(const char* key, long double& field) {
  if (field != -1) return field;
  const TgtPDBaseObject* o = ExactLookUp(Dict(), key);
  if (o && o->IsInteger()) field = static_cast<long double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  else if (o && o->IsReal()) field = static_cast<const TgtPDReal*>(o)->GetValue();
  return field;
}

long double TgtPDGState::StrokeAlpha() { return ReadAlpha("CA", FStrokeAlpha); }
long double TgtPDGState::NonStrokeAlpha() { return ReadAlpha("ca", FNonStrokeAlpha); }

TgtPDDictionary* TgtPDGState::SMask() {
  if (FSMask) return FSMask;
  TgtPDBaseObject* o = ExactLookUp(Dict(), "SMask");
  if (o && o->IsDict()) FSMask = static_cast<TgtPDDictionary*>(o);
  return FSMask;
}

}  // namespace pdf
