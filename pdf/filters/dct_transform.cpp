#include "pdf/filters/dct_transform.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pdf::dct {

namespace {

// Fixed-point factors, times 4096.
constexpr int32_t kSqrt2 = 5793, kSqrt1d2 = 2896;
constexpr int32_t kCos6 = 1567, kSin6 = 3784;  // 3 pi / 8
constexpr int32_t kCos1 = 4017, kSin1 = 799;   // pi / 16
constexpr int32_t kCos3 = 3406, kSin3 = 2276;  // 3 pi / 16

template <class T>
inline uint8_t Clip(T v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

template <class T>
inline uint8_t Sample(T v) {
  return Clip<T>(((v + 8) >> 4) + 128);
}

// One pass over 8 values `step` apart. The row pass keeps 4 more
// fractional bits than the column pass, which rounds to its own scale.
// HighZero: the last four inputs are zero, which the arithmetic below then
// folds away without changing a result.
template <class T, bool Row, bool HighZero>
inline void Pass(const T* in, int step, T* o, int ostep) {
  constexpr int kShift = Row ? 8 : 12;
  constexpr T kRound = T{1} << (kShift - 1);
  const T x0 = in[0], x1 = in[step], x2 = in[2 * step], x3 = in[3 * step];
  const T x4 = HighZero ? 0 : in[4 * step], x5 = HighZero ? 0 : in[5 * step];
  const T x6 = HighZero ? 0 : in[6 * step], x7 = HighZero ? 0 : in[7 * step];
  T v0 = (kSqrt2 * x0 + kRound) >> kShift;
  T v1 = (kSqrt2 * x4 + kRound) >> kShift;
  T v2 = x2;
  T v3 = x6;
  T v4 = (kSqrt1d2 * (x1 - x7) + kRound) >> kShift;
  T v7 = (kSqrt1d2 * (x1 + x7) + kRound) >> kShift;
  T v5 = Row ? x3 * 16 : x3;
  T v6 = Row ? x5 * 16 : x5;
  T t;
  // stage 3
  t = (v0 - v1 + 1) >> 1;
  v0 = (v0 + v1 + 1) >> 1;
  v1 = t;
  t = (v2 * kSin6 + v3 * kCos6 + kRound) >> kShift;
  v2 = (v2 * kCos6 - v3 * kSin6 + kRound) >> kShift;
  v3 = t;
  t = (v4 - v6 + 1) >> 1;
  v4 = (v4 + v6 + 1) >> 1;
  v6 = t;
  t = (v7 + v5 + 1) >> 1;
  v5 = (v7 - v5 + 1) >> 1;
  v7 = t;
  // stage 2
  t = (v0 - v3 + 1) >> 1;
  v0 = (v0 + v3 + 1) >> 1;
  v3 = t;
  t = (v1 - v2 + 1) >> 1;
  v1 = (v1 + v2 + 1) >> 1;
  v2 = t;
  t = (v4 * kSin3 + v7 * kCos3 + 2048) >> 12;
  v4 = (v4 * kCos3 - v7 * kSin3 + 2048) >> 12;
  v7 = t;
  t = (v5 * kSin1 + v6 * kCos1 + 2048) >> 12;
  v5 = (v5 * kCos1 - v6 * kSin1 + 2048) >> 12;
  v6 = t;
  // stage 1
  o[0] = v0 + v7;
  o[7 * ostep] = v0 - v7;
  o[ostep] = v1 + v6;
  o[6 * ostep] = v1 - v6;
  o[2 * ostep] = v2 + v5;
  o[5 * ostep] = v2 - v5;
  o[3 * ostep] = v3 + v4;
  o[4 * ostep] = v3 - v4;
}

// The column pass, straight into samples.
template <class T, bool HighZero>
inline void Column(const T* c, uint8_t* out, ptrdiff_t stride) {
  T r[8];
  Pass<T, false, HighZero>(c, 8, r, 1);
  for (int i = 0; i < 8; ++i) out[i * stride] = Sample(r[i]);
}

// T: int32_t when every coefficient IsNarrow (all products then stay within
// 31 bits), else int64_t.
template <class T>
void Transform(const int32_t* in, uint8_t* out, ptrdiff_t stride) {
  T w[64];
  // Rows whose results are not all zero.
  unsigned rows = 0;
  for (int row = 0; row < 8; ++row) {
    const int32_t* s = in + 8 * row;
    T* d = w + 8 * row;
    if ((s[1] | s[2] | s[3] | s[4] | s[5] | s[6] | s[7]) == 0) {
      const T dc = (kSqrt2 * T{s[0]} + 512) >> 10;
      for (int i = 0; i < 8; ++i) d[i] = dc;
      if (dc) rows |= 1u << row;
      continue;
    }
    T x[8];
    for (int i = 0; i < 8; ++i) x[i] = s[i];
    if ((s[4] | s[5] | s[6] | s[7]) == 0)
      Pass<T, true, true>(x, 1, d, 1);
    else
      Pass<T, true, false>(x, 1, d, 1);
    rows |= 1u << row;
  }
  if ((rows & 0xFE) == 0) {
    // Only the first row: each column is its DC value.
    for (int col = 0; col < 8; ++col) {
      const uint8_t v = Sample<T>((kSqrt2 * w[col] + 8192) >> 14);
      for (int i = 0; i < 8; ++i) out[i * stride + col] = v;
    }
    return;
  }
  const bool highZero = (rows & 0xF0) == 0;
  for (int col = 0; col < 8; ++col) {
    const T* c = w + col;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const uint8_t v = Sample<T>((kSqrt2 * c[0] + 8192) >> 14);
      for (int i = 0; i < 8; ++i) out[i * stride + col] = v;
    } else if (highZero) {
      Column<T, true>(c, out + col, stride);
    } else {
      Column<T, false>(c, out + col, stride);
    }
  }
}

#if defined(__x86_64__)

// The 32-bit transform eight lanes at a time: lanes are rows in the row
// pass and columns in the column pass, with the same operations, shortcuts
// included, as Transform<int32_t> performs on each.
#define QUIRELLE_AVX2 __attribute__((target("avx2")))

QUIRELLE_AVX2 inline void Transpose(__m256i* r) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

QUIRELLE_AVX2 inline __m256i Mul(__m256i v, int32_t k) { return _mm256_mullo_epi32(v, _mm256_set1_epi32(k)); }
QUIRELLE_AVX2 inline __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
QUIRELLE_AVX2 inline __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
QUIRELLE_AVX2 inline __m256i AddK(__m256i a, int32_t k) { return _mm256_add_epi32(a, _mm256_set1_epi32(k)); }
template <int N>
QUIRELLE_AVX2 inline __m256i Shr(__m256i a) {
  return _mm256_srai_epi32(a, N);
}

// Pass<int32_t, Row, false> on eight lanes, in place.
template <bool Row>
QUIRELLE_AVX2 inline void PassLanes(__m256i* p) {
  constexpr int kShift = Row ? 8 : 12;
  constexpr int32_t kRound = 1 << (kShift - 1);
  const __m256i one = _mm256_set1_epi32(1);
  __m256i v0 = Shr<kShift>(AddK(Mul(p[0], kSqrt2), kRound));
  __m256i v1 = Shr<kShift>(AddK(Mul(p[4], kSqrt2), kRound));
  __m256i v2 = p[2];
  __m256i v3 = p[6];
  __m256i v4 = Shr<kShift>(AddK(Mul(Sub(p[1], p[7]), kSqrt1d2), kRound));
  __m256i v7 = Shr<kShift>(AddK(Mul(Add(p[1], p[7]), kSqrt1d2), kRound));
  __m256i v5 = Row ? _mm256_slli_epi32(p[3], 4) : p[3];
  __m256i v6 = Row ? _mm256_slli_epi32(p[5], 4) : p[5];
  __m256i t;
  // stage 3
  t = Shr<1>(Add(Sub(v0, v1), one));
  v0 = Shr<1>(Add(Add(v0, v1), one));
  v1 = t;
  t = Shr<kShift>(AddK(Add(Mul(v2, kSin6), Mul(v3, kCos6)), kRound));
  v2 = Shr<kShift>(AddK(Sub(Mul(v2, kCos6), Mul(v3, kSin6)), kRound));
  v3 = t;
  t = Shr<1>(Add(Sub(v4, v6), one));
  v4 = Shr<1>(Add(Add(v4, v6), one));
  v6 = t;
  t = Shr<1>(Add(Add(v7, v5), one));
  v5 = Shr<1>(Add(Sub(v7, v5), one));
  v7 = t;
  // stage 2
  t = Shr<1>(Add(Sub(v0, v3), one));
  v0 = Shr<1>(Add(Add(v0, v3), one));
  v3 = t;
  t = Shr<1>(Add(Sub(v1, v2), one));
  v1 = Shr<1>(Add(Add(v1, v2), one));
  v2 = t;
  t = Shr<12>(AddK(Add(Mul(v4, kSin3), Mul(v7, kCos3)), 2048));
  v4 = Shr<12>(AddK(Sub(Mul(v4, kCos3), Mul(v7, kSin3)), 2048));
  v7 = t;
  t = Shr<12>(AddK(Add(Mul(v5, kSin1), Mul(v6, kCos1)), 2048));
  v5 = Shr<12>(AddK(Sub(Mul(v5, kCos1), Mul(v6, kSin1)), 2048));
  v6 = t;
  // stage 1
  p[0] = Add(v0, v7);
  p[7] = Sub(v0, v7);
  p[1] = Add(v1, v6);
  p[6] = Sub(v1, v6);
  p[2] = Add(v2, v5);
  p[5] = Sub(v2, v5);
  p[3] = Add(v3, v4);
  p[4] = Sub(v3, v4);
}

// Lanes whose values 1 to 7 are all zero take the DC shortcut.
template <int Shift>
QUIRELLE_AVX2 inline void DcShortcut(__m256i* p) {
  __m256i any = p[1];
  for (int i = 2; i < 8; ++i) any = _mm256_or_si256(any, p[i]);
  const __m256i none = _mm256_cmpeq_epi32(any, _mm256_setzero_si256());
  const __m256i dc = Shr<Shift>(AddK(Mul(p[0], kSqrt2), 1 << (Shift - 1)));
  PassLanes<Shift == 10>(p);
  for (int i = 0; i < 8; ++i) p[i] = _mm256_blendv_epi8(p[i], dc, none);
}

QUIRELLE_AVX2 void TransformAvx2(const int32_t* in, uint8_t* out, ptrdiff_t stride) {
  __m256i p[8];
  for (int i = 0; i < 8; ++i) p[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * i));
  Transpose(p);        // lanes: rows
  DcShortcut<10>(p);   // the row pass
  Transpose(p);        // lanes: columns
  DcShortcut<14>(p);   // the column pass
  const __m256i bias = _mm256_set1_epi32(8), mid = _mm256_set1_epi32(128);
  for (int i = 0; i < 8; ++i) p[i] = Add(Shr<4>(Add(p[i], bias)), mid);
  // Saturating packs clip to 0..255 as Sample does.
  for (int i = 0; i < 8; i += 4) {
    const __m256i a = _mm256_permute4x64_epi64(_mm256_packs_epi32(p[i], p[i + 1]), 0xD8);
    const __m256i b = _mm256_permute4x64_epi64(_mm256_packs_epi32(p[i + 2], p[i + 3]), 0xD8);
    const __m256i bytes = _mm256_packus_epi16(a, b);  // rows i, i+2 | i+1, i+3
    const __m128i lo = _mm256_castsi256_si128(bytes), hi = _mm256_extracti128_si256(bytes, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * stride), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 1) * stride), hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 2) * stride), _mm_unpackhi_epi64(lo, lo));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 3) * stride), _mm_unpackhi_epi64(hi, hi));
  }
}

// Set while static objects are built, so the feature test is readied first.
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

#endif

}  // namespace

void InverseDct(const int32_t* in, uint8_t* out, ptrdiff_t stride, bool narrow) {
#if defined(__x86_64__)
  if (narrow && kHaveAvx2) return TransformAvx2(in, out, stride);
#endif
  InverseDctPortable(in, out, stride, narrow);
}

void InverseDctPortable(const int32_t* in, uint8_t* out, ptrdiff_t stride, bool narrow) {
  if (narrow)
    Transform<int32_t>(in, out, stride);
  else
    Transform<int64_t>(in, out, stride);
}

uint8_t DcSample(int32_t dc) {
  // What the row and column passes give a block without AC terms.
  const int64_t row = (int64_t{kSqrt2} * dc + 512) >> 10;
  return Sample<int64_t>((kSqrt2 * row + 8192) >> 14);
}

}  // namespace pdf::dct
