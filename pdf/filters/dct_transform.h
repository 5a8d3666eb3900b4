#pragma once
// The inverse DCT of the JPEG decoder: the fixed-point Loeffler-Ligtenberg-
// Moschytz transform, rows first, whose rounding every decoded sample
// depends on.
#include <cstddef>
#include <cstdint>

namespace pdf::dct {

// Blocks whose coefficients all lie within this bound (every block 8-bit
// data yields) go through 32-bit arithmetic; the others need 64 bits.
constexpr int32_t kNarrowLimit = 4096;

inline bool IsNarrow(int32_t v) { return static_cast<uint32_t>(v + kNarrowLimit) <= 2u * kNarrowLimit; }

// 64 dequantised coefficients (natural order) to 8 x 8
// samples, rows `stride` bytes apart. `narrow`: every coefficient passes
// IsNarrow; the result is the same either way.
void InverseDct(const int32_t* in, uint8_t* out, ptrdiff_t stride, bool narrow);
// The same without the processor's vector extensions.
void InverseDctPortable(const int32_t* in, uint8_t* out, ptrdiff_t stride, bool narrow);

// A block whose only coefficient is the DC term: every sample is this.
uint8_t DcSample(int32_t dc);

}  // namespace pdf::dct
