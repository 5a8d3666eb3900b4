#include "pdf/filters/flate.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/exceptions.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

constexpr uint32_t kMask = TgtFlateDecode::kWindow - 1;
// The most one symbol writes: a window refill stops this far from full, so
// no undelivered byte is overwritten.
constexpr uint32_t kFillLimit = TgtFlateDecode::kWindow - 258;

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

// The canonical code of the lengths, in look-up form.
void BuildTable(TgtFlateHuffManTab& tab, const uint16_t* lengths, int32_t count) {
  int32_t maxLen = 0;
  for (int32_t i = 0; i < count; ++i) maxLen = std::max<int32_t>(maxLen, lengths[i]);
  tab.maxLen = maxLen;
  tab.codes.assign(size_t{1} << maxLen, TgtFlateCode{0, 0});
  const int32_t size = 1 << maxLen;
  // The symbols ordered by length, then by value (a counting sort): one pass
  // over the lengths instead of one per length.
  int32_t starts[17] = {};
  for (int32_t i = 0; i < count; ++i) ++starts[lengths[i] + 1];
  for (int32_t len = 1; len <= 16; ++len) starts[len] += starts[len - 1];
  uint16_t order[288];
  int32_t next[17];
  std::copy(starts, starts + 17, next);
  for (int32_t i = 0; i < count; ++i)
    if (lengths[i] > 0) order[next[lengths[i]]++] = static_cast<uint16_t>(i);
  uint32_t code = 0;
  for (int32_t len = 1; len <= maxLen; ++len, code <<= 1) {
    for (int32_t k = starts[len]; k < starts[len + 1]; ++k) {
      const int32_t sym = order[k];
      uint32_t reversed = 0;
      for (int32_t b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
      for (int32_t i = static_cast<int32_t>(reversed); i < size; i += 1 << len)
        tab.codes[i] = TgtFlateCode{static_cast<uint16_t>(len), static_cast<uint16_t>(sym)};
      ++code;
    }
  }
}

TgtFlateHuffManTab MakeFixedLit() {
  uint16_t lengths[288];
  for (int i = 0; i < 144; ++i) lengths[i] = 8;
  for (int i = 144; i < 256; ++i) lengths[i] = 9;
  for (int i = 256; i < 280; ++i) lengths[i] = 7;
  for (int i = 280; i < 288; ++i) lengths[i] = 8;
  TgtFlateHuffManTab tab;
  BuildTable(tab, lengths, 288);
  return tab;
}

TgtFlateHuffManTab MakeFixedDist() {
  uint16_t lengths[32];
  for (auto& l : lengths) l = 5;
  TgtFlateHuffManTab tab;
  BuildTable(tab, lengths, 32);
  return tab;
}

// The fixed codes, built once and shared by every decoder.
const TgtFlateHuffManTab& FixedLit() {
  static const TgtFlateHuffManTab tab = MakeFixedLit();
  return tab;
}
const TgtFlateHuffManTab& FixedDist() {
  static const TgtFlateHuffManTab tab = MakeFixedDist();
  return tab;
}

std::u16string ZlibText(const rtl::DeflateError& e) { return e.Message(); }

// The window and input block of the last decoder a thread let go, for its
// next one: a document's object streams are decoded one after another, and
// fresh 36 KiB blocks for each cost more than their decoding.
struct SpareBuffers {
  std::unique_ptr<uint8_t[]> window, input;
};
thread_local SpareBuffers tSpare;

}  // namespace

// ---- TgtFlateDecode --------------------------------------------------------

TgtFlateDecode::TgtFlateDecode(TgtStream* AStream, TgtStream* APredictorStream, int32_t APredictor,
                               int32_t AColumns, int32_t AColors, int32_t ABits)
    : FStream(AStream) {
  FixedLit();
  FixedDist();
  if (APredictor != 1) {
    FStreamPred = std::make_unique<TgtStreamPredictor>(APredictorStream, APredictor, AColors, AColumns, ABits);
    if (!FStreamPred->IsOk()) FStreamPred.reset();
  }
}

TgtFlateDecode::~TgtFlateDecode() {
  if (!tSpare.window) tSpare.window = std::move(FBuffer);
  if (!tSpare.input) tSpare.input = std::move(FInput);
}

void TgtFlateDecode::Reset() {
  if (!FStream) throw ExInvalidStream();
  FIndex = FRemaining = 0;
  FCodeBuffer = 0;
  FCodeSize = 0;
  FCompressedBlock = false;
  FEndOfBlock = FEof = true;
  FInputPos = FInputEnd = 0;
  // A distance reaching before the data reads zeros on every pass, not the
  // previous pass's bytes: the unwritten part of the window is cleared when
  // such a distance first comes (see ReadMore), not here for every stream.
  if (!FBuffer) FBuffer = tSpare.window ? std::move(tSpare.window) : std::make_unique_for_overwrite<uint8_t[]>(kWindow);
  FWritten = 0;
  if (!FInput) FInput = tSpare.input ? std::move(tSpare.input) : std::make_unique_for_overwrite<uint8_t[]>(kInput);
  if (FStreamPred) FStreamPred->Reset();
  FStream->Reset();
  const int cmf = NextByte();
  const int flg = NextByte();
  if (cmf < 0 || flg < 0) return;
  if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return;
  FEof = false;
}

void TgtFlateDecode::ReleaseBuffers() {
  FIndex = FRemaining = 0;
  FEndOfBlock = FEof = true;
  FInputPos = FInputEnd = 0;
  if (!tSpare.window) tSpare.window = std::move(FBuffer);
  if (!tSpare.input) tSpare.input = std::move(FInput);
}

bool TgtFlateDecode::RefillInput() {
  FInputPos = 0;
  FInputEnd = FStream->Read(FInput.get(), kInput);
  return FInputEnd > 0;
}

inline int TgtFlateDecode::NextByte() {
  if (FInputPos == FInputEnd && !RefillInput()) return -1;
  return FInput[FInputPos++];
}

inline bool TgtFlateDecode::FillBits(int32_t n) {
  while (FCodeSize < n) {
    const int c = NextByte();
    if (c < 0) return false;
    FCodeBuffer |= static_cast<uint64_t>(c) << FCodeSize;
    FCodeSize += 8;
  }
  return true;
}

// n bits, or -1 when the source ends first.
inline int32_t TgtFlateDecode::GetBits(int32_t n) {
  if (!FillBits(n)) return -1;
  const int32_t v = static_cast<int32_t>(FCodeBuffer & ((uint64_t{1} << n) - 1));
  FCodeBuffer >>= n;
  FCodeSize -= n;
  return v;
}

// The symbol, or -1 when it is missing. The reservoir must hold the table's
// longest code before the look-up.
inline int32_t TgtFlateDecode::GetCode(const TgtFlateHuffManTab& tab) {
  if (tab.maxLen == 0 || !FillBits(tab.maxLen)) return -1;
  const TgtFlateCode& code = tab.codes[FCodeBuffer & ((uint64_t{1} << tab.maxLen) - 1)];
  if (code.len == 0 || code.len > FCodeSize) return -1;
  FCodeBuffer >>= code.len;
  FCodeSize -= code.len;
  return code.val;
}

int TgtFlateDecode::ReadRawChar() {
  while (FRemaining == 0) {
    if (FEndOfBlock && FEof) return -1;
    if (!ReadMore()) return -1;
  }
  const int c = FBuffer[FIndex];
  FIndex = (FIndex + 1) & kMask;
  --FRemaining;
  return c;
}

int TgtFlateDecode::GetChar() {
  if (FStreamPred) return FStreamPred->ReadChar();
  return ReadRawChar();
}

int TgtFlateDecode::LookChar() {
  if (FStreamPred) return FStreamPred->LookChar();
  while (FRemaining == 0) {
    if (FEndOfBlock && FEof) return -1;
    if (!ReadMore()) return -1;
  }
  return FBuffer[FIndex];
}

uint32_t TgtFlateDecode::Read(uint8_t* Buffer, uint32_t Count) {
  if (FStreamPred) return TgtDecode::Read(Buffer, Count);
  uint32_t n = 0;
  while (n < Count) {
    if (FRemaining == 0) {
      if (FEndOfBlock && FEof) break;
      if (!ReadMore()) break;
      continue;
    }
    const uint32_t run = std::min({Count - n, FRemaining, kWindow - FIndex});
    std::memcpy(Buffer + n, FBuffer.get() + FIndex, run);
    n += run;
    FIndex = (FIndex + run) & kMask;
    FRemaining -= run;
  }
  return n;
}

// Decodes symbols (or a stored run) into the window behind the bytes still
// waiting. A failing step ends the data and delivers nothing of its own;
// what earlier steps decoded is kept.
bool TgtFlateDecode::ReadMore() {
  if (!FStream) throw ExInvalidStream();
  const uint32_t before = FRemaining;
  while (FRemaining < kFillLimit) {
    if (FEndOfBlock) {
      if (FEof || !StartBlock()) break;
      continue;
    }
    uint32_t pos = (FIndex + FRemaining) & kMask;
    if (!FCompressedBlock) {
      const uint32_t want = std::min(FBlockLength, kWindow - FRemaining);
      uint32_t got = 0;
      // The bit reservoir was emptied at the block start, so the bytes come
      // straight from the source.
      while (got < want) {
        if (FInputPos == FInputEnd && !RefillInput()) break;
        const uint32_t run = std::min({want - got, FInputEnd - FInputPos, kWindow - pos});
        std::memcpy(FBuffer.get() + pos, FInput.get() + FInputPos, run);
        FInputPos += run;
        pos = (pos + run) & kMask;
        got += run;
      }
      FRemaining += got;
      FWritten += got;
      FBlockLength -= want;
      if (got < want) {
        FEndOfBlock = FEof = true;
        break;
      }
      if (FBlockLength == 0) FEndOfBlock = true;
      continue;
    }
    const int32_t sym = GetCode(*FLitTab);
    if (sym < 0) {
      FEndOfBlock = FEof = true;
      break;
    }
    if (sym < 256) {
      FBuffer[pos] = static_cast<uint8_t>(sym);
      ++FRemaining;
      ++FWritten;
      continue;
    }
    if (sym == 256) {
      FEndOfBlock = true;
      continue;
    }
    const ExtraBase& lengthCode = kLengthDecode[sym - 257];
    int32_t extra = lengthCode.extra ? GetBits(lengthCode.extra) : 0;
    const int32_t distSym = extra < 0 ? -1 : GetCode(*FDistTab);
    if (distSym < 0 || distSym >= 30) {
      FEndOfBlock = FEof = true;
      break;
    }
    const uint32_t length = lengthCode.base + static_cast<uint32_t>(extra);
    const ExtraBase& distCode = kDistDecode[distSym];
    extra = distCode.extra ? GetBits(distCode.extra) : 0;
    if (extra < 0) {
      FEndOfBlock = FEof = true;
      break;
    }
    const uint32_t dist = distCode.base + static_cast<uint32_t>(extra);
    if (dist > FWritten) {
      // Before the first byte of the data (damaged input): the window has
      // been written from index 0 on and not yet all round, so the bytes
      // from FWritten on are the ones never written.
      std::fill(FBuffer.get() + FWritten, FBuffer.get() + kWindow, uint8_t{0});
      FWritten = kWindow;
    }
    uint32_t from = (pos - dist) & kMask;
    if (dist >= length && from + length <= kWindow && pos + length <= kWindow) {
      // No wrap and no repeating pattern: a plain (possibly overlapping) move.
      std::memmove(FBuffer.get() + pos, FBuffer.get() + from, length);
    } else if (from < pos && pos + length <= kWindow) {
      // A repeating pattern without wrap: the bytes from `from` repeat every
      // dist, so each copy may take all that lies between from and pos, a
      // multiple of dist that doubles with every step.
      for (uint32_t done = 0; done < length;) {
        const uint32_t run = std::min(length - done, pos + done - from);
        std::memcpy(FBuffer.get() + pos + done, FBuffer.get() + from, run);
        done += run;
      }
    } else {
      for (uint32_t i = 0; i < length; ++i) {
        FBuffer[pos] = FBuffer[from];
        pos = (pos + 1) & kMask;
        from = (from + 1) & kMask;
      }
    }
    FRemaining += length;
    FWritten += length;
  }
  return FRemaining > before;
}

bool TgtFlateDecode::StartBlock() {
  FLitCodeTable.codes.clear();
  FDistCodeTable.codes.clear();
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
      FCodeBuffer >>= FCodeSize % 8;
      FCodeSize -= FCodeSize % 8;
      int32_t bytes[4];
      for (int32_t& b : bytes) {
        b = GetBits(8);
        if (b < 0) {
          FEndOfBlock = FEof = true;
          return false;
        }
      }
      // After the alignment the reservoir held at most two whole bytes, so
      // reading four has emptied it: the stored data comes from the input.
      FCompressedBlock = false;
      FBlockLength = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
      break;
    }
    case 1:
      FCompressedBlock = true;
      FLitTab = &FixedLit();
      FDistTab = &FixedDist();
      break;
    case 2:
      FCompressedBlock = true;
      if (!ReadDynamicTables()) {
        FEndOfBlock = FEof = true;
        return false;
      }
      FLitTab = &FLitCodeTable;
      FDistTab = &FDistCodeTable;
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
  TgtFlateHuffManTab codeLenTab;
  BuildTable(codeLenTab, codeLenLengths, 19);

  const int32_t total = numLit + numDist;
  int32_t i = 0;
  uint16_t prev = 0;
  while (i < total) {
    const int32_t sym = GetCode(codeLenTab);
    if (sym < 0) return false;
    int32_t repeat;
    uint16_t value;
    if (sym < 16) {
      FCodeLengths[i++] = prev = static_cast<uint16_t>(sym);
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
    for (int32_t k = 0; k < repeat; ++k) FCodeLengths[i++] = value;
  }
  BuildTable(FLitCodeTable, FCodeLengths.data(), numLit);
  BuildTable(FDistCodeTable, FCodeLengths.data() + numLit, numDist);
  return true;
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
