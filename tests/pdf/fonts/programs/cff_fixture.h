#pragma once
// Small CFF programs for the tests: the table of an OpenType font, and a
// builder of whole font sets from charstrings and DICT bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace cfftest {

// The "CFF " table of an OpenType font; empty when it has none.
inline std::string CFFTable(const std::string& otf) {
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(otf[at]) << 24 | static_cast<uint8_t>(otf[at + 1]) << 16 |
                                 static_cast<uint8_t>(otf[at + 2]) << 8 | static_cast<uint8_t>(otf[at + 3]));
  };
  if (otf.size() < 12) return {};
  const size_t tables = static_cast<uint8_t>(otf[4]) << 8 | static_cast<uint8_t>(otf[5]);
  for (size_t i = 0; i < tables && 12 + 16 * i + 16 <= otf.size(); ++i) {
    const size_t at = 12 + 16 * i;
    if (otf.compare(at, 4, "CFF ") != 0) continue;
    const uint32_t offset = u32(at + 8), length = u32(at + 12);
    if (offset + uint64_t{length} > otf.size()) return {};
    return otf.substr(offset, length);
  }
  return {};
}

// An INDEX of the entries with 4-byte offsets (or 2 bytes when `small`).
inline std::string Index(const std::vector<std::string>& entries) {
  std::string out;
  out.push_back(static_cast<char>(entries.size() >> 8));
  out.push_back(static_cast<char>(entries.size() & 0xFF));
  if (entries.empty()) return out;
  out.push_back(4);
  uint32_t offset = 1;
  auto put = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
  };
  put(offset);
  for (const auto& e : entries) put(offset += static_cast<uint32_t>(e.size()));
  for (const auto& e : entries) out += e;
  return out;
}

// A DICT integer operand in five bytes (29 b1..b4).
inline std::string Int(int32_t v) {
  std::string out(1, '\x1d');
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> s));
  return out;
}

// A Type 2 number in its shortest form.
inline std::string T2(int v) {
  if (v >= -107 && v <= 107) return std::string(1, static_cast<char>(v + 139));
  if (v >= 108 && v <= 1131) {
    v -= 108;
    return {static_cast<char>((v >> 8) + 247), static_cast<char>(v & 0xFF)};
  }
  if (v >= -1131 && v <= -108) {
    v = -v - 108;
    return {static_cast<char>((v >> 8) + 251), static_cast<char>(v & 0xFF)};
  }
  return {'\x1c', static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

struct FontRecipe {
  std::vector<std::string> names{"Test"};
  std::vector<std::string> strings;          // String INDEX, SIDs 391 on
  std::vector<std::string> glyphs;           // charstrings, glyph 0 first
  std::string charset;                       // bytes of an embedded charset; empty: ISOAdobe
  std::string encoding;                      // bytes of an embedded encoding; empty: Standard
  std::string topExtra;                      // more Top DICT bytes, before the offsets
  std::string privateDict;                   // Private DICT bytes (without Subrs)
  std::vector<std::string> localSubrs;
  std::vector<std::string> globalSubrs;
  bool withPrivate = true;
};

// A whole CFF set; every font of the Name INDEX gets the same Top DICT.
inline std::string Build(const FontRecipe& f) {
  // Offsets are 5-byte operands, so the Top DICT has a fixed size whatever
  // their values: lay out once with zeros, then again with the real ones.
  auto top = [&](int32_t charStrings, int32_t charset, int32_t encoding, int32_t privSize, int32_t privOffset) {
    std::string d = f.topExtra;
    if (!f.charset.empty()) d += Int(charset) + '\x0f';
    if (!f.encoding.empty()) d += Int(encoding) + '\x10';
    d += Int(charStrings) + '\x11';
    if (f.withPrivate) d += Int(privSize) + Int(privOffset) + '\x12';
    return d;
  };
  std::string priv = f.privateDict;
  if (!f.localSubrs.empty()) priv += Int(static_cast<int32_t>(priv.size() + 6)) + '\x13';
  const std::string header("\x01\x00\x04\x04", 4);
  auto layout = [&](const std::string& topDict) {
    std::vector<std::string> tops(f.names.size(), topDict);
    return header + Index(f.names) + Index(tops) + Index(f.strings) + Index(f.globalSubrs);
  };
  const size_t start = layout(top(0, 0, 0, 0, 0)).size();
  const int32_t charStrings = static_cast<int32_t>(start);
  const std::string glyphIndex = Index(f.glyphs);
  const int32_t charset = charStrings + static_cast<int32_t>(glyphIndex.size());
  const int32_t encoding = charset + static_cast<int32_t>(f.charset.size());
  const int32_t privOffset = encoding + static_cast<int32_t>(f.encoding.size());
  std::string out = layout(top(charStrings, charset, encoding, static_cast<int32_t>(priv.size()), privOffset));
  out += glyphIndex + f.charset + f.encoding;
  if (f.withPrivate) out += priv;
  if (!f.localSubrs.empty()) out += Index(f.localSubrs);
  return out;
}

}  // namespace cfftest
