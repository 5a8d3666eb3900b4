#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "filter_helpers.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/ascii.h"
#include "pdf/filters/flate.h"
#include "pdf/filters/lzw.h"
#include "pdf/filters/run_length.h"

namespace {

using namespace pdf;
using filtertest::Bytes;
using filtertest::Hex;
using filtertest::Source;

std::string DecodeWith(TgtFilterStream* s) {
  TgtStreamRef hold(s);
  return filtertest::Decode(*s);
}

std::string RunLength(const std::string& raw) { return DecodeWith(new TgtRunLengthStream(Source(raw), true)); }
std::string AHx(const std::string& raw) { return DecodeWith(new TgtASCIIHexStream(Source(raw))); }
std::string A85(const std::string& raw) { return DecodeWith(new TgtASCII85Stream(Source(raw), true)); }

// The filter stream's encoder over the data, written to a memory stream.
std::string Encode(const std::function<TgtFilterStream*(TgtStream*)>& make, const std::string& data, uint32_t count) {
  TgtStreamRef filter(make(Source(data)));
  auto* out = new TgtMemoryStream(new rtl::MemoryStream, true);
  TgtStreamRef hold(out);
  filter->Write(*out, count);
  return static_cast<rtl::MemoryStream*>(out->GetTStream())->Bytes();
}

TgtFilterStream* MakeRL(TgtStream* s) { return new TgtRunLengthStream(s, true); }
TgtFilterStream* MakeAHx(TgtStream* s) { return new TgtASCIIHexStream(s); }
TgtFilterStream* MakeA85(TgtStream* s) { return new TgtASCII85Stream(s, true); }

TEST(TextFilters, Decoders) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> decode;
    std::string in, out;
  };
  const Case cases[] = {
      {"RL literal and repeat", RunLength, Bytes({2, 0x41, 0x42, 0x43, 0xFE, 0x44, 0x80, 0x01, 0x55}),
       "ABCDDD"},
      {"RL without end byte", RunLength, Bytes({0x01, 0x61, 0x62, 0xFF, 0x63}), "abcc"},
      {"RL run cut short reads 0xFF", RunLength, Bytes({0x03, 0x61}), Bytes({0x61, 0xFF, 0xFF, 0xFF})},
      {"RL repeat with no byte", RunLength, Bytes({0xFE}), Bytes({0xFF, 0xFF, 0xFF})},
      {"AHx with blanks", AHx, "48 65 6C6C\n6F>", "Hello"},
      {"AHx odd digit", AHx, "4>", "@"},
      {"AHx without end sign gives a final 0", AHx, "41", Bytes({0x41, 0x00})},
      {"AHx non-digit adds nothing", AHx, "4G>", "@"},
      {"AHx lower case", AHx, "6a6B>", "jk"},
      {"A85 group", A85, "9jqo^~>", "Man "},
      {"A85 z", A85, "z~>", std::string(4, '\0')},
      {"A85 partial group", A85, "!!~>", std::string(1, '\0')},
      {"A85 blanks inside a group", A85, "9j\r\nqo ^", "Man "},
      {"A85 single character group", A85, "9~>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(c.decode(c.in)), Hex(c.out));
  }
}

TEST(TextFilters, EncodersWriteTheseBytes) {
  const std::string x130(130, 'x');
  EXPECT_EQ(Hex(Encode(MakeRL, x130, 1000)), Hex(Bytes({0x81, 'x', 0xFF, 'x'})));
  EXPECT_EQ(Hex(Encode(MakeRL, Bytes({0x41, 0x42, 0x43, 0x44, 0x44}), 1000)),
            Hex(Bytes({0x02, 0x41, 0x42, 0x43, 0xFF, 0x44})));
  EXPECT_EQ(Hex(Encode(MakeRL, "x", 1000)), Hex(Bytes({0x00, 'x'})));
  EXPECT_EQ(Hex(Encode(MakeRL, x130, 3)), Hex(Bytes({0x81, 'x', 0xFF})));  // Count caps the output

  EXPECT_EQ(Encode(MakeA85, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 4), "s8W-!~>");
  EXPECT_EQ(Encode(MakeA85, std::string(4, '\0'), 4), "z~>");
  EXPECT_EQ(Encode(MakeA85, "Man", 3), "9jqo~>");  // a final partial group is kept

  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>(i);
  const std::string hex = Encode(MakeAHx, hundred, 0);
  ASSERT_EQ(hex.size(), 128u + 1 + 72 + 1);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  EXPECT_EQ(hex[128], '\r');
  EXPECT_EQ(hex.substr(129, 4), "4041");
  EXPECT_EQ(hex.back(), '>');
  EXPECT_EQ(Encode(MakeAHx, "\xAB\xCD", 1), "AB>");
}

TEST(TextFilters, EncodersRoundTrip) {
  std::mt19937 rng(5);
  for (size_t size : {0, 1, 2, 3, 4, 5, 127, 128, 129, 1000, 65537}) {
    std::string data;
    while (data.size() < size) data += std::string(1 + rng() % (rng() % 2 ? 1 : 200), static_cast<char>(rng() % 3 ? rng() : 0));
    data.resize(size);
    SCOPED_TRACE(size);
    EXPECT_TRUE(RunLength(Encode(MakeRL, data, 1u << 30)) == data);
    EXPECT_TRUE(AHx(Encode(MakeAHx, data, 0)) == data);
    EXPECT_TRUE(A85(Encode(MakeA85, data, static_cast<uint32_t>(size))) == data);
  }
}

TEST(TextFilters, MissingSourceRaises) {
  const std::function<TgtFilterStream*()> makers[] = {
      [] { return new TgtRunLengthStream(nullptr, false); },
      [] { return new TgtASCIIHexStream(nullptr); },
      [] { return new TgtASCII85Stream(nullptr, false); },
      [] { return new TgtLZWStream(nullptr, false, 1, 1, 1, 8, 1); },
      [] { return new TgtFlateStream(nullptr, 12, 1, 1, 8, false); },
  };
  for (const auto& make : makers) {
    TgtStreamRef s(make());
    try {
      s->Reset();
      s->GetChar();
      FAIL() << "no exception for type " << s->GetType();
    } catch (const ExInvalidStream& e) {
      EXPECT_EQ(e.Message(), u"Invalid Stream");
    }
  }
}

// Random bytes, and random bytes behind each format's usual start, end the
// data in every decoder: no crash, no hang, a bounded amount out.
TEST(TextFilters, GarbageEndsTheData) {
  std::mt19937 rng(99);
  const std::function<TgtFilterStream*(TgtStream*)> makers[] = {
      MakeRL, MakeAHx, MakeA85,
      [](TgtStream* s) { return new TgtLZWStream(s, true, 1, 1, 1, 8, 1); },
      [](TgtStream* s) { return new TgtLZWStream(s, true, 15, 7, 3, 8, 0); },
      [](TgtStream* s) { return new TgtFlateStream(s, 1, 1, 1, 8, true); },
      [](TgtStream* s) { return new TgtFlateStream(s, 12, 13, 2, 4, true); },
      [](TgtStream* s) { return new TgtFlateStream(s, 2, 9, 3, 1, true); },
  };
  for (int round = 0; round < 60; ++round) {
    std::string junk(rng() % 3000, '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    if (round % 2) junk = Bytes({0x78, 0x9C}) + junk;
    for (const auto& make : makers) {
      TgtStreamRef s(make(Source(junk)));
      const std::string out = filtertest::Decode(*s);
      // The most any of these formats expands 3000 bytes: RunLength 128x,
      // deflate and LZW at most 1032x and about 3000x.
      EXPECT_LT(out.size(), 16u << 20);
    }
  }
}

}  // namespace
