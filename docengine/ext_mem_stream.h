#pragma once
// A memory stream with big-endian readers and writers for font tables.
// Reads past the end give zero bytes for what is missing: the table parsers
// keep their reads inside the stream, and damaged tables must not read
// anything undefined.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/streams.h"

namespace docengine {

class TgtExtMemStream : public rtl::MemoryStream {
 public:
  TgtExtMemStream() = default;

  uint8_t ReadByte();
  int16_t ReadShort();
  uint16_t ReadUShort();
  int32_t ReadLong();
  uint32_t ReadULong();
  // count bytes, fewer when the stream ends first.
  std::string ReadString(int64_t count);
  // Reads count bytes into buffer from index offset, read after read until
  // they have all come or a read brings nothing; answers the last read's
  // count (so 0 when the stream ended first). The count is cut to the room
  // the buffer has after offset.
  int64_t ReadByteArray(std::vector<uint8_t>& buffer, int64_t offset, int64_t count);

  void WriteByte(uint8_t value);
  void WriteByteArray(const std::vector<uint8_t>& bytes);
  void WriteShort(int32_t value);   // the low 16 bits
  void WriteUShort(uint32_t value); // the low 16 bits
  void WriteLong(int32_t value);
  void WriteULong(uint32_t value);
  void WriteString(std::string_view bytes);
  void WriteULongArray(const std::vector<uint32_t>& values);
  void WriteUShortArray(const std::vector<uint16_t>& values);

  // Moves by count, clamped to 0 and to the size.
  void SkipBytes(int64_t count);
  // Appends zero bytes at the end until the size is a multiple of 4.
  void PadTo4Bytes();
  int64_t PadSize() const { return FPadSize; }

 private:
  uint32_t ReadBigEndian(int bytes);
  void WriteBigEndian(uint32_t value, int bytes);

  int64_t FPadSize = 0;
};

}  // namespace docengine
