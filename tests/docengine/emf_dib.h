#pragma once
// Bitmaps as metafile records carry them, and the bitmap records that
// place them, laid out byte by byte for replay tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "tests/docengine/emf_builder.h"

namespace emftest {

// A device-independent bitmap as a record carries it.
struct Dib {
  std::string bmi, bits;
};

// w x h pixels; pixel(x, y) with y = 0 the top row gives a colour (more
// than 8 bits; 0xAABBGGRR at 32 bits) or a palette index. Rows are stored
// bottom-up unless topDown.
inline Dib MakeDib(int w, int h, int bitCount, const std::function<uint32_t(int, int)>& pixel,
                   const std::vector<graphics::Color>& palette = {}, bool topDown = false) {
  Dib d;
  Bytes info;
  info.U32(40).I32(w).I32(topDown ? -h : h).U16(1).U16(static_cast<uint16_t>(bitCount)).U32(0).U32(0);
  info.U32(0).U32(0).U32(static_cast<uint32_t>(palette.size())).U32(0);
  for (graphics::Color c : palette) info.U8(c >> 16 & 0xFF).U8(c >> 8 & 0xFF).U8(c & 0xFF).U8(0);
  d.bmi = info.s;
  const int stride = (w * bitCount + 31) / 32 * 4;
  for (int row = 0; row < h; ++row) {
    const int y = topDown ? row : h - 1 - row;
    std::string line(static_cast<size_t>(stride), '\0');
    for (int x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, y);
      if (bitCount == 32) {
        line[4 * x] = static_cast<char>(v >> 16);
        line[4 * x + 1] = static_cast<char>(v >> 8);
        line[4 * x + 2] = static_cast<char>(v);
        line[4 * x + 3] = static_cast<char>(v >> 24);
      } else if (bitCount == 24) {
        line[3 * x] = static_cast<char>(v >> 16);
        line[3 * x + 1] = static_cast<char>(v >> 8);
        line[3 * x + 2] = static_cast<char>(v);
      } else if (bitCount == 8) {
        line[x] = static_cast<char>(v);
      } else if (bitCount == 1) {
        if (v) line[x / 8] = static_cast<char>(line[x / 8] | 0x80 >> (x % 8));
      }
    }
    d.bits += line;
  }
  return d;
}

inline Bytes& AddDib(Bytes& b, uint32_t offset, const Dib& d) {
  return b.U32(offset).U32(static_cast<uint32_t>(d.bmi.size()))
      .U32(offset + static_cast<uint32_t>(d.bmi.size())).U32(static_cast<uint32_t>(d.bits.size()));
}
inline void AppendDib(Bytes& b, const Dib& d) { b.Raw(d.bmi).Raw(d.bits).Pad4(); }

// BITBLT, STRETCHBLT, MASKBLT and ALPHABLEND (114, rop the blend
// function): bounds drawn as the destination (inclusive), source of the
// dib's size.
inline EmfBuilder& Blt(EmfBuilder& e, uint32_t type, int x, int y, int cx, int cy, uint32_t rop, const Dib& d,
                       int cxSrc = 0, int cySrc = 0) {
  Bytes b;
  b.Words({x, y, x + cx - 1, y + cy - 1}).Words({x, y, cx, cy}).U32(rop).Words({0, 0});
  b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0xFFFFFF).U32(0);
  const bool stretch = type == 77 || type == 114;
  const uint32_t fixed = type == 76 ? 100 : stretch ? 108 : 128;
  AddDib(b, fixed, d);
  if (stretch) b.Words({cxSrc, cySrc});
  if (type == 78) b.Words({0, 0, 0, 0, 0, 0, 0});
  AppendDib(b, d);
  return e.Rec(type, b);
}

inline EmfBuilder& StretchDIBits(EmfBuilder& e, int x, int y, int cx, int cy, uint32_t rop, const Dib& d, int sw,
                                 int sh) {
  Bytes b;
  b.Words({x, y, x + cx - 1, y + cy - 1}).Words({x, y, 0, 0, sw, sh});
  AddDib(b, 80, d).U32(0).U32(rop).Words({cx, cy});
  AppendDib(b, d);
  return e.Rec(81, b);
}

}  // namespace emftest
