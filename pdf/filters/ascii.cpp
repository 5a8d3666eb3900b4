#include "pdf/filters/ascii.h"

#include <algorithm>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"

namespace pdf {

namespace {

bool IsWhite(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---- ASCIIHex --------------------------------------------------------------

TgtASCIIHexDecode::~TgtASCIIHexDecode() { TgtStreamRef(FStream).reset(); }

int TgtASCIIHexDecode::NextNonWhite() {
  int c;
  do c = FInput.Next(*FStream);
  while (c >= 0 && IsWhite(c));
  return c;
}

int TgtASCIIHexDecode::LookChar() {
  if (FBuffer >= 0) return FBuffer;
  if (FEof) return -1;
  if (!FStream) throw ExInvalidStream();
  const int a = NextNonWhite();
  if (a == '>') {
    FEof = true;
    return -1;
  }
  const int c = a < 0 ? -1 : NextNonWhite();
  int value = 0;
  if (a < 0) {
    FEof = true;
  } else {
    value = std::max(HexValue(a), 0) << 4;
  }
  if (c == '>') {
    FEof = true;
  } else if (c < 0) {
    FEof = true;
    value = 0;
  } else {
    value += std::max(HexValue(c), 0);
  }
  FBuffer = value;
  return FBuffer;
}

int TgtASCIIHexDecode::GetChar() {
  const int c = LookChar();
  FBuffer = -1;
  return c;
}

void TgtASCIIHexDecode::Reset() {
  if (!FStream) throw ExInvalidStream();
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  FBuffer = -1;
  FEof = false;
  FInput.Clear();
}

uint32_t TgtASCIIHexEncode::Write(TgtStream& OutStream, uint32_t Count) {
  if (!FStream) throw ExInvalidStream();
  uint32_t result = 0;
  for (uint32_t n = 0; Count == 0 || n < Count; ++n) {
    const int c = FStream->GetChar();
    if (c < 0) break;
    if (n > 0 && n % 64 == 0) result += OutStream.Write(static_cast<uint8_t>(13));
    const uint8_t byte = static_cast<uint8_t>(c);
    result += OutStream.Write(std::string_view(gtMethods::BytesToHex(&byte, 1)));
  }
  result += OutStream.Write(std::string_view(">"));
  return result;
}

// ---- ASCII85 ---------------------------------------------------------------

int TgtASCII85Decode::NextNonWhite() {
  int c;
  do c = FInput.Next(*FStream);
  while (c >= 0 && IsWhite(c));
  return c;
}

int64_t TgtASCII85Decode::GetPosition() { return FStream ? FStream->GetPosition() : -1; }

bool TgtASCII85Decode::ReadGroup() {
  if (FEof) return false;
  if (!FStream) throw ExInvalidStream();
  Findex = 0;
  const int c0 = NextNonWhite();
  if (c0 == 'z') {
    std::fill(FBinaryIn, FBinaryIn + 4, 0);
    Fn = 4;
    return true;
  }
  if (c0 < 0 || c0 == '~') {
    FEof = true;
    Fn = 0;
    return false;
  }
  int chars[5] = {c0, 'u', 'u', 'u', 'u'};
  int32_t read = 1;
  while (read < 5) {
    const int c = NextNonWhite();
    if (c < 0 || c == '~') {
      FEof = true;
      break;
    }
    chars[read++] = c;
  }
  Fn = read - 1;
  // Characters outside ! to u are not rejected: they count with their own
  // value, and the sum wraps at 2^32.
  uint32_t value = 0;
  for (int c : chars) value = value * 85 + static_cast<uint32_t>(c - 33);
  for (int i = 0; i < 4; ++i) FBinaryIn[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  return Fn > 0;
}

int TgtASCII85Decode::LookChar() {
  if (Findex >= Fn && !ReadGroup()) return -1;
  return FBinaryIn[Findex];
}

int TgtASCII85Decode::GetChar() {
  if (Findex >= Fn && !ReadGroup()) return -1;
  return FBinaryIn[Findex++];
}

void TgtASCII85Decode::Reset() {
  if (!FStream) throw ExInvalidStream();
  try {
    FStream->Reset();
  } catch (const EPDFProcessor&) {
    throw ExInvalidStream();
  }
  Findex = Fn = 0;
  FEof = false;
  FInput.Clear();
}

uint32_t TgtASCII85Decode::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  while (n < Count) {
    if (Findex >= Fn && !ReadGroup()) break;
    Buffer[n++] = FBinaryIn[Findex++];
  }
  return n;
}

uint32_t TgtASCII85Encode::WriteChars(TgtStream& AStream, const uint8_t* Chars, int32_t Count) {
  uint32_t result = 0;
  for (int32_t i = 0; i < Count; ++i) {
    try {
      result += AStream.Write(Chars[i]);
    } catch (const EPDFProcessor&) {
      throw ExInvalidStream();
    }
    if (--FLineBreak <= 0) FLineBreak = FMaxLine;
  }
  return result;
}

uint32_t TgtASCII85Encode::WriteByte(TgtStream& AStream, uint8_t ABuffer) {
  FInData[FCount++] = ABuffer;
  if (FCount < 4) return 0;
  FCount = 0;
  const uint32_t value = (uint32_t{FInData[0]} << 24) | (uint32_t{FInData[1]} << 16) | (uint32_t{FInData[2]} << 8) |
                         FInData[3];
  if (value == 0) {
    const uint8_t z = 'z';
    return WriteChars(AStream, &z, 1);
  }
  uint8_t out[5];
  uint32_t v = value;
  for (int k = 4; k >= 0; --k) {
    out[k] = static_cast<uint8_t>(v % 85 + 33);
    v /= 85;
  }
  return WriteChars(AStream, out, 5);
}

// The last one to three bytes as n + 1 characters (padded with zeros, never
// z), then the end sign.
uint32_t TgtASCII85Encode::Finish(TgtStream& AStream) {
  uint32_t result = 0;
  if (FCount > 0) {
    const int32_t n = FCount;
    std::fill(FInData + n, FInData + 4, 0);
    FCount = 0;
    uint32_t v = (uint32_t{FInData[0]} << 24) | (uint32_t{FInData[1]} << 16) | (uint32_t{FInData[2]} << 8) |
                 FInData[3];
    uint8_t out[5];
    for (int k = 4; k >= 0; --k) {
      out[k] = static_cast<uint8_t>(v % 85 + 33);
      v /= 85;
    }
    result += WriteChars(AStream, out, n + 1);
  }
  const uint8_t end[2] = {'~', '>'};
  return result + WriteChars(AStream, end, 2);
}

uint32_t TgtASCII85Encode::Write(TgtStream& OutStream, uint32_t Count) {
  if (!Fstream) throw ExInvalidStream();
  Fstream->SetPosition(0, rtl::SeekOrigin::Beginning);
  std::vector<uint8_t> chunk;
  try {
    chunk.resize(1024);
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  }
  uint32_t result = 0, total = 0;
  FCount = 0;
  while (total < Count) {
    const uint32_t want = std::min<uint32_t>(1024, Count - total);
    const uint32_t got = Fstream->Read(chunk.data(), want);
    for (uint32_t i = 0; i < got; ++i) result += WriteByte(OutStream, chunk[i]);
    total += got;
    if (got < want) break;
  }
  return result + Finish(OutStream);
}

// ---- filter streams --------------------------------------------------------

TgtASCIIHexStream::TgtASCIIHexStream(TgtStream* AStream) : TgtFilterStream(AStream, false) {
  FDecoder = std::make_unique<TgtASCIIHexDecode>(AStream);
  FEncoder = std::make_unique<TgtASCIIHexEncode>(AStream);
}

TgtASCII85Stream::TgtASCII85Stream(TgtStream* AStream, bool StreamOwned) : TgtFilterStream(AStream, StreamOwned) {
  FDecoder = std::make_unique<TgtASCII85Decode>(AStream);
  FEncoder = std::make_unique<TgtASCII85Encode>(AStream);
}

}  // namespace pdf
