#pragma once
// Streams over test bytes and full reads through a filter, by GetChar and by
// block reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "pdf/core/streams.h"
#include "pdf/filters/filter_stream.h"

namespace filtertest {

// A new memory stream (one reference, the caller's) over the bytes.
inline pdf::TgtStream* Source(const std::string& bytes) {
  return new pdf::TgtMemoryStream(new rtl::MemoryStream(bytes), true);
}

inline std::string ByChar(pdf::TgtStream& s) {
  s.Reset();
  std::string out;
  for (int c = s.GetChar(); c >= 0; c = s.GetChar()) out += static_cast<char>(c);
  return out;
}

// Reads by GetChar and, after a Reset, in blocks of an odd size; both must
// give the same bytes.
inline std::string Decode(pdf::TgtStream& s) {
  const std::string chars = ByChar(s);
  s.Reset();
  std::string blocks;
  uint8_t buf[1237];
  for (;;) {
    const uint32_t n = s.Read(buf, sizeof buf);
    blocks.append(reinterpret_cast<char*>(buf), n);
    if (n < sizeof buf) break;
  }
  EXPECT_TRUE(chars == blocks) << "GetChar and block reads differ: " << chars.size() << " vs " << blocks.size();
  return chars;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

inline std::string Zlib(const std::string& input, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
  std::string out(deflateBound(&z, input.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace filtertest
