#include "platform/gdi/glyph_table.h"

#include <string>

namespace gdi {
namespace {

uint16_t Be16(std::string_view d, size_t at) {
  if (at + 2 > d.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
}
uint32_t Be32(std::string_view d, size_t at) {
  return static_cast<uint32_t>(Be16(d, at)) << 16 | Be16(d, at + 2);
}

}  // namespace

std::vector<std::pair<char16_t, uint16_t>> ReadCharacterMap(std::string_view cmap) {
  std::vector<std::pair<char16_t, uint16_t>> table;
  const uint16_t numTables = Be16(cmap, 2);
  size_t sub = 0;
  for (uint16_t i = 0; i < numTables; ++i) {
    const size_t rec = 4 + size_t{i} * 8;
    if (rec + 8 > cmap.size()) break;
    const uint16_t platform = Be16(cmap, rec), encoding = Be16(cmap, rec + 2);
    const uint32_t offset = Be32(cmap, rec + 4);
    // Windows Unicode BMP first; the symbol encoding maps the same way.
    if (platform == 3 && (encoding == 1 || encoding == 0) && offset < cmap.size() && Be16(cmap, offset) == 4) {
      sub = offset;
      if (encoding == 1) break;
    }
  }
  if (sub == 0) return table;
  const size_t segCount = Be16(cmap, sub + 6) / 2;
  const size_t ends = sub + 14, starts = ends + segCount * 2 + 2, deltas = starts + segCount * 2,
               ranges = deltas + segCount * 2;
  if (ranges + segCount * 2 > cmap.size()) return table;
  for (size_t s = 0; s < segCount; ++s) {
    const uint32_t end = Be16(cmap, ends + s * 2), start = Be16(cmap, starts + s * 2);
    const uint16_t delta = Be16(cmap, deltas + s * 2), rangeOffset = Be16(cmap, ranges + s * 2);
    for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      uint16_t glyph;
      if (rangeOffset == 0) {
        glyph = static_cast<uint16_t>(c + delta);
      } else {
        const size_t at = ranges + s * 2 + rangeOffset + (c - start) * 2;
        if (at + 2 > cmap.size()) break;
        glyph = Be16(cmap, at);
        if (glyph != 0) glyph = static_cast<uint16_t>(glyph + delta);
      }
      table.emplace_back(static_cast<char16_t>(c), glyph);
    }
  }
  return table;
}

std::map<uint16_t, char16_t> ReadGlyphTable(std::string_view cmap) {
  std::map<uint16_t, char16_t> table;
  for (const auto& [c, glyph] : ReadCharacterMap(cmap))
    if (glyph != 0) table.emplace(glyph, c);
  return table;
}

std::string ReadFontTable(HDC dc, uint32_t tag) {
  const uint32_t t = tag;
  const uint32_t size = GetFontData(dc, t, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0 || size > (64u << 20)) return {};
  std::string data(size, '\0');
  if (GetFontData(dc, t, 0, data.data(), size) != size) return {};
  return data;
}

std::map<uint16_t, char16_t> BuildGlyphTable(HDC dc) { return ReadGlyphTable(ReadFontTable(dc, FontTableTag("cmap"))); }

}  // namespace gdi
