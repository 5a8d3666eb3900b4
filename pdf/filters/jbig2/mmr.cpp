#include "pdf/filters/jbig2/mmr.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/jbig2/io_stream.h"
#include "platform/graphics/ccitt.h"

namespace pdf {

namespace {

// A code: its length and what it means (a run length, a mode number, or
// one of the negative results).
struct TgtCodei {
  int8_t bitLength = 0;
  int16_t runLength = -2;  // -2: no code
  int16_t subTable = -1;   // index of the second-level table, for prefixes of longer codes
};

constexpr int kInvalid = -2;
constexpr int kEndOfLine = -1;
constexpr int kEndOfData = -3;

// Mode numbers.
enum : int16_t { mPass = 0, mHorizontal = 1, mV0 = 2, mVR1, mVR2, mVR3, mVL1, mVL2, mVL3, mExt2D = 9, mExt1D = 10 };

class CodeTable {
 public:
  CodeTable() { first_.resize(256); }
  void Add(const char* text, int16_t value) {
    uint32_t bits = 0;
    int len = 0;
    for (const char* p = text; *p; ++p, ++len) bits = (bits << 1) | (*p == '1');
    Add(bits, len, value);
  }
  void Add(uint32_t bits, int len, int16_t value) {
    if (len <= 8) {
      const uint32_t lo = bits << (8 - len);
      for (uint32_t i = 0; i < (1u << (8 - len)); ++i) first_[lo + i] = {static_cast<int8_t>(len), value, -1};
      return;
    }
    // Codes of 9 to 13 bits go to the second level of their first 8 bits.
    TgtCodei& head = first_[bits >> (len - 8)];
    if (head.subTable < 0) {
      head.subTable = static_cast<int16_t>(second_.size());
      second_.emplace_back(32);
    }
    const uint32_t rest = bits & ((1u << (len - 8)) - 1);
    const uint32_t lo = rest << (13 - len);
    for (uint32_t i = 0; i < (1u << (13 - len)); ++i)
      second_[static_cast<size_t>(head.subTable)][lo + i] = {static_cast<int8_t>(len), value, -1};
  }
  // The code at the top of a 24-bit window.
  const TgtCodei& Find(uint32_t window) const {
    const TgtCodei& c = first_[window >> 16];
    if (c.subTable < 0) return c;
    return second_[static_cast<size_t>(c.subTable)][(window >> 11) & 31];
  }

 private:
  std::vector<TgtCodei> first_;
  std::vector<std::vector<TgtCodei>> second_;
};

struct Tables {
  CodeTable white, black, mode;
  Tables() {
    for (int i = 0; i < 64; ++i) {
      const graphics::FaxCode w = graphics::FaxTerminatingCode(false, i);
      const graphics::FaxCode b = graphics::FaxTerminatingCode(true, i);
      white.Add(w.bits, w.length, static_cast<int16_t>(i));
      black.Add(b.bits, b.length, static_cast<int16_t>(i));
    }
    // 1..27 per colour, 28..40 the extended codes both colours share.
    for (int i = 1; i <= graphics::kFaxMakeUpCount; ++i) {
      const graphics::FaxCode w = graphics::FaxMakeUpCode(false, i);
      const graphics::FaxCode b = graphics::FaxMakeUpCode(true, i);
      white.Add(w.bits, w.length, static_cast<int16_t>(64 * i));
      black.Add(b.bits, b.length, static_cast<int16_t>(64 * i));
    }
    for (CodeTable* c : {&white, &black}) {
      c->Add(0, 12, kEndOfData);  // twelve zero bits: the data has run out
      c->Add(1, 12, kEndOfLine);
    }
    mode.Add("0001", mPass);
    mode.Add("001", mHorizontal);
    mode.Add("1", mV0);
    mode.Add("011", mVR1);
    mode.Add("000011", mVR2);
    mode.Add("0000011", mVR3);
    mode.Add("010", mVL1);
    mode.Add("000010", mVL2);
    mode.Add("0000010", mVL3);
    mode.Add("0000001111", mExt2D);
    mode.Add("000000001111", mExt1D);
    mode.Add(1, 12, kEndOfLine);
    mode.Add(0, 12, kEndOfData);
  }
};

const Tables& SharedTables() {
  static const Tables tables;
  return tables;
}

// Sets pixels [from, to) of a row black.
void FillBlack(uint8_t* row, int64_t from, int64_t to) {
  if (from >= to) return;
  int64_t fb = from >> 3, tb = (to - 1) >> 3;
  const uint8_t fm = static_cast<uint8_t>(0xFF >> (from & 7));
  const uint8_t tm = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (fb == tb) {
    row[fb] |= fm & tm;
    return;
  }
  row[fb] |= fm;
  if (tb > fb + 1) std::memset(row + fb + 1, 0xFF, static_cast<size_t>(tb - fb - 1));
  row[tb] |= tm;
}

}  // namespace

TgtMMRDecompressor::TgtMMRDecompressor(int64_t Awidth, TgtIOStream& Astream, int64_t Aheight)
    : Fwidth(Awidth), Fheight(Aheight) {
  FData = Astream.GetData();
  FStart = Astream.GetOffset() + Astream.GetStreamPos();
  FLength = std::max<int64_t>(0, Astream.GetOffset() + Astream.GetLength() - FStart);
}

uint32_t TgtMMRDecompressor::Window() const {
  const int64_t byte = FOffset >> 3;
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t at = byte + i;
    w = (w << 8) | (at < FLength ? static_cast<uint8_t>(FData[static_cast<size_t>(FStart + at)]) : 0u);
  }
  return (w << (FOffset & 7)) >> 8;
}

int32_t TgtMMRDecompressor::ReadRun(bool black) {
  const CodeTable& table = black ? SharedTables().black : SharedTables().white;
  int64_t total = 0;
  for (;;) {
    const TgtCodei& c = table.Find(Window());
    if (c.runLength < 0) return -1;
    FOffset += c.bitLength;
    total += c.runLength;
    if (c.runLength < 64) break;
    if (total > Fwidth) return -1;
  }
  return static_cast<int32_t>(total);
}

int TgtMMRDecompressor::DecodeRow(int32_t) {
  const Tables& t = SharedTables();
  const int64_t totalBits = FLength * 8;
  std::vector<int32_t>& ref = FreferenceOffsets;
  std::vector<int32_t>& cur = FrunOffsets;
  const int32_t width = static_cast<int32_t>(Fwidth);
  const int32_t cap = static_cast<int32_t>(cur.size()) - 4;
  int32_t n = 0;
  int32_t a0 = -1;
  int color = 0;
  int32_t bi = 0;
  const auto push = [&](int32_t at) -> bool {
    if (n >= cap || (n > 0 && at < cur[n - 1])) return false;
    cur[n++] = at;
    return true;
  };
  while (a0 < width) {
    if (FOffset >= totalBits) return kEOF;
    const TgtCodei& code = t.mode.Find(Window());
    if (code.runLength == kEndOfLine || code.runLength == kEndOfData) {
      FOffset += code.bitLength;
      // An end-of-line at a row's start is the end of the block.
      if (n == 0 && a0 < 0) return kEOF;
      break;
    }
    if (code.runLength == kInvalid) {
      ++FOffset;
      continue;
    }
    FOffset += code.bitLength;
    // b1: the first change on the reference line right of a0 to the colour
    // opposite a0's; b2 the change after it.
    while (bi > 0 && ref[bi - 1] > a0) --bi;
    while (ref[bi] <= a0 && ref[bi] < width) ++bi;
    if ((bi & 1) != color) ++bi;
    const int32_t b1 = ref[bi], b2 = ref[bi + 1];
    const int32_t start = a0 < 0 ? 0 : a0;
    switch (code.runLength) {
      case mPass:
        a0 = b2;
        break;
      case mHorizontal: {
        const int32_t r1 = ReadRun(color == 1);
        const int32_t r2 = r1 < 0 ? -1 : ReadRun(color == 0);
        if (r2 < 0) return kEOF;
        const int32_t a1 = std::min(start + r1, width), a2 = std::min(a1 + r2, width);
        if (!push(a1) || !push(a2)) return kEOF;
        a0 = a2;
        break;
      }
      case mExt2D:
      case mExt1D:
        a0 = width;
        break;
      default: {
        static constexpr int kShift[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        const int32_t a1 = std::clamp(b1 + kShift[code.runLength], 0, width);
        if (a1 < start && a0 >= 0) return kEOF;
        if (!push(a1)) return kEOF;
        a0 = a1;
        color ^= 1;
        break;
      }
    }
  }
  // Runs that reach the width leave a changing element there; it adds nothing.
  while (n > 0 && cur[n - 1] >= width) --n;
  return n;
}

std::unique_ptr<TgtImageBitmap> TgtMMRDecompressor::Uncompress() {
  auto bitmap = std::make_unique<TgtImageBitmap>(Fwidth, Fheight);
  // A row's changing elements cost at least a bit each.
  const int64_t most = std::min<int64_t>(Fwidth, FLength * 8) + 8;
  FreferenceOffsets.assign(static_cast<size_t>(most), static_cast<int32_t>(Fwidth));
  FrunOffsets.assign(static_cast<size_t>(most), static_cast<int32_t>(Fwidth));
  FrefCount = 0;
  for (int64_t y = 0; y < Fheight; ++y) {
    const int n = DecodeRow(FrefCount);
    if (n == kEOF) break;
    uint8_t* row = bitmap->Row(y);
    for (int i = 0; i < n; i += 2) FillBlack(row, FrunOffsets[i], i + 1 < n ? FrunOffsets[i + 1] : Fwidth);
    // The row becomes the reference line, closed by sentinels at the width.
    std::swap(FreferenceOffsets, FrunOffsets);
    FrefCount = n;
    std::fill(FreferenceOffsets.begin() + n, FreferenceOffsets.begin() + std::min<int64_t>(n + 4, most),
              static_cast<int32_t>(Fwidth));
  }
  // End-of-line codes after the last row (the end of the block) are taken.
  while (FOffset < FLength * 8 && (Window() >> 12) == 1) FOffset += 12;
  return bitmap;
}

}  // namespace pdf
