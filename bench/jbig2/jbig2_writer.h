#pragma once
// Writes small embedded JBIG2 streams for the benchmark's test page and for
// the decoder's tests: segment headers, page information, end of stripe,
// generic regions (MMR data from the fax encoder, or arithmetic data from a
// small MQ encoder after T.88 Annex E). Pixels are 1 for black, rows of
// (width + 7) / 8 bytes, most significant bit first.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace jbig2writer {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  int Stride() const { return (width + 7) / 8; }
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return (bits[static_cast<size_t>(y) * Stride() + x / 8] >> (7 - x % 8)) & 1;
  }
  void Set(int x, int y) { bits[static_cast<size_t>(y) * Stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  static Picture Blank(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bits.assign(static_cast<size_t>(p.Stride()) * h, 0);
    return p;
  }
};

inline void Put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The MQ encoder of T.88 Annex E, with one state byte per context (state
// in bits 0-6, MPS in bit 7) as the decoder keeps them.
class MQEncoder {
 public:
  MQEncoder() { out_.push_back(0); }  // the byte before the first, never written
  void Encode(int d, uint8_t& st) {
    static const uint16_t qe[47] = {0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
                                    0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
                                    0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
                                    0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
                                    0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
    static const uint8_t nmps[47] = {1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
                                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                     33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
    static const uint8_t nlps[47] = {1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
                                     15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                     30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
    static const uint8_t sw[47] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int i = st & 0x7F;
    int mps = st >> 7;
    const uint32_t q = qe[i];
    if (d == mps) {
      a_ -= q;
      if ((a_ & 0x8000) == 0) {
        if (a_ < q) a_ = q; else c_ += q;
        st = static_cast<uint8_t>((mps << 7) | nmps[i]);
        Renorm();
      } else {
        c_ += q;
      }
    } else {
      a_ -= q;
      if (a_ < q) c_ += q; else a_ = q;
      if (sw[i]) mps = 1 - mps;
      st = static_cast<uint8_t>((mps << 7) | nlps[i]);
      Renorm();
    }
  }
  // Flushes and ends the data with the 0xFF 0xAC marker.
  std::string Finish() {
    const uint32_t temp = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= temp) c_ -= 0x8000;
    c_ <<= ct_;
    ByteOut();
    c_ <<= ct_;
    ByteOut();
    if (out_.back() != 0xFF) out_.push_back(0xFF);
    out_.push_back(0xAC);
    return std::string(out_.begin() + 1, out_.end());
  }

 private:
  void Renorm() {
    do {
      a_ <<= 1;
      c_ <<= 1;
      if (--ct_ == 0) ByteOut();
    } while ((a_ & 0x8000) == 0);
  }
  void ByteOut() {
    if (out_.back() == 0xFF) {
      out_.push_back(static_cast<uint8_t>(c_ >> 20));
      c_ &= 0xFFFFF;
      ct_ = 7;
    } else if (c_ < 0x8000000) {
      out_.push_back(static_cast<uint8_t>(c_ >> 19));
      c_ &= 0x7FFFF;
      ct_ = 8;
    } else {
      ++out_.back();
      if (out_.back() == 0xFF) {
        c_ &= 0x7FFFFFF;
        out_.push_back(static_cast<uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
      } else {
        out_.push_back(static_cast<uint8_t>(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
      }
    }
  }
  uint32_t a_ = 0x8000, c_ = 0;
  int ct_ = 12;
  std::vector<uint8_t> out_;
};

struct At {
  int x, y;
};

// The nominal AT pixels of each template.
inline std::vector<At> NominalAt(int tmpl) {
  if (tmpl == 0) return {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
  return {{tmpl == 1 ? 3 : 2, -1}};
}

// The template context of pixel (x, y), written out pixel by pixel from
// T.88 6.2.5.3 (no shortcuts, so that it checks the decoder's).
inline uint32_t GenericContext(const Picture& p, int tmpl, const std::vector<At>& at, int x, int y) {
  struct Px {
    int dx, dy, bit;
  };
  static const std::vector<Px> fixed[4] = {
      {{-1, -2, 14}, {0, -2, 13}, {1, -2, 12}, {-2, -1, 9}, {-1, -1, 8}, {0, -1, 7}, {1, -1, 6}, {2, -1, 5},
       {-4, 0, 3}, {-3, 0, 2}, {-2, 0, 1}, {-1, 0, 0}},
      {{-1, -2, 12}, {0, -2, 11}, {1, -2, 10}, {2, -2, 9}, {-2, -1, 8}, {-1, -1, 7}, {0, -1, 6}, {1, -1, 5},
       {2, -1, 4}, {-3, 0, 2}, {-2, 0, 1}, {-1, 0, 0}},
      {{-1, -2, 9}, {0, -2, 8}, {1, -2, 7}, {-2, -1, 6}, {-1, -1, 5}, {0, -1, 4}, {1, -1, 3}, {-2, 0, 1},
       {-1, 0, 0}},
      {{-3, -1, 9}, {-2, -1, 8}, {-1, -1, 7}, {0, -1, 6}, {1, -1, 5}, {-4, 0, 3}, {-3, 0, 2}, {-2, 0, 1},
       {-1, 0, 0}}};
  static const std::vector<int> atBits[4] = {{4, 10, 11, 15}, {3}, {2}, {4}};
  // The extended template 0: four fixed pixels, and twelve AT pixels whose
  // nominal places are template 0's other pixels, each on its bit.
  static const std::vector<Px> extFixed = {{-1, -1, 8}, {0, -1, 7}, {1, -1, 6}, {-1, 0, 0}};
  static const std::vector<int> extBits = {1, 13, 9, 14, 12, 5, 2, 3, 11, 4, 15, 10};
  const bool ext = tmpl == 0 && at.size() == 12;
  uint32_t ctx = 0;
  for (const Px& q : ext ? extFixed : fixed[tmpl]) ctx |= static_cast<uint32_t>(p.At(x + q.dx, y + q.dy)) << q.bit;
  for (size_t i = 0; i < at.size(); ++i)
    ctx |= static_cast<uint32_t>(p.At(x + at[i].x, y + at[i].y)) << (ext ? extBits : atBits[tmpl])[i];
  return ctx;
}

// Arithmetic generic region data (T.88 6.2.5) for the picture.
inline std::string EncodeGeneric(const Picture& p, int tmpl, const std::vector<At>& at, bool tpgdon) {
  static const uint32_t sltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  std::vector<uint8_t> stats(65536, 0);
  MQEncoder mq;
  int ltp = 0;
  const size_t stride = static_cast<size_t>(p.Stride());
  for (int y = 0; y < p.height; ++y) {
    if (tpgdon) {
      const bool same = y == 0 ? std::all_of(p.bits.begin(), p.bits.begin() + static_cast<long>(stride),
                                             [](uint8_t b) { return b == 0; })
                               : std::equal(p.bits.begin() + static_cast<long>(stride * y),
                                            p.bits.begin() + static_cast<long>(stride * (y + 1)),
                                            p.bits.begin() + static_cast<long>(stride * (y - 1)));
      mq.Encode(same != static_cast<bool>(ltp), stats[sltp[tmpl]]);
      ltp = same;
      if (same) continue;
    }
    for (int x = 0; x < p.width; ++x) mq.Encode(p.At(x, y), stats[GenericContext(p, tmpl, at, x, y)]);
  }
  return mq.Finish();
}

// The refinement context of pixel (x, y) over the reference (T.88
// 6.3.5.3), pixel by pixel; reference pixel (x, y) lies at (x - dx, y - dy).
// Several bitmaps of one size coded one after the other with one encoder
// and one set of statistics (the gray-scale planes of a halftone region),
// most significant first as given; pixels set in skip (when given) are not
// coded.
inline std::string EncodeGenericPlanes(const std::vector<Picture>& planes, int tmpl, const std::vector<At>& at,
                                       const Picture* skip = nullptr) {
  std::vector<uint8_t> stats(65536, 0);
  MQEncoder mq;
  for (const Picture& p : planes)
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (!skip || !skip->At(x, y)) mq.Encode(p.At(x, y), stats[GenericContext(p, tmpl, at, x, y)]);
  return mq.Finish();
}

inline uint32_t RefinementContext(const Picture& p, const Picture& r, int tmpl, const std::vector<At>& grat, int dx,
                                  int dy, int x, int y) {
  const int rx = x - dx, ry = y - dy;
  if (tmpl == 0)
    return static_cast<uint32_t>(p.At(x + grat[0].x, y + grat[0].y) << 12 | p.At(x, y - 1) << 11 |
                                 p.At(x + 1, y - 1) << 10 | p.At(x - 1, y) << 9 |
                                 r.At(rx + grat[1].x, ry + grat[1].y) << 8 | r.At(rx, ry - 1) << 7 |
                                 r.At(rx + 1, ry - 1) << 6 | r.At(rx - 1, ry) << 5 | r.At(rx, ry) << 4 |
                                 r.At(rx + 1, ry) << 3 | r.At(rx - 1, ry + 1) << 2 | r.At(rx, ry + 1) << 1 |
                                 r.At(rx + 1, ry + 1));
  return static_cast<uint32_t>(p.At(x - 1, y - 1) << 9 | p.At(x, y - 1) << 8 | p.At(x + 1, y - 1) << 7 |
                               p.At(x - 1, y) << 6 | r.At(rx, ry - 1) << 5 | r.At(rx - 1, ry) << 4 |
                               r.At(rx, ry) << 3 | r.At(rx + 1, ry) << 2 | r.At(rx, ry + 1) << 1 |
                               r.At(rx + 1, ry + 1));
}

// Refinement region data (T.88 6.3.5) for the picture over the reference,
// with typical prediction when asked.
inline std::string EncodeRefinement(const Picture& p, const Picture& r, int tmpl, const std::vector<At>& grat,
                                    bool tpgron, int dx = 0, int dy = 0) {
  std::vector<uint8_t> stats(8192, 0);
  MQEncoder mq;
  int ltp = 0;
  // -1: the reference neighbourhood is mixed; else its one colour.
  const auto uniform = [&](int x, int y) {
    int sum = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) sum += r.At(x - dx + i, y - dy + j);
    return sum == 0 ? 0 : sum == 9 ? 1 : -1;
  };
  for (int y = 0; y < p.height; ++y) {
    if (tpgron) {
      bool typical = true;
      for (int x = 0; x < p.width && typical; ++x) {
        const int u = uniform(x, y);
        typical = u < 0 || u == p.At(x, y);
      }
      mq.Encode(typical != static_cast<bool>(ltp), stats[tmpl == 0 ? 0x0100 : 0x0080]);
      ltp = typical;
    }
    for (int x = 0; x < p.width; ++x) {
      if (ltp && uniform(x, y) >= 0) continue;
      mq.Encode(p.At(x, y), stats[RefinementContext(p, r, tmpl, grat, dx, dy, x, y)]);
    }
  }
  return mq.Finish();
}

// Refinement region data: region information, flags, GRAT bytes (template
// 0), coded data.
inline std::string RefinementRegion(const std::string& regionInfo, int tmpl, bool tpgron, const std::vector<At>& grat,
                                    const std::string& coded) {
  std::string s = regionInfo;
  s += static_cast<char>(tmpl | (tpgron ? 2 : 0));
  if (tmpl == 0)
    for (const At& a : grat) s += static_cast<char>(static_cast<int8_t>(a.x)), s += static_cast<char>(static_cast<int8_t>(a.y));
  return s + coded;
}

// A segment header (short or long referred-to form by count) and its data.
inline std::string Segment(uint32_t number, int type, uint32_t page, const std::string& data,
                           const std::vector<uint32_t>& referred = {}, bool unknownLength = false) {
  std::string s;
  Put32(s, number);
  const bool page4 = page > 255;
  s += static_cast<char>(type | (page4 ? 0x40 : 0));
  const size_t n = referred.size();
  if (n <= 4) {
    s += static_cast<char>(n << 5);
  } else {
    Put32(s, 0xE0000000u | static_cast<uint32_t>(n));
    s.append((n + 8) / 8, '\0');
  }
  for (uint32_t r : referred) {
    if (number <= 256) s += static_cast<char>(r);
    else if (number <= 65536) s += static_cast<char>(r >> 8), s += static_cast<char>(r);
    else Put32(s, r);
  }
  if (page4) Put32(s, page); else s += static_cast<char>(page);
  Put32(s, unknownLength ? 0xFFFFFFFFu : static_cast<uint32_t>(data.size()));
  return s + data;
}

inline std::string PageInfo(uint32_t width, uint32_t height, int defaultPixel = 0, int op = 0,
                            bool overrideAllowed = true, bool striped = false, uint16_t maxStripe = 0) {
  std::string s;
  Put32(s, width);
  Put32(s, height);
  Put32(s, 0);
  Put32(s, 0);
  s += static_cast<char>((overrideAllowed ? 0x40 : 0) | (op << 3) | (defaultPixel << 2));
  const uint16_t stripe = static_cast<uint16_t>((striped ? 0x8000 : 0) | maxStripe);
  s += static_cast<char>(stripe >> 8);
  s += static_cast<char>(stripe & 0xFF);
  return s;
}

inline std::string RegionInfo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, int op = 0) {
  std::string s;
  Put32(s, w);
  Put32(s, h);
  Put32(s, x);
  Put32(s, y);
  s += static_cast<char>(op & 7);
  return s;
}

// Generic region data: region information, flags, AT pairs, coded data;
// twelve AT pairs set EXTTEMPLATE.
inline std::string GenericRegion(const std::string& regionInfo, bool mmr, int tmpl, bool tpgdon,
                                 const std::vector<At>& at, const std::string& coded) {
  std::string s = regionInfo;
  s += static_cast<char>((mmr ? 1 : 0) | (tmpl << 1) | (tpgdon ? 8 : 0) | (at.size() == 12 ? 16 : 0));
  if (!mmr)
    for (const At& a : at) s += static_cast<char>(static_cast<int8_t>(a.x)), s += static_cast<char>(static_cast<int8_t>(a.y));
  return s + coded;
}

inline std::string EndOfStripe(uint32_t endRow) {
  std::string s;
  Put32(s, endRow);
  return s;
}

}  // namespace jbig2writer
