// FunctionType 0. The sample table is bounded before anything is allocated:
// only the widths PDF allows, at most TgtPDFunctionBudget::kMaxSamples values,
// and only the samples the data really holds are stored.
#include <algorithm>
#include <cmath>
#include <exception>

#include "pdf/content/function.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"

namespace pdf {

namespace {

// Encode or Decode: an array of exactly 2 * count numbers fills the pairs;
// another length, or another object, leaves them as they are (the caller
// set (0, 0) or, for an absent entry, the default). False for a non-number
// element.
bool ReadCodingPairs(const TgtPDBaseObject* o, int32_t count, std::array<std::array<double, 2>, 32>& pairs) {
  if (!o || !o->IsArray()) return true;
  const auto& a = static_cast<const TgtPDArray&>(*o);
  if (a.GetLength() != 2 * count) return true;
  for (int32_t i = 0; i < 2 * count; ++i)
    if (!TgtPDFunction::NumberValue(a.Get(i), pairs[static_cast<size_t>(i / 2)][static_cast<size_t>(i % 2)]))
      return false;
  return true;
}

}  // namespace

bool TgtPDSampledFunction::ValidBitsPerSample(int64_t bps) {
  switch (bps) {
    case 1: case 2: case 4: case 8: case 12: case 16: case 24: case 32: return true;
    default: return false;
  }
}

TgtPDSampledFunction::TgtPDSampledFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict) {
  TgtPDFunctionBudget budget;
  FOk = Build(AFunctObj, ADict, budget);
}

TgtPDSampledFunction::TgtPDSampledFunction(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict,
                                           TgtPDFunctionBudget& ABudget) {
  FOk = Build(AFunctObj, ADict, ABudget);
}

int32_t TgtPDSampledFunction::GetSampleSize(int32_t Index) const {
  return Index >= 0 && Index < FM ? FSampleSize[static_cast<size_t>(Index)] : 0;
}

bool TgtPDSampledFunction::Build(TgtPDBaseObject* AFunctObj, const TgtPDDictionary* ADict,
                                 TgtPDFunctionBudget& ABudget) {
  if (!AFunctObj || !ADict || !AFunctObj->IsStream()) return false;
  if (!Init(ADict) || !FHasRange || FM > 16) return false;

  const TgtPDBaseObject* sizeObj = ADict->LookUp("Size");
  if (!sizeObj || !sizeObj->IsArray()) return false;
  const auto& size = static_cast<const TgtPDArray&>(*sizeObj);
  if (size.GetLength() != FM) return false;
  // The table's length, checked against the budget before it can overflow.
  int64_t count = FN;
  for (int32_t i = 0; i < FM; ++i) {
    const TgtPDBaseObject* e = size.Get(i);
    if (!e || !e->IsInteger()) return false;
    const int64_t s = static_cast<const TgtPDInteger*>(e)->GetValue();
    if (s < 1 || s > ABudget.samplesLeft) return false;
    FSampleSize[static_cast<size_t>(i)] = static_cast<int32_t>(s);
    FIdxMul[static_cast<size_t>(i)] = i == 0 ? FN : FIdxMul[static_cast<size_t>(i - 1)] * FSampleSize[i - 1];
    count *= s;
    if (count > ABudget.samplesLeft) return false;
  }

  const TgtPDBaseObject* bpsObj = ADict->LookUp("BitsPerSample");
  if (!bpsObj || !bpsObj->IsInteger()) return false;
  const int64_t bps = static_cast<const TgtPDInteger*>(bpsObj)->GetValue();
  if (!ValidBitsPerSample(bps)) return false;

  // Absent, Encode maps each input onto all its samples and Decode is the
  // Range.
  const TgtPDBaseObject* encode = ADict->LookUp("Encode");
  if (!encode)
    for (int32_t i = 0; i < FM; ++i) FEncode[static_cast<size_t>(i)] = {0, FSampleSize[static_cast<size_t>(i)] - 1.0};
  if (!ReadCodingPairs(encode, FM, FEncode)) return false;
  const TgtPDBaseObject* decode = ADict->LookUp("Decode");
  if (!decode) FDecode = FRange;
  if (!ReadCodingPairs(decode, FN, FDecode)) return false;

  ABudget.samplesLeft -= count;
  FNSamples = count;
  ReadSamples(*static_cast<TgtPDStream*>(AFunctObj), static_cast<int32_t>(bps));
  return true;
}

void TgtPDSampledFunction::ReadSamples(TgtPDStream& AStream, int32_t bps) {
  FScale = 1.0 / (std::ldexp(1.0, bps) - 1.0);
  FBytes = bps <= 8 ? 1 : bps <= 16 ? 2 : 4;
  FSamples8.clear(), FSamples16.clear(), FSamples32.clear();
  FHave = 0;
  // Reserved as the data comes, so a short stream claiming a large table
  // costs only what it holds.
  const auto first = static_cast<size_t>(std::min<int64_t>(FNSamples, 1 << 16));
  if (FBytes == 1) FSamples8.reserve(first);
  else if (FBytes == 2) FSamples16.reserve(first);
  else FSamples32.reserve(first);
  try {
    AStream.Reset();
    uint8_t buf[4096];
    uint32_t have = 0, at = 0;
    auto next = [&]() -> int {
      if (at == have) {
        have = AStream.Read(buf, sizeof buf);
        at = 0;
        if (have == 0) return -1;
      }
      return buf[at++];
    };
    uint64_t bits = 0;
    int held = 0;
    const int bytes = bps % 8 == 0 ? bps / 8 : 0;
    while (FHave < FNSamples) {
      uint64_t v = 0;
      if (bytes == 1 || bytes == 2 || bytes == 4) {
        // Whole bytes, high first.
        int b = 0;
        for (int k = 0; k < bytes && (b = next()) >= 0; ++k) v = v << 8 | static_cast<uint64_t>(b);
        if (b < 0) break;
      } else {
        // The bit buffer: bytes shifted in below the bits held, the value
        // taken from the top.
        int b = 0;
        while (held < bps && (b = next()) >= 0) {
          bits = bits << 8 | static_cast<uint64_t>(b);
          held += 8;
        }
        if (held < bps) break;
        held -= bps;
        v = bits >> held & ((uint64_t{1} << bps) - 1);
        bits &= (uint64_t{1} << held) - 1;
      }
      if (FBytes == 1) FSamples8.push_back(static_cast<uint8_t>(v));
      else if (FBytes == 2) FSamples16.push_back(static_cast<uint16_t>(v));
      else FSamples32.push_back(static_cast<uint32_t>(v));
      ++FHave;
    }
  } catch (const std::exception&) {
    // Data that fails to decode ends the table there; the rest reads as 0.
  }
  // The stream object outlives the function; its decoders need not keep
  // their work buffers with it.
  ReleaseDecodeBuffers(AStream.GetStream());
  try {
    AStream.Close();
  } catch (const std::exception&) {
  }
}

TgtArrayOfDouble TgtPDSampledFunction::GetSamples() const {
  TgtArrayOfDouble out(static_cast<size_t>(FHave));
  for (int64_t i = 0; i < FHave; ++i) out[static_cast<size_t>(i)] = Sample(i);
  return out;
}

void TgtPDSampledFunction::Transform(const TgtDoubleArray& AInput, TgtDoubleArray& AOutput) const {
  if (!FOk) return;
  // Per input: the sample index below the encoded value and the weight of
  // the one above (0 on the last sample or exactly on an index).
  std::array<double, 16> frac{};
  std::array<int32_t, 16> moving{};  // the inputs that fall between two samples
  int32_t nMoving = 0;
  int64_t base = 0;
  for (int32_t i = 0; i < FM; ++i) {
    const double x = ClampToDomain(i, AInput[static_cast<size_t>(i)]);
    const double e = ClampTo(Lerp(x, FDomain[i][0], FDomain[i][1], FEncode[i][0], FEncode[i][1]), 0,
                             FSampleSize[static_cast<size_t>(i)] - 1.0);
    const auto i0 = static_cast<int64_t>(e);
    frac[static_cast<size_t>(i)] = e - static_cast<double>(i0);
    base += i0 * FIdxMul[static_cast<size_t>(i)];
    if (e > static_cast<double>(i0)) moving[static_cast<size_t>(nMoving++)] = i;
  }
  for (int32_t j = 0; j < FN; ++j) {
    // Every corner of the cell spanned by the moving inputs, weighted.
    double s = 0;
    for (uint32_t corner = 0; corner < (1u << nMoving); ++corner) {
      double w = 1;
      int64_t idx = base + j;
      for (int32_t k = 0; k < nMoving; ++k) {
        const auto in = static_cast<size_t>(moving[static_cast<size_t>(k)]);
        if (corner >> k & 1) {
          w *= frac[in];
          idx += FIdxMul[in];
        } else {
          w *= 1 - frac[in];
        }
      }
      s += w * Sample(idx);
    }
    const double y = Lerp(s, 0, 1, FDecode[j][0], FDecode[j][1]);
    AOutput[static_cast<size_t>(j)] = ClampTo(y, FRange[j][0], FRange[j][1]);
  }
}

}  // namespace pdf
