#include "docengine/ext_mem_stream.h"

#include <algorithm>

namespace docengine {

uint32_t TgtExtMemStream::ReadBigEndian(int bytes) {
  uint8_t buf[4] = {};
  Read(buf, bytes);
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | buf[i];
  return v;
}

void TgtExtMemStream::WriteBigEndian(uint32_t value, int bytes) {
  uint8_t buf[4];
  for (int i = 0; i < bytes; ++i) buf[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
  WriteBuffer(buf, bytes);
}

uint8_t TgtExtMemStream::ReadByte() { return static_cast<uint8_t>(ReadBigEndian(1)); }
int16_t TgtExtMemStream::ReadShort() { return static_cast<int16_t>(ReadBigEndian(2)); }
uint16_t TgtExtMemStream::ReadUShort() { return static_cast<uint16_t>(ReadBigEndian(2)); }
int32_t TgtExtMemStream::ReadLong() { return static_cast<int32_t>(ReadBigEndian(4)); }
uint32_t TgtExtMemStream::ReadULong() { return ReadBigEndian(4); }

std::string TgtExtMemStream::ReadString(int64_t count) {
  if (count <= 0) return {};
  const int64_t available = std::max<int64_t>(0, Size() - Position());
  std::string out(static_cast<size_t>(std::min(count, available)), '\0');
  out.resize(static_cast<size_t>(Read(out.data(), static_cast<int64_t>(out.size()))));
  return out;
}

int64_t TgtExtMemStream::ReadByteArray(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) {
  const int64_t room = offset < 0 ? 0 : std::max<int64_t>(0, static_cast<int64_t>(buffer.size()) - offset);
  count = std::min(count, room);
  int64_t done = 0;
  int64_t last = 0;
  while (done < count) {
    last = Read(buffer.data() + offset + done, count - done);
    if (last <= 0) break;
    done += last;
  }
  return last;
}

void TgtExtMemStream::WriteByte(uint8_t value) { WriteBigEndian(value, 1); }

void TgtExtMemStream::WriteByteArray(const std::vector<uint8_t>& bytes) {
  WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TgtExtMemStream::WriteShort(int32_t value) { WriteBigEndian(static_cast<uint32_t>(value), 2); }
void TgtExtMemStream::WriteUShort(uint32_t value) { WriteBigEndian(value, 2); }
void TgtExtMemStream::WriteLong(int32_t value) { WriteBigEndian(static_cast<uint32_t>(value), 4); }
void TgtExtMemStream::WriteULong(uint32_t value) { WriteBigEndian(value, 4); }
void TgtExtMemStream::WriteString(std::string_view bytes) { WriteBytes(bytes); }

void TgtExtMemStream::WriteULongArray(const std::vector<uint32_t>& values) {
  for (uint32_t v : values) WriteULong(v);
}

void TgtExtMemStream::WriteUShortArray(const std::vector<uint16_t>& values) {
  for (uint16_t v : values) WriteUShort(v);
}

void TgtExtMemStream::SkipBytes(int64_t count) {
  const int64_t size = Size();
  const int64_t pos = Position();
  // Compare before adding so that a huge count cannot overflow.
  int64_t target;
  if (count > size - pos) target = size;
  else if (count < -pos) target = 0;
  else target = pos + count;
  SetPosition(std::clamp<int64_t>(target, 0, size));
}

void TgtExtMemStream::PadTo4Bytes() {
  const int64_t size = Size();
  Seek(0, rtl::SeekOrigin::End);
  FPadSize = (4 - size % 4) % 4;
  static const char kZeros[4] = {};
  WriteBuffer(kZeros, FPadSize);
}

}  // namespace docengine
