#include <gtest/gtest.h>
#include <tiffio.h>

#include <map>
#include <random>

#include "filter_helpers.h"
#include "pdf/core/exceptions.h"
#include "pdf/filters/flate.h"
#include "pdf/filters/lzw.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using filtertest::Bytes;
using filtertest::Hex;
using filtertest::Source;
using filtertest::Zlib;

std::string Predicted(const std::string& rows, int predictor, int columns, int colors = 1, int bits = 8) {
  TgtFlateStream s(Source(Zlib(rows, 6)), predictor, columns, colors, bits, true);
  return filtertest::Decode(s);
}

TEST(Predictor, RowCases) {
  struct Case {
    const char* what;
    std::string rows;
    int predictor, columns, colors, bits;
    std::string expected;
  };
  const std::string zeros = Bytes({0, 0, 0, 0, 0});
  const Case cases[] = {
      {"Up adds the row above", zeros + Bytes({2, 1, 1, 1, 1}) + Bytes({2, 1, 2, 3, 4}), 12, 4, 1, 8,
       Bytes({0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 4, 5})},
      {"Sub adds the byte a pixel back", Bytes({1, 1, 1, 1, 1, 2, 2}), 10, 3, 2, 8, Bytes({1, 1, 2, 2, 4, 4})},
      {"Average", Bytes({1, 10, 20}) + Bytes({3, 1, 1}), 11, 2, 1, 8, Bytes({10, 30, 6, 19})},
      // Paeth: first byte left 0, up 10, up-left 0 takes up (40); second
      // left 40, up 20, up-left 10: p = 50, nearest is left (41).
      {"Paeth", Bytes({0, 10, 20}) + Bytes({4, 30, 1}), 15, 2, 1, 8, Bytes({10, 20, 40, 41})},
      {"filter byte 7 copies the row", Bytes({0, 9, 9}) + Bytes({7, 1, 2}), 15, 2, 1, 8, Bytes({9, 9, 1, 2})},
      {"/Colors 0: unpredicted", Bytes({2, 1, 1}), 12, 2, 0, 8, Bytes({2, 1, 1})},
      {"half a row takes the previous row's tail", Bytes({0, 5, 6, 7, 8}) + Bytes({0, 1}), 12, 4, 1, 8,
       Bytes({5, 6, 7, 8, 1, 6, 7, 8})},
      {"TIFF 8 bits, 3 colours", Bytes({10, 20, 30, 1, 2, 3, 1, 1, 1}), 2, 3, 3, 8,
       Bytes({10, 20, 30, 11, 22, 33, 12, 23, 34})},
      // 4-bit samples 1,1,1 then the pad nibble F kept.
      {"TIFF 4 bits, pad bits kept", Bytes({0x11, 0x1F}), 2, 3, 1, 4, Bytes({0x12, 0x3F})},
      // 1 bit: running XOR over the whole row of 10 samples, pad bits kept.
      {"TIFF 1 bit", Bytes({0x80, 0x40}), 2, 10, 1, 1, Bytes({0xFF, 0x80})},
      {"TIFF 16 bits", Bytes({0x01, 0x00, 0x00, 0x01}), 2, 2, 1, 16, Bytes({0x01, 0x00, 0x01, 0x01})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hex(Predicted(c.rows, c.predictor, c.columns, c.colors, c.bits)), Hex(c.expected));
  }
}

TEST(Predictor, SecondPassStartsFromZeroRows) {
  TgtFlateStream s(Source(Zlib(Bytes({2, 1, 1}), 6)), 12, 2, 1, 8, true);
  EXPECT_EQ(filtertest::ByChar(s), Bytes({1, 1}));
  EXPECT_EQ(filtertest::ByChar(s), Bytes({1, 1}));
}

// Rows far longer than one refill of the inflater, each filter in turn:
// rows are taken in blocks that end anywhere in the decoded data.
TEST(Predictor, ManyRowsAcrossRefills) {
  const int columns = 7, rows = 30000;
  std::mt19937 rng(5);
  std::string packedRows, expected;
  std::string prev(columns, '\0');
  for (int r = 0; r < rows; ++r) {
    std::string row(columns, '\0');
    for (char& c : row) c = static_cast<char>(rng() % 4);
    const int tag = r % 3 == 0 ? 2 : 0;  // Up or None
    packedRows += static_cast<char>(tag);
    for (int i = 0; i < columns; ++i) {
      const auto value = static_cast<uint8_t>(row[i] + (tag == 2 ? prev[i] : 0));
      packedRows += row[i];
      expected += static_cast<char>(value);
      row[i] = static_cast<char>(value);
    }
    prev = row;
  }
  EXPECT_TRUE(Predicted(packedRows, 12, columns) == expected);
}

std::string Lzw(const std::string& raw, int earlyChange = 1, int predictor = 1, int columns = 1) {
  TgtLZWStream s(Source(raw), true, predictor, columns, 1, 8, earlyChange);
  return filtertest::Decode(s);
}

// An LZW coder for the tests: codes MSB first, a clear code first, the end
// code last. The decoder adds each entry one code later than the coder, so
// the coder switches widths when its next code plus earlyChange reaches
// 513, 1025, 2049. Without clear codes the table runs full and later codes
// stay 12 bits.
std::string LzwEncode(const std::string& data, int earlyChange, bool clearWhenFull) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0, width = 9, next = 258;
  std::map<std::string, int> table;
  auto put = [&](int code) {
    acc = (acc << width) | static_cast<uint32_t>(code);
    bits += width;
    while (bits >= 8) {
      out += static_cast<char>(acc >> (bits - 8));
      bits -= 8;
    }
  };
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table[std::string(1, static_cast<char>(i))] = i;
    next = 258;
    width = 9;
  };
  auto grow = [&](const std::string& entry) {
    if (next >= 4096) return;
    if (!entry.empty()) table[entry] = next;
    ++next;
    if (next + earlyChange == 513) width = 10;
    if (next + earlyChange == 1025) width = 11;
    if (next + earlyChange == 2049) width = 12;
  };
  reset();
  put(256);
  std::string w;
  for (char c : data) {
    std::string wc = w + c;
    if (table.count(wc)) {
      w = wc;
      continue;
    }
    put(table[w]);
    grow(wc);
    if (next == 4096 && clearWhenFull) {
      put(256);
      reset();
    }
    w = std::string(1, c);
  }
  if (!w.empty()) {
    put(table[w]);
    grow("");
  }
  put(257);
  if (bits) out += static_cast<char>(acc << (8 - bits));
  return out;
}

TEST(Lzw, DecodesCodes) {
  EXPECT_EQ(Hex(Lzw(Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}))),
            "2D 2D 2D 2D 2D 41 2D 2D 2D 42");
  std::mt19937 rng(11);
  std::string data;
  while (data.size() < 60000) data += std::string(1 + rng() % 4, static_cast<char>('a' + rng() % 6));
  for (int early : {0, 1}) {
    SCOPED_TRACE(early);
    // The table fills several times: clear codes restart with 9-bit codes.
    EXPECT_TRUE(Lzw(LzwEncode(data, early, true), early) == data);
    // The wrong early change goes wrong at the first width switch.
    EXPECT_FALSE(Lzw(LzwEncode(data, early, true), 1 - early) == data);
  }
  // A table filled without a clear code is never written past; 12-bit codes
  // go on.
  EXPECT_TRUE(Lzw(LzwEncode(data, 1, false)) == data);
  // With a predictor the rows come undecoded from LZW first.
  EXPECT_EQ(Hex(Lzw(LzwEncode(Bytes({2, 1, 1, 2, 1, 1}), 1, true), 1, 12, 2)), "01 01 02 02");
}

TEST(Lzw, EarlyChangeSwitchesOneCodeApart) {
  // 253 distinct pairs make entries 258..510; the next code is read with 10
  // bits under EarlyChange 1 and still with 9 under 0, so a stream written
  // for one decodes wrong under the other exactly there.
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i % 256), data += static_cast<char>((i * 7) % 256);
  const std::string early1 = LzwEncode(data, 1, true);
  const std::string early0 = LzwEncode(data, 0, true);
  EXPECT_NE(early1, early0);
  EXPECT_TRUE(Lzw(early1, 1) == data);
  EXPECT_TRUE(Lzw(early0, 0) == data);
}

TEST(Lzw, TiffStripsDecodeToTheSamples) {
  const auto dir = testsupport::MakeTempDir("lzw");
  const std::string plain = (dir / "plain.tif").string(), packed = (dir / "lzw.tif").string();
  const int width = 300, height = 200;
  std::string samples(width * height * 3, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) samples[(y * width + x) * 3 + c] = static_cast<char>((x * (c + 1) + y * 3) / 4);
  {
    TIFF* t = TIFFOpen(plain.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    for (int y = 0; y < height; ++y) TIFFWriteScanline(t, samples.data() + y * width * 3, y, 0);
    TIFFClose(t);
  }
  for (int predictor : {1, 2}) {
    SCOPED_TRACE(predictor);
    const std::string option = predictor == 2 ? "lzw:2" : "lzw";
    ASSERT_EQ(testsupport::RunTool("timeout 30 tiffcp -c " + option + " " + plain + " " + packed), 0);
    TIFF* t = TIFFOpen(packed.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::string decoded;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
      std::string raw(TIFFRawStripSize(t, s), '\0');
      ASSERT_GT(TIFFReadRawStrip(t, s, raw.data(), static_cast<tmsize_t>(raw.size())), 0);
      TgtLZWStream strip(Source(raw), true, predictor, width, 3, 8, 1);
      decoded += filtertest::Decode(strip);
    }
    TIFFClose(t);
    EXPECT_TRUE(decoded == samples);
  }
}

TEST(Lzw, MissingSource) {
  TgtLZWStream s(nullptr, false, 1, 1, 1, 8, 1);
  EXPECT_THROW(s.Reset(), ExInvalidStream);
}

}  // namespace
