#pragma once
// Pictures and whole-stream decoding for the JBIG2 tests.
#include <cstdint>
#include <string>

#include "bench/jbig2/jbig2_writer.h"
#include "pdf/core/streams.h"
#include "pdf/filters/jbig2/jbig2_stream.h"

namespace jbig2test {

// A text-like picture: short runs of black in lines of glyph-high bands,
// the same for a seed.
inline jbig2writer::Picture TextPicture(int width, int height, uint32_t seed) {
  jbig2writer::Picture p = jbig2writer::Picture::Blank(width, height);
  uint32_t r = seed * 2654435761u + 1;
  const auto next = [&] {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
  };
  for (int band = 2; band + 12 < height; band += 17) {
    for (int x = 3; x < width - 8;) {
      const int glyph = 3 + static_cast<int>(next() % 7);
      const uint32_t shape = next();
      for (int dy = 0; dy < 11; ++dy)
        for (int dx = 0; dx < glyph && x + dx < width; ++dx)
          if ((shape >> ((dy * 3 + dx) % 29)) & 1) p.Set(x + dx, band + dy);
      x += glyph + 1 + static_cast<int>(next() % 5 == 0 ? 4 : 0);
    }
  }
  return p;
}

// The output bytes the filter should give for the picture: inverted.
inline std::string Inverted(const jbig2writer::Picture& p) {
  std::string out(p.bits.begin(), p.bits.end());
  for (char& c : out) c = static_cast<char>(~static_cast<uint8_t>(c));
  return out;
}

// Everything the filter stream gives for the data (and globals).
inline std::string Decode(const std::string& data, const std::string* globals = nullptr) {
  auto* source = new pdf::TgtMemoryStream(new rtl::MemoryStream(data), true);
  pdf::TgtMemoryStream* g = globals ? new pdf::TgtMemoryStream(new rtl::MemoryStream(*globals), true) : nullptr;
  pdf::TgtJBIG2Stream stream(source, g, true, true);
  if (g) pdf::TgtStreamRef(g).reset();
  std::string out;
  for (int c = stream.GetChar(); c >= 0; c = stream.GetChar()) out += static_cast<char>(c);
  return out;
}

}  // namespace jbig2test
