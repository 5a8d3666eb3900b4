#include "pdf/filters/dct_transform.h"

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

}  // namespace

void InverseDct(const int32_t* in, uint8_t* out, ptrdiff_t stride, bool narrow) {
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
