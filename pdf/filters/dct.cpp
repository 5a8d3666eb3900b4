#include "pdf/filters/dct.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "pdf/core/exceptions.h"
#include "pdf/filters/dct_transform.h"
#include "platform/graphics/graphic.h"

namespace pdf {

namespace {

// The natural (row-major) index of each zig-zag position.
constexpr uint8_t kZigZag[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
    // Positions past 63 land on a spare slot, so a run beyond the block
    // needs no test in the inner loop.
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};

// Dequantised coefficients beyond anything 8-bit data produces are held
// here, so that hostile values cannot overflow the transform.
constexpr int64_t kMaxCoeff = int64_t{1} << 20;

// What DecodeBlock found: AC terms; a coefficient that is not narrow.
constexpr unsigned kHasAC = 1, kWide = 2;

// Thrown when the entropy-coded data ends where more bits are needed.
struct DataEnd {};

inline uint8_t Clip(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Clipping by table for the colour transform, whose results lie within
// -227 .. 482.
struct ClipTable {
  uint8_t at[1024];
  ClipTable() {
    for (int i = 0; i < 1024; ++i) at[i] = Clip(i - 384);
  }
  uint8_t operator()(int32_t v) const { return at[(v + 384) & 1023]; }
};
const ClipTable kClip;

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

inline int32_t Extend(int32_t v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }

// The colour transform's products, the rounding included where it belongs.
struct ColorTables {
  int32_t crR[256], cbG[256], crG[256], cbB[256];
  ColorTables() {
    for (int i = 0; i < 256; ++i) {
      crR[i] = 91881 * (i - 128) + 32768;
      cbG[i] = -22553 * (i - 128);
      crG[i] = -46802 * (i - 128) + 32768;
      cbB[i] = 116130 * (i - 128) + 32768;
    }
  }
};
const ColorTables kColor;

template <class T>
void Allocate(std::vector<T>& v, size_t n) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  }
}

}  // namespace

TgtDCTDecode::TgtDCTDecode(TgtStream* AStream, int32_t AColorXForm)
    : FStream(AStream), FColorXFormParam(AColorXForm) {
  if (!FStream) throw ExInvalidStream();
}

int64_t TgtDCTDecode::GetPosition() { return FStream->GetPosition(); }

// ---- source bytes -----------------------------------------------------------

int TgtDCTDecode::PeekByte(int offset) {
  if (FInEnd - FInPos <= static_cast<size_t>(offset)) {
    if (FIn.empty()) FIn.resize(1 << 16);
    std::memmove(FIn.data(), FIn.data() + FInPos, FInEnd - FInPos);
    FInEnd -= FInPos;
    FInPos = 0;
    while (FInEnd <= static_cast<size_t>(offset)) {
      const uint32_t got = FStream->Read(FIn.data() + FInEnd, static_cast<uint32_t>(FIn.size() - FInEnd));
      if (got == 0) return -1;
      FInEnd += got;
    }
  }
  return FIn[FInPos + offset];
}

int TgtDCTDecode::NextByte() {
  const int c = PeekByte(0);
  if (c >= 0) ++FInPos;
  return c;
}

int TgtDCTDecode::Read16() {
  const int hi = NextByte(), lo = NextByte();
  return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
}

void TgtDCTDecode::Skip(int length) {
  for (int i = 0; i < length && NextByte() >= 0; ++i) {
  }
}

// ---- headers ----------------------------------------------------------------

int TgtDCTDecode::ReadMarker() {
  for (;;) {
    int c;
    do {
      if ((c = NextByte()) < 0) return -1;
    } while (c != 0xFF);
    do {
      if ((c = NextByte()) < 0) return -1;
    } while (c == 0xFF);
    if (c != 0) return c;
  }
}

bool TgtDCTDecode::ReadFrame(int marker) {
  if (FGotFrame) return false;
  const int length = Read16(), precision = NextByte(), height = Read16(), width = Read16(), n = NextByte();
  if (length < 0 || precision != 8 || n < 1 || n > 4 || height <= 0 || width <= 0) return false;
  FProgressive = marker == 0xC2;
  FWidth = width;
  FHeight = height;
  FNumComps = n;
  for (int i = 0; i < n; ++i) {
    Component& c = FCompInfo[i];
    c = Component{};
    c.id = NextByte();
    const int sampling = NextByte();
    c.tq = NextByte();
    if (c.tq < 0) return false;
    c.h = sampling >> 4;
    c.v = sampling & 15;
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) return false;
  }
  Skip(length - 8 - 3 * n);
  FGotFrame = true;
  return true;
}

bool TgtDCTDecode::ReadHuffmanTables() {
  int rest = Read16() - 2;
  if (rest < 0) return false;
  while (rest > 0) {
    const int index = NextByte();
    if (index < 0 || (index & 0x0F) > 3) return false;
    const bool ac = index & 0x10;
    HuffTable& t = ac ? FTables->ac[index & 3] : FTables->dc[index & 3];
    t = HuffTable{};
    int total = 0;
    for (int len = 1; len <= 16; ++len) {
      const int n = NextByte();
      if (n < 0) return false;
      t.count[len] = static_cast<uint8_t>(n);
      total += n;
    }
    if (total > 256) return false;
    for (int i = 0; i < total; ++i) {
      const int s = NextByte();
      if (s < 0) return false;
      t.symbols[i] = static_cast<uint8_t>(s);
    }
    // Canonical codes: each length's first code is the previous length's
    // last code plus one, doubled.
    uint32_t code = 0;
    int sym = 0;
    for (int len = 1; len <= 16; ++len) {
      t.firstSym[len] = static_cast<uint8_t>(sym);
      t.firstCode[len] = static_cast<uint16_t>(code);
      for (int i = 0; i < t.count[len]; ++i, ++code, ++sym) {
        if (len > 9 || code >= (1u << len)) continue;
        const uint32_t first = code << (9 - len);
        for (uint32_t j = 0; j < (1u << (9 - len)); ++j) {
          t.fastLength[first + j] = static_cast<uint8_t>(len);
          t.fastSymbol[first + j] = t.symbols[sym];
        }
      }
      code <<= 1;
    }
    if (ac) {
      for (uint32_t look = 0; look < 2048; ++look) {
        const int len = t.fastLength[look >> 2], size = t.fastSymbol[look >> 2] & 15;
        if (len == 0 || size == 0 || len + size > 11) continue;
        const int32_t v = Extend(static_cast<int32_t>(look >> (11 - len - size)) & ((1 << size) - 1), size);
        t.fastAC[look] = v * 256 + (t.fastSymbol[look >> 2] >> 4) * 16 + len + size;
      }
    }
    (ac ? FacDefined : FdcDefined)[index & 3] = true;
    rest -= 17 + total;
  }
  return true;
}

bool TgtDCTDecode::ReadQuantTables() {
  int rest = Read16() - 2;
  if (rest < 0) return false;
  while (rest > 0) {
    const int index = NextByte();
    if (index < 0) return false;
    const int precision = index >> 4, number = index & 15;
    if (precision > 1 || number > 3) return false;
    for (int k = 0; k < 64; ++k) {
      const int v = precision ? Read16() : NextByte();
      if (v < 0) return false;
      FTables->quant[number][kZigZag[k]] = static_cast<uint16_t>(v);
    }
    FQuantDefined[number] = true;
    rest -= 1 + (precision ? 128 : 64);
  }
  return true;
}

bool TgtDCTDecode::ReadAdobe(int length) {
  const int data = length - 2;
  if (data < 12) return false;
  char text[13] = {};
  for (int i = 0; i < 12; ++i) {
    const int c = NextByte();
    if (c < 0) return false;
    text[i] = static_cast<char>(c);
  }
  if (std::strstr(text, "Adobe")) {
    FGotAdobeMarker = true;
    FColorXForm = static_cast<uint8_t>(text[11]);
  }
  Skip(data - 12);
  return true;
}

bool TgtDCTDecode::ReadScan() {
  const int length = Read16(), n = NextByte();
  if (!FGotFrame || n < 1 || n > 4 || length != 2 * n + 6) return false;
  ScanInfo s;
  s.numComps = n;
  FScanOrder.clear();
  for (int i = 0; i < n; ++i) {
    const int id = NextByte(), tables = NextByte();
    if (id < 0 || tables < 0) return false;
    int ci = 0;
    while (ci < FNumComps && FCompInfo[ci].id != id) ++ci;
    if (ci == FNumComps || s.comp[ci]) return false;
    s.comp[ci] = true;
    s.dcTable[ci] = tables >> 4;
    s.acTable[ci] = tables & 15;
    if (s.dcTable[ci] > 3 || s.acTable[ci] > 3) return false;
    FScanOrder.push_back(ci);
  }
  s.firstCoeff = NextByte();
  s.lastCoeff = NextByte();
  const int approx = NextByte();
  if (approx < 0) return false;
  s.ah = approx >> 4;
  s.al = approx & 15;
  if (FProgressive) {
    // Bands outside the block, or AC bands over several components, cannot
    // be placed.
    if (s.firstCoeff > 0 && (s.lastCoeff > 63 || s.firstCoeff > s.lastCoeff || n != 1)) return false;
    if (s.ah > 13 || s.al > 13) return false;
  }
  FScanInfo = s;
  return true;
}

bool TgtDCTDecode::ReadHeaders() {
  for (;;) {
    const int marker = ReadMarker();
    switch (marker) {
      case 0xD8:
        break;
      case 0xC0:
      case 0xC1:
      case 0xC2:
        if (!ReadFrame(marker)) return false;
        break;
      case 0xC4:
        if (!ReadHuffmanTables()) return false;
        break;
      case 0xDB:
        if (!ReadQuantTables()) return false;
        break;
      case 0xDD:
        if (Read16() != 4) return false;
        FRestartInterval = Read16();
        if (FRestartInterval < 0) return false;
        break;
      case 0xE0: {
        const int length = Read16();
        if (length < 2) return false;
        if (length - 2 > 4) FGotJFIFMarker = true;
        Skip(length - 2);
        break;
      }
      case 0xEE: {
        const int length = Read16();
        if (length < 0 || !ReadAdobe(length)) return false;
        break;
      }
      case 0xDA:
        return ReadScan();
      default:
        if (marker >= 0xE1) {
          const int length = Read16();
          if (length < 2) return false;
          Skip(length - 2);
          break;
        }
        return false;  // the end, EOI, or a coding we do not decode
    }
  }
}

// ---- entropy-coded data -----------------------------------------------------

void TgtDCTDecode::FillBits() {
  while (FInputBits <= 56) {
    if (!FMarkerHit && FInEnd - FInPos >= 8) {
      // As many whole bytes as fit, up to the first 0xFF (a marker or
      // stuffing; a byte before it may be taken for one, which the byte
      // path below then reads as it is).
      uint64_t w;
      std::memcpy(&w, FIn.data() + FInPos, 8);
      w = __builtin_bswap64(w);
      const uint64_t x = ~w;
      const uint64_t ff = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      const int before = ff ? __builtin_clzll(ff) >> 3 : 8;
      const int take = std::min((63 - FInputBits) >> 3, before);
      if (take > 0) {
        FInputBuf = FInputBuf << (8 * take) | w >> (64 - 8 * take);
        FInputBits += 8 * take;
        FInPos += static_cast<size_t>(take);
        continue;
      }
    }
    int c = FMarkerHit ? -1 : PeekByte(0);
    if (c == 0xFF) {
      if (PeekByte(1) == 0) {
        FInPos += 2;
      } else {
        c = -1;  // a marker: left for the header reader
      }
    } else if (c >= 0) {
      ++FInPos;
    }
    if (c < 0) {
      FMarkerHit = true;
      FInputBuf <<= 8;
      FPadBits += 8;
    } else {
      FInputBuf = FInputBuf << 8 | static_cast<uint64_t>(c);
    }
    FInputBits += 8;
  }
}

int TgtDCTDecode::GetBits(int count) {
  if (count == 0) return 0;
  if (FInputBits < count) FillBits();
  if (FInputBits - FPadBits < count) throw DataEnd();
  FInputBits -= count;
  return static_cast<int>((FInputBuf >> FInputBits) & ((1u << count) - 1));
}

int TgtDCTDecode::GetBit() { return GetBits(1); }

int TgtDCTDecode::DecodeLongCode(const HuffTable& t) {
  for (int length = 10; length <= 16; ++length) {
    const uint32_t code = static_cast<uint32_t>(FInputBuf >> (FInputBits - length)) & ((1u << length) - 1);
    if (code >= t.firstCode[length] && code - t.firstCode[length] < t.count[length]) {
      FInputBits -= length;
      return t.symbols[t.firstSym[length] + (code - t.firstCode[length])];
    }
  }
  return -1;
}

void TgtDCTDecode::ResetRestart() {
  FInputBuf = 0;
  FInputBits = FPadBits = 0;
  FMarkerHit = false;
  FRestartCtr = FRestartInterval;
  for (Component& c : FCompInfo) c.dcPred = 0;
  FEobRun = 0;
}

bool TgtDCTDecode::CheckRestart() {
  if (FRestartInterval == 0 || FRestartCtr > 0) return true;
  if (ReadMarker() != FRestartMarker) return false;
  FRestartMarker = 0xD0 + ((FRestartMarker - 0xD0 + 1) & 7);
  ResetRestart();
  return true;
}

// The bits are kept in locals here; bits read past the end of the data are
// zeros, and the block is given up once they have been used.
template <bool Dequant>
unsigned TgtDCTDecode::DecodeBlock(int32_t* coeffs, Component& c, const uint16_t* q) {
  const int ci = static_cast<int>(&c - FCompInfo.data());
  uint64_t buf = FInputBuf;
  int bits = FInputBits;
  // Leaves at least 57 bits: a code and its value bits need at most 32.
  const auto fill = [&] {
    if (bits < 32) {
      FInputBits = bits;
      FillBits();
      buf = FInputBuf;
      bits = FInputBits;
    }
  };
  const auto symbol = [&](const HuffTable& t) {
    const unsigned look = static_cast<unsigned>(buf >> (bits - 9)) & 511;
    const int length = t.fastLength[look];
    if (length) {
      bits -= length;
      return static_cast<int>(t.fastSymbol[look]);
    }
    FInputBits = bits;
    const int s = DecodeLongCode(t);
    if (s < 0) throw DataEnd();
    bits = FInputBits;
    return s;
  };
  const auto value = [&](int size) {
    bits -= size;
    return Extend(static_cast<int32_t>(buf >> bits) & ((1 << size) - 1), size);
  };
  unsigned flags = 0;
  // An AC value (at most 15 bits) times a quantiser (at most 16) stays
  // within 31 bits; past the narrow bound, rare, it is clamped.
  const auto put = [&](int at, int32_t v) {
    if constexpr (Dequant) {
      v *= q[at & 63];
      if (!dct::IsNarrow(v)) {
        flags |= kWide;
        v = static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxCoeff, kMaxCoeff));
      }
    }
    coeffs[at] = v;
  };
  fill();
  const int s = symbol(FTables->dc[FScanInfo.dcTable[ci]]);
  if (s > 16) throw DataEnd();
  c.dcPred = Wrap(int64_t{c.dcPred} + (s ? value(s) : 0));
  if constexpr (Dequant) {
    coeffs[0] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{c.dcPred} * q[0], -kMaxCoeff, kMaxCoeff));
    if (!dct::IsNarrow(coeffs[0])) flags |= kWide;
  } else {
    coeffs[0] = c.dcPred;
  }
  const HuffTable& ac = FTables->ac[FScanInfo.acTable[ci]];
  for (int k = 1; k < 64;) {
    fill();
    const unsigned look = static_cast<unsigned>(buf >> (bits - 11)) & 2047;
    if (const int32_t fast = ac.fastAC[look]) {
      bits -= fast & 15;
      k += (fast >> 4) & 15;
      const int at = kZigZag[k];
      put(at, fast >> 8);
      if (at < 64) flags |= kHasAC;
      ++k;
      continue;
    }
    const int rs = symbol(ac);
    const int r = rs >> 4, size = rs & 15;
    if (size == 0) {
      if (r != 15) break;
      k += 16;
      continue;
    }
    k += r;
    const int at = kZigZag[k];
    put(at, value(size));
    if (at < 64) flags |= kHasAC;
    ++k;
  }
  FInputBuf = buf;
  FInputBits = bits;
  if (bits < FPadBits) throw DataEnd();
  return flags;
}

struct TgtDCTDecode::LocalBits {
  TgtDCTDecode& d;
  uint64_t buf;
  int bits;
  explicit LocalBits(TgtDCTDecode& decoder) : d(decoder), buf(decoder.FInputBuf), bits(decoder.FInputBits) {}
  void Save() { d.FInputBits = bits; }
  // At least n bits, zeros past the data's end included.
  void Need(int n) {
    if (bits < n) {
      d.FInputBits = bits;
      d.FillBits();
      buf = d.FInputBuf;
      bits = d.FInputBits;
    }
  }
  // n (1 to 16) bits of the data; past its end, DataEnd.
  int Get(int n) {
    Need(n);
    if (bits - d.FPadBits < n) throw DataEnd();
    bits -= n;
    return static_cast<int>(buf >> bits) & ((1 << n) - 1);
  }
  int Symbol(const HuffTable& t) {
    Need(16);
    const unsigned look = static_cast<unsigned>(buf >> (bits - 9)) & 511;
    const int length = t.fastLength[look];
    if (length) {
      if (bits - d.FPadBits < length) throw DataEnd();
      bits -= length;
      return t.fastSymbol[look];
    }
    d.FInputBits = bits;
    const int s = d.DecodeLongCode(t);
    if (s < 0 || bits - d.FPadBits < bits - d.FInputBits) throw DataEnd();
    bits = d.FInputBits;
    return s;
  }
};

void TgtDCTDecode::DecodeDCFirst(int16_t* coeffs, Component& c) {
  const int ci = static_cast<int>(&c - FCompInfo.data());
  LocalBits in(*this);
  const int s = in.Symbol(FTables->dc[FScanInfo.dcTable[ci]]);
  if (s > 16) throw DataEnd();
  const int32_t diff = s ? Extend(in.Get(s), s) : 0;
  in.Save();
  c.dcPred = Wrap(int64_t{c.dcPred} + diff);
  coeffs[0] = static_cast<int16_t>(Wrap(int64_t{c.dcPred} * (int64_t{1} << FScanInfo.al)));
}

void TgtDCTDecode::DecodeDCRefine(int16_t* coeffs) {
  if (GetBit()) coeffs[0] = static_cast<int16_t>(coeffs[0] | (1 << FScanInfo.al));
}

void TgtDCTDecode::DecodeACFirst(int16_t* coeffs) {
  if (FEobRun > 0) {
    --FEobRun;
    return;
  }
  const HuffTable& ac = FTables->ac[FScanInfo.acTable[FScanOrder[0]]];
  const int last = FScanInfo.lastCoeff, al = FScanInfo.al;
  LocalBits in(*this);
  for (int k = FScanInfo.firstCoeff; k <= last;) {
    const int rs = in.Symbol(ac);
    const int r = rs >> 4, size = rs & 15;
    if (size == 0) {
      if (r < 15) {
        // An end-of-band run: this block and the next ones up to the run.
        FEobRun = (1 << r) - 1 + (r ? in.Get(r) : 0);
        break;
      }
      k += 16;
      continue;
    }
    k += r;
    const int32_t v = Extend(in.Get(size), size);
    if (k <= 63) coeffs[kZigZag[k]] = static_cast<int16_t>(Wrap(int64_t{v} * (int64_t{1} << al)));
    ++k;
  }
  in.Save();
}

void TgtDCTDecode::DecodeACRefine(int16_t* coeffs) {
  const int p1 = 1 << FScanInfo.al, m1 = -p1;
  const int last = FScanInfo.lastCoeff;
  int k = FScanInfo.firstCoeff;
  LocalBits in(*this);
  // A correction bit for a coefficient already non-zero.
  const auto refine = [&](int16_t& c) {
    if (in.Get(1) && (c & p1) == 0) c = static_cast<int16_t>(c + (c >= 0 ? p1 : m1));
  };
  if (FEobRun == 0) {
    const HuffTable& ac = FTables->ac[FScanInfo.acTable[FScanOrder[0]]];
    for (; k <= last; ++k) {
      const int rs = in.Symbol(ac);
      int r = rs >> 4;
      const int size = rs & 15;
      int value = 0;
      if (size) {
        value = in.Get(1) ? p1 : m1;
      } else if (r != 15) {
        FEobRun = (1 << r) + (r ? in.Get(r) : 0);
        break;
      }
      // Skip r zero coefficients, refining the non-zero ones passed; the
      // new coefficient goes into the next zero one.
      for (; k <= last; ++k) {
        int16_t& c = coeffs[kZigZag[k]];
        if (c != 0) {
          refine(c);
        } else {
          if (r == 0) break;
          --r;
        }
      }
      if (value && k <= last) coeffs[kZigZag[k]] = static_cast<int16_t>(value);
    }
  }
  if (FEobRun > 0) {
    for (; k <= last; ++k) {
      int16_t& c = coeffs[kZigZag[k]];
      if (c != 0) refine(c);
    }
    --FEobRun;
  }
  in.Save();
}

void TgtDCTDecode::DecodeProgressiveBlock(int16_t* coeffs, Component& c) {
  if (!FProgressive) {
    int32_t block[65] = {};
    DecodeBlock<false>(block, c, nullptr);
    for (int i = 0; i < 64; ++i) coeffs[i] = static_cast<int16_t>(block[i]);
  } else if (FScanInfo.firstCoeff == 0) {
    if (FScanInfo.ah == 0)
      DecodeDCFirst(coeffs, c);
    else
      DecodeDCRefine(coeffs);
  } else if (FScanInfo.ah == 0) {
    DecodeACFirst(coeffs);
  } else {
    DecodeACRefine(coeffs);
  }
}

// ---- samples ----------------------------------------------------------------

void TgtDCTDecode::StoreBlock(const int32_t* coeffs, unsigned flags, const Component& c, int32_t x, int32_t y,
                              int32_t planeHeight) {
  uint8_t* plane = FPlanes[&c - FCompInfo.data()].data();
  const ptrdiff_t stride = c.planeStride;
  if (c.exact) {
    uint8_t* out = plane + y * stride + x;
    if (flags & kHasAC) {
      dct::InverseDct(coeffs, out, stride, !(flags & kWide));
    } else {
      const uint8_t v = dct::DcSample(coeffs[0]);
      for (int i = 0; i < 8; ++i) std::memset(out + i * stride, v, 8);
    }
    return;
  }
  uint8_t samples[64];
  if (flags & kHasAC)
    dct::InverseDct(coeffs, samples, 8, !(flags & kWide));
  else
    std::memset(samples, dct::DcSample(coeffs[0]), 64);
  const int32_t hr = c.hRatio, vr = c.vRatio;
  if (x + 8 * hr > FBufWidth || y + 8 * vr > planeHeight) return;
  for (int i = 0; i < 8; ++i) {
    uint8_t* row = plane + static_cast<size_t>(y + i * vr) * FBufWidth + x;
    for (int j = 0; j < 8; ++j) std::memset(row + j * hr, samples[8 * i + j], hr);
    for (int k = 1; k < vr; ++k) std::memcpy(row + static_cast<size_t>(k) * FBufWidth, row, 8 * hr);
  }
}

bool TgtDCTDecode::ReadMCURow() {
  try {
    for (int32_t mx = 0; mx < FMCUsWide; ++mx) {
      if (!CheckRestart()) return false;
      for (const int ci : FScanOrder) {
        Component& c = FCompInfo[ci];
        const uint16_t* q = FTables->quant[c.tq].data();
        for (int v = 0; v < c.v; ++v)
          for (int h = 0; h < c.h; ++h) {
            int32_t block[65] = {};
            const unsigned flags = DecodeBlock<true>(block, c, q);
            if (c.exact)
              StoreBlock(block, flags, c, (mx * c.h + h) * 8, v * 8, FMCUHeight);
            else
              StoreBlock(block, flags, c, mx * FMCUWidth + h * 8 * c.hRatio, v * 8 * c.vRatio, FMCUHeight);
          }
      }
      --FRestartCtr;
    }
  } catch (const DataEnd&) {
    return false;
  }
  return true;
}

void TgtDCTDecode::ReadScanIntoFrame() {
  const auto block = [&](int ci, int32_t bx, int32_t by) {
    Component& c = FCompInfo[ci];
    DecodeProgressiveBlock(FCoeffs[ci].data() + (static_cast<size_t>(by) * c.gridWide + bx) * 64, c);
  };
  if (FScanInfo.numComps == 1) {
    // One data unit at a time over the component's own grid.
    const int ci = FScanOrder[0];
    const Component& c = FCompInfo[ci];
    for (int32_t by = 0; by < c.blocksHigh; ++by)
      for (int32_t bx = 0; bx < c.blocksWide; ++bx) {
        if (!CheckRestart()) throw DataEnd();
        block(ci, bx, by);
        --FRestartCtr;
      }
    return;
  }
  for (int32_t my = 0; my < FMCUsHigh; ++my)
    for (int32_t mx = 0; mx < FMCUsWide; ++mx) {
      if (!CheckRestart()) throw DataEnd();
      for (const int ci : FScanOrder) {
        const Component& c = FCompInfo[ci];
        for (int v = 0; v < c.v; ++v)
          for (int h = 0; h < c.h; ++h) block(ci, mx * c.h + h, my * c.v + v);
      }
      --FRestartCtr;
    }
}

void TgtDCTDecode::CoeffBuffer::Allocate(size_t count) {
  Release();
  const size_t bytes = count * sizeof(int16_t);
  constexpr size_t kLarge = size_t{4} << 20;
  if (bytes < kLarge) {
    FData = new (std::nothrow) int16_t[count]();
    if (!FData) throw ExOutofMemory();
    return;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw ExOutofMemory();
  madvise(p, bytes, MADV_HUGEPAGE);  // a hint; refused, small pages do
  FData = static_cast<int16_t*>(p);
  FBytes = bytes;
  FMapped = true;
}

void TgtDCTDecode::CoeffBuffer::Release() {
  if (FMapped)
    munmap(FData, FBytes);
  else
    delete[] FData;
  FData = nullptr;
  FBytes = 0;
  FMapped = false;
}

namespace {

// A frame block's coefficients, dequantised, and what StoreBlock needs to
// know of them.
unsigned Dequantise(const int16_t* in, const uint16_t* q, int32_t* block) {
  unsigned flags = 0;
  for (int i = 0; i < 64; ++i) {
    block[i] = in[i] * q[i];
    if (!dct::IsNarrow(block[i])) flags |= kWide;
    if (i && in[i]) flags |= kHasAC;
  }
  return flags;
}

}  // namespace

void TgtDCTDecode::TransformFrame() {
  for (int ci = 0; ci < FNumComps; ++ci) {
    const Component& c = FCompInfo[ci];
    if (c.exact) {
      Allocate(FPlanes[ci], static_cast<size_t>(c.planeStride) * c.v * 8);
      continue;
    }
    Allocate(FPlanes[ci], static_cast<size_t>(FBufWidth) * FBufHeight);
    const uint16_t* q = FTables->quant[c.tq].data();
    for (int32_t by = 0; by < c.gridHigh; ++by)
      for (int32_t bx = 0; bx < c.gridWide; ++bx) {
        int32_t block[64];
        const unsigned flags =
            Dequantise(FCoeffs[ci].data() + (static_cast<size_t>(by) * c.gridWide + bx) * 64, q, block);
        StoreBlock(block, flags, c, bx * 8 * c.hRatio, by * 8 * c.vRatio, FBufHeight);
      }
    FCoeffs[ci].Release();
  }
}

void TgtDCTDecode::TransformMCURow() {
  for (int ci = 0; ci < FNumComps; ++ci) {
    const Component& c = FCompInfo[ci];
    if (!c.exact) continue;
    const uint16_t* q = FTables->quant[c.tq].data();
    for (int v = 0; v < c.v; ++v) {
      const int32_t by = FMCURow * c.v + v;
      for (int32_t bx = 0; bx < c.gridWide; ++bx) {
        int32_t block[64];
        const unsigned flags =
            Dequantise(FCoeffs[ci].data() + (static_cast<size_t>(by) * c.gridWide + bx) * 64, q, block);
        StoreBlock(block, flags, c, bx * 8, v * 8, FMCUHeight);
      }
    }
  }
  ++FMCURow;
}

bool TgtDCTDecode::Prepare() {
  if (FNumComps == 1) FCompInfo[0].h = FCompInfo[0].v = 1;
  int32_t hMax = 1, vMax = 1;
  for (int i = 0; i < FNumComps; ++i) {
    hMax = std::max(hMax, FCompInfo[i].h);
    vMax = std::max(vMax, FCompInfo[i].v);
  }
  FMCUWidth = 8 * hMax;
  FMCUHeight = 8 * vMax;
  FMCUsWide = (FWidth + FMCUWidth - 1) / FMCUWidth;
  FMCUsHigh = (FHeight + FMCUHeight - 1) / FMCUHeight;
  FBufWidth = FMCUsWide * FMCUWidth;
  FBufHeight = FMCUsHigh * FMCUHeight;
  for (int i = 0; i < FNumComps; ++i) {
    Component& c = FCompInfo[i];
    c.hRatio = hMax / c.h;
    c.vRatio = vMax / c.v;
    c.gridWide = FMCUsWide * c.h;
    c.gridHigh = FMCUsHigh * c.v;
    const int32_t compWidth = (FWidth * c.h + hMax - 1) / hMax, compHeight = (FHeight * c.v + vMax - 1) / vMax;
    c.blocksWide = (compWidth + 7) / 8;
    c.blocksHigh = (compHeight + 7) / 8;
    c.exact = c.h * c.hRatio == hMax && c.v * c.vRatio == vMax;
    c.planeStride = c.exact ? c.gridWide * 8 : FBufWidth;
    if (!FQuantDefined[c.tq]) return false;
  }
  if (FColorXForm == -1) {
    if (FNumComps == 3 && FGotJFIFMarker)
      FColorXForm = 1;
    else if (FNumComps == 3 && FCompInfo[0].id == 'R' && FCompInfo[1].id == 'G' && FCompInfo[2].id == 'B')
      FColorXForm = 0;
    else
      FColorXForm = FNumComps == 3 ? 1 : 0;
  }
  FInterleaved = FScanInfo.numComps == FNumComps;
  FRestartMarker = 0xD0;
  if (!FProgressive && FInterleaved) {
    for (int i = 0; i < FNumComps; ++i) {
      const Component& c = FCompInfo[i];
      Allocate(FPlanes[i], static_cast<size_t>(c.planeStride) * (c.exact ? c.v * 8 : FMCUHeight));
    }
    ResetRestart();
    FDy = FMCUHeight;
    return true;
  }
  // The whole image is held: its size must be one we draw.
  if (int64_t{FBufWidth} * FBufHeight > graphics::kMaxPixelCount) return false;
  for (int i = 0; i < FNumComps; ++i)
    FCoeffs[i].Allocate(static_cast<size_t>(FCompInfo[i].gridWide) * FCompInfo[i].gridHigh * 64);
  try {
    do {
      ResetRestart();
      ++FScansRead;
      ReadScanIntoFrame();
    } while (FScansRead < graphics::kMaxJpegScans && ReadHeaders());
  } catch (const DataEnd&) {
  }
  TransformFrame();
  FDy = FMCUHeight;
  FMCURow = 0;
  return true;
}

// ---- delivery ---------------------------------------------------------------

namespace {

// One row through the colour transform; Cb and Cr samples each cover
// CDiv pixels, the fourth component's (K, kept as it is) one.
template <int CDiv, bool K>
void ConvertRow(const uint8_t* y0, const uint8_t* cb0, const uint8_t* cr0, const uint8_t* k0, int32_t width,
                uint8_t* out) {
  const uint8_t invert = K ? 255 : 0;
  for (int32_t x = 0; x < width; ++x) {
    const int32_t y = y0[x] << 16, cb = cb0[x / CDiv], cr = cr0[x / CDiv];
    out[0] = kClip((y + kColor.crR[cr]) >> 16) ^ invert;
    out[1] = kClip((y + kColor.cbG[cb] + kColor.crG[cr]) >> 16) ^ invert;
    out[2] = kClip((y + kColor.cbB[cb]) >> 16) ^ invert;
    if constexpr (K) {
      out[3] = k0[x];
      out += 4;
    } else {
      out += 3;
    }
  }
}

#if defined(__x86_64__)

// Set while static objects are built, so the feature test is readied first.
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Where each of 16 pixels' R, G and B bytes go in the 48 bytes they fill:
// for each 16-byte piece and channel, the source byte or 0x80 (none).
struct InterleaveMasks {
  alignas(16) uint8_t at[3][3][16];
  InterleaveMasks() {
    for (int piece = 0; piece < 3; ++piece)
      for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 16; ++i) {
          const int j = 16 * piece + i;
          at[piece][ch][i] = static_cast<uint8_t>(j % 3 == ch ? j / 3 : 0x80);
        }
  }
};
const InterleaveMasks kInterleave;

__attribute__((target("avx2"))) inline __m256i Widen(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// 16 results of 32 bits to 16 bytes, clipped to 0..255.
__attribute__((target("avx2"))) inline __m128i Narrow(__m256i a, __m256i b) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// The products of ColorTables worked out on eight pixels at a time; the
// same values, the same clipping (by saturation).
template <int CDiv>
__attribute__((target("avx2"))) int32_t ConvertRowAvx2(const uint8_t* y0, const uint8_t* cb0, const uint8_t* cr0,
                                                       int32_t width, uint8_t* out) {
  const __m256i mid = _mm256_set1_epi32(128), half = _mm256_set1_epi32(32768);
  const __m256i kCrR = _mm256_set1_epi32(91881), kCbG = _mm256_set1_epi32(-22553);
  const __m256i kCrG = _mm256_set1_epi32(-46802), kCbB = _mm256_set1_epi32(116130);
  const __m256i lowHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), highHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i y = _mm256_slli_epi32(Widen(y0 + x + 8 * h), 16);
      __m256i cb, cr;
      if constexpr (CDiv == 1) {
        cb = Widen(cb0 + x + 8 * h);
        cr = Widen(cr0 + x + 8 * h);
      } else {
        cb = _mm256_permutevar8x32_epi32(Widen(cb0 + x / 2), h ? highHalf : lowHalf);
        cr = _mm256_permutevar8x32_epi32(Widen(cr0 + x / 2), h ? highHalf : lowHalf);
      }
      cb = _mm256_sub_epi32(cb, mid);
      cr = _mm256_sub_epi32(cr, mid);
      const __m256i yh = _mm256_add_epi32(y, half);
      r[h] = _mm256_srai_epi32(_mm256_add_epi32(yh, _mm256_mullo_epi32(cr, kCrR)), 16);
      g[h] = _mm256_srai_epi32(
          _mm256_add_epi32(_mm256_add_epi32(yh, _mm256_mullo_epi32(cb, kCbG)), _mm256_mullo_epi32(cr, kCrG)), 16);
      b[h] = _mm256_srai_epi32(_mm256_add_epi32(yh, _mm256_mullo_epi32(cb, kCbB)), 16);
    }
    const __m128i planes[3] = {Narrow(r[0], r[1]), Narrow(g[0], g[1]), Narrow(b[0], b[1])};
    for (int piece = 0; piece < 3; ++piece) {
      __m128i bytes = _mm_setzero_si128();
      for (int ch = 0; ch < 3; ++ch)
        bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(planes[ch], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                      kInterleave.at[piece][ch]))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x + 16 * piece), bytes);
    }
  }
  return x;
}

#endif

// The three-component transform, vector code first where there is some.
template <int CDiv>
void ConvertRow3(const uint8_t* y0, const uint8_t* cb0, const uint8_t* cr0, int32_t width, uint8_t* out) {
  int32_t done = 0;
#if defined(__x86_64__)
  if (kHaveAvx2) done = ConvertRowAvx2<CDiv>(y0, cb0, cr0, width, out);
#endif
  ConvertRow<CDiv, false>(y0 + done, cb0 + done / CDiv, cr0 + done / CDiv, nullptr, width - done, out + 3 * done);
}

}  // namespace

bool TgtDCTDecode::NextRow(uint8_t* out) {
  if (FEof) return false;
  if (FY >= FHeight) {
    FEof = true;
    return false;
  }
  const bool frame = FProgressive || !FInterleaved;
  if (FDy >= FMCUHeight) {
    if (frame) {
      TransformMCURow();
    } else if (!ReadMCURow()) {
      FEof = true;
      return false;
    }
    FDy = 0;
  }
  const int n = FNumComps;
  // Each component's samples for this row, and how many pixels each covers.
  const uint8_t* rows[4] = {};
  int32_t across[4] = {};
  for (int i = 0; i < n; ++i) {
    const Component& c = FCompInfo[i];
    const int32_t y = c.exact ? FDy / c.vRatio : frame ? FY : FDy;
    across[i] = c.exact ? c.hRatio : 1;
    rows[i] = FPlanes[i].data() + static_cast<size_t>(y) * c.planeStride;
  }
  const bool transform = n >= 3 && FColorXForm != 0;
  const bool halfChroma = transform && n == 3 && across[0] == 1 && across[1] == 2 && across[2] == 2;
  if (!halfChroma) {
    // Rows widened to one sample per pixel.
    for (int i = 0; i < n; ++i) {
      if (across[i] == 1) continue;
      std::vector<uint8_t>& wide = FWide[i];
      wide.resize(static_cast<size_t>(FWidth));
      for (int32_t x = 0; x < FWidth; ++x) wide[x] = rows[i][x / across[i]];
      rows[i] = wide.data();
    }
  }
  if (n == 1) {
    std::memcpy(out, rows[0], FWidth);
  } else if (halfChroma) {
    ConvertRow3<2>(rows[0], rows[1], rows[2], FWidth, out);
  } else if (transform && n == 3) {
    ConvertRow3<1>(rows[0], rows[1], rows[2], FWidth, out);
  } else if (transform) {
    ConvertRow<1, true>(rows[0], rows[1], rows[2], rows[3], FWidth, out);
  } else {
    for (int32_t x = 0; x < FWidth; ++x)
      for (int i = 0; i < n; ++i) *out++ = rows[i][x];
  }
  ++FY;
  ++FDy;
  if (FY == FHeight && !frame) ReadMarker();  // EOI expected, not required
  return true;
}

void TgtDCTDecode::Start() {
  FStarted = true;
  FEof = true;
  FInPos = FInEnd = 0;
  if (!FTables) FTables = std::make_unique<Tables>();
  FProgressive = FInterleaved = FGotFrame = FGotJFIFMarker = FGotAdobeMarker = false;
  FColorXForm = FColorXFormParam;
  FRestartInterval = 0;
  FNumComps = 0;
  FScansRead = 0;
  std::fill(std::begin(FQuantDefined), std::end(FQuantDefined), false);
  FY = FDy = 0;
  FRow.clear();
  FRowPos = 0;
  Close();
  if (!ReadHeaders() || !Prepare()) {
    Close();
    return;
  }
  FEof = false;
}

void TgtDCTDecode::Reset() {
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  Start();
}

void TgtDCTDecode::Close() {
  for (auto& p : FPlanes) std::vector<uint8_t>().swap(p);
  for (auto& c : FCoeffs) c.Release();
  FEof = true;
}

int TgtDCTDecode::LookChar() {
  if (!FStarted) Start();
  if (FRowPos >= FRow.size() && !NextBufferedRow()) return -1;
  return FRow[FRowPos];
}

int TgtDCTDecode::GetChar() {
  const int c = LookChar();
  if (c >= 0) ++FRowPos;
  return c;
}

bool TgtDCTDecode::NextBufferedRow() {
  FRow.resize(static_cast<size_t>(FWidth) * FNumComps);
  FRowPos = 0;
  if (NextRow(FRow.data())) return true;
  FRow.clear();
  return false;
}

uint32_t TgtDCTDecode::Read(uint8_t* Buffer, uint32_t Count) {
  if (!FStarted) Start();
  const size_t rowBytes = static_cast<size_t>(FWidth) * FNumComps;
  uint32_t n = 0;
  while (n < Count) {
    if (FRowPos >= FRow.size()) {
      // Whole rows go straight to the caller.
      if (Count - n >= rowBytes && rowBytes > 0) {
        if (!NextRow(Buffer + n)) break;
        n += static_cast<uint32_t>(rowBytes);
        continue;
      }
      if (!NextBufferedRow()) break;
    }
    const size_t take = std::min<size_t>(Count - n, FRow.size() - FRowPos);
    std::memcpy(Buffer + n, FRow.data() + FRowPos, take);
    FRowPos += take;
    n += static_cast<uint32_t>(take);
  }
  return n;
}

TgtDCTStream::TgtDCTStream(TgtStream* AStream, int32_t AColorXForm, bool StreamOwned)
    : TgtFilterStream(AStream, StreamOwned) {
  FDecoder = std::make_unique<TgtDCTDecode>(AStream, AColorXForm);
  FEncoder = std::make_unique<TgtDCTEncode>(AStream);
}

}  // namespace pdf
