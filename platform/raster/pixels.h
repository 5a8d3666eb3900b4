#pragma once
// Premultiplied cairo words and straight ARGB values, converted at the edges.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace raster {

inline uint32_t Premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  const auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

inline uint32_t Unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  const auto u = [a](uint32_t c) { uint32_t v = (c * 255 + a / 2) / a; return v > 255 ? 255 : v; };
  return a << 24 | u(p >> 16 & 0xFF) << 16 | u(p >> 8 & 0xFF) << 8 | u(p & 0xFF);
}

// Whether no pixel of the row has a colour above its alpha, as every
// premultiplied pixel has (such pixels come back exactly from straight ARGB).
inline bool WithinAlpha(const void* row, size_t count) {
  const auto* b = static_cast<const uint8_t*>(row);
  size_t i = 0;
#ifdef __SSE2__
  // Four pixels at a time: each alpha spread over its pixel's bytes must be
  // the bytewise maximum.
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * i));
    __m128i a = _mm_srli_epi32(p, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(p, a), a)) != 0xFFFF) return false;
  }
#endif
  for (; i < count; ++i) {
    const uint8_t* q = b + 4 * i;
    if (q[0] > q[3] || q[1] > q[3] || q[2] > q[3]) return false;
  }
  return true;
}

inline uint32_t& PixelAt(cairo_surface_t* s, int x, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + ptrdiff_t(y) * cairo_image_surface_get_stride(s))[x];
}

}  // namespace raster
