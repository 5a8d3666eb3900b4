#include "pdf/filters/ccitt.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <regex>

#include "filter_helpers.h"
#include "pdf/filters/filter_manager.h"
#include "platform/graphics/ccitt.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using filtertest::Hex;
using filtertest::Source;

// Codes written as "0"/"1" text, packed most significant bit first with
// zero fill.
std::string Pack(const std::string& bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

struct Params {
  int32_t K = 0, Columns = 1728, Rows = 0;
  bool EndOfLine = false, ByteAlign = false, EndOfBlock = true, BlackIs1 = false;
};

std::string DecodeFax(const std::string& data, const Params& p) {
  TgtCCITTStream s(Source(data), true, p.BlackIs1, p.EndOfBlock, p.Rows, p.Columns, p.ByteAlign, p.EndOfLine, p.K);
  return filtertest::Decode(s);
}

const std::string kEol = "000000000001";

TEST(CCITTDecode, SmallCodedLines) {
  const Params g4{.K = -1, .Columns = 8};
  Params g4Black = g4;
  g4Black.BlackIs1 = true;
  Params rows2 = g4;
  rows2.Rows = 2;
  rows2.EndOfBlock = false;
  const Params oneD{.K = 0, .Columns = 1728};
  const Params oneD16{.K = 0, .Columns = 16};
  struct Case {
    const char* what;
    std::string bits;
    Params params;
    std::string expected;
  } cases[] = {
      {"T.6 white line of 8 (V0), then end of block", "1" + kEol + kEol, g4, "FF"},
      {"the same with BlackIs1", "1" + kEol + kEol, g4Black, "00"},
      {"1728 white: make-up 1728 + terminating 0", "010011011" "00110101", oneD, std::string(216 * 3 - 1, ' ')},
      {"Rows 2 without end of block stops after two lines", "1" "1" "1", rows2, "FF FF"},
      {"with end of block the third line comes too", "1" "1" "1", g4, "FF FF FF"},
      // White 3 (1000), then the data ends: the line is completed with
      // one-pixel runs of alternating colour.
      {"a line cut short is completed", "1000", oneD16, "EA AA"},
      // Horizontal mode: white 2 (0111), black 3 (10); then V0 at b1 = 8,
      // the all-white reference line's end, ends the line.
      {"horizontal then vertical", "001" "0111" "10" "1" + kEol + kEol, g4, "C7"},
      // Second line V0 twice copies the first line's changes.
      {"vertical 0 copies the reference line", "001" "0111" "10" "1" "1" "1" "1" + kEol + kEol, g4, "C7 C7"},
      // Pass over the reference line's black run 2..5, then white to the end.
      {"pass mode", "001" "0111" "10" "1" "0001" "011" + kEol + kEol, g4, "C7 FF"},
      // An end-of-line with a tag bit before each line, K > 0: a 1-D line
      // then a 2-D line copying it.
      {"mixed coding with tag bits", kEol + "1" "0111" "10" "1000" + kEol + "0" "1" "1" "1", {.K = 1, .Columns = 8},
       "C7 C7"},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    if (expected.size() == 216 * 3 - 1) {
      expected.clear();
      for (int i = 0; i < 216; ++i) expected += i ? " FF" : "FF";
    }
    EXPECT_EQ(Hex(DecodeFax(Pack(c.bits), c.params)), expected) << c.what;
  }
}

TEST(CCITTDecode, LookCharTwiceThenGetChar) {
  TgtCCITTStream s(Source(Pack("001" "0111" "10" "1")), true, false, true, 0, 8, false, false, -1);
  s.Reset();
  EXPECT_EQ(s.LookChar(), 0xC7);
  EXPECT_EQ(s.LookChar(), 0xC7);
  EXPECT_EQ(s.GetChar(), 0xC7);
  EXPECT_EQ(s.GetChar(), -1);
  EXPECT_EQ(s.GetType(), stCCITTFax);
  uint8_t b;
  EXPECT_EQ(s.Write(&b, 1), 0u);  // no encoder
}

TEST(CCITTDecode, DamagedDataEndsWithoutRaising) {
  // A bad mode code ends the data; random bytes end within their bits; a
  // hostile width gives no data and allocates nothing.
  EXPECT_EQ(DecodeFax(Pack("0000001111111"), {.K = -1, .Columns = 8}), "");
  std::string noise;
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
  for (int k : {-1, 0, 1})
    for (bool eob : {true, false}) {
      const std::string out = DecodeFax(noise, {.K = k, .Columns = 2000, .EndOfLine = true, .EndOfBlock = eob});
      EXPECT_LT(out.size(), 250u * 5000 * 8) << k;
    }
  EXPECT_EQ(DecodeFax(noise, {.K = -1, .Columns = 2147483643}), "");
}

// A text-like picture: strokes of black on white, 1 = black, rows of
// (width + 7) / 8 bytes with zero padding.
struct Picture {
  int width, height;
  size_t stride;
  std::string bits;
  Picture(int w, int h, uint32_t seed) : width(w), height(h), stride((static_cast<size_t>(w) + 7) / 8) {
    bits.assign(stride * h, '\0');
    const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
    for (int n = 0; n < w * h / 60; ++n) {
      const int x = next() % w, y = next() % h, len = 1 + next() % (w / 3 + 1);
      const bool across = next() % 2;
      for (int i = 0; i < len; ++i) {
        const int px = across ? x + i : x, py = across ? y : y + i % h;
        if (px < w && py < h) bits[stride * py + px / 8] = static_cast<char>(bits[stride * py + px / 8] | (0x80 >> (px % 8)));
      }
    }
  }
  graphics::MonoRows Rows() const { return {reinterpret_cast<const uint8_t*>(bits.data()), stride, width, height}; }
};

// Clears the bits past the width in every row.
std::string MaskPadding(std::string rows, int width, bool invert = false) {
  const size_t stride = (static_cast<size_t>(width) + 7) / 8;
  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(rows[i]);
    if (invert) b = static_cast<uint8_t>(~b);
    if (i % stride == stride - 1 && width % 8) b &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    rows[i] = static_cast<char>(b);
  }
  return rows;
}

TEST(CCITTDecode, EncoderOutputDecodesBackPixelForPixel) {
  for (int width : {1, 7, 8, 13, 100, 2600}) {
    const Picture pic(width, 40, static_cast<uint32_t>(width));
    const Params oneD{.K = 0, .Columns = width, .BlackIs1 = true};
    const Params twoD{.K = -1, .Columns = width, .BlackIs1 = true};
    EXPECT_TRUE(MaskPadding(DecodeFax(graphics::EncodeFaxOneDimensional(pic.Rows()), oneD), width) == pic.bits)
        << width;
    EXPECT_TRUE(MaskPadding(DecodeFax(graphics::EncodeFaxTwoDimensional(pic.Rows()), twoD), width) == pic.bits)
        << width;
  }
}

// ---- real coders: libtiff, img2pdf, pdfimages -------------------------------

void WriteTiff(const Picture& p, const std::string& path, uint16_t compression) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  for (int y = 0; y < p.height; ++y)
    TIFFWriteScanline(t, const_cast<char*>(p.bits.data() + p.stride * y), y, 0);
  TIFFClose(t);
}

std::string RawStrip(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  std::string data(static_cast<size_t>(TIFFGetStrileByteCount(t, 0)), '\0');
  if (TIFFNumberOfStrips(t) != 1 || TIFFReadRawStrip(t, 0, data.data(), static_cast<tmsize_t>(data.size())) < 0)
    data.clear();
  TIFFClose(t);
  return data;
}

int IntAfter(const std::string& dict, const char* key, int fallback) {
  std::smatch m;
  const std::regex re(std::string("/") + key + R"(\s+(-?\d+))");
  return std::regex_search(dict, m, re) ? std::stoi(m[1]) : fallback;
}

TEST(CCITTDecode, Group4FromImg2pdfMatchesPdfimagesAndGroup3StripsAgree) {
  const auto dir = testsupport::MakeTempDir("fax");
  const Picture pic(301, 120, 7);
  const std::string plain = (dir / "plain.tif").string(), g4 = (dir / "g4.tif").string();
  WriteTiff(pic, plain, COMPRESSION_NONE);
  WriteTiff(pic, g4, COMPRESSION_CCITTFAX4);
  const std::string pdf = (dir / "g4.pdf").string();
  ASSERT_EQ(testsupport::RunTool("timeout 60 img2pdf -o '" + pdf + "' '" + g4 + "'"), 0);
  ASSERT_EQ(testsupport::RunTool("timeout 60 pdfimages '" + pdf + "' '" + (dir / "img").string() + "'"), 0);
  const std::string pbm = testsupport::ReadFile(dir / "img-000.pbm");
  const std::string header = "P4\n301 120\n";
  ASSERT_EQ(pbm.compare(0, header.size(), header), 0);
  const std::string theirs = MaskPadding(pbm.substr(header.size()), 301, false);  // 1 = black

  // The image stream as img2pdf wrote it: its dictionary and raw bytes.
  const std::string file = testsupport::ReadFile(pdf);
  const size_t filter = file.find("/CCITTFaxDecode");
  ASSERT_NE(filter, std::string::npos);
  const size_t dictStart = file.rfind(" obj", filter), streamAt = file.find("stream", filter);
  const std::string dict = file.substr(dictStart, streamAt - dictStart);
  const size_t dataAt = file.find('\n', streamAt) + 1;
  const std::string data = file.substr(dataAt, static_cast<size_t>(IntAfter(dict, "Length", 0)));
  const bool blackIs1 = dict.find("/BlackIs1 true") != std::string::npos;
  Params p{.K = IntAfter(dict, "K", 0), .Columns = IntAfter(dict, "Columns", 1728), .Rows = IntAfter(dict, "Rows", 0),
           .BlackIs1 = blackIs1};
  ASSERT_EQ(p.K, -1);
  EXPECT_TRUE(MaskPadding(DecodeFax(data, p), 301, !blackIs1) == theirs);
  EXPECT_TRUE(theirs == pic.bits);

  // Group 3 strips in both codings, wrapped as K 0 and K 1.
  for (const auto& [coding, k] : {std::pair{"g3:1d", 0}, std::pair{"g3:2d", 1}}) {
    const std::string out = (dir / (std::string(coding).substr(3) + ".tif")).string();
    ASSERT_EQ(testsupport::RunTool("timeout 60 tiffcp -r 120 -c " + std::string(coding) + " '" + plain + "' '" + out + "'"), 0);
    const std::string strip = RawStrip(out);
    ASSERT_FALSE(strip.empty());
    EXPECT_TRUE(MaskPadding(DecodeFax(strip, {.K = k, .Columns = 301, .BlackIs1 = true}), 301) == pic.bits) << coding;
  }
}

TEST(CCITTDecode, FilterChainBuildsTheFaxDecoder) {
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  dict->Add("Filter", std::make_unique<TgtPDName>("CCF"));
  auto parms = std::make_unique<TgtPDDictionary>(nullptr);
  parms->Add("K", std::make_unique<TgtPDInteger>(-1));
  parms->Add("Columns", std::make_unique<TgtPDInteger>(8));
  parms->Add("BlackIs1", std::make_unique<TgtPDBoolean>(true));
  dict->Add("DecodeParms", std::move(parms));
  std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, Source(Pack("1" "001" "0111" "10" "1")));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetStream()->GetType(), stCCITTFax);
  EXPECT_EQ(Hex(filtertest::Decode(*s->GetStream())), "00 38");
}

}  // namespace
