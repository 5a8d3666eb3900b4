#include "pdf/filters/dct_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace pdf::dct;

// The transform as first written, in 64-bit arithmetic throughout, with no
// shortcut beyond the all-zero rows and columns: the fast paths must give
// its samples exactly.
namespace reference {

constexpr int64_t kSqrt2 = 5793, kSqrt1d2 = 2896;
constexpr int64_t kCos6 = 1567, kSin6 = 3784;
constexpr int64_t kCos1 = 4017, kSin1 = 799;
constexpr int64_t kCos3 = 3406, kSin3 = 2276;

uint8_t Clip(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

template <bool Row>
void Pass(int64_t* p, int step) {
  constexpr int kShift = Row ? 8 : 12;
  constexpr int64_t kRound = int64_t{1} << (kShift - 1);
  int64_t v0 = (kSqrt2 * p[0] + kRound) >> kShift;
  int64_t v1 = (kSqrt2 * p[4 * step] + kRound) >> kShift;
  int64_t v2 = p[2 * step];
  int64_t v3 = p[6 * step];
  int64_t v4 = (kSqrt1d2 * (p[step] - p[7 * step]) + kRound) >> kShift;
  int64_t v7 = (kSqrt1d2 * (p[step] + p[7 * step]) + kRound) >> kShift;
  int64_t v5 = Row ? p[3 * step] * 16 : p[3 * step];
  int64_t v6 = Row ? p[5 * step] * 16 : p[5 * step];
  int64_t t;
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
  p[0] = v0 + v7;
  p[7 * step] = v0 - v7;
  p[step] = v1 + v6;
  p[6 * step] = v1 - v6;
  p[2 * step] = v2 + v5;
  p[5 * step] = v2 - v5;
  p[3 * step] = v3 + v4;
  p[4 * step] = v3 - v4;
}

void InverseDct(const int32_t* in, uint8_t* out) {
  int64_t p[64];
  for (int i = 0; i < 64; ++i) p[i] = in[i];
  for (int row = 0; row < 64; row += 8) {
    int64_t* r = p + row;
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
      const int64_t dc = (kSqrt2 * r[0] + 512) >> 10;
      for (int i = 0; i < 8; ++i) r[i] = dc;
    } else {
      Pass<true>(r, 1);
    }
  }
  for (int col = 0; col < 8; ++col) {
    int64_t* c = p + col;
    if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
      const int64_t dc = (kSqrt2 * c[0] + 8192) >> 14;
      for (int i = 0; i < 64; i += 8) c[i] = dc;
    } else {
      Pass<false>(c, 8);
    }
  }
  for (int i = 0; i < 64; ++i) out[i] = Clip(((p[i] + 8) >> 4) + 128);
}

}  // namespace reference

bool Narrow(const int32_t* in) {
  for (int i = 0; i < 64; ++i)
    if (!IsNarrow(in[i])) return false;
  return true;
}

std::string Show(const int32_t* in) {
  std::string s;
  for (int i = 0; i < 64; ++i) s += std::to_string(in[i]) + (i % 8 == 7 ? "\n" : " ");
  return s;
}

// Every path the decoder may take for the block gives the reference's
// samples, and writes only its 8 x 8 samples within rows `stride` apart.
void ExpectSameAsReference(const int32_t* in) {
  uint8_t want[64];
  reference::InverseDct(in, want);
  constexpr ptrdiff_t kStride = 11;
  const bool narrow = Narrow(in);
  struct Path {
    const char* name;
    void (*run)(const int32_t*, uint8_t*, ptrdiff_t, bool);
    bool narrow;
  } paths[] = {{"dispatched", InverseDct, narrow},
               {"portable", InverseDctPortable, narrow},
               {"portable, 64-bit", InverseDctPortable, false}};
  for (const Path& path : paths) {
    std::vector<uint8_t> out(8 * kStride, 0xA5);
    path.run(in, out.data(), kStride, path.narrow);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < kStride; ++x) {
        const uint8_t got = out[y * kStride + x];
        if (x < 8)
          ASSERT_EQ(got, want[8 * y + x]) << path.name << " at " << x << "," << y << " of\n" << Show(in);
        else
          ASSERT_EQ(got, 0xA5) << path.name << " wrote past its row";
      }
  }
  bool dcOnly = true;
  for (int i = 1; i < 64; ++i) dcOnly &= in[i] == 0;
  if (dcOnly) {
    ASSERT_EQ(DcSample(in[0]), want[0]) << Show(in);
  }
}

TEST(DCTTransform, RandomBlocksMatchTheWideTransform) {
  std::mt19937 random(42);
  const auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int32_t block[64];
  // Sparse blocks as photographs give them, and full ones; the values
  // reach the narrow bound and, in some blocks, just beyond it.
  for (int round = 0; round < 60000; ++round) {
    std::memset(block, 0, sizeof block);
    const int32_t bound = round % 5 == 0 ? kNarrowLimit + 1 : round % 2 ? kNarrowLimit : 300;
    const int count = round % 3 == 0 ? 64 : uniform(1, 12);
    for (int i = 0; i < count; ++i) {
      // Low frequencies more often, as quantisation leaves them.
      const int at = round % 4 ? uniform(0, 63) : uniform(0, 3) * 8 + uniform(0, 3);
      block[at] = uniform(-bound, bound);
    }
    ExpectSameAsReference(block);
    if (testing::Test::HasFatalFailure()) return;
  }
  // DC-only blocks over a range wider than 8-bit data gives.
  for (int32_t dc = -70000; dc <= 70000; dc += 7) {
    std::memset(block, 0, sizeof block);
    block[0] = dc;
    ExpectSameAsReference(block);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(DCTTransform, ExtremeBlocksMatchTheWideTransform) {
  int32_t block[64];
  // At the narrow bound with every sign pattern of the basis functions
  // and their products (the largest sums the passes can meet), then at the
  // decoder's clamp (2^20) and at what 16-bit coefficients times 16-bit
  // quantisers reach in frames.
  const int32_t magnitudes[] = {kNarrowLimit, kNarrowLimit + 1, 1 << 20, 32767 * 65535};
  const auto sign = [](int u, int x) { return std::cos((2 * x + 1) * u * M_PI / 16) >= 0 ? 1 : -1; };
  for (const int32_t m : magnitudes)
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v)
        for (const int flip : {1, -1}) {
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) block[8 * y + x] = flip * m * sign(u, x) * sign(v, y);
          ExpectSameAsReference(block);
          // The same pattern in one row, one column, and the DC alone.
          for (int i = 8; i < 64; ++i) block[i] = 0;
          ExpectSameAsReference(block);
          for (int i = 1; i < 64; ++i) block[i] = i % 8 == 0 ? flip * m * sign(v, i / 8) : 0;
          ExpectSameAsReference(block);
          if (testing::Test::HasFatalFailure()) return;
        }
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const int32_t m = magnitudes[round % 4];
    for (int i = 0; i < 64; ++i)
      block[i] = round % 3 ? std::uniform_int_distribution<int32_t>(-m, m)(random) : (random() & 1 ? m : -m);
    ExpectSameAsReference(block);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
