#include "platform/gdi/truetype.h"

#include <algorithm>
#include <array>

namespace gdi {
namespace {

uint16_t Be16(std::string_view d, uint64_t at) {
  if (at + 2 > d.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
}
uint32_t Be32(std::string_view d, uint64_t at) {
  return static_cast<uint32_t>(Be16(d, at)) << 16 | Be16(d, at + 2);
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v >> 16));
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
}
void Set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}
void PadTo4(std::string& out) {
  while (out.size() % 4 != 0) out.push_back('\0');
}

// The tables a viewer needs to draw and measure an embedded program.
constexpr std::array<std::string_view, 10> kKeptTables = {"cmap", "cvt ", "fpgm", "glyf", "head",
                                                          "hhea", "hmtx", "loca", "maxp", "prep"};

// Component glyph indices of a composite outline; none for a simple one.
std::vector<uint16_t> Components(std::string_view glyph) {
  std::vector<uint16_t> result;
  if (glyph.size() < 10 || static_cast<int16_t>(Be16(glyph, 0)) >= 0) return result;
  uint64_t at = 10;  // contour count and box
  for (;;) {
    if (at + 4 > glyph.size()) break;
    const uint16_t flags = Be16(glyph, at);
    result.push_back(Be16(glyph, at + 2));
    at += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    if (!(flags & 0x0020)) break;
  }
  return result;
}

// A font file of these tables in this order: directory with search fields,
// tables padded to four bytes, checksums and the head checksum adjustment
// recomputed.
std::string AssembleFont(uint32_t version, const std::vector<std::pair<std::string, std::string>>& tables) {
  const size_t n = tables.size();
  uint16_t log2n = 0;
  while ((size_t{2} << log2n) <= n) ++log2n;
  const uint16_t searchRange = static_cast<uint16_t>(16u << log2n);
  std::string out;
  Put32(out, version);
  Put16(out, static_cast<uint16_t>(n));
  Put16(out, searchRange);
  Put16(out, log2n);
  Put16(out, static_cast<uint16_t>(16 * n - searchRange));
  std::string body;
  size_t headAt = 0;
  bool hasHead = false;
  std::vector<std::pair<uint32_t, uint32_t>> placed;  // checksum, length
  for (const auto& [tag, bytes] : tables) {
    std::string data = bytes;
    if (tag == "head" && data.size() >= 12) {
      Set32(data, 8, 0);  // the adjustment is summed with zero, then set below
      headAt = 12 + 16 * n + body.size();
      hasHead = true;
    }
    placed.emplace_back(TableChecksum(data), static_cast<uint32_t>(data.size()));
    body += data;
    PadTo4(body);
  }
  uint32_t offset = static_cast<uint32_t>(12 + 16 * n);
  for (size_t i = 0; i < n; ++i) {
    out += tables[i].first;
    Put32(out, placed[i].first);
    Put32(out, offset);
    Put32(out, placed[i].second);
    offset += (placed[i].second + 3) & ~3u;
  }
  out += body;
  if (hasHead) Set32(out, headAt + 8, 0xB1B0AFBAu - TableChecksum(out));
  return out;
}

}  // namespace

uint32_t TableChecksum(std::string_view data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < data.size() ? static_cast<uint8_t>(data[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

std::vector<TrueTypeTableRecord> ReadTableDirectory(std::string_view font, uint32_t directoryOffset) {
  std::vector<TrueTypeTableRecord> records;
  const uint16_t count = Be16(font, uint64_t{directoryOffset} + 4);
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t rec = uint64_t{directoryOffset} + 12 + uint64_t{i} * 16;
    if (rec + 16 > font.size()) break;
    TrueTypeTableRecord r;
    r.tag.assign(font.substr(rec, 4));
    r.checksum = Be32(font, rec + 4);
    r.offset = Be32(font, rec + 8);
    r.length = Be32(font, rec + 12);
    if (uint64_t{r.offset} + r.length > font.size()) continue;
    records.push_back(std::move(r));
  }
  return records;
}

std::string_view FindTable(std::string_view font, uint32_t directoryOffset, std::string_view tag) {
  for (const auto& r : ReadTableDirectory(font, directoryOffset))
    if (r.tag == tag) return font.substr(r.offset, r.length);
  return {};
}

uint32_t FindCollectionMember(std::string_view collection, std::u16string_view faceName) {
  if (collection.substr(0, 4) != "ttcf") return 0;
  const uint32_t members = Be32(collection, 8);
  for (uint64_t m = 0; m < members && 12 + m * 4 + 4 <= collection.size(); ++m) {
    const uint32_t member = Be32(collection, 12 + m * 4);
    const std::string_view name = FindTable(collection, member, "name");
    const uint16_t count = Be16(name, 2), strings = Be16(name, 4);
    for (uint16_t i = 0; i < count; ++i) {
      const uint64_t rec = 6 + uint64_t{i} * 12;
      if (rec + 12 > name.size()) break;
      if (Be16(name, rec + 6) != 6) continue;
      const uint64_t at = uint64_t{strings} + Be16(name, rec + 10), length = Be16(name, rec + 8);
      if (at + length > name.size()) break;
      // Unicode and Windows records hold UTF-16BE; read byte by byte their
      // names would never match a face name.
      const uint16_t platform = Be16(name, rec);
      const bool wide = platform == 0 || platform == 3;
      std::u16string text;
      for (uint64_t k = 0; k < length; k += wide ? 2 : 1) {
        const char16_t c = wide ? static_cast<char16_t>(Be16(name, at + k)) : static_cast<uint8_t>(name[at + k]);
        text.push_back(c == u'-' ? u' ' : c);
      }
      if (text == faceName) return member;
      break;  // only the first PostScript name record counts
    }
  }
  return 0;
}

uint32_t CollectionMemberOffset(std::string_view collection, uint32_t index) {
  if (collection.substr(0, 4) != "ttcf" || index >= Be32(collection, 8)) return 0;
  if (12 + uint64_t{index} * 4 + 4 > collection.size()) return 0;
  return Be32(collection, 12 + uint64_t{index} * 4);
}

std::string ExtractCollectionMember(std::string_view collection, uint32_t index) {
  const uint32_t member = CollectionMemberOffset(collection, index);
  if (member == 0) return {};
  std::vector<std::pair<std::string, std::string>> tables;
  for (const auto& r : ReadTableDirectory(collection, member))
    tables.emplace_back(r.tag, std::string(collection.substr(r.offset, r.length)));
  if (tables.empty()) return {};
  return AssembleFont(Be32(collection, member), tables);
}

std::string BuildTrueTypeSubset(std::string_view font, uint32_t directoryOffset,
                                const std::set<uint16_t>& usedGlyphs) {
  std::vector<TrueTypeTableRecord> kept;
  for (auto& r : ReadTableDirectory(font, directoryOffset))
    if (std::find(kKeptTables.begin(), kKeptTables.end(), r.tag) != kKeptTables.end()) kept.push_back(std::move(r));
  auto table = [&](std::string_view tag) -> std::string_view {
    for (const auto& r : kept)
      if (r.tag == tag) return font.substr(r.offset, r.length);
    return {};
  };
  const std::string_view head = table("head"), maxp = table("maxp"), glyf = table("glyf"), loca = table("loca");
  if (head.size() < 54 || maxp.size() < 6 || glyf.empty() || loca.empty()) return {};
  const bool longLoca = Be16(head, 50) == 1;
  const uint32_t numGlyphs = Be16(maxp, 4);
  if (loca.size() < (uint64_t{numGlyphs} + 1) * (longLoca ? 4 : 2)) return {};
  auto location = [&](uint32_t i) -> uint64_t { return longLoca ? Be32(loca, uint64_t{i} * 4) : uint64_t{Be16(loca, uint64_t{i} * 2)} * 2; };
  auto outline = [&](uint32_t i) -> std::string_view {
    const uint64_t start = location(i), end = location(i + 1);
    if (end <= start || end > glyf.size()) return {};
    return glyf.substr(start, end - start);
  };

  // Composites draw their components, which may be composites themselves.
  std::set<uint16_t> used;
  std::vector<uint16_t> pending;
  for (uint16_t g : usedGlyphs)
    if (g < numGlyphs && used.insert(g).second) pending.push_back(g);
  while (!pending.empty()) {
    const uint16_t g = pending.back();
    pending.pop_back();
    for (uint16_t c : Components(outline(g)))
      if (c < numGlyphs && used.insert(c).second) pending.push_back(c);
  }

  std::string newGlyf, newLoca;
  for (uint32_t i = 0; i <= numGlyphs; ++i) {
    if (longLoca) Put32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    else if (newGlyf.size() / 2 > 0xFFFF) return {};
    else Put16(newLoca, static_cast<uint16_t>(newGlyf.size() / 2));
    if (i < numGlyphs && used.count(static_cast<uint16_t>(i))) {
      newGlyf.append(outline(i));
      // The short format counts in words, so each outline starts even.
      if (!longLoca && newGlyf.size() % 2 != 0) newGlyf.push_back('\0');
    }
  }

  std::vector<std::pair<std::string, std::string>> tables;
  for (const auto& r : kept)
    tables.emplace_back(r.tag, r.tag == "glyf" ? newGlyf : r.tag == "loca" ? newLoca : std::string(table(r.tag)));
  std::string out = AssembleFont(0x00010000, tables);
  if (out.size() >= font.size()) return {};
  return out;
}

}  // namespace gdi
