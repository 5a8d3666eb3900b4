#pragma once
// Tiny TrueType programs made in the tests: big-endian fields, simple and
// composite glyphs, and a table directory over whatever tables a case needs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fonttest {

inline std::string U16(uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v >> 16) + U16(v & 0xFFFF); }

struct Pt {
  int x, y;
  bool on = true;
};
using Contour = std::vector<Pt>;

// Every coordinate as a 16-bit delta, one flag per point.
inline std::string SimpleGlyph(const std::vector<Contour>& contours) {
  std::string ends, flags, xs, ys;
  int n = 0, px = 0, py = 0;
  for (const auto& c : contours) {
    for (const Pt& p : c) {
      flags.push_back(p.on ? 1 : 0);
      xs += U16(static_cast<uint16_t>(p.x - px));
      ys += U16(static_cast<uint16_t>(p.y - py));
      px = p.x, py = p.y;
    }
    n += static_cast<int>(c.size());
    ends += U16(n - 1);
  }
  return U16(contours.size()) + std::string(8, '\0') + ends + U16(0) + flags + xs + ys;
}

struct Component {
  uint16_t glyph;
  int dx = 0, dy = 0;
  uint16_t extraFlags = 0;   // 0x0008 scale, 0x0040 x/y scale, 0x0080 two by two
  std::vector<int16_t> f2dot14;  // the transform values the flags call for
};
inline std::string CompositeGlyph(const std::vector<Component>& parts) {
  std::string out = U16(0xFFFF) + std::string(8, '\0');
  for (size_t i = 0; i < parts.size(); ++i) {
    const Component& c = parts[i];
    const uint16_t flags = 0x0001 | 0x0002 | c.extraFlags | (i + 1 < parts.size() ? 0x0020 : 0);
    out += U16(flags) + U16(c.glyph) + U16(static_cast<uint16_t>(c.dx)) + U16(static_cast<uint16_t>(c.dy));
    for (int16_t v : c.f2dot14) out += U16(static_cast<uint16_t>(v));
  }
  return out;
}

// 'head' with long loca offsets and the box (0, -16, 1000, 900).
inline std::string Head(int unitsPerEm) {
  return U32(0x00010000) + U32(0) + U32(0) + U32(0x5F0F3CF5) + U16(0) + U16(unitsPerEm) + std::string(16, '\0') +
         U16(0) + U16(0xFFF0) + U16(1000) + U16(900) + U16(0) + U16(8) + U16(2) + U16(1) + U16(0);
}
inline std::string Maxp(int numGlyphs, int maxComponentDepth = 2) {
  return U32(0x00010000) + U16(numGlyphs) + std::string(24, '\0') + U16(maxComponentDepth);
}

class FontBuilder {
 public:
  FontBuilder& Table(const std::string& tag, std::string bytes) {
    tables_.emplace_back(tag, std::move(bytes));
    return *this;
  }
  // head (long loca offsets), maxp, loca and glyf for these glyphs.
  FontBuilder& Glyphs(const std::vector<std::string>& glyphs, int unitsPerEm = 1000, int maxComponentDepth = 2,
                      int numGlyphs = -1) {
    std::string glyf, loca;
    for (const std::string& g : glyphs) {
      loca += U32(glyf.size());
      glyf += g;
      while (glyf.size() % 4) glyf.push_back('\0');
    }
    loca += U32(glyf.size());
    Table("head", Head(unitsPerEm));
    Table("maxp", Maxp(numGlyphs < 0 ? static_cast<int>(glyphs.size()) : numGlyphs, maxComponentDepth));
    Table("loca", loca);
    Table("glyf", glyf);
    return *this;
  }
  std::string Build() const {
    std::string out = U32(0x00010000) + U16(tables_.size()) + U16(0) + U16(0) + U16(0);
    uint32_t at = static_cast<uint32_t>(12 + 16 * tables_.size());
    std::string body;
    for (const auto& [tag, bytes] : tables_) {
      out += tag + U32(0) + U32(at + static_cast<uint32_t>(body.size())) + U32(bytes.size());
      body += bytes;
      while (body.size() % 4) body.push_back('\0');
    }
    return out + body;
  }

 private:
  std::vector<std::pair<std::string, std::string>> tables_;
};

// A 'cmap' of the given (platform, encoding, subtable) records.
struct CmapRecord {
  uint16_t platform, encoding;
  std::string subtable;
};
inline std::string Cmap(const std::vector<CmapRecord>& records) {
  std::string head = U16(0) + U16(records.size()), body;
  const uint32_t start = static_cast<uint32_t>(4 + 8 * records.size());
  for (const auto& r : records) {
    head += U16(r.platform) + U16(r.encoding) + U32(start + body.size());
    body += r.subtable;
  }
  return head + body;
}

// Format 4 from (start, end, delta) segments, idRangeOffset 0, plus the final 0xFFFF one.
inline std::string Format4(std::vector<std::tuple<uint16_t, uint16_t, int16_t>> segments) {
  segments.emplace_back(0xFFFF, 0xFFFF, 1);
  const uint16_t n = static_cast<uint16_t>(segments.size());
  std::string ends, starts, deltas, ranges;
  for (const auto& [s, e, d] : segments) {
    ends += U16(e);
    starts += U16(s);
    deltas += U16(static_cast<uint16_t>(d));
    ranges += U16(0);
  }
  const std::string body = U16(n * 2) + U16(0) + U16(0) + U16(0) + ends + U16(0) + starts + deltas + ranges;
  return U16(4) + U16(static_cast<uint16_t>(body.size() + 6)) + U16(0) + body;
}

// Format 6 from a first code and glyph IDs.
inline std::string Format6(uint16_t first, const std::vector<uint16_t>& glyphs) {
  std::string out = U16(6) + U16(static_cast<uint16_t>(10 + 2 * glyphs.size())) + U16(0) + U16(first) + U16(glyphs.size());
  for (uint16_t g : glyphs) out += U16(g);
  return out;
}

}  // namespace fonttest
