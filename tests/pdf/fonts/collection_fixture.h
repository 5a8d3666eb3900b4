#pragma once
// Font collections made in the tests from whole font files.
#include <cstdint>
#include <string>

namespace fontfixture {

// A collection of two whole fonts: each member's table offsets moved by
// where the member now starts.
inline std::string Collection(const std::string& a, const std::string& b) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto moved = [](std::string font, uint32_t base) {
    const int tables = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    for (int i = 0; i < tables; ++i) {
      char* p = font.data() + 12 + 16 * i + 8;
      uint32_t off = static_cast<uint8_t>(p[0]) << 24 | static_cast<uint8_t>(p[1]) << 16 |
                     static_cast<uint8_t>(p[2]) << 8 | static_cast<uint8_t>(p[3]);
      off += base;
      p[0] = static_cast<char>(off >> 24), p[1] = static_cast<char>(off >> 16), p[2] = static_cast<char>(off >> 8),
      p[3] = static_cast<char>(off);
    }
    return font;
  };
  const uint32_t baseA = 20;
  const uint32_t baseB = baseA + static_cast<uint32_t>((a.size() + 3) / 4 * 4);
  std::string out = "ttcf" + be32(0x00010000) + be32(2) + be32(baseA) + be32(baseB);
  out += moved(a, baseA);
  out.resize(baseB, '\0');
  out += moved(b, baseB);
  return out;
}

}  // namespace fontfixture
