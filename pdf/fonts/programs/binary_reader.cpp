#include "pdf/fonts/programs/binary_reader.h"

#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

[[noreturn]] void Raise(const char16_t* text) { throw ExFontProgram(std::u16string(text)); }
[[noreturn]] void RaiseNegative(const char16_t* name) {
  throw ExFontProgram(u"Argument, " + std::u16string(name) + u", must be >= 0");
}

void CheckRange(int64_t size, int32_t index, int32_t count) {
  if (index < 0) RaiseNegative(u"Index");
  if (count < 0) RaiseNegative(u"Count");
  if (int64_t{index} + count > size) Raise(u"Offset and length are invalid for the given array");
}

std::u16string Decode(TgtReaderEncoding encoding, std::string_view bytes) {
  switch (encoding) {
    case TgtReaderEncoding::UTF8: return rtl::FromUtf8(bytes);
    case TgtReaderEncoding::UTF16: {
      std::u16string out;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
      return out;
    }
    case TgtReaderEncoding::ASCII: {
      std::u16string out;
      for (char c : bytes) out.push_back(static_cast<uint8_t>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
      return out;
    }
  }
  return {};
}

}  // namespace

// ---- TgtBinaryReader ---------------------------------------------------------

TgtBinaryReader::TgtBinaryReader(rtl::Stream* Stream, TgtReaderEncoding AEncoding, bool AOwnsStream)
    : FEncoding(AEncoding), FOwnsStream(AOwnsStream), FStream(Stream) {
  if (!Stream) Raise(u"Argument must not be nil");
  FTwoBytesPerChar = AEncoding == TgtReaderEncoding::UTF16;
  FMaxCharsSize = AEncoding == TgtReaderEncoding::UTF8 ? (128 + 1) * 3 : AEncoding == TgtReaderEncoding::UTF16 ? (128 + 1) * 2 : 128 + 1;
}

TgtBinaryReader::TgtBinaryReader(rtl::Stream* Stream, TgtReaderEncoding AEncoding)
    : TgtBinaryReader(Stream, AEncoding, false) {}

TgtBinaryReader::TgtBinaryReader(const std::string& FileName, TgtReaderEncoding Encoding)
    : TgtBinaryReader(new rtl::FileStream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite), Encoding, true) {}

TgtBinaryReader::~TgtBinaryReader() { Close(); }

void TgtBinaryReader::Close() {
  if (FOwnsStream) {
    delete FStream;
    FStream = nullptr;
    FOwnsStream = false;
  }
}

bool TgtBinaryReader::IsEOF() { return FStream->Position() == FStream->Size(); }

void TgtBinaryReader::Need(void* buffer, int64_t count) {
  if (FStream->Read(buffer, count) != count) Raise(u"Stream read error");
}

uint8_t TgtBinaryReader::ReadByte() {
  uint8_t b = 0;
  return FStream->Read(&b, 1) == 1 ? b : 0;
}

uint32_t TgtBinaryReader::ReadCardinal() {
  if (FStream->Size() - FStream->Position() < 4) return 0;
  uint32_t v = 0;
  Need(&v, 4);
  return v;
}

bool TgtBinaryReader::ReadBoolean() {
  uint8_t b = 0;
  Need(&b, 1);
  return b != 0;
}
int8_t TgtBinaryReader::ReadShortInt() {
  int8_t b = 0;
  Need(&b, 1);
  return b;
}

#define QUIRELLE_FIXED_READ(Type, Name) \
  Type TgtBinaryReader::Name() {        \
    Type v{};                           \
    Need(&v, sizeof v);                 \
    return v;                           \
  }
QUIRELLE_FIXED_READ(int16_t, ReadSmallInt)
QUIRELLE_FIXED_READ(uint16_t, ReadWord)
QUIRELLE_FIXED_READ(int32_t, ReadInteger)
QUIRELLE_FIXED_READ(int64_t, ReadInt64)
QUIRELLE_FIXED_READ(uint64_t, ReadUInt64)
QUIRELLE_FIXED_READ(float, ReadSingle)
QUIRELLE_FIXED_READ(double, ReadDouble)
#undef QUIRELLE_FIXED_READ

std::string TgtBinaryReader::ReadBytes(int32_t Count) {
  if (Count < 0) RaiseNegative(u"Count");
  std::string out(static_cast<size_t>(std::min<int64_t>(Count, std::max<int64_t>(0, FStream->Size() - FStream->Position()))), '\0');
  out.resize(static_cast<size_t>(FStream->Read(out.data(), static_cast<int64_t>(out.size()))));
  return out;
}

int32_t TgtBinaryReader::Read(std::string& Buffer, int32_t index, int32_t Count) {
  CheckRange(static_cast<int64_t>(Buffer.size()), index, Count);
  return static_cast<int32_t>(FStream->Read(Buffer.data() + index, Count));
}

int32_t TgtBinaryReader::DecodeChar() {
  if (FPendingLow) {
    const char16_t low = FPendingLow;
    FPendingLow = 0;
    return low;
  }
  uint8_t b[4] = {};
  if (FStream->Read(b, 1) != 1) return -1;
  switch (FEncoding) {
    case TgtReaderEncoding::ASCII: return b[0] < 0x80 ? b[0] : '?';
    case TgtReaderEncoding::UTF16:
      if (FStream->Read(b + 1, 1) != 1) return -1;
      return b[0] | b[1] << 8;
    case TgtReaderEncoding::UTF8: break;
  }
  const int more = b[0] < 0x80 ? 0 : (b[0] & 0xE0) == 0xC0 ? 1 : (b[0] & 0xF0) == 0xE0 ? 2 : (b[0] & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return 0xFFFD;
  if (more > 0 && FStream->Read(b + 1, more) != more) return 0xFFFD;
  const std::u16string text = rtl::FromUtf8(std::string_view(reinterpret_cast<const char*>(b), static_cast<size_t>(more + 1)));
  if (text.empty()) return 0xFFFD;
  if (text.size() > 1) FPendingLow = text[1];
  return text[0];
}

int32_t TgtBinaryReader::Read() { return DecodeChar(); }

int32_t TgtBinaryReader::PeekChar() {
  const int64_t at = FStream->Position();
  const char16_t pending = FPendingLow;
  const int32_t c = DecodeChar();
  FStream->SetPosition(at);
  FPendingLow = pending;
  return c;
}

char16_t TgtBinaryReader::ReadChar() {
  const int32_t c = DecodeChar();
  if (c < 0) Raise(u"Attempt to read past end of stream");
  return static_cast<char16_t>(c);
}

int32_t TgtBinaryReader::Read(std::u16string& Buffer, int32_t index, int32_t Count) {
  CheckRange(static_cast<int64_t>(Buffer.size()), index, Count);
  int32_t n = 0;
  for (int32_t c; n < Count && (c = DecodeChar()) >= 0; ++n) Buffer[static_cast<size_t>(index + n)] = static_cast<char16_t>(c);
  return n;
}

std::u16string TgtBinaryReader::ReadChars(int32_t Count) {
  if (Count < 0) RaiseNegative(u"Count");
  std::u16string out;
  for (int32_t c; static_cast<int32_t>(out.size()) < Count && (c = DecodeChar()) >= 0;) out.push_back(static_cast<char16_t>(c));
  return out;
}

int32_t TgtBinaryReader::ReadPackedLength() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    const uint8_t b = ReadByte();
    value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return static_cast<int32_t>(value);
  }
  Raise(u"Invalid 7 bit integer stream encoding");
}

std::u16string TgtBinaryReader::ReadString() {
  const int32_t length = ReadPackedLength();
  if (length < 0) Raise(u"Invalid string length");
  if (length == 0) return {};
  if (FStream->Size() - FStream->Position() < length) Raise(u"Attempt to read past end of stream");
  std::string bytes(static_cast<size_t>(length), '\0');
  if (FStream->Read(bytes.data(), length) != length) Raise(u"Attempt to read past end of stream");
  return Decode(FEncoding, bytes);
}

// ---- TgtByteArrayReader ------------------------------------------------------

TgtByteArrayReader::TgtByteArrayReader(std::string AfontByteArr)
    : FFontArr(std::make_shared<const std::string>(std::move(AfontByteArr))) {}

TgtByteArrayReader::TgtByteArrayReader(std::shared_ptr<const std::string> AfontByteArr)
    : FFontArr(std::move(AfontByteArr)) {}

int32_t TgtByteArrayReader::Read() {
  if (!HasRemaining()) return -1;
  return static_cast<uint8_t>((*FFontArr)[static_cast<size_t>(FFilePointer++)]);
}

int32_t TgtByteArrayReader::ReadUnsignedShort() {
  const int32_t hi = Read();
  return hi * 256 + Read();
}

int32_t TgtByteArrayReader::ReadInt() { return ReadOffset(4); }

int32_t TgtByteArrayReader::ReadOffset(int32_t AoffSize) {
  uint32_t v = 0;
  for (int32_t i = 0; i < AoffSize; ++i) v = v * 256 + static_cast<uint32_t>(Read());
  return static_cast<int32_t>(v);
}

std::string TgtByteArrayReader::ReadBytes(int32_t ALen) {
  std::string out;
  for (int32_t i = 0; i < ALen; ++i) out.push_back(static_cast<char>(Read()));
  return out;
}

std::u16string TgtByteArrayReader::ReadLine() {
  std::u16string line;
  for (;;) {
    const int32_t c = Read();
    if (c < 0 || c == 10) return line;
    if (c == 13) {
      const int32_t next = Read();
      if (next >= 0 && next != 10) --FFilePointer;
      return line;
    }
    line.push_back(static_cast<char16_t>(c));
  }
}

std::u16string TgtByteArrayReader::GetString() const { return FFontArr ? BytesToText(*FFontArr) : std::u16string(); }

void TgtByteArrayReader::Close() {
  FFontArr.reset();
  FFilePointer = 0;
}

// ---- byte order and text routines -------------------------------------------

uint32_t SwapBytes32(uint32_t value) { return __builtin_bswap32(value); }

std::array<uint8_t, 2> WordToBytes(uint16_t value) {
  return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
}

uint16_t SwapBytes16(uint16_t value) {
  // The machine-order value's high byte is its second file byte.
  const auto b = WordToBytes(value);
  return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

std::u16string BytesToText(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
  return out;
}

std::u16string ReadStreamLine(rtl::Stream& stream) {
  std::u16string line;
  uint8_t b = 0;
  while (stream.Read(&b, 1) == 1) {
    if (b == 13) {
      uint8_t next = 0;
      if (stream.Read(&next, 1) == 1 && next != 10) stream.Seek(-1, rtl::SeekOrigin::Current);
      return line;
    }
    if (b == 10) return line;
    line.push_back(b);
  }
  return line;
}

bool ReaderAtEnd(TgtBinaryReader& reader) {
  rtl::Stream* s = reader.BaseStream();
  return s->Position() >= s->Size();
}

std::u16string ReadReaderLine(TgtBinaryReader& reader) {
  std::u16string line;
  while (line.empty() || (line.back() != u'\r' && line.back() != u'\n')) {
    if (ReaderAtEnd(reader)) break;
    line.push_back(reader.ReadByte());
  }
  return line;
}

std::u16string IntToBase(int64_t value, int base) {
  if (value <= 0 || base < 2 || base > 36) return u"0";
  std::u16string out;
  for (; value > 0; value /= base) {
    const int digit = static_cast<int>(value % base);
    out.insert(out.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : u'A' + digit - 10));
  }
  return out;
}

int64_t OctalToInt(std::u16string_view text) {
  int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9')
      throw rtl::ConvertError(u"'" + std::u16string(1, c) + u"' is not a valid integer value");
    value = value * 8 + (c - u'0');
  }
  return value;
}

}  // namespace pdf
