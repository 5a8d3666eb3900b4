#pragma once
// The MD5 digest of RFC 1321 (the runtime's one MD5) as the engine uses it
// to recognise repeated image data. Finalize wipes the whole context, so
// every digest must start with Initilize; GetHash deliberately does not call it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/md5.h"

namespace rtl {
class Stream;
}

namespace docengine {

using TgtMD5Digest = rtl::Md5Digest;

class TgtMD5 {
 public:
  using Context = rtl::Md5Context;

  TgtMD5();

  void Initilize();
  // Feeds the first length bytes of the array (never more than it holds).
  void Update(const std::vector<uint8_t>& bytes, size_t length);
  // keepTail false: bytes after the last complete 64-byte block are counted
  // in the length but not kept for the next block.
  void Update(const void* buffer, size_t length, bool keepTail);
  void Finalize(TgtMD5Digest& digest);

  void GetHash(const void* buffer, size_t length, TgtMD5Digest& digest);
  // The whole stream from position 0.
  void GetHash(rtl::Stream& stream, TgtMD5Digest& digest);
  static bool CompareHash(const TgtMD5Digest& a, const TgtMD5Digest& b) { return a == b; }

  const Context& GetContext() const { return FContext; }

 private:
  Context FContext;
};

}  // namespace docengine
