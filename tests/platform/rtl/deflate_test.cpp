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

std::string Unzlib(const std::string& packed, size_t size) {
  std::string out(size + 1, '\0');
  uLongf got = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()),
            Z_OK);
  out.resize(got);
  return out;
}

TEST(Deflate, FittedMemoryRoundTripsAtEveryWindowEdge) {
  // Sizes on both sides of where a window of 2^9 ... 2^15 bytes stops
  // reaching back over the whole input (zlib keeps 262 bytes of lookahead),
  // with matches as far back as the input allows; each size twice at
  // alternating levels, so a reused compressor must start clean.
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "q 1 0 0 1 " + std::to_string(i % 977) + " 0 cm BT (x) Tj ET Q\r\n";
  for (size_t edge : {size_t{0}, size_t{1}, size_t{250}, size_t{762}, size_t{32506}, size_t{200000}}) {
    for (size_t size : {edge, edge + 1, edge > 0 ? edge - 1 : 0}) {
      for (int level : {1, 9, 1}) {
        SCOPED_TRACE(testing::Message() << size << " bytes, level " << level);
        const std::string input = text.substr(0, size);
        const std::string packed = rtl::DeflateBytes(input, level, rtl::DeflateMemory::FitInput);
        ASSERT_GE(packed.size(), 2u);
        const int windowBits = (static_cast<uint8_t>(packed[0]) >> 4) + 8;
        EXPECT_LE(size_t{1} << windowBits, std::max<size_t>(512, 2 * (size + 262)));
        EXPECT_TRUE(Unzlib(packed, size) == input);
      }
    }
  }
  // The standard memory is untouched by the fitted compressors' use.
  EXPECT_TRUE(rtl::DeflateBytes(text, 1) == Zlib(text, 1));
}

// Pieces joined into one stream read back as the input at sizes around the
// piece edges, with matches that reach across them, and come out about as
// small as one stream (each piece starts with the window before it).
TEST(Deflate, PiecesJoinIntoOneStream) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "row " + std::to_string(i % 1231) + " of the picture\n";
  const size_t piece = size_t{1} << 16;
  for (size_t size : {size_t{0}, piece, piece + 1, 2 * piece - 1, 3 * piece + 7, text.size()}) {
    for (int level : {rtl::kDeflateDefaultLevel, 1, 9}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, level " << level);
      const std::string input = text.substr(0, size);
      const std::string packed = rtl::DeflateInPieces(input, level, piece);
      EXPECT_TRUE(Unzlib(packed, size) == input);
      if (size <= piece) EXPECT_TRUE(packed == rtl::DeflateBytes(input, level));
      if (size > 3 * piece) EXPECT_LT(packed.size(), rtl::DeflateBytes(input, level).size() * 11 / 10);
    }
  }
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

std::string RawDeflate(const std::string& input) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, input.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

TEST(Inflate, ZlibAndRawDataComeBackWhole) {
  std::string input;
  for (int i = 0; i < 70000; ++i) input += static_cast<char>("inflate " [i % 8] + i / 1000 % 3);
  EXPECT_TRUE(rtl::Inflate(Zlib(input, 9), input.size()) == input);
  EXPECT_TRUE(rtl::Inflate(RawDeflate(input), input.size()) == input);
  EXPECT_EQ(rtl::Inflate(Zlib("", 6), 0), "");
}

TEST(Inflate, BadDataAndOutputPastTheLimitRaise) {
  const std::string zeros(16 << 20, '\0');
  const std::string packed = Zlib(zeros, 9);
  struct Case {
    const char* name;
    std::string data;
    size_t limit;
  };
  const Case cases[] = {
      // About 16 KiB that would grow to 16 MiB, read with a 1 KiB cap.
      {"bomb", packed, 1024},
      {"one byte over", Zlib("12345", 6), 4},
      {"cut short", packed.substr(0, packed.size() / 2), zeros.size()},
      {"not deflate", std::string("\xFF\xFF\xFF\xFF garbage", 12), 100},
      {"empty", "", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(rtl::Inflate(c.data, c.limit), rtl::DeflateError);
  }
  EXPECT_EQ(rtl::Inflate(Zlib("12345", 6), 5), "12345");
}

}  // namespace
