#pragma once
// Hand-made symbol dictionaries and text regions for the JBIG2 tests: a
// bit writer with values through the standard Huffman tables, the
// segment data of Huffman dictionaries and text regions, and an arithmetic
// coder of integers, symbol IDs, generic and refinement bitmaps that share
// one MQ encoder.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/jbig2/jbig2_writer.h"
#include "pdf/filters/jbig2/arithmetic.h"
#include "pdf/filters/jbig2/huffman.h"
#include "platform/graphics/ccitt.h"

namespace jbig2test {

namespace w = jbig2writer;

class Bits {
 public:
  void Put(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ == 0) out_ += '\0';
      if ((v >> i) & 1) out_.back() = static_cast<char>(out_.back() | (0x80 >> used_));
      used_ = (used_ + 1) & 7;
    }
  }
  void Align() { used_ = 0; }
  void Bytes(const std::string& s) {
    Align();
    out_ += s;
  }
  void Int16(uint32_t v) { Put(v, 16); }
  void Int32(uint32_t v) { Put(v, 32); }
  // A value (or pdf::kJBIG2OOB) through standard table B.table.
  void Huff(int table, int64_t v) {
    for (const pdf::TgtCode& c : pdf::StandardTableCodes(table)) {
      const bool oob = c.FRangelen < 0;
      if (oob != (v == pdf::kJBIG2OOB)) continue;
      if (oob) return Put(static_cast<uint64_t>(c.FCode), c.FPrefixlength);
      if (c.FIslowerrange) {
        if (v > c.FRangelow) continue;
        Put(static_cast<uint64_t>(c.FCode), c.FPrefixlength);
        return Put(static_cast<uint64_t>(c.FRangelow - v), 32);
      }
      if (v < c.FRangelow || v - c.FRangelow >= (int64_t{1} << c.FRangelen)) continue;
      Put(static_cast<uint64_t>(c.FCode), c.FPrefixlength);
      return Put(static_cast<uint64_t>(v - c.FRangelow), c.FRangelen);
    }
    throw std::runtime_error("value not in table");
  }
  const std::string& Out() const { return out_; }

 private:
  std::string out_;
  int used_ = 0;
};

// A small asymmetric shape for a seed.
inline w::Picture Shape(int width, int height, int seed) {
  w::Picture p = w::Picture::Blank(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x * 7 + y * 3 + seed) % 5 < 2 || (x == 0 && y == 0)) p.Set(x, y);
  return p;
}

// The pixels of a picture placed with an operator (0 OR, 1 AND, 2 XOR,
// 3 XNOR), clipped.
inline void Paint(w::Picture& dst, const w::Picture& src, int x0, int y0, int op) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const int tx = x0 + x, ty = y0 + y;
      if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
      const int a = dst.At(tx, ty), b = src.At(x, y);
      const int v = op == 0 ? (a | b) : op == 1 ? (a & b) : op == 2 ? (a ^ b) : !(a ^ b);
      uint8_t& byte = dst.bits[static_cast<size_t>(ty) * dst.Stride() + tx / 8];
      byte = static_cast<uint8_t>(v ? byte | (0x80 >> (tx % 8)) : byte & ~(0x80 >> (tx % 8)));
    }
}

// The picture the filter gives (inverted, padded rows) as black pixels.
inline w::Picture FromOutput(const std::string& out, int width, int height) {
  w::Picture p = w::Picture::Blank(width, height);
  const size_t stride = static_cast<size_t>(p.Stride());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = y * stride + x / 8;
      if (i < out.size() && !((static_cast<uint8_t>(out[i]) >> (7 - x % 8)) & 1)) p.Set(x, y);
    }
  return p;
}

// Huffman symbol dictionary data (standard tables B.4, B.2, B.1): height
// classes of symbols, each class's collective bitmap uncompressed, or
// MMR-coded where mmr[class] is set; then the export runs.
inline std::string HuffmanDictionary(const std::vector<std::vector<w::Picture>>& classes,
                                     const std::vector<int64_t>& exportRuns, uint32_t exported,
                                     const std::vector<bool>& mmr = {}) {
  Bits b;
  b.Int16(0x0001);
  b.Int32(exported);
  uint32_t count = 0;
  for (const auto& c : classes) count += static_cast<uint32_t>(c.size());
  b.Int32(count);
  int height = 0;
  for (size_t k = 0; k < classes.size(); ++k) {
    const std::vector<w::Picture>& symbols = classes[k];
    b.Huff(4, symbols[0].height - height);
    height = symbols[0].height;
    int width = 0, total = 0;
    for (const w::Picture& s : symbols) {
      b.Huff(2, s.width - width);
      width = s.width;
      total += s.width;
    }
    b.Huff(2, pdf::kJBIG2OOB);
    w::Picture collective = w::Picture::Blank(total, height);
    int x = 0;
    for (const w::Picture& s : symbols) {
      Paint(collective, s, x, 0, 0);
      x += s.width;
    }
    if (k < mmr.size() && mmr[k]) {
      const graphics::MonoRows rows{collective.bits.data(), static_cast<size_t>(collective.Stride()), total, height};
      const std::string coded = graphics::EncodeFaxTwoDimensional(rows);
      b.Huff(1, static_cast<int64_t>(coded.size()));
      b.Bytes(coded);
    } else {
      b.Huff(1, 0);
      b.Bytes(std::string(collective.bits.begin(), collective.bits.end()));
    }
  }
  for (int64_t run : exportRuns) b.Huff(1, run);
  return b.Out();
}

// The header of a Huffman text region over the whole of a width x height
// page at (0, 0): flags, Huffman flags, refinement AT, instance count and,
// when codeLengths is empty, a symbol ID table that gives every one of
// symbols symbols the same code length (IDs in that many bits); else the
// run code lengths (35) and the run codes per symbol are taken as given.
inline void HuffmanTextHeader(Bits& b, int width, int height, uint16_t flags, uint32_t instances, int symbols,
                              uint16_t huffmanFlags = 0, const std::vector<int>& runCodeLengths = {},
                              const std::vector<std::pair<int, int>>& runs = {}) {
  b.Bytes(w::RegionInfo(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 0));
  b.Int16(flags);
  b.Int16(huffmanFlags);
  if ((flags & 2) && !(flags & 0x8000)) b.Int32(0xFFFFFFFF);  // refinement AT (-1, -1), (-1, -1)
  b.Int32(instances);
  if (runs.empty()) {
    int len = 1;
    while ((1 << len) < symbols) ++len;
    for (int i = 0; i < 35; ++i) b.Put(i == len ? 1 : 0, 4);
    for (int i = 0; i < symbols; ++i) b.Put(0, 1);  // RUNCODE len: "0"
  } else {
    for (int i = 0; i < 35; ++i) b.Put(static_cast<uint64_t>(runCodeLengths[static_cast<size_t>(i)]), 4);
    for (const auto& [code, length] : runs) b.Put(static_cast<uint64_t>(code), length);
  }
  b.Align();
}

// One MQ encoder for a whole segment; context sets by name, as the
// decoder keeps them (integers 512 each, IAID 2^len, generic 65536,
// refinement 8192).
class Arith {
 public:
  // T.88 Annex A.2 in reverse; pdf::kJBIG2OOB codes out-of-band.
  void Int(const std::string& name, int64_t v) {
    std::vector<uint8_t>& st = Cx(name, 512);
    uint32_t prev = 1;
    const auto bit = [&](int d) {
      mq_.Encode(d, st[prev]);
      prev = prev < 256 ? (prev << 1) | static_cast<uint32_t>(d) : (((prev << 1) | static_cast<uint32_t>(d)) & 511) | 256;
    };
    if (v == pdf::kJBIG2OOB) {
      for (int d : {1, 0, 0, 0}) bit(d);
      return;
    }
    static constexpr int kBits[6] = {2, 4, 6, 8, 12, 32};
    static constexpr int64_t kOffset[6] = {0, 4, 20, 84, 340, 4436};
    const int64_t a = v < 0 ? -v : v;
    int line = 0;
    while (line < 5 && a >= kOffset[line + 1]) ++line;
    bit(v < 0);
    for (int i = 0; i < line; ++i) bit(1);
    if (line < 5) bit(0);
    for (int i = kBits[line] - 1; i >= 0; --i) bit(static_cast<int>(((a - kOffset[line]) >> i) & 1));
  }
  void Id(int64_t id, int len) {
    std::vector<uint8_t>& st = Cx("IAID", size_t{1} << len);
    uint32_t prev = 1;
    for (int i = len - 1; i >= 0; --i) {
      const int d = static_cast<int>((id >> i) & 1);
      mq_.Encode(d, st[prev]);
      prev = (prev << 1) | static_cast<uint32_t>(d);
    }
  }
  void Generic(const w::Picture& p, int tmpl, const std::vector<w::At>& at) {
    std::vector<uint8_t>& st = Cx("GB", 65536);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) mq_.Encode(p.At(x, y), st[w::GenericContext(p, tmpl, at, x, y)]);
  }
  void Refine(const w::Picture& p, const w::Picture& ref, int tmpl, const std::vector<w::At>& grat, int dx, int dy) {
    std::vector<uint8_t>& st = Cx("GR", 8192);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        mq_.Encode(p.At(x, y), st[w::RefinementContext(p, ref, tmpl, grat, dx, dy, x, y)]);
  }
  std::string Finish() { return mq_.Finish(); }

 private:
  std::vector<uint8_t>& Cx(const std::string& name, size_t size) {
    std::vector<uint8_t>& v = cx_[name];
    if (v.empty()) v.assign(size, 0);
    return v;
  }
  w::MQEncoder mq_;
  std::map<std::string, std::vector<uint8_t>> cx_;
};

}  // namespace jbig2test
