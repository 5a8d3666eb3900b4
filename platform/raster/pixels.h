#pragma once
// Premultiplied cairo words and straight ARGB values, converted at the edges.
#include <cairo.h>

#include <cstdint>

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

inline uint32_t& PixelAt(cairo_surface_t* s, int x, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + ptrdiff_t(y) * cairo_image_surface_get_stride(s))[x];
}

}  // namespace raster
