#include "pdf/filters/ccitt.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/exceptions.h"
#include "platform/graphics/ccitt.h"
#include "platform/graphics/graphic.h"

namespace pdf {

namespace {

// Code look-up tables indexed by the next 12 (white), 13 (black) or 7 (mode)
// bits; built from the one copy of the T.4 / T.6 tables.
constexpr int kWhiteBits = 12, kBlackBits = 13, kModeBits = 7;

struct Entry {
  int16_t value = 0;
  uint8_t length = 0;  // 0: no code starts with these bits
};

// Mode values: pass, horizontal, then vertical a1 - b1 = -3 .. 3.
enum : int16_t { kModePass = 0, kModeHorizontal = 1, kModeVertical0 = 5 };

struct Tables {
  Entry white[1 << kWhiteBits];
  Entry black[1 << kBlackBits];
  Entry mode[1 << kModeBits];
};

void Put(Entry* table, int width, graphics::FaxCode code, int value) {
  const int shift = width - code.length;
  const int first = code.bits << shift;
  for (int i = 0; i < (1 << shift); ++i) table[first + i] = Entry{static_cast<int16_t>(value), code.length};
}

const Tables& CodeTables() {
  static const Tables* tables = [] {
    auto* t = new Tables;
    for (int run = 0; run < 64; ++run) {
      Put(t->white, kWhiteBits, graphics::FaxTerminatingCode(false, run), run);
      Put(t->black, kBlackBits, graphics::FaxTerminatingCode(true, run), run);
    }
    for (int i = 1; i <= graphics::kFaxMakeUpCount; ++i) {
      Put(t->white, kWhiteBits, graphics::FaxMakeUpCode(false, i), 64 * i);
      Put(t->black, kBlackBits, graphics::FaxMakeUpCode(true, i), 64 * i);
    }
    Put(t->mode, kModeBits, graphics::kFaxPass, kModePass);
    Put(t->mode, kModeBits, graphics::kFaxHorizontal, kModeHorizontal);
    for (int d = 0; d < 7; ++d) Put(t->mode, kModeBits, graphics::kFaxVertical[d], kModeVertical0 - 3 + d);
    return t;
  }();
  return *tables;
}

int32_t ClampColumns(int32_t AColumns) {
  if (AColumns <= 0) return 1;
  return std::min(AColumns, int32_t{2147483643});
}

}  // namespace

TgtCCITTDecode::TgtCCITTDecode(TgtStream* AStream, int32_t AK, bool AEndOfLine, bool AEncodedByteAlign,
                               int32_t AColumns, int32_t ARows, bool AEndOfBlock, bool ABlackIs1)
    : FStream(AStream),
      FEncoding(AK),
      FEndOfLine(AEndOfLine),
      FByteAlign(AEncodedByteAlign),
      FColumns(ClampColumns(AColumns)),
      FRows(ARows),
      FEndOfBlock(AEndOfBlock),
      FBlack(ABlackIs1) {
  if (!FStream) throw ExInvalidStream();
  FTooWide = FColumns > graphics::kMaxPixelCount;
}

int TgtCCITTDecode::LookBits(int count) {
  if (FInputBits < count) {
    // Whole bytes up to the reservoir's size, so that most looks find their
    // bits at hand.
    while (FInputBits <= 56) {
      const int c = FInput.Next(*FStream);
      if (c < 0) break;
      FInputBuf = (FInputBuf << 8) | static_cast<uint64_t>(c);
      FInputBits += 8;
    }
    if (FInputBits == 0) return -1;
    if (FInputBits < count) return static_cast<int>((FInputBuf << (count - FInputBits)) & ((1u << count) - 1));
  }
  return static_cast<int>((FInputBuf >> (FInputBits - count)) & ((1u << count) - 1));
}

bool TgtCCITTDecode::SkipToEndOfLine() {
  int bits;
  while ((bits = LookBits(12)) == 0) EatBits(1);
  if (bits != 1) return false;
  EatBits(12);
  return true;
}

int64_t TgtCCITTDecode::ReadRun(bool black) {
  const Tables& t = CodeTables();
  const Entry* table = black ? t.black : t.white;
  const int width = black ? kBlackBits : kWhiteBits;
  int64_t run = 0;
  for (;;) {
    Entry e;
    if (FEndOfBlock) {
      const int bits = LookBits(width);
      if (bits >= 0) e = table[bits];
    } else {
      // Shortest code first, so that nothing past the code is asked of the
      // source.
      for (int n = black ? 2 : 4; n <= width; ++n) {
        const int bits = LookBits(n);
        if (bits < 0) break;
        const Entry& candidate = table[bits << (width - n)];
        if (candidate.length != 0 && candidate.length <= n) {
          e = candidate;
          break;
        }
      }
    }
    if (e.length == 0) {
      EatBits(1);
      return run + 1;
    }
    EatBits(e.length);
    // Runs beyond any line are cut: a hostile stream of make-up codes
    // cannot overflow the sum.
    run = std::min<int64_t>(run + e.value, int64_t{1} << 40);
    if (e.value < 64) return run;
  }
}

int TgtCCITTDecode::ReadMode() {
  const Entry* table = CodeTables().mode;
  if (FEndOfBlock) {
    const int bits = LookBits(kModeBits);
    if (bits < 0) return -1;
    const Entry& e = table[bits];
    if (e.length == 0) return -1;
    EatBits(e.length);
    return e.value;
  }
  for (int n = 1; n <= kModeBits; ++n) {
    const int bits = LookBits(n);
    if (bits < 0) return -1;
    const Entry& e = table[bits << (kModeBits - n)];
    if (e.length != 0 && e.length <= n) {
      EatBits(e.length);
      return e.value;
    }
  }
  return -1;
}

// Equal neighbours cancel: a run of length 0 between them.
void TgtCCITTDecode::AddChange(int32_t APos) {
  if (APos >= FColumns) return;
  if (!FCodingLine.empty() && FCodingLine.back() == APos)
    FCodingLine.pop_back();
  else
    FCodingLine.push_back(APos);
}

void TgtCCITTDecode::DecodeOneDimensional() {
  FCodingLine.clear();
  int64_t pos = 0;
  bool black = false;
  while (pos < FColumns) {
    pos += ReadRun(black);
    AddChange(static_cast<int32_t>(std::min<int64_t>(pos, FColumns)));
    black = !black;
  }
  if (pos > FColumns) FDamaged = true;
}

bool TgtCCITTDecode::DecodeTwoDimensional() {
  // The previous line is the reference line.
  FRefLine.swap(FCodingLine);
  FRefLine.insert(FRefLine.end(), 3, FColumns);
  FCodingLine.clear();
  // a0 is -1 before the first pixel; its colour is black when a0Black.
  int64_t a0 = -1;
  bool a0Black = false;
  size_t j = 0;
  while (a0 < FColumns) {
    // b1: the first change of the reference line right of a0 to the colour
    // opposite a0's (even indices change to black); b2 the one after it.
    if (j > 0) --j;
    while (FRefLine[j] <= a0) ++j;
    if ((j & 1) != static_cast<size_t>(a0Black)) ++j;
    const int64_t b1 = FRefLine[j], b2 = FRefLine[j + 1];
    const int mode = ReadMode();
    if (mode < 0) {
      FCodingLine.clear();
      return false;
    }
    const int64_t start = a0 < 0 ? 0 : a0;
    if (mode == kModePass) {
      if (b1 < FColumns) a0 = b2;
    } else if (mode == kModeHorizontal) {
      const int64_t run1 = ReadRun(a0Black), run2 = ReadRun(!a0Black);
      if (run1 == 0 && run2 == 0) continue;
      if (start + run1 + run2 > FColumns) FDamaged = true;
      const int64_t a1 = std::min<int64_t>(start + run1, FColumns);
      const int64_t a2 = std::min<int64_t>(a1 + run2, FColumns);
      AddChange(static_cast<int32_t>(a1));
      AddChange(static_cast<int32_t>(a2));
      a0 = a2;
    } else {
      const int64_t a1 = b1 + (mode - kModeVertical0);
      if (a1 >= FColumns) {
        a0 = FColumns;
      } else if (a1 > a0) {
        AddChange(static_cast<int32_t>(a1));
        a0 = a1;
        a0Black = !a0Black;
      }
    }
  }
  return true;
}

bool TgtCCITTDecode::NextLine() {
  if (FEof) return false;
  FDamaged = false;
  if (FNextLine2D) {
    if (!DecodeTwoDimensional()) {
      FEof = true;
      return false;
    }
  } else {
    DecodeOneDimensional();
  }
  if (FByteAlign) EatBits(FInputBits % 8);
  ++FRow;
  bool gotEndOfLine = false;
  if (!FEndOfBlock && FRows > 0 && FRow >= FRows) {
    FEof = true;
  } else {
    gotEndOfLine = SkipToEndOfLine();
    if (LookBits(1) < 0) FEof = true;
  }
  if (FEncoding > 0 && !FEof) {
    FNextLine2D = LookBits(1) == 0;
    EatBits(1);
  }
  if (FEndOfBlock && gotEndOfLine && !FEof && LookBits(12) == 1) {
    // A second end-of-line: the end of the page (six in all for T.4, two
    // for T.6).
    EatBits(12);
    if (FEncoding > 0) EatBits(1);
    if (FEncoding >= 0)
      for (int i = 0; i < 4; ++i) EatBits(FEncoding > 0 ? 13 : 12);
    FEof = true;
  } else if (FDamaged && FEndOfLine && !gotEndOfLine && !FEof) {
    // Find the next line's start.
    int bits;
    while ((bits = LookBits(12)) >= 0 && bits != 1) EatBits(1);
    if (bits < 0) {
      FEof = true;
    } else {
      EatBits(12);
      if (FEncoding > 0) {
        FNextLine2D = LookBits(1) == 0;
        EatBits(1);
      }
    }
  }
  PackLine();
  return true;
}

// White pixels are 1 bits; the bits past Columns in the last byte are 0.
void TgtCCITTDecode::PackLine() {
  const size_t bytes = (static_cast<size_t>(FColumns) + 7) / 8;
  FLine.assign(bytes, 0xFF);
  uint8_t* line = FLine.data();
  const size_t n = FCodingLine.size();
  for (size_t i = 0; i < n; i += 2) {
    const uint32_t from = static_cast<uint32_t>(FCodingLine[i]);
    const uint32_t to = i + 1 < n ? static_cast<uint32_t>(FCodingLine[i + 1]) : static_cast<uint32_t>(FColumns);
    if (from >= to) continue;
    const uint32_t firstByte = from >> 3, lastByte = (to - 1) >> 3;
    const uint8_t headMask = static_cast<uint8_t>(0xFF >> (from & 7));
    const uint8_t tailMask = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
    if (firstByte == lastByte) {
      line[firstByte] &= static_cast<uint8_t>(~(headMask & tailMask));
    } else {
      line[firstByte] &= static_cast<uint8_t>(~headMask);
      std::memset(line + firstByte + 1, 0, lastByte - firstByte - 1);
      line[lastByte] &= static_cast<uint8_t>(~tailMask);
    }
  }
  if (FColumns & 7) line[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - (FColumns & 7)));
  if (FBlack)
    for (size_t i = 0; i < bytes; ++i) line[i] = static_cast<uint8_t>(~line[i]);
  FLinePos = 0;
}

void TgtCCITTDecode::Reset() {
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  Start();
}

void TgtCCITTDecode::Start() {
  FStarted = true;
  FInput.Clear();
  FInputBuf = 0;
  FInputBits = 0;
  FRow = 0;
  FNextLine2D = FEncoding < 0;
  FCodingLine.clear();
  FRefLine.clear();
  FLine.clear();
  FLinePos = 0;
  FEof = FTooWide;
  if (FEof) return;
  SkipToEndOfLine();
  if (FEncoding > 0) {
    FNextLine2D = LookBits(1) == 0;
    EatBits(1);
  }
}

int TgtCCITTDecode::LookChar() {
  if (!FStarted) Start();
  if (FLinePos >= FLine.size() && !NextLine()) return -1;
  return FLine[FLinePos];
}

int TgtCCITTDecode::GetChar() {
  const int c = LookChar();
  if (c >= 0) ++FLinePos;
  return c;
}

uint32_t TgtCCITTDecode::Read(uint8_t* Buffer, uint32_t Count) {
  if (!FStarted) Start();
  uint32_t n = 0;
  while (n < Count) {
    if (FLinePos >= FLine.size() && !NextLine()) break;
    const size_t take = std::min<size_t>(Count - n, FLine.size() - FLinePos);
    std::memcpy(Buffer + n, FLine.data() + FLinePos, take);
    FLinePos += take;
    n += static_cast<uint32_t>(take);
  }
  return n;
}

TgtCCITTStream::TgtCCITTStream(TgtStream* AStream, bool AStreamOwned, bool ABlackIs1, bool AEndOfBlock, int32_t ARows,
                               int32_t AColumns, bool AEncodedByteAlign, bool AEndOfLine, int32_t AK)
    : TgtFilterStream(AStream, AStreamOwned) {
  FDecoder = std::make_unique<TgtCCITTDecode>(AStream, AK, AEndOfLine, AEncodedByteAlign, AColumns, ARows,
                                              AEndOfBlock, ABlackIs1);
  FEncoder = std::make_unique<TgtCCITTEncode>(AStream);
}

}  // namespace pdf
