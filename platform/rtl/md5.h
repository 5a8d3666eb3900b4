#pragma once
// The program's one MD5 (RFC 1321). The document engine's image-resource
// digest and the PDF writer's file identifier both go through here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtl {

using Md5Digest = std::array<uint8_t, 16>;

struct Md5Context {
  uint32_t State[4] = {};
  uint32_t Count[2] = {};  // message length in bits, low word first
  uint8_t Buffer[64] = {};
};

void Md5Init(Md5Context& context);
// keepTail false: bytes after the last complete 64-byte block are counted in
// the length but not kept for the next block (a caller of the document
// engine relies on that behaviour).
void Md5Update(Md5Context& context, const void* buffer, size_t length, bool keepTail = true);
// Wipes the whole context, chaining values included: the next digest needs
// Md5Init.
void Md5Final(Md5Context& context, Md5Digest& digest);

Md5Digest Md5(std::string_view bytes);

}  // namespace rtl
