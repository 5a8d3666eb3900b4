#include "platform/rtl/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace {

std::string Zlib(const std::string& input, int level) {
  uLongf size = compressBound(input.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      input.size(), level),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(Deflate, EveryLevelGivesZlibsBytes) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += static_cast<char>("deflate loop "[i % 13] + (i / 97) % 5);
  // Level 0's stored blocks are cut where the output buffer fills, so only
  // the compressing levels are compared byte for byte.
  for (int level : {rtl::kDeflateDefaultLevel, 1, 6, 9}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(rtl::DeflateBytes(input, level) == Zlib(input, level));
  }
  EXPECT_EQ(rtl::DeflateBytes("", 1), Zlib("", 1));
}

TEST(Deflate, BadLevelRaisesZlibsMessage) {
  try {
    rtl::DeflateBytes("abc", 12);
    FAIL() << "no exception";
  } catch (const rtl::DeflateError& e) {
    EXPECT_EQ(e.Code(), Z_STREAM_ERROR);
    EXPECT_EQ(std::string(e.what()), zError(Z_STREAM_ERROR));
  }
}

TEST(Deflate, ThrowingSinkReleasesZlib) {
  // LeakSanitizer would report zlib's state if the throw skipped its release.
  EXPECT_THROW(rtl::Deflate(std::string(50000, 'x'), 9, [](const char*, size_t) { throw std::runtime_error("full"); }),
               std::runtime_error);
}

}  // namespace
