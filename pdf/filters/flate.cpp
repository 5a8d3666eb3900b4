#include "pdf/filters/flate.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pdf/core/exceptions.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

// Decoding-table entry kinds.
constexpr uint8_t kOpLiteral = 0x00;  // val is the byte
constexpr uint8_t kOpBase = 0x10;     // | extra bits; val is the base length or distance
constexpr uint8_t kOpEnd = 0x20;      // end of block
constexpr uint8_t kOpLink = 0x40;     // | sub-table bits; val is the sub-table's start
constexpr uint8_t kOpBad = 0x80;      // no code reaches this index

// Root-table widths: most codes are decoded by one look-up.
constexpr int32_t kLitBits = 10, kDistBits = 8, kCodeLenBits = 7;
// Room for any set that is not over-subscribed: the root, and for each of at
// most 288 (30) long codes a sub-table of up to 2^(15 - root) entries.
constexpr uint32_t kLitSize = (1u << kLitBits) + 288 * (1u << (15 - kLitBits));
constexpr uint32_t kDistSize = (1u << kDistBits) + 30 * (1u << (15 - kDistBits));

constexpr uint32_t kWindow = TgtFlateDecode::kWindow;
// Each refill decodes this much behind the history window before handing out.
constexpr uint32_t kChunk = 32768;
constexpr uint32_t kTarget = kWindow + kChunk;
// A symbol that starts below kTarget writes at most 258 bytes (three
// literals: 3), and a match copy runs up to 15 bytes past its end.
constexpr uint32_t kBufferSize = kTarget + 258 + 16;

constexpr uint8_t kCodeLenCodeMap[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct ExtraBase {
  uint8_t extra;
  uint16_t base;
};
// Length codes 257..287; 286 and 287 mean 258 like 285.
constexpr ExtraBase kLengthDecode[31] = {
    {0, 3},   {0, 4},   {0, 5},   {0, 6},   {0, 7},   {0, 8},   {0, 9},   {0, 10},  {1, 11},  {1, 13}, {1, 15},
    {1, 17},  {2, 19},  {2, 23},  {2, 27},  {2, 31},  {3, 35},  {3, 43},  {3, 51},  {3, 59},  {4, 67}, {4, 83},
    {4, 99},  {4, 115}, {5, 131}, {5, 163}, {5, 195}, {5, 227}, {0, 258}, {0, 258}, {0, 258}};
constexpr ExtraBase kDistDecode[30] = {
    {0, 1},     {0, 2},     {0, 3},     {0, 4},     {1, 5},     {1, 7},     {2, 9},     {2, 13},
    {3, 17},    {3, 25},    {4, 33},    {4, 49},    {5, 65},    {5, 97},    {6, 129},   {6, 193},
    {7, 257},   {7, 385},   {8, 513},   {8, 769},   {9, 1025},  {9, 1537},  {10, 2049}, {10, 3073},
    {11, 4097}, {11, 6145}, {12, 8193}, {12, 12289}, {13, 16385}, {13, 24577}};

enum class Alphabet { kLitLen, kDist, kCodeLen };

TgtFlateCode EntryFor(Alphabet kind, int32_t sym, int32_t len) {
  const auto bits = static_cast<uint8_t>(len);
  switch (kind) {
    case Alphabet::kLitLen:
      if (sym < 256) return {kOpLiteral, bits, static_cast<uint16_t>(sym)};
      if (sym == 256) return {kOpEnd, bits, 0};
      return {static_cast<uint8_t>(kOpBase | kLengthDecode[sym - 257].extra), bits, kLengthDecode[sym - 257].base};
    case Alphabet::kDist:
      if (sym >= 30) return {kOpBad, 0, 0};
      return {static_cast<uint8_t>(kOpBase | kDistDecode[sym].extra), bits, kDistDecode[sym].base};
    case Alphabet::kCodeLen:
      break;
  }
  return {kOpLiteral, bits, static_cast<uint16_t>(sym)};
}

struct ByteReversal {
  uint8_t r[256] = {};
  constexpr ByteReversal() {
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) r[i] |= static_cast<uint8_t>(0x80 >> b);
  }
};
constexpr ByteReversal kReversal;

// The low len bits of code in reverse order (len at most 15).
inline uint32_t Reversed(uint32_t code, int32_t len) {
  const uint32_t r16 = (uint32_t{kReversal.r[code & 0xFF]} << 8) | kReversal.r[(code >> 8) & 0xFF];
  return r16 >> (16 - len);
}

// The canonical code of the lengths as a root table of RootBits and its
// sub-tables. An incomplete set leaves kOpBad where no code reaches (found
// only if the data uses it); an over-subscribed one is refused.
bool BuildTable(TgtFlateCode* table, int32_t rootBits, const uint16_t* lengths, int32_t count, Alphabet kind) {
  int32_t perLength[16] = {};
  for (int32_t i = 0; i < count; ++i) ++perLength[lengths[i]];
  int32_t left = 1;
  for (int32_t len = 1; len <= 15; ++len) {
    left = left * 2 - perLength[len];
    if (left < 0) return false;
  }
  // The symbols ordered by length, then by value (a counting sort).
  int32_t starts[17] = {};
  for (int32_t len = 1; len <= 16; ++len) starts[len] = starts[len - 1] + (len > 1 ? perLength[len - 1] : 0);
  uint16_t order[288];
  int32_t next[17];
  std::copy(starts, starts + 17, next);
  for (int32_t i = 0; i < count; ++i)
    if (lengths[i] > 0) order[next[lengths[i]]++] = static_cast<uint16_t>(i);

  const uint32_t rootSize = 1u << rootBits;
  std::fill(table, table + rootSize, TgtFlateCode{kOpBad, 0, 0});
  // First pass: the short codes into the root, and for each root index
  // that begins longer codes the longest of them.
  uint8_t subBits[1u << kLitBits];
  std::fill(subBits, subBits + rootSize, uint8_t{0});
  uint16_t prefixes[288];  // the root indexes that begin long codes
  uint32_t prefixCount = 0;
  uint32_t code = 0;
  for (int32_t len = 1; len <= 15; ++len, code <<= 1) {
    for (int32_t k = starts[len]; k < starts[len] + perLength[len]; ++k, ++code) {
      const uint32_t rev = Reversed(code, len);
      if (len <= rootBits) {
        const TgtFlateCode e = EntryFor(kind, order[k], len);
        for (uint32_t i = rev; i < rootSize; i += 1u << len) table[i] = e;
      } else {
        uint8_t& b = subBits[rev & (rootSize - 1)];
        if (!b) prefixes[prefixCount++] = static_cast<uint16_t>(rev & (rootSize - 1));
        b = std::max<uint8_t>(b, static_cast<uint8_t>(len - rootBits));
      }
    }
  }
  uint32_t used = rootSize;
  for (uint32_t k = 0; k < prefixCount; ++k) {
    const uint32_t i = prefixes[k];
    table[i] = TgtFlateCode{static_cast<uint8_t>(kOpLink | subBits[i]), static_cast<uint8_t>(rootBits),
                            static_cast<uint16_t>(used)};
    std::fill(table + used, table + used + (1u << subBits[i]), TgtFlateCode{kOpBad, 0, 0});
    used += 1u << subBits[i];
  }
  // Second pass: the long codes into their sub-tables.
  code = 0;
  for (int32_t len = 1; len <= 15; ++len, code <<= 1) {
    for (int32_t k = starts[len]; k < starts[len] + perLength[len]; ++k, ++code) {
      if (len <= rootBits) continue;
      const uint32_t rev = Reversed(code, len);
      const TgtFlateCode& link = table[rev & (rootSize - 1)];
      const uint32_t sub = link.op & 15u;
      const TgtFlateCode e = EntryFor(kind, order[k], len);
      for (uint32_t i = rev >> rootBits; i < (1u << sub); i += 1u << (len - rootBits)) table[link.val + i] = e;
    }
  }
  return true;
}

struct FixedTables {
  TgtFlateCode lit[1u << kLitBits];
  TgtFlateCode dist[1u << kDistBits];
  FixedTables() {
    uint16_t lengths[288];
    for (int i = 0; i < 144; ++i) lengths[i] = 8;
    for (int i = 144; i < 256; ++i) lengths[i] = 9;
    for (int i = 256; i < 280; ++i) lengths[i] = 7;
    for (int i = 280; i < 288; ++i) lengths[i] = 8;
    BuildTable(lit, kLitBits, lengths, 288, Alphabet::kLitLen);
    for (auto& l : lengths) l = 5;
    BuildTable(dist, kDistBits, lengths, 32, Alphabet::kDist);
  }
};

// The fixed codes, built once and shared by every decoder.
const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Length bytes from Dist back; the source may overlap the destination (a
// repeating pattern). Writes up to 15 bytes past the end: the buffer has
// room behind the last symbol.
inline void CopyMatch(uint8_t* dst, uint32_t dist, uint32_t length) {
  const uint8_t* src = dst - dist;
  uint8_t* const end = dst + length;
  if (dist >= 16) {
    do {
      std::memcpy(dst, src, 16);
      dst += 16;
      src += 16;
    } while (dst < end);
    return;
  }
  if (dist == 1) {
    std::memset(dst, *src, length);
    return;
  }
  if (dist < 8) {
    // The first whole periods reaching 8 bytes one by one; after them the
    // pattern repeats from that far back, which 8-byte moves can copy.
    const uint32_t step = (8 + dist - 1) / dist * dist;
    for (uint32_t i = 0; i < step && dst < end; ++i) *dst++ = *src++;
    src = dst - step;
  }
  while (dst < end) {
    std::memcpy(dst, src, 8);
    dst += 8;
    src += 8;
  }
}

std::u16string ZlibText(const rtl::DeflateError& e) { return e.Message(); }

}  // namespace

struct TgtFlateTables {
  TgtFlateCode lit[kLitSize];
  TgtFlateCode dist[kDistSize];
};

namespace {

// The buffers of the last decoder a thread let go, for its next one: a
// document's object streams are decoded one after another, and fresh blocks
// for each cost more than their decoding.
struct SpareBuffers {
  std::unique_ptr<uint8_t[]> window, input;
  std::unique_ptr<TgtFlateTables> tables;
};
thread_local SpareBuffers tSpare;

}  // namespace

// ---- TgtFlateDecode --------------------------------------------------------

TgtFlateDecode::TgtFlateDecode(TgtStream* AStream, TgtStream* APredictorStream, int32_t APredictor,
                               int32_t AColumns, int32_t AColors, int32_t ABits)
    : FStream(AStream) {
  Fixed();
  if (APredictor != 1) {
    FStreamPred = std::make_unique<TgtStreamPredictor>(APredictorStream, APredictor, AColors, AColumns, ABits);
    if (!FStreamPred->IsOk())
      FStreamPred.reset();
    else
      FStreamPred->SetRawSource(this);
  }
}

TgtFlateDecode::~TgtFlateDecode() {
  if (!tSpare.window) tSpare.window = std::move(FBuffer);
  if (!tSpare.input) tSpare.input = std::move(FInput);
  if (!tSpare.tables) tSpare.tables = std::move(FTables);
}

void TgtFlateDecode::Reset() {
  if (!FStream) throw ExInvalidStream();
  FIndex = FEnd = 0;
  FBits = 0;
  FBitCount = 0;
  FCompressedBlock = false;
  FEndOfBlock = FEof = true;
  FInputPos = FInputEnd = 0;
  FSourceEnd = false;
  // The buffer is not cleared: a distance reaching before the data reads
  // zeros without looking at it (see CopyOut).
  if (!FBuffer)
    FBuffer = tSpare.window ? std::move(tSpare.window) : std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
  if (!FInput) FInput = tSpare.input ? std::move(tSpare.input) : std::make_unique_for_overwrite<uint8_t[]>(kInput);
  if (!FTables) FTables = tSpare.tables ? std::move(tSpare.tables) : std::make_unique<TgtFlateTables>();
  if (FStreamPred) FStreamPred->Reset();
  FStream->Reset();
  const int cmf = NextByte();
  const int flg = NextByte();
  if (cmf < 0 || flg < 0) return;
  if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return;
  FEof = false;
}

void TgtFlateDecode::ReleaseBuffers() {
  FIndex = FEnd = 0;
  FEndOfBlock = FEof = true;
  FInputPos = FInputEnd = 0;
  if (!tSpare.window) tSpare.window = std::move(FBuffer);
  if (!tSpare.input) tSpare.input = std::move(FInput);
  if (!tSpare.tables) tSpare.tables = std::move(FTables);
}

bool TgtFlateDecode::TopUpInput() {
  if (FSourceEnd) return false;
  const uint32_t rest = FInputEnd - FInputPos;
  if (rest > 0 && FInputPos > 0) std::memmove(FInput.get(), FInput.get() + FInputPos, rest);
  FInputPos = 0;
  FInputEnd = rest;
  const uint32_t got = FStream->Read(FInput.get() + rest, kInput - rest);
  if (got == 0) FSourceEnd = true;
  FInputEnd += got;
  return got > 0;
}

inline int TgtFlateDecode::NextByte() {
  if (FInputPos == FInputEnd && !TopUpInput()) return -1;
  return FInput[FInputPos++];
}

// At least n bits in the reservoir; false when the source ends first.
inline bool TgtFlateDecode::PullBits(int32_t n) {
  while (FBitCount < n) {
    const int c = NextByte();
    if (c < 0) return false;
    FBits |= static_cast<uint64_t>(c) << FBitCount;
    FBitCount += 8;
  }
  return true;
}

// n bits, or -1 when the source ends first.
inline int32_t TgtFlateDecode::GetBits(int32_t n) {
  if (!PullBits(n)) return -1;
  const int32_t v = static_cast<int32_t>(FBits & ((uint64_t{1} << n) - 1));
  FBits >>= n;
  FBitCount -= n;
  return v;
}

// The next code's entry, or null when no code matches or the source ends
// inside it.
const TgtFlateCode* TgtFlateDecode::SlowCode(const TgtFlateCode* Table, int32_t RootBits) {
  PullBits(15);  // fewer at the end of the source: the code may still fit
  const TgtFlateCode* e = &Table[FBits & ((1u << RootBits) - 1)];
  if (e->op & kOpLink) e = &Table[e->val + ((FBits >> RootBits) & ((1u << (e->op & 15u)) - 1))];
  if (e->op == kOpBad || e->bits > FBitCount) return nullptr;
  FBits >>= e->bits;
  FBitCount -= e->bits;
  return e;
}

int TgtFlateDecode::ReadRawChar() {
  while (FIndex == FEnd) {
    if (FEndOfBlock && FEof) return -1;
    if (!ReadMore()) return -1;
  }
  return FBuffer[FIndex++];
}

int TgtFlateDecode::GetChar() {
  if (FStreamPred) return FStreamPred->ReadChar();
  return ReadRawChar();
}

int TgtFlateDecode::LookChar() {
  if (FStreamPred) return FStreamPred->LookChar();
  while (FIndex == FEnd) {
    if (FEndOfBlock && FEof) return -1;
    if (!ReadMore()) return -1;
  }
  return FBuffer[FIndex];
}

uint32_t TgtFlateDecode::Read(uint8_t* Buffer, uint32_t Count) {
  if (FStreamPred) return FStreamPred->Read(Buffer, Count);
  return ReadRaw(Buffer, Count);
}

uint32_t TgtFlateDecode::ReadRaw(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  while (n < Count) {
    if (FIndex == FEnd) {
      if (FEndOfBlock && FEof) break;
      if (!ReadMore()) break;
      continue;
    }
    const uint32_t run = std::min(Count - n, FEnd - FIndex);
    std::memcpy(Buffer + n, FBuffer.get() + FIndex, run);
    n += run;
    FIndex += run;
  }
  return n;
}

namespace {

// A match whose distance reaches before the first byte of the data
// (damaged input): those bytes read as zeros.
void CopyOutEarly(uint8_t* out, uint32_t pos, uint32_t dist, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) out[pos + i] = pos + i >= dist ? out[pos + i - dist] : 0;
}

}  // namespace

// Decodes symbols (or a stored run) into the buffer behind the delivered
// bytes. A failing step ends the data and delivers nothing of its own;
// what earlier steps decoded is kept.
bool TgtFlateDecode::ReadMore() {
  if (!FStream) throw ExInvalidStream();
  if (!FBuffer) return false;
  // Everything so far is delivered: only the last window of history stays.
  uint32_t pos = FEnd;
  if (pos >= kTarget) {
    std::memmove(FBuffer.get(), FBuffer.get() + pos - kWindow, kWindow);
    pos = kWindow;
  }
  FIndex = pos;
  while (pos < kTarget) {
    if (FEndOfBlock) {
      if (FEof || !StartBlock()) break;
      continue;
    }
    if (FCompressedBlock) {
      const Step step = InflateCodes(pos, kTarget);
      if (step == Step::EndOfBlock) {
        FEndOfBlock = true;
      } else if (step == Step::Bad) {
        FEndOfBlock = FEof = true;
        break;
      }
      continue;
    }
    // Stored: whole bytes still in the reservoir come first (it was
    // byte-aligned at the block start), then the input block's.
    uint8_t* out = FBuffer.get();
    while (FBlockLength > 0 && FBitCount >= 8 && pos < kTarget) {
      out[pos++] = static_cast<uint8_t>(FBits);
      FBits >>= 8;
      FBitCount -= 8;
      --FBlockLength;
    }
    if (FBlockLength > 0 && pos < kTarget) {
      // The bytes are taken from the input, so the reservoir must hold
      // nothing that stands for them.
      FBits = 0;
      FBitCount = 0;
      while (FBlockLength > 0 && pos < kTarget) {
        if (FInputPos == FInputEnd && !TopUpInput()) break;
        const uint32_t run = std::min({FBlockLength, FInputEnd - FInputPos, kTarget - pos});
        std::memcpy(out + pos, FInput.get() + FInputPos, run);
        FInputPos += run;
        pos += run;
        FBlockLength -= run;
      }
      if (FBlockLength > 0 && pos < kTarget) {
        FEndOfBlock = FEof = true;  // the source ended inside the block
        break;
      }
    }
    if (FBlockLength == 0) FEndOfBlock = true;
  }
  FEnd = pos;
  return FEnd > FIndex;
}

TgtFlateDecode::Step TgtFlateDecode::SlowSymbol(uint32_t& Pos) {
  const TgtFlateCode* e = SlowCode(FLitTab, kLitBits);
  if (!e) return Step::Bad;
  if (e->op == kOpLiteral) {
    FBuffer[Pos++] = static_cast<uint8_t>(e->val);
    return Step::Done;
  }
  if (e->op == kOpEnd) return Step::EndOfBlock;
  const int32_t lengthExtra = GetBits(e->op & 15);
  if (lengthExtra < 0) return Step::Bad;
  const uint32_t length = e->val + static_cast<uint32_t>(lengthExtra);
  const TgtFlateCode* d = SlowCode(FDistTab, kDistBits);
  if (!d || !(d->op & kOpBase)) return Step::Bad;
  const int32_t distExtra = GetBits(d->op & 15);
  if (distExtra < 0) return Step::Bad;
  const uint32_t dist = d->val + static_cast<uint32_t>(distExtra);
  if (dist > Pos)
    CopyOutEarly(FBuffer.get(), Pos, dist, length);
  else
    CopyMatch(FBuffer.get() + Pos, dist, length);
  Pos += length;
  return Step::Done;
}

TgtFlateDecode::Step TgtFlateDecode::InflateCodes(uint32_t& Pos, uint32_t Target) {
  uint8_t* const out = FBuffer.get();
  const TgtFlateCode* const lit = FLitTab;
  const TgtFlateCode* const dists = FDistTab;
  constexpr uint32_t kLitMask = (1u << kLitBits) - 1, kDistMask = (1u << kDistBits) - 1;
  while (Pos < Target) {
    if (FInputEnd - FInputPos < 8) {
      TopUpInput();
      if (FInputEnd - FInputPos < 8) {
        // The source's last bytes: one symbol at a time, every read checked.
        const Step step = SlowSymbol(Pos);
        if (step != Step::Done) return step;
        continue;
      }
    }
    // While 8 input bytes are at hand a refill leaves at least 56 bits,
    // enough for a whole symbol (at most 15 + 5 + 15 + 13 bits), so the
    // loop checks neither bits nor input inside a symbol. Every index is
    // masked into its table, and a symbol starts below Target, so its bytes
    // fit the buffer.
    uint64_t bits = FBits;
    uint32_t count = static_cast<uint32_t>(FBitCount);
    const uint8_t* in = FInput.get() + FInputPos;
    const uint8_t* const inLast = FInput.get() + FInputEnd - 8;
    uint32_t pos = Pos;
    Step step = Step::Done;
    do {
      bits |= Load64(in) << count;
      in += (63 - count) >> 3;
      count |= 56;
      TgtFlateCode e = lit[bits & kLitMask];
      if (e.op & kOpLink) e = lit[e.val + ((bits >> kLitBits) & ((1u << (e.op & 15u)) - 1))];
      if (e.op == kOpLiteral) {
        // Up to three literals per refill: after two codes of at most 15
        // bits 26 remain, enough for a third. A symbol of another kind is
        // looked up again after the next refill.
        bits >>= e.bits;
        count -= e.bits;
        out[pos++] = static_cast<uint8_t>(e.val);
        e = lit[bits & kLitMask];
        if (e.op & kOpLink) e = lit[e.val + ((bits >> kLitBits) & ((1u << (e.op & 15u)) - 1))];
        if (e.op != kOpLiteral) continue;
        bits >>= e.bits;
        count -= e.bits;
        out[pos++] = static_cast<uint8_t>(e.val);
        e = lit[bits & kLitMask];
        if (e.op & kOpLink) e = lit[e.val + ((bits >> kLitBits) & ((1u << (e.op & 15u)) - 1))];
        if (e.op != kOpLiteral) continue;
        bits >>= e.bits;
        count -= e.bits;
        out[pos++] = static_cast<uint8_t>(e.val);
        continue;
      }
      bits >>= e.bits;
      count -= e.bits;
      if (!(e.op & kOpBase)) {
        step = e.op == kOpEnd ? Step::EndOfBlock : Step::Bad;
        break;
      }
      uint32_t extra = e.op & 15u;
      const uint32_t length = e.val + static_cast<uint32_t>(bits & ((1u << extra) - 1));
      bits >>= extra;
      count -= extra;
      TgtFlateCode d = dists[bits & kDistMask];
      if (d.op & kOpLink) d = dists[d.val + ((bits >> kDistBits) & ((1u << (d.op & 15u)) - 1))];
      if (!(d.op & kOpBase)) {
        step = Step::Bad;
        break;
      }
      bits >>= d.bits;
      count -= d.bits;
      extra = d.op & 15u;
      const uint32_t dist = d.val + static_cast<uint32_t>(bits & ((1u << extra) - 1));
      bits >>= extra;
      count -= extra;
      if (dist > pos) [[unlikely]]
        CopyOutEarly(out, pos, dist, length);
      else
        CopyMatch(out + pos, dist, length);
      pos += length;
    } while (pos < Target && in <= inLast);
    FBits = bits;
    FBitCount = static_cast<int32_t>(count);
    FInputPos = static_cast<uint32_t>(in - FInput.get());
    Pos = pos;
    if (step != Step::Done) return step;
  }
  return Step::Done;
}

bool TgtFlateDecode::StartBlock() {
  const int32_t header = GetBits(3);
  if (header < 0) {
    FEndOfBlock = FEof = true;
    return false;
  }
  if (header & 1) FEof = true;
  switch (header >> 1) {
    case 0: {
      // Stored: the rest of the current byte is skipped; NLEN is read and
      // not compared.
      FBits >>= FBitCount % 8;
      FBitCount -= FBitCount % 8;
      const int32_t len = GetBits(16);
      if (len < 0 || GetBits(16) < 0) {
        FEndOfBlock = FEof = true;
        return false;
      }
      FCompressedBlock = false;
      FBlockLength = static_cast<uint32_t>(len);
      break;
    }
    case 1:
      FCompressedBlock = true;
      FLitTab = Fixed().lit;
      FDistTab = Fixed().dist;
      break;
    case 2:
      FCompressedBlock = true;
      if (!ReadDynamicTables()) {
        FEndOfBlock = FEof = true;
        return false;
      }
      FLitTab = FTables->lit;
      FDistTab = FTables->dist;
      break;
    default:
      FEndOfBlock = FEof = true;
      return false;
  }
  FEndOfBlock = false;
  return true;
}

bool TgtFlateDecode::ReadDynamicTables() {
  const int32_t hlit = GetBits(5);
  const int32_t hdist = hlit < 0 ? -1 : GetBits(5);
  const int32_t hclen = hdist < 0 ? -1 : GetBits(4);
  if (hclen < 0) return false;
  const int32_t numLit = hlit + 257, numDist = hdist + 1, numCodeLen = hclen + 4;
  if (numLit > 288 || numDist > 30 || numCodeLen > 19) return false;

  uint16_t codeLenLengths[19] = {};
  for (int32_t i = 0; i < numCodeLen; ++i) {
    const int32_t len = GetBits(3);
    if (len < 0) return false;
    codeLenLengths[kCodeLenCodeMap[i]] = static_cast<uint16_t>(len);
  }
  TgtFlateCode codeLenTab[1u << kCodeLenBits];
  if (!BuildTable(codeLenTab, kCodeLenBits, codeLenLengths, 19, Alphabet::kCodeLen)) return false;

  uint16_t lengths[288 + 30];
  const int32_t total = numLit + numDist;
  int32_t i = 0;
  uint16_t prev = 0;
  while (i < total) {
    const TgtFlateCode* e = SlowCode(codeLenTab, kCodeLenBits);
    if (!e) return false;
    const int32_t sym = e->val;
    int32_t repeat;
    uint16_t value;
    if (sym < 16) {
      lengths[i++] = prev = static_cast<uint16_t>(sym);
      continue;
    }
    if (sym == 16) {
      const int32_t bits = GetBits(2);
      if (bits < 0) return false;
      repeat = 3 + bits;
      value = prev;
    } else {
      const int32_t bits = sym == 17 ? GetBits(3) : GetBits(7);
      if (bits < 0) return false;
      repeat = (sym == 17 ? 3 : 11) + bits;
      value = prev = 0;
    }
    if (i + repeat > total) return false;
    for (int32_t k = 0; k < repeat; ++k) lengths[i++] = value;
  }
  return BuildTable(FTables->lit, kLitBits, lengths, numLit, Alphabet::kLitLen) &&
         BuildTable(FTables->dist, kDistBits, lengths + numLit, numDist, Alphabet::kDist);
}

// ---- TgtFlateEncode --------------------------------------------------------

uint32_t TgtFlateEncode::Write(TgtStream& OutStream, uint32_t) {
  rtl::Stream* source = FStream ? FStream->GetTStream() : nullptr;
  rtl::Stream* dest = OutStream.GetTStream();
  if (!source || !dest) throw ExInvalidStream();
  source->SetPosition(0);
  const std::string input = source->ReadAll();
  try {
    rtl::Deflate(input, 1, [&](const char* data, size_t count) {
      dest->WriteBuffer(data, static_cast<int64_t>(count));
    });
  } catch (const rtl::DeflateError& e) {
    throw ExCompressionError(ZlibText(e));
  }
  return static_cast<uint32_t>(dest->Size());
}

uint32_t TgtFlateEncode::Write(const uint8_t* Buffer, uint32_t Count) {
  if (!FStream) throw ExInvalidStream();
  std::string packed;
  try {
    packed = rtl::DeflateBytes(std::string_view(reinterpret_cast<const char*>(Buffer), Count), 1);
  } catch (const rtl::DeflateError& e) {
    throw ExCompressionError(ZlibText(e));
  }
  return FStream->Write(std::string_view(packed));
}

// ---- TgtFlateStream --------------------------------------------------------

TgtFlateStream::TgtFlateStream(TgtStream* AStream, int32_t APredictor, int32_t AColumns, int32_t AColors,
                               int32_t ABits, bool AStreamOwned)
    : TgtFilterStream(AStream, AStreamOwned) {
  FDecoder = std::make_unique<TgtFlateDecode>(AStream, this, APredictor, AColumns, AColors, ABits);
  FEncoder = std::make_unique<TgtFlateEncode>(AStream);
}

}  // namespace pdf
