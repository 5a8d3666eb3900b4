#include "pdf/filters/flate.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "filter_helpers.h"
#include "pdf/core/exceptions.h"

namespace {

using namespace pdf;
using filtertest::Bytes;
using filtertest::Source;
using filtertest::Zlib;

std::string Inflate(const std::string& raw, int predictor = 1, int columns = 1, int colors = 1, int bits = 8) {
  TgtFlateStream s(Source(raw), predictor, columns, colors, bits, true);
  return filtertest::Decode(s);
}

std::string Sample(size_t size) {
  std::mt19937 rng(7);
  std::string out;
  out.reserve(size);
  // Text-like runs with some noise, so every block kind and long matches occur.
  const std::string words[] = {"stream ", "endobj ", "0 0 612 792 re ", "BT /F1 12 Tf ", "\x01\x02\xFF"};
  while (out.size() < size) {
    if (rng() % 5 == 0)
      out += static_cast<char>(rng());
    else
      out += words[rng() % 5];
  }
  out.resize(size);
  return out;
}

TEST(Flate, InflatesWhatZlibWritesAtEveryLevelAndStrategy) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{70000}, size_t{1} << 20}) {
    const std::string input = Sample(size);
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE(testing::Message() << size << " bytes, level " << level);
      EXPECT_TRUE(Inflate(Zlib(input, level)) == input);
    }
    for (int strategy : {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, strategy " << strategy);
      EXPECT_TRUE(Inflate(Zlib(input, 6, strategy)) == input);
    }
  }
}

// Matches shorter than their length copy a repeating pattern; periods from
// one byte to past the longest match, runs long enough to wrap the window.
TEST(Flate, RepeatingPatternsOfEveryPeriod) {
  for (size_t period : {1, 2, 3, 4, 7, 64, 129, 257, 300}) {
    std::string input;
    for (size_t i = 0; i < period; ++i) input += static_cast<char>(i * 37 + period);
    while (input.size() < 100000) input += input.substr(0, std::min(input.size(), 100000 - input.size()));
    SCOPED_TRACE(testing::Message() << "period " << period);
    EXPECT_TRUE(Inflate(Zlib(input, 9)) == input);
    EXPECT_TRUE(Inflate(Zlib(input, 6, Z_RLE)) == input);
  }
}

// A reader done with the data hands the buffers back: nothing more comes
// until Reset, which starts over.
TEST(Flate, ReleasedBuffersEndTheDataUntilReset) {
  const std::string input = Sample(70000);
  TgtFlateStream s(Source(Zlib(input, 6)), 1, 1, 1, 8, true);
  s.Reset();
  uint8_t head[10];
  ASSERT_EQ(s.Read(head, sizeof head), sizeof head);
  auto* flate = dynamic_cast<TgtFlateDecode*>(s.Decoder());
  ASSERT_NE(flate, nullptr);
  flate->ReleaseBuffers();
  EXPECT_EQ(s.Read(head, sizeof head), 0u);
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.LookChar(), -1);
  EXPECT_TRUE(filtertest::Decode(s) == input);
}

TEST(Flate, HeaderDecidesWhetherThereIsData) {
  const std::string good = Zlib("abc", 6);
  ASSERT_EQ(good.substr(0, 2), Bytes({0x78, 0x9C}));
  EXPECT_EQ(Inflate(good), "abc");
  std::string badCheck = good;
  badCheck[1] = static_cast<char>(0x9D);
  EXPECT_EQ(Inflate(badCheck), "");
  // FDICT set, check bits still right: a preset dictionary is refused.
  EXPECT_EQ(Inflate(Bytes({0x78, 0xBB}) + good.substr(2)), "");
  EXPECT_EQ(Inflate(Bytes({0x79, 0x9C}) + good.substr(2)), "");  // not deflate
  EXPECT_EQ(Inflate(""), "");
  EXPECT_EQ(Inflate("x"), "");

  // The checksum trailer is never read.
  std::string wrongAdler = Zlib(Sample(5000), 6);
  wrongAdler[wrongAdler.size() - 1] ^= 0x55;
  EXPECT_TRUE(Inflate(wrongAdler) == Sample(5000));
}

TEST(Flate, DamagedDataEndsEarlyWithoutException) {
  const std::string input = Sample(200000);
  const std::string packed = Zlib(input, 6);
  for (size_t cut : {size_t{3}, size_t{100}, packed.size() / 2, packed.size() - 12}) {
    SCOPED_TRACE(cut);
    const std::string out = Inflate(packed.substr(0, cut));
    EXPECT_LT(out.size(), input.size());
    EXPECT_TRUE(input.compare(0, out.size(), out) == 0);  // a prefix of the real data
  }
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i) {
    std::string flipped = packed;
    flipped[2 + rng() % (packed.size() - 2)] ^= static_cast<char>(1 << (rng() % 8));
    EXPECT_NO_THROW(Inflate(flipped));
  }
}

// Deflate bit fields, least significant bit first.
struct BitWriter {
  std::string out;
  uint32_t acc = 0;
  int n = 0;
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      acc |= ((value >> i) & 1u) << n;
      if (++n == 8) {
        out += static_cast<char>(acc);
        acc = 0;
        n = 0;
      }
    }
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
  }
  std::string Done() {
    if (n) out += static_cast<char>(acc);
    return Bytes({0x78, 0x9C}) + out;
  }
};

TEST(Flate, BlockEdgeCases) {
  // Fixed codes: 'A' (0x30 + 0x41), then length 258 (code 285) at distance 1
  // (distance code 0), then end of block.
  BitWriter w;
  w.Put(1, 1);
  w.Put(1, 2);
  w.Code(0x30 + 'A', 8);
  w.Code(0xC0 + (285 - 280), 8);
  w.Code(0, 5);
  w.Code(0, 7);
  EXPECT_EQ(Inflate(w.Done()), std::string(259, 'A'));

  // Codes 286 and 287 mean 258 as well.
  BitWriter w287;
  w287.Put(1, 1);
  w287.Put(1, 2);
  w287.Code(0x30 + 'B', 8);
  w287.Code(0xC0 + (287 - 280), 8);
  w287.Code(0, 5);
  w287.Code(0, 7);
  EXPECT_EQ(Inflate(w287.Done()), std::string(259, 'B'));

  // Distance codes 30 and 31 end the data; the bytes before stay.
  BitWriter bad;
  bad.Put(1, 1);
  bad.Put(1, 2);
  bad.Code(0x30 + 'C', 8);
  bad.Code(0x30 + 'D', 8);
  bad.Code(0x01, 7);  // length 4
  bad.Code(30, 5);
  bad.Code(0, 7);
  EXPECT_EQ(Inflate(bad.Done() + std::string(8, '\0')), "CD");

  // A distance reaching before the data copies zeros, on every pass (the
  // helper reads twice).
  BitWriter early;
  early.Put(1, 1);
  early.Put(1, 2);
  early.Code(0x30 + 'E', 8);
  early.Code(0x01, 7);  // length 3
  early.Code(4, 5);     // distance 5..6
  early.Put(0, 1);
  early.Code(0, 7);
  EXPECT_EQ(Inflate(early.Done() + std::string(8, '\0')), Bytes({'E', 0, 0, 0}));

  // Block type 3 ends the data.
  BitWriter reserved;
  reserved.Put(1, 1);
  reserved.Put(3, 2);
  EXPECT_EQ(Inflate(reserved.Done() + std::string(8, '\0')), "");

  // A stored block of 70,000 bytes (two blocks: LEN is 16 bits) with NLEN
  // left wrong, then a final empty stored block.
  std::string stored = Bytes({0x78, 0x01});
  const std::string data = Sample(70000);
  for (size_t at = 0; at < data.size(); at += 65535) {
    const size_t len = std::min<size_t>(65535, data.size() - at);
    stored += Bytes({0x00, static_cast<int>(len & 0xFF), static_cast<int>(len >> 8), 0, 0});
    stored += data.substr(at, len);
  }
  stored += Bytes({0x01, 0x00, 0x00, 0xFF, 0xFF});
  EXPECT_TRUE(Inflate(stored) == data);
  // Cut inside the stored data: what arrived is delivered.
  EXPECT_TRUE(Inflate(stored.substr(0, 1000)) == data.substr(0, 1000 - 7));
  // The window a decoder lets go is reused by the next one: the long stream
  // above left its bytes in it, and the early distance still reads zeros.
  EXPECT_EQ(Inflate(early.Done() + std::string(8, '\0')), Bytes({'E', 0, 0, 0}));
}

// A dynamic block with HLIT and HDIST as asked: all 19 code-length codes
// have length 5 (so symbol s has code s), every literal/length code length 9
// and every distance code length 5; it holds 'Z' and the end of block.
std::string DynamicHeader(int hlit, int hdist) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put(hlit, 5);
  w.Put(hdist, 5);
  w.Put(15, 4);
  for (int i = 0; i < 19; ++i) w.Put(5, 3);
  for (int i = 0; i < hlit + 257; ++i) w.Code(9, 5);
  for (int i = 0; i < hdist + 1; ++i) w.Code(5, 5);
  w.Code('Z', 9);
  w.Code(256, 9);
  return w.Done() + std::string(8, '\0');
}

TEST(Flate, DynamicTableLimits) {
  EXPECT_EQ(Inflate(DynamicHeader(31, 29)), "Z");  // 288 literal/length codes accepted
  EXPECT_EQ(Inflate(DynamicHeader(29, 29)), "Z");
  EXPECT_EQ(Inflate(DynamicHeader(29, 30)), "");  // 31 distance codes end the data
}

// Code lengths in a dynamic block: every code-length code 5 bits long, then
// the literal/length lengths given (the rest 0) and one distance code.
std::string DynamicBlock(const std::map<int, int>& litLengths, const std::function<void(BitWriter&)>& body) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put(29, 5);  // 286 literal/length codes
  w.Put(0, 5);   // 1 distance code
  w.Put(15, 4);
  for (int i = 0; i < 19; ++i) w.Put(5, 3);
  for (int i = 0; i < 286; ++i) w.Code(litLengths.count(i) ? litLengths.at(i) : 0, 5);
  w.Code(1, 5);
  body(w);
  return w.Done() + std::string(8, '\0');
}

// Codes longer than the first look-up's bits go through a second table;
// unused codes of an incomplete set and over-subscribed sets end the data.
TEST(Flate, LongAndInvalidCodes) {
  // 'Z' is "0", the end of block 15 bits: "1" and fourteen "0".
  const std::map<int, int> longEnd = {{'Z', 1}, {256, 15}};
  EXPECT_EQ(Inflate(DynamicBlock(longEnd, [](BitWriter& w) {
              w.Code(0, 1);
              w.Code(0, 1);
              w.Code(1 << 14, 15);
            })),
            "ZZ");
  // "11..." is no code of the set: the bytes before it stay.
  EXPECT_EQ(Inflate(DynamicBlock(longEnd, [](BitWriter& w) {
              w.Code(0, 1);
              w.Code(0x7FFF, 15);
            })),
            "Z");
  // Three codes of one bit: refused before any symbol.
  EXPECT_EQ(Inflate(DynamicBlock({{'Z', 1}, {'Y', 1}, {256, 1}}, [](BitWriter& w) { w.Code(0, 1); })), "");
}

// Without the checksum trailer the last symbols sit in the source's final
// bytes, decoded with fewer than a whole reservoir of bits at hand.
TEST(Flate, DataWithoutTrailerDecodesToItsEnd) {
  for (size_t size : {size_t{1}, size_t{100}, size_t{70000}}) {
    const std::string input = Sample(size);
    for (int level : {0, 1, 9}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, level " << level);
      const std::string packed = Zlib(input, level);
      EXPECT_TRUE(Inflate(packed.substr(0, packed.size() - 4)) == input);
    }
  }
}

TEST(Flate, MissingSourceAndEncoder) {
  TgtFlateStream none(nullptr, 1, 1, 1, 8, false);
  EXPECT_THROW(none.Reset(), ExInvalidStream);

  // The buffer encoder writes zlib's level-1 bytes to its source stream.
  const std::string input = Sample(30000);
  auto* sink = new TgtMemoryStream(new rtl::MemoryStream, true);
  TgtFlateStream enc(sink, 1, 1, 1, 8, true);
  const uint32_t written = enc.Write(reinterpret_cast<const uint8_t*>(input.data()), static_cast<uint32_t>(input.size()));
  const std::string& packed = static_cast<rtl::MemoryStream*>(sink->GetTStream())->Bytes();
  EXPECT_EQ(written, packed.size());
  EXPECT_TRUE(packed == Zlib(input, 1));
  EXPECT_TRUE(Inflate(packed) == input);

  // The stream encoder compresses the whole source into the destination.
  TgtFlateStream whole(Source(input), 1, 1, 1, 8, true);
  auto* dest = new TgtMemoryStream(new rtl::MemoryStream, true);
  TgtStreamRef holdDest(dest);
  EXPECT_EQ(whole.Write(*dest, 0), Zlib(input, 1).size());
  EXPECT_TRUE(static_cast<rtl::MemoryStream*>(dest->GetTStream())->Bytes() == Zlib(input, 1));
}

}  // namespace
