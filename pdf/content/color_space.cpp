#include "pdf/content/color_space.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/containers.h"
#include "pdf/core/pd_stream.h"
#include "platform/rtl/numbers.h"

namespace pdf {

TgtColorComp ClampComponent(TgtColorComp c) { return std::clamp<TgtColorComp>(c, 0, kColorOne); }

double ClampUnit(double x) { return x > 0 ? std::min(x, 1.0) : 0.0; }

TgtColorComp RealToComponent(double x) {
  constexpr double kLimit = 4503599627370496.0;  // 2^52
  const double v = x * 65536.0;
  if (std::isnan(v)) return 0;
  return static_cast<TgtColorComp>(std::clamp(v, -kLimit, kLimit));
}

namespace {

// Round(x + 0.5) with halves to even, then clamped: the gray formulas. The
// sum is limited first, since components set from outside may be far beyond
// what rounding can take, and the clamp would give the same answer.
TgtColorComp GrayOf(double weighted) {
  if (std::isnan(weighted)) return 0;
  return ClampComponent(rtl::Round(std::clamp(weighted, -2.0, 65538.0) + 0.5));
}

TgtColorComp WeightedGray(const TgtRGB& c, const std::array<double, 3>& w) {
  return GrayOf(w[0] * static_cast<double>(c.R) + w[1] * static_cast<double>(c.G) + w[2] * static_cast<double>(c.B));
}

void RGBToCMYK(TgtColorComp R, TgtColorComp G, TgtColorComp B, TgtCMYK& out) {
  const TgtColorComp c = ClampComponent(kColorOne - R), m = ClampComponent(kColorOne - G),
                     y = ClampComponent(kColorOne - B);
  const TgtColorComp k = std::min({c, m, y});
  out = {c - k, m - k, y - k, k};
}

bool Number(const TgtPDBaseObject* o, double& v) { return TgtPDFunction::NumberValue(o, v); }

// Exactly `n` numbers of an array into `out`; false (out untouched) otherwise.
template <size_t N>
bool ReadNumbers(const TgtPDBaseObject* o, std::array<double, N>& out, size_t n = N) {
  if (!o || !o->IsArray()) return false;
  const auto* a = static_cast<const TgtPDArray*>(o);
  if (a->GetLength() != static_cast<int32_t>(n)) return false;
  std::array<double, N> v{};
  for (size_t i = 0; i < n; ++i)
    if (!Number(a->Get(static_cast<int32_t>(i)), v[i])) return false;
  out = v;
  return true;
}

const char* NameOf(const TgtPDBaseObject* o) {
  return o && o->IsName() ? static_cast<const TgtPDName*>(o)->GetValue().c_str() : nullptr;
}

}  // namespace

// ---- base ---------------------------------------------------------------------

void TgtPDColorSpace::GetDefaultColor(TgtColor&) const {}

void TgtPDColorSpace::GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double) const {
  for (int32_t i = 0; i < GetNoOfComps() && i < 32; ++i) DecodeLow[i] = 0, DecodeRange[i] = 1;
}

// ---- the factory ----------------------------------------------------------------

struct ColorSpaceFactory {
  static std::unique_ptr<TgtPDColorSpace> Make(TgtPDBaseObject* o, std::string_view tag, int depth);
  static std::unique_ptr<TgtPDColorSpace> FromFamily(std::string_view family, const TgtPDArray* a, int depth);
  static void ReadPoints(const TgtPDDictionary* d, TgtCIEPoints& p);
  static std::unique_ptr<TgtPDColorSpace> CalGray(const TgtPDArray* a);
  static std::unique_ptr<TgtPDColorSpace> CalRGB(const TgtPDArray* a);
  static std::unique_ptr<TgtPDColorSpace> Lab(const TgtPDArray* a);
  static std::unique_ptr<TgtPDColorSpace> ICCBased(const TgtPDArray* a);
  static std::unique_ptr<TgtPDColorSpace> Indexed(const TgtPDArray* a, int depth);
  static void ReadLookup(TgtPDIndexedColorSpace& s, TgtPDBaseObject* lookup, size_t size);
  static std::unique_ptr<TgtPDColorSpace> Separation(const TgtPDArray* a, int depth);
  static std::unique_ptr<TgtPDColorSpace> DeviceN(const TgtPDArray* a, int depth);
  // The same class rebuilt from the space's object; nullptr without one.
  template <class T>
  static std::unique_ptr<TgtPDColorSpace> Rebuild(const T& s);
};

std::unique_ptr<TgtPDColorSpace> TgtPDColorSpace::MakeColorSpace(TgtPDBaseObject* ABaseObject,
                                                                 std::string_view ATagName) {
  return ColorSpaceFactory::Make(ABaseObject, ATagName, 0);
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::Make(TgtPDBaseObject* o, std::string_view tag, int depth) {
  if (!o || depth > TgtPDColorSpace::kMaxNesting) return nullptr;
  std::unique_ptr<TgtPDColorSpace> s;
  if (const char* name = NameOf(o)) {
    const std::string_view n = name;
    if (n == "DeviceGray" || n == "G") s = std::make_unique<TgtPDDeviceGrayColorSpace>();
    else if (n == "DeviceRGB" || n == "RGB") s = std::make_unique<TgtPDDeviceRGBColorSpace>();
    else if (n == "DeviceCMYK" || n == "CMYK") s = std::make_unique<TgtPDDeviceCMYKColorSpace>();
  } else if (o->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(o);
    if (const char* family = NameOf(a->Get(0))) s = FromFamily(family, a, depth);
  }
  if (s) {
    s->FBaseObject = o;
    s->FTagName = std::string(tag);
  }
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::FromFamily(std::string_view f, const TgtPDArray* a, int depth) {
  if (f == "DeviceGray" || f == "G") return std::make_unique<TgtPDDeviceGrayColorSpace>();
  if (f == "DeviceRGB" || f == "RGB") return std::make_unique<TgtPDDeviceRGBColorSpace>();
  if (f == "DeviceCMYK" || f == "CMYK") return std::make_unique<TgtPDDeviceCMYKColorSpace>();
  if (f == "CalRGB") return CalRGB(a);
  if (f == "CalGray") return CalGray(a);
  if (f == "Lab") return Lab(a);
  if (f == "ICCBased") return ICCBased(a);
  if (f == "Indexed" || f == "I") return Indexed(a, depth);
  if (f == "Separation") return Separation(a, depth);
  if (f == "DeviceN") return DeviceN(a, depth);
  if (f == "Pattern") return std::make_unique<TgtPDPatternColorSpace>();
  return nullptr;
}

void ColorSpaceFactory::ReadPoints(const TgtPDDictionary* d, TgtCIEPoints& p) {
  std::array<double, 3> v{1, 1, 1};
  const TgtPDBaseObject* white = d->LookUp("WhitePoint");
  if (white && !ReadNumbers(white, v)) v = {0, 0, 0};
  p.FWhiteX = v[0], p.FWhiteY = v[1], p.FWhiteZ = v[2];
  v = {0, 0, 0};
  ReadNumbers(d->LookUp("BlackPoint"), v);
  p.FBlackX = v[0], p.FBlackY = v[1], p.FBlackZ = v[2];
}

namespace {
const TgtPDDictionary* DictAt(const TgtPDArray* a, int32_t i) {
  const TgtPDBaseObject* o = a->Get(i);
  return o && o->IsDict() ? static_cast<const TgtPDDictionary*>(o) : nullptr;
}
}  // namespace

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::CalGray(const TgtPDArray* a) {
  auto s = std::make_unique<TgtPDCalGrayColorSpace>();
  if (const TgtPDDictionary* d = DictAt(a, 1)) {
    ReadPoints(d, s->FPoints);
    Number(d->LookUp("Gamma"), s->FGamma);
  }
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::CalRGB(const TgtPDArray* a) {
  auto s = std::make_unique<TgtPDCalRGBColorSpace>();
  if (const TgtPDDictionary* d = DictAt(a, 1)) {
    ReadPoints(d, s->FPoints);
    std::array<double, 3> g{1, 1, 1};
    ReadNumbers(d->LookUp("Gamma"), g);
    s->FGammaR = g[0], s->FGammaG = g[1], s->FGammaB = g[2];
    ReadNumbers(d->LookUp("Matrix"), s->FMatrix);
  }
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::Lab(const TgtPDArray* a) {
  auto s = std::make_unique<TgtPDLabColorSpace>();
  if (const TgtPDDictionary* d = DictAt(a, 1)) {
    ReadPoints(d, s->FPoints);
    std::array<double, 4> r{-100, 100, -100, 100};
    ReadNumbers(d->LookUp("Range"), r);
    s->FAMin = r[0], s->FAMax = r[1], s->FBMin = r[2], s->FBMax = r[3];
  }
  s->ComputeFactors();
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::ICCBased(const TgtPDArray* a) {
  auto s = std::make_unique<TgtPDICCBasedColorSpace>();
  TgtPDBaseObject* o = a->Get(1);
  if (!o || !o->IsStream()) return s;
  auto* stream = static_cast<TgtPDStream*>(o);
  s->FICCProfileStream = stream;
  const TgtPDDictionary* d = stream->GetDict();
  if (!d) return s;
  int32_t n = 0;
  if (const TgtPDBaseObject* N = d->LookUp("N")) {
    double v = 0;
    if (!Number(N, v)) return s;
    n = v >= 32 ? 32 : v > 0 ? static_cast<int32_t>(v) : 0;
  }
  s->FNoOfComps = n;
  // A device alternate by name; anything else falls back on N.
  const char* alt = NameOf(d->LookUp("Alternate"));
  const std::string_view altName = alt ? alt : "";
  if (altName == "DeviceGray" || (altName != "DeviceRGB" && altName != "DeviceCMYK" && n == 1))
    s->FAlt = std::make_unique<TgtPDDeviceGrayColorSpace>();
  else if (altName == "DeviceRGB" || (altName != "DeviceCMYK" && n == 3))
    s->FAlt = std::make_unique<TgtPDDeviceRGBColorSpace>();
  else if (altName == "DeviceCMYK" || n == 4)
    s->FAlt = std::make_unique<TgtPDDeviceCMYKColorSpace>();
  else
    return s;
  const TgtPDBaseObject* range = d->LookUp("Range");
  if (range && range->IsArray() && static_cast<const TgtPDArray*>(range)->GetLength() == 2 * n) {
    const auto* r = static_cast<const TgtPDArray*>(range);
    std::array<double, 64> v{};
    bool ok = true;
    for (int32_t i = 0; i < 2 * n && ok; ++i) ok = Number(r->Get(i), v[i]);
    for (int32_t i = 0; ok && i < n && i < 4; ++i) s->FRangeMin[i] = v[2 * i], s->FRangeMax[i] = v[2 * i + 1];
  }
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::Indexed(const TgtPDArray* a, int depth) {
  auto s = std::make_unique<TgtPDIndexedColorSpace>();
  if (a->GetLength() != 4) return s;
  s->FBase = Make(a->Get(1), "", depth + 1);
  if (!s->FBase) return s;
  const TgtPDBaseObject* hival = a->Get(2);
  if (!hival || !hival->IsInteger()) return s;
  const int64_t high = static_cast<const TgtPDInteger*>(hival)->GetValue();
  s->FIndexHigh = static_cast<int32_t>(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
  if (high < 0 || high > 255) return s;
  const size_t size = static_cast<size_t>(s->FBase->GetNoOfComps()) * static_cast<size_t>(high + 1);
  s->FLookup.assign(size, '\0');
  ReadLookup(*s, a->Get(3), size);
  return s;
}

void ColorSpaceFactory::ReadLookup(TgtPDIndexedColorSpace& s, TgtPDBaseObject* lookup, size_t size) {
  if (!lookup) return;
  if (lookup->IsStream()) {
    auto* stream = static_cast<TgtPDStream*>(lookup);
    try {
      stream->Reset();
      size_t got = 0;
      while (got < size) {
        const uint32_t n = stream->Read(reinterpret_cast<uint8_t*>(s.FLookup.data() + got),
                                        static_cast<uint32_t>(size - got));
        if (n == 0) break;
        got += n;
      }
    } catch (const std::exception&) {
      // Data that fails to decode leaves the rest of the table 0.
    }
    return;
  }
  if (!lookup->IsString()) return;
  const auto* str = static_cast<const TgtPDString*>(lookup);
  s.FIndexArray = str->GetString();
  const std::string& t = s.FIndexArray;
  if (!str->IsHexString()) {
    if (t.size() >= size) s.FLookup.assign(t.data(), size);
    return;
  }
  if (t.size() < 2 * size) return;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < size; ++i) {
    const int hi = digit(t[2 * i]), lo = digit(t[2 * i + 1]);
    s.FLookup[i] = static_cast<char>(hi < 0 || lo < 0 ? 0 : hi * 16 + lo);
  }
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::Separation(const TgtPDArray* a, int depth) {
  auto s = std::make_unique<TgtPDSeparationColorSpace>();
  if (a->GetLength() != 4) return s;
  const char* name = NameOf(a->Get(1));
  if (!name) return s;
  s->FName = name;
  s->FAlt = Make(a->Get(2), "", depth + 1);
  if (!s->FAlt) return s;
  s->FIsNonMarking = s->FName == "None";
  s->FFunc = TgtPDFunction::MakeFunction(a->Get(3));
  return s;
}

std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::DeviceN(const TgtPDArray* a, int depth) {
  auto s = std::make_unique<TgtPDDeviceNColorSpace>();
  if (a->GetLength() != 4 && a->GetLength() != 5) return s;
  const TgtPDBaseObject* names = a->Get(1);
  if (!names || !names->IsArray()) return s;
  const auto* list = static_cast<const TgtPDArray*>(names);
  s->FNoOfComps = std::min(list->GetLength(), 32);
  bool allNone = true;
  for (int32_t i = 0; i < s->FNoOfComps; ++i) {
    const char* n = NameOf(list->Get(i));
    if (!n) return s;
    s->FNames[i] = n;
    allNone = allNone && s->FNames[i] == "None";
  }
  s->FAlt = Make(a->Get(2), "", depth + 1);
  if (!s->FAlt) return s;
  s->FIsNonMarking = allNone;
  s->FFunc = TgtPDFunction::MakeFunction(a->Get(3));
  return s;
}

template <class T>
std::unique_ptr<TgtPDColorSpace> ColorSpaceFactory::Rebuild(const T& s) {
  std::unique_ptr<TgtPDColorSpace> c = Make(s.FBaseObject, s.FTagName, 0);
  if (c && dynamic_cast<T*>(c.get())) return c;
  auto fresh = std::make_unique<T>();
  fresh->FTagName = s.FTagName;
  return fresh;
}

// ---- gray -------------------------------------------------------------------------

void TgtPDDeviceGrayColorSpace::GetDefaultColor(TgtColor& Color) const { Color.Comps[0] = 0; }
void TgtPDDeviceGrayColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  GrayColor = ClampComponent(Color.Comps[0]);
}
void TgtPDDeviceGrayColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  const TgtColorComp g = ClampComponent(Color.Comps[0]);
  RGBColor = {g, g, g};
}
void TgtPDDeviceGrayColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  CMYKColor = {0, 0, 0, ClampComponent(kColorOne - Color.Comps[0])};
}
std::unique_ptr<TgtPDColorSpace> TgtPDDeviceGrayColorSpace::Copy() const {
  return ColorSpaceFactory::Rebuild(*this);
}

std::unique_ptr<TgtPDColorSpace> TgtPDCalGrayColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

// ---- RGB ---------------------------------------------------------------------------

void TgtPDDeviceRGBColorSpace::GetDefaultColor(TgtColor& Color) const {
  Color.Comps[0] = Color.Comps[1] = Color.Comps[2] = 0;
}
void TgtPDDeviceRGBColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  GrayColor = WeightedGray({Color.Comps[0], Color.Comps[1], Color.Comps[2]}, Weights());
}
void TgtPDDeviceRGBColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  RGBColor = {ClampComponent(Color.Comps[0]), ClampComponent(Color.Comps[1]), ClampComponent(Color.Comps[2])};
}
void TgtPDDeviceRGBColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  RGBToCMYK(Color.Comps[0], Color.Comps[1], Color.Comps[2], CMYKColor);
}
std::unique_ptr<TgtPDColorSpace> TgtPDDeviceRGBColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

std::unique_ptr<TgtPDColorSpace> TgtPDCalRGBColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

// ---- CMYK --------------------------------------------------------------------------

namespace {
// R, G, B of the corners of the CMYK cube, indexed by C·8 + M·4 + Y·2 + K.
constexpr double kCorners[16][3] = {
    {1, 1, 1},                {0.1373, 0.1216, 0.1255}, {1, 0.9490, 0},           {0.1098, 0.1020, 0},
    {0.9255, 0, 0.5490},      {0.1412, 0, 0},           {0.9294, 0.1098, 0.1412}, {0.1333, 0, 0},
    {0, 0.6784, 0.9373},      {0, 0.0588, 0.1412},      {0, 0.6510, 0.3137},      {0, 0.0745, 0},
    {0.1804, 0.1922, 0.5725}, {0, 0, 0.0078},           {0.2118, 0.2119, 0.2235}, {0, 0, 0}};
}  // namespace

void TgtPDDeviceCMYKColorSpace::GetDefaultColor(TgtColor& Color) const {
  Color.Comps[0] = Color.Comps[1] = Color.Comps[2] = 0;
  Color.Comps[3] = kColorOne;
}
void TgtPDDeviceCMYKColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  const auto v = [&](int i) { return static_cast<double>(Color.Comps[i]); };
  GrayColor = GrayOf((65536.0 - v(3)) - 0.3 * v(0) - 0.59 * v(1) - 0.11 * v(2));
}
void TgtPDDeviceCMYKColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  const double ink[4] = {ComponentToReal(Color.Comps[0]), ComponentToReal(Color.Comps[1]),
                         ComponentToReal(Color.Comps[2]), ComponentToReal(Color.Comps[3])};
  double sum[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double w = 1;
    for (int i = 0; i < 4; ++i) w *= (corner >> (3 - i)) & 1 ? ink[i] : 1 - ink[i];
    for (int ch = 0; ch < 3; ++ch) sum[ch] += w * kCorners[corner][ch];
  }
  RGBColor = {ClampComponent(RealToComponent(sum[0])), ClampComponent(RealToComponent(sum[1])),
              ClampComponent(RealToComponent(sum[2]))};
}
void TgtPDDeviceCMYKColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  CMYKColor = {ClampComponent(Color.Comps[0]), ClampComponent(Color.Comps[1]), ClampComponent(Color.Comps[2]),
               ClampComponent(Color.Comps[3])};
}
std::unique_ptr<TgtPDColorSpace> TgtPDDeviceCMYKColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

// ---- Lab ---------------------------------------------------------------------------

namespace {
constexpr double kT[3][3] = {
    {3.240449, -1.537136, -0.498531}, {-0.969265, 1.876011, 0.041556}, {0.055643, -0.204026, 1.057229}};
}  // namespace

void TgtPDLabColorSpace::ComputeFactors() {
  const double w[3] = {FPoints.FWhiteX, FPoints.FWhiteY, FPoints.FWhiteZ};
  double* k[3] = {&FKR, &FKG, &FKB};
  for (int row = 0; row < 3; ++row) {
    const double sum = kT[row][0] * w[0] + kT[row][1] * w[1] + kT[row][2] * w[2];
    *k[row] = sum != 0 ? 1 / sum : 0;
  }
}

void TgtPDLabColorSpace::GetDefaultColor(TgtColor& Color) const {
  const auto pick = [](double lo, double hi) { return lo > 0 ? lo : hi < 0 ? hi : 0.0; };
  Color.Comps[0] = 0;
  Color.Comps[1] = RealToComponent(pick(FAMin, FAMax));
  Color.Comps[2] = RealToComponent(pick(FBMin, FBMax));
}

void TgtPDLabColorSpace::GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange, double) const {
  DecodeLow[0] = 0, DecodeRange[0] = 100;
  DecodeLow[1] = FAMin, DecodeRange[1] = FAMax - FAMin;
  DecodeLow[2] = FBMin, DecodeRange[2] = FBMax - FBMin;
}

void TgtPDLabColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  const double L = ComponentToReal(Color.Comps[0]), a = ComponentToReal(Color.Comps[1]),
               b = ComponentToReal(Color.Comps[2]);
  const double t1 = (L + 16) / 116, t2 = t1 + a / 500, t3 = t1 - b / 200;
  const auto f = [](double t) { return t >= 6.0 / 29 ? t * t * t : (t - 4.0 / 29) * 108.0 / 841; };
  const double xyz[3] = {f(t2) * FPoints.FWhiteX, f(t1) * FPoints.FWhiteY, f(t3) * FPoints.FWhiteZ};
  const double k[3] = {FKR, FKG, FKB};
  TgtColorComp out[3];
  for (int row = 0; row < 3; ++row) {
    const double v = kT[row][0] * xyz[0] + kT[row][1] * xyz[1] + kT[row][2] * xyz[2];
    out[row] = RealToComponent(std::sqrt(ClampUnit(v * k[row])));
  }
  RGBColor = {out[0], out[1], out[2]};
}

void TgtPDLabColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  TgtRGB rgb;
  GetRGB(Color, rgb);
  GrayColor = WeightedGray(rgb, {0.299, 0.587, 0.114});
}

void TgtPDLabColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  TgtRGB rgb;
  GetRGB(Color, rgb);
  RGBToCMYK(rgb.R, rgb.G, rgb.B, CMYKColor);
}

std::unique_ptr<TgtPDColorSpace> TgtPDLabColorSpace::Copy() const {
  auto c = std::make_unique<TgtPDLabColorSpace>();
  c->FBaseObject = FBaseObject;
  c->FTagName = FTagName;
  c->FPoints = FPoints;
  c->FAMin = FAMin, c->FAMax = FAMax, c->FBMin = FBMin, c->FBMax = FBMax;
  c->FKR = FKR, c->FKG = FKG, c->FKB = FKB;
  return c;
}

// ---- ICCBased ----------------------------------------------------------------------

void TgtPDICCBasedColorSpace::GetDefaultColor(TgtColor& Color) const {
  for (int32_t i = 0; i < FNoOfComps; ++i) {
    const double lo = GetRangeMin(i), hi = GetRangeMax(i);
    Color.Comps[i] = lo > 0 ? RealToComponent(lo) : hi < 0 ? RealToComponent(hi) : 0;
  }
}

void TgtPDICCBasedColorSpace::GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange,
                                               double MaxImgPixel) const {
  if (FAlt) FAlt->GetDefaultRanges(DecodeLow, DecodeRange, MaxImgPixel);
  else TgtPDColorSpace::GetDefaultRanges(DecodeLow, DecodeRange, MaxImgPixel);
}

void TgtPDICCBasedColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  if (FAlt) FAlt->GetGray(Color, GrayColor);
}
void TgtPDICCBasedColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  if (FAlt) FAlt->GetRGB(Color, RGBColor);
}
void TgtPDICCBasedColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  if (FAlt) FAlt->GetCMYK(Color, CMYKColor);
}
std::unique_ptr<TgtPDColorSpace> TgtPDICCBasedColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

// ---- Indexed -----------------------------------------------------------------------

void TgtPDIndexedColorSpace::GetDefaultColor(TgtColor& Color) const { Color.Comps[0] = 0; }

void TgtPDIndexedColorSpace::GetDefaultRanges(TgtDoubleArray& DecodeLow, TgtDoubleArray& DecodeRange,
                                              double MaxImgPixel) const {
  DecodeLow[0] = 0;
  DecodeRange[0] = MaxImgPixel;
}

TgtColor TgtPDIndexedColorSpace::MapToBase(const TgtColor& Color) const {
  TgtColor out;
  if (!FBase) return out;
  const double x = ComponentToReal(Color.Comps[0]) + 0.5;
  const int64_t k = x <= 0 ? 0 : x >= FIndexHigh ? FIndexHigh : static_cast<int64_t>(x);
  TgtDoubleArray low{}, range{};
  FBase->GetDefaultRanges(low, range, FIndexHigh);
  const int32_t n = std::min(FBase->GetNoOfComps(), 32);
  for (int32_t j = 0; j < n; ++j) {
    const size_t at = static_cast<size_t>(n * k + j);
    const double byte = at < FLookup.size() ? static_cast<uint8_t>(FLookup[at]) : 0;
    out.Comps[j] = RealToComponent(low[j] + byte / 255 * range[j]);
  }
  return out;
}

void TgtPDIndexedColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  if (FBase) FBase->GetGray(MapToBase(Color), GrayColor);
}
void TgtPDIndexedColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  if (FBase) FBase->GetRGB(MapToBase(Color), RGBColor);
}
void TgtPDIndexedColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  if (FBase) FBase->GetCMYK(MapToBase(Color), CMYKColor);
}
std::unique_ptr<TgtPDColorSpace> TgtPDIndexedColorSpace::Copy() const {
  auto c = ColorSpaceFactory::Rebuild(*this);
  auto* indexed = static_cast<TgtPDIndexedColorSpace*>(c.get());
  if (indexed->FLookup.size() == FLookup.size()) indexed->FLookup = FLookup;
  return c;
}

// ---- Separation --------------------------------------------------------------------

void TgtPDSeparationColorSpace::GetDefaultColor(TgtColor& Color) const {
  const bool process = FName == "Black" || FName == "Cyan" || FName == "Magenta" || FName == "Yellow";
  if (!FFunc && process && FAlt && FAlt->GetMode() == csDeviceCMYK) FAlt->GetDefaultColor(Color);
  else Color.Comps[0] = kColorOne;
}

TgtColor TgtPDSeparationColorSpace::AltColor(const TgtColor& Color) const {
  TgtDoubleArray in{}, out{};
  in[0] = ComponentToReal(Color.Comps[0]);
  FFunc->Transform(in, out);
  TgtColor alt;
  for (int32_t k = 0; k < FAlt->GetNoOfComps() && k < 32; ++k) alt.Comps[k] = RealToComponent(out[k]);
  return alt;
}

void TgtPDSeparationColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  if (FAlt) FAlt->GetGray(FFunc ? AltColor(Color) : TgtColor{}, GrayColor);
}
void TgtPDSeparationColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  if (!FAlt) {
    RGBColor = {};
    return;
  }
  if (FFunc) return FAlt->GetRGB(AltColor(Color), RGBColor);
  TgtColor alt;
  FAlt->GetDefaultColor(alt);
  if (FName == "Black") alt.Comps[3] = Color.Comps[0];
  FAlt->GetRGB(alt, RGBColor);
}
void TgtPDSeparationColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  if (FAlt) FAlt->GetCMYK(FFunc ? AltColor(Color) : TgtColor{}, CMYKColor);
}
std::unique_ptr<TgtPDColorSpace> TgtPDSeparationColorSpace::Copy() const {
  return ColorSpaceFactory::Rebuild(*this);
}

// ---- DeviceN -----------------------------------------------------------------------

void TgtPDDeviceNColorSpace::GetDefaultColor(TgtColor& Color) const {
  for (int32_t i = 0; i < FNoOfComps; ++i) Color.Comps[i] = kColorOne;
}

std::string TgtPDDeviceNColorSpace::GetColorantName(int32_t Index) const {
  return Index >= 0 && Index < FNoOfComps ? FNames[Index] : std::string();
}

TgtColor TgtPDDeviceNColorSpace::AltColor(const TgtColor& Color) const {
  TgtDoubleArray in{}, out{};
  for (int32_t i = 0; i < FNoOfComps; ++i) in[i] = ComponentToReal(Color.Comps[i]);
  FFunc->Transform(in, out);
  TgtColor alt;
  for (int32_t k = 0; k < FAlt->GetNoOfComps() && k < 32; ++k) alt.Comps[k] = RealToComponent(out[k]);
  return alt;
}

void TgtPDDeviceNColorSpace::GetGray(TgtColor Color, TgtColorComp& GrayColor) const {
  if (FAlt) FAlt->GetGray(FFunc ? AltColor(Color) : TgtColor{}, GrayColor);
}
void TgtPDDeviceNColorSpace::GetRGB(TgtColor Color, TgtRGB& RGBColor) const {
  if (!FAlt) return;
  if (FFunc) return FAlt->GetRGB(AltColor(Color), RGBColor);
  if (FNoOfComps != 1 || FAlt->GetNoOfComps() != 4) return;
  TgtColor alt;
  alt.Comps[3] = Color.Comps[0];
  FAlt->GetRGB(alt, RGBColor);
}
void TgtPDDeviceNColorSpace::GetCMYK(TgtColor Color, TgtCMYK& CMYKColor) const {
  if (FAlt) FAlt->GetCMYK(FFunc ? AltColor(Color) : TgtColor{}, CMYKColor);
}
std::unique_ptr<TgtPDColorSpace> TgtPDDeviceNColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

// ---- Pattern -----------------------------------------------------------------------

void TgtPDPatternColorSpace::GetGray(TgtColor, TgtColorComp& GrayColor) const { GrayColor = 0; }
void TgtPDPatternColorSpace::GetRGB(TgtColor, TgtRGB& RGBColor) const { RGBColor = {}; }
void TgtPDPatternColorSpace::GetCMYK(TgtColor, TgtCMYK& CMYKColor) const { CMYKColor = {0, 0, 0, kColorOne}; }
std::unique_ptr<TgtPDColorSpace> TgtPDPatternColorSpace::Copy() const { return ColorSpaceFactory::Rebuild(*this); }

}  // namespace pdf
