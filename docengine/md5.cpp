#include "docengine/md5.h"

#include <algorithm>

#include "platform/rtl/streams.h"

namespace docengine {

TgtMD5::TgtMD5() { Initilize(); }

void TgtMD5::Initilize() { rtl::Md5Init(FContext); }

void TgtMD5::Update(const std::vector<uint8_t>& bytes, size_t length) {
  Update(bytes.data(), std::min(length, bytes.size()), true);
}

void TgtMD5::Update(const void* buffer, size_t length, bool keepTail) {
  rtl::Md5Update(FContext, buffer, length, keepTail);
}

void TgtMD5::Finalize(TgtMD5Digest& digest) { rtl::Md5Final(FContext, digest); }

void TgtMD5::GetHash(const void* buffer, size_t length, TgtMD5Digest& digest) {
  Update(buffer, length, true);
  Finalize(digest);
}

void TgtMD5::GetHash(rtl::Stream& stream, TgtMD5Digest& digest) {
  stream.SetPosition(0);
  std::string bytes = stream.ReadAll();
  GetHash(bytes.data(), bytes.size(), digest);
}

}  // namespace docengine
