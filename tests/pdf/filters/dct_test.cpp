#include "pdf/filters/dct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "filter_helpers.h"
#include "pdf/filters/filter_manager.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using filtertest::Hex;
using filtertest::Source;

std::string DecodeJpeg(const std::string& data, int32_t colorTransform = -1) {
  TgtDCTStream s(Source(data), colorTransform, true);
  return filtertest::Decode(s);
}

// ---- flat-colour JPEG files written here ------------------------------------
// Every block holds only its DC value (quantiser 8), coded with a DC table
// whose category s has the 4-bit code s and an AC table holding only the
// end of block "0".

struct FlatJpeg {
  int width = 16, height = 16, precision = 8, sof = 0xC0;
  struct Comp {
    int id, h, v, dc;  // dc: the quantised DC value of every block
  };
  std::vector<Comp> comps;
  bool jfif = false;
  int adobe = -1;    // the transform byte, or no Adobe segment
  int restart = 0;   // MCUs between restart markers
  int badMarker = -1;  // the index of a restart marker written out of order
};

class BitOut {
 public:
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = acc_ << 1 | (v >> i & 1);
      if (++bits_ == 8) Flush();
    }
  }
  void Align() {
    while (bits_) Put(1, 1);
  }
  std::string out;

 private:
  void Flush() {
    out += static_cast<char>(acc_);
    if (acc_ == 0xFF) out += '\0';
    acc_ = 0;
    bits_ = 0;
  }
  uint32_t acc_ = 0;
  int bits_ = 0;
};

std::string Segment(int marker, const std::string& body) {
  const size_t n = body.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n & 255)} + body;
}

std::string MakeJpeg(const FlatJpeg& j) {
  std::string f = "\xFF\xD8";
  if (j.jfif) f += Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  if (j.adobe >= 0) f += Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0", 11) + static_cast<char>(j.adobe));
  f += Segment(0xDB, std::string(1, '\0') + std::string(64, '\x08'));
  std::string sof{static_cast<char>(j.precision), static_cast<char>(j.height >> 8), static_cast<char>(j.height & 255),
                  static_cast<char>(j.width >> 8), static_cast<char>(j.width & 255), static_cast<char>(j.comps.size())};
  int hMax = 1, vMax = 1;
  for (const auto& c : j.comps) {
    sof += {static_cast<char>(c.id), static_cast<char>(c.h << 4 | c.v), '\0'};
    hMax = std::max(hMax, c.h);
    vMax = std::max(vMax, c.v);
  }
  f += Segment(j.sof, sof);
  std::string dht(1, '\x00');
  for (int len = 1; len <= 16; ++len) dht += static_cast<char>(len == 4 ? 12 : 0);
  for (int s = 0; s < 12; ++s) dht += static_cast<char>(s);
  dht += '\x10';
  for (int len = 1; len <= 16; ++len) dht += static_cast<char>(len == 1 ? 1 : 0);
  dht += '\0';
  f += Segment(0xC4, dht);
  if (j.restart) f += Segment(0xDD, std::string{static_cast<char>(j.restart >> 8), static_cast<char>(j.restart & 255)});
  std::string sos(1, static_cast<char>(j.comps.size()));
  for (const auto& c : j.comps) sos += {static_cast<char>(c.id), '\0'};
  sos += {'\0', '\x3F', '\0'};
  f += Segment(0xDA, sos);

  const int n = static_cast<int>(j.comps.size());
  const int mcus = ((j.width + 8 * hMax - 1) / (8 * hMax)) * ((j.height + 8 * vMax - 1) / (8 * vMax));
  BitOut bits;
  std::vector<int> pred(j.comps.size(), 0);
  int marker = 0;
  for (int m = 0; m < mcus; ++m) {
    if (j.restart && m > 0 && m % j.restart == 0) {
      bits.Align();
      const int code = marker == j.badMarker ? (marker + 3) % 8 : marker % 8;
      bits.out += {'\xFF', static_cast<char>(0xD0 + code)};
      ++marker;
      std::fill(pred.begin(), pred.end(), 0);
    }
    for (int i = 0; i < n; ++i) {
      const auto& c = j.comps[i];
      for (int b = 0; b < (n == 1 ? 1 : c.h * c.v); ++b) {
        const int diff = c.dc - pred[i];
        pred[i] = c.dc;
        int s = 0;
        while ((1 << s) <= std::abs(diff)) ++s;
        bits.Put(s, 4);
        if (s) bits.Put(diff > 0 ? diff : diff + (1 << s) - 1, s);
        bits.Put(0, 1);  // end of block
      }
    }
  }
  bits.Align();
  return f + bits.out + "\xFF\xD9";
}

std::string Repeat(const std::string& pixel, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += pixel;
  return out;
}

TEST(DCTDecode, FlatColoursAndTheColourTransformRule) {
  // Samples 150, 100, 200 (DC values minus 128); as YCbCr they are the
  // colour 251 108 100.
  const FlatJpeg::Comp y{1, 2, 2, 22}, cb{2, 1, 1, -28}, cr{3, 1, 1, 72};
  const std::string ycc = filtertest::Bytes({150, 100, 200}), rgb = filtertest::Bytes({251, 108, 100});
  struct Case {
    const char* what;
    FlatJpeg jpeg;
    int32_t colorTransform;
    std::string pixel;
  } cases[] = {
      {"JFIF: transformed", {.comps = {y, cb, cr}, .jfif = true}, -1, rgb},
      {"/ColorTransform 0: raw YCbCr", {.comps = {y, cb, cr}, .jfif = true}, 0, ycc},
      {"Adobe transform 0", {.comps = {y, cb, cr}, .adobe = 0}, -1, ycc},
      {"Adobe transform 1", {.comps = {y, cb, cr}, .adobe = 1}, -1, rgb},
      {"ids R G B, no JFIF or Adobe", {.comps = {{'R', 1, 1, 22}, {'G', 1, 1, -28}, {'B', 1, 1, 72}}}, -1, ycc},
      {"other three components", {.comps = {{7, 1, 1, 22}, {8, 1, 1, -28}, {9, 1, 1, 72}}}, -1, rgb},
      {"grey", {.comps = {{1, 1, 1, -51}}}, -1, filtertest::Bytes({77})},
      {"Adobe YCCK: inverted R G B, then K",
       {.comps = {{1, 1, 1, 22}, {2, 1, 1, -28}, {3, 1, 1, 72}, {4, 1, 1, -98}}, .adobe = 2},
       -1,
       filtertest::Bytes({255 - 251, 255 - 108, 255 - 100, 30})},
      {"Adobe CMYK without transform", {.comps = {{1, 1, 1, 22}, {2, 1, 1, -28}, {3, 1, 1, 72}, {4, 1, 1, -98}}, .adobe = 0},
       -1, filtertest::Bytes({150, 100, 200, 30})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(DecodeJpeg(MakeJpeg(c.jpeg), c.colorTransform)), Hex(Repeat(c.pixel, 16 * 16))) << c.what;
}

TEST(DCTDecode, WhatIsNotDecodedGivesNoData) {
  const FlatJpeg::Comp grey{1, 1, 1, 10};
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.precision = 12, .comps = {grey}})), "");
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.sof = 0xC9, .comps = {grey}})), "");  // arithmetic coding
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.comps = {{1, 5, 1, 10}, {2, 1, 1, 0}}})), "");  // sampling outside 1..4
  EXPECT_EQ(DecodeJpeg("not a JPEG file"), "");
  // Claimed sizes: a whole-image (progressive) frame beyond the pixel cap
  // gives nothing; a sequential one ends where its data ends.
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.width = 60000, .height = 60000, .sof = 0xC2, .comps = {grey}})), "");
  std::string huge = MakeJpeg({.width = 64, .height = 64, .comps = {grey}});
  huge[huge.find("\xFF\xC0") + 5] = '\xEA';  // height 60000
  huge[huge.find("\xFF\xC0") + 6] = '\x60';
  huge[huge.find("\xFF\xC0") + 7] = '\xEA';  // width 60000
  huge[huge.find("\xFF\xC0") + 8] = '\x60';
  EXPECT_LT(DecodeJpeg(huge).size(), 60000u * 8 * 8);
}

// A progressive grey 16 x 16 picture (four blocks of DC 10) followed by
// that many DC refinement scans, of which only the last sets its bits
// (DC 11 then).
std::string ManyScans(int refinements) {
  std::string f = "\xFF\xD8" + Segment(0xDB, std::string(1, '\0') + std::string(64, '\x08'));
  f += Segment(0xC2, std::string("\x08\0\x10\0\x10\x01\x01\x11\0", 9));
  std::string dht(1, '\x00');
  for (int len = 1; len <= 16; ++len) dht += static_cast<char>(len == 4 ? 12 : 0);
  for (int s = 0; s < 12; ++s) dht += static_cast<char>(s);
  f += Segment(0xC4, dht);
  f += Segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
  BitOut first;
  first.Put(4, 4), first.Put(10, 4);  // the first block's difference, 10
  for (int b = 1; b < 4; ++b) first.Put(0, 4);
  first.Align();
  f += first.out;
  for (int i = 1; i <= refinements; ++i) {
    f += Segment(0xDA, std::string("\x01\x01\x00\x00\x00\x10", 6));
    BitOut bits;
    bits.Put(i == refinements ? 15 : 0, 4);
    bits.Align();
    f += bits.out;
  }
  return f + "\xFF\xD9";
}

// Each scan is a pass over the whole picture, so a hostile file of
// thousands of tiny ones would decode for minutes: the filter reads the
// first kMaxJpegScans and keeps what they give, the picture decoder refuses
// the file.
TEST(DCTDecode, ScansPastTheCapAreNotRead) {
  const int cap = graphics::kMaxJpegScans;
  const std::string flat = DecodeJpeg(ManyScans(0)), raised = DecodeJpeg(ManyScans(1));
  ASSERT_EQ(flat.size(), 256u);
  ASSERT_NE(flat, raised);
  for (const int refinements : {cap - 1, cap, 4 * cap}) {
    SCOPED_TRACE(refinements);
    const std::string file = ManyScans(refinements);
    const bool whole = refinements < cap;
    TgtDCTStream s(Source(file), -1, true);
    EXPECT_EQ(filtertest::Decode(s), whole ? raised : flat);
    EXPECT_EQ(static_cast<TgtDCTDecode*>(s.Decoder())->ScansRead(), whole ? refinements + 1 : cap);

    graphics::JpegImage picture;
    rtl::MemoryStream in(file);
    picture.LoadFromStream(in);
    if (whole) {
      EXPECT_EQ(picture.TakeBitmap().Width(), 16);
    } else {
      EXPECT_THROW(picture.TakeBitmap(), graphics::InvalidGraphic);
    }
  }
}

TEST(DCTDecode, RestartMarkersAndPadding) {
  // 48 x 32, 2 x 2 luminance: 3 MCUs across, 2 rows; a marker every 2 MCUs.
  const FlatJpeg::Comp y{1, 2, 2, 22}, cb{2, 1, 1, -28}, cr{3, 1, 1, 72};
  const std::string rgb = filtertest::Bytes({251, 108, 100});
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.width = 48, .height = 32, .comps = {y, cb, cr}, .jfif = true, .restart = 2})),
            Repeat(rgb, 48 * 32));
  // The second marker (after MCU 4, in the second row) out of sequence: the
  // first MCU row is all that comes.
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.width = 48, .height = 32, .comps = {y, cb, cr}, .jfif = true, .restart = 2,
                                 .badMarker = 1})),
            Repeat(rgb, 48 * 16));
  // 10 pixels wide with 2 x 2 sampling: 10 samples per row, not 16.
  EXPECT_EQ(DecodeJpeg(MakeJpeg({.width = 10, .height = 3, .comps = {y, cb, cr}, .jfif = true})),
            Repeat(rgb, 10 * 3));
}

TEST(DCTDecode, LookCharAndTheChain) {
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  dict->Add("Filter", std::make_unique<TgtPDName>("DCTDecode"));
  auto parms = std::make_unique<TgtPDDictionary>(nullptr);
  parms->Add("ColorTransform", std::make_unique<TgtPDInteger>(0));
  dict->Add("DecodeParms", std::move(parms));
  const FlatJpeg::Comp y{1, 1, 1, 22}, cb{2, 1, 1, -28}, cr{3, 1, 1, 72};
  std::unique_ptr<TgtPDStream> s =
      TgtPDFilterManager::GetFilter(dict, Source(MakeJpeg({.width = 8, .height = 8, .comps = {y, cb, cr}, .jfif = true})));
  ASSERT_TRUE(s);
  TgtStream& top = *s->GetStream();
  EXPECT_EQ(top.GetType(), stDCT);
  top.Reset();
  EXPECT_EQ(top.LookChar(), 150);
  EXPECT_EQ(top.LookChar(), 150);
  EXPECT_EQ(top.GetChar(), 150);
  EXPECT_EQ(top.GetChar(), 100);
  EXPECT_EQ(filtertest::Decode(top), Repeat(filtertest::Bytes({150, 100, 200}), 64));
}

// ---- photographs through cjpeg, judged by djpeg -----------------------------

// A picture with smooth shading, fine texture and hard edges.
std::string Photo(int w, int h, bool grey) {
  std::string ppm = (grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525 + 1013904223;
      const int noise = static_cast<int>(seed >> 27) - 16;
      const bool inside = (x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < (h / 3) * (h / 3);
      const double wave = 40 * std::sin(x * 0.21) * std::cos(y * 0.13);
      const int r = std::clamp(static_cast<int>(x * 255 / w + wave) + noise, 0, 255);
      const int g = std::clamp((inside ? 220 : 40) + noise, 0, 255);
      const int b = std::clamp(static_cast<int>(y * 255 / h - wave) + noise, 0, 255);
      if (grey) {
        ppm += static_cast<char>((r * 3 + g * 5 + b * 2) / 10);
      } else {
        ppm += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
      }
    }
  return ppm;
}

// The samples of a PPM/PGM file.
std::string PnmSamples(const std::string& pnm) {
  size_t at = 0;
  for (int fields = 0; fields < 4; ++fields) {
    while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    while (at < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
  }
  return pnm.substr(at + 1);
}

int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  return worst;
}

size_t CountOver(const std::string& a, const std::string& b, int limit) {
  size_t n = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    n += std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])) > limit;
  return n;
}

// Differences and how often each occurs, for failure messages.
std::string Histogram(const std::string& a, const std::string& b) {
  int h[256] = {};
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ++h[std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]))];
  std::string out;
  for (int i = 0; i < 256; ++i) if (h[i]) out += " " + std::to_string(i) + ":" + std::to_string(h[i]);
  return out;
}

TEST(DCTDecode, PhotographsWithinTwoOfDjpeg) {
  const auto dir = testsupport::MakeTempDir("dct");
  testsupport::WriteFile(dir / "photo.ppm", Photo(203, 141, false));
  testsupport::WriteFile(dir / "photo.pgm", Photo(203, 141, true));
  struct Case {
    const char* what;
    const char* options;
    const char* source;
  } cases[] = {
      {"baseline 4:2:0", "-quality 85", "photo.ppm"},
      {"progressive", "-progressive -quality 90", "photo.ppm"},
      {"grayscale", "-grayscale", "photo.ppm"},
      {"grey source", "-quality 70", "photo.pgm"},
      {"4:4:4", "-sample 1x1 -quality 95", "photo.ppm"},
      {"4:2:2 progressive", "-sample 2x1 -progressive", "photo.ppm"},
      {"restart every 4 MCUs", "-restart 4B", "photo.ppm"},
      {"optimised tables", "-optimize -quality 60", "photo.ppm"},
      {"RGB with Adobe transform 0", "-rgb -quality 90", "photo.ppm"},
  };
  for (const Case& c : cases) {
    const std::string jpg = (dir / "out.jpg").string(), pnm = (dir / "out.pnm").string();
    ASSERT_EQ(testsupport::RunTool("timeout 60 cjpeg " + std::string(c.options) + " -outfile '" + jpg + "' '" +
                                   (dir / c.source).string() + "'"),
              0)
        << c.what;
    ASSERT_EQ(testsupport::RunTool("timeout 60 djpeg -dct int -nosmooth -pnm -outfile '" + pnm + "' '" + jpg + "'"), 0);
    const std::string data = testsupport::ReadFile(jpg);
    const std::string theirs = PnmSamples(testsupport::ReadFile(pnm));
    const std::string ours = DecodeJpeg(data);
    // Both inverse transforms stay within 1 of the exact one, so samples
    // stay within 2; the colour transform then scales a chroma difference
    // by up to 1.772, which leaves a few RGB samples 3 apart.
    const bool transformed = std::string(c.source) == "photo.ppm" && !std::strstr(c.options, "-grayscale") &&
                             !std::strstr(c.options, "-rgb");
    EXPECT_LE(MaxDifference(ours, theirs), transformed ? 3 : 2) << c.what << Histogram(ours, theirs);
    if (transformed) EXPECT_LT(CountOver(ours, theirs, 2), ours.size() / 200) << c.what;
    if (std::string(c.options).find("-rgb") != std::string::npos) {
      // The same file without its Adobe segment: component ids R, G, B
      // alone keep the samples as they are.
      const size_t app14 = data.find("\xFF\xEE");
      ASSERT_NE(app14, std::string::npos);
      const size_t length = static_cast<uint8_t>(data[app14 + 2]) << 8 | static_cast<uint8_t>(data[app14 + 3]);
      const std::string cut = data.substr(0, app14) + data.substr(app14 + 2 + length);
      ASSERT_EQ(cut.find("\xFF\xE0"), std::string::npos);
      EXPECT_LE(MaxDifference(DecodeJpeg(cut), theirs), 2) << "APP14 cut out";
    }
  }
  // Arithmetic coding is not ours to decode.
  const std::string jpg = (dir / "arith.jpg").string();
  ASSERT_EQ(testsupport::RunTool("timeout 60 cjpeg -arithmetic -outfile '" + jpg + "' '" + (dir / "photo.ppm").string() + "'"), 0);
  EXPECT_EQ(DecodeJpeg(testsupport::ReadFile(jpg)), "");
}

TEST(DCTDecode, ColourTransformOfEverySample) {
  // The transformed samples against the raw YCbCr ones of the same file,
  // through the transform's fixed-point formula; a width that leaves a
  // remainder after every block of pixels converted at once.
  const auto dir = testsupport::MakeTempDir("dctcolour");
  testsupport::WriteFile(dir / "photo.ppm", Photo(203, 37, false));
  const auto clip = [](int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  for (const char* sampling : {"2x2", "1x1", "2x1", "1x2", "2x2,1x2,2x1"}) {
    const std::string jpg = (dir / "out.jpg").string();
    ASSERT_EQ(testsupport::RunTool("timeout 60 cjpeg -sample " + std::string(sampling) + " -outfile '" + jpg + "' '" +
                                   (dir / "photo.ppm").string() + "'"),
              0);
    const std::string data = testsupport::ReadFile(jpg);
    const std::string raw = DecodeJpeg(data, 0), rgb = DecodeJpeg(data);
    ASSERT_EQ(raw.size(), 203u * 37 * 3) << sampling;
    ASSERT_EQ(rgb.size(), raw.size()) << sampling;
    for (size_t i = 0; i < raw.size(); i += 3) {
      const int32_t y = static_cast<uint8_t>(raw[i]) << 16, cb = static_cast<uint8_t>(raw[i + 1]) - 128,
                    cr = static_cast<uint8_t>(raw[i + 2]) - 128;
      const int want[3] = {clip((y + 91881 * cr + 32768) >> 16), clip((y - 22553 * cb - 46802 * cr + 32768) >> 16),
                           clip((y + 116130 * cb + 32768) >> 16)};
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(static_cast<uint8_t>(rgb[i + c]), want[c]) << sampling << ": pixel " << i / 3 << " channel " << c;
    }
  }
}

TEST(DCTDecode, DamagedDataEndsEarly) {
  const auto dir = testsupport::MakeTempDir("dctbad");
  testsupport::WriteFile(dir / "photo.ppm", Photo(160, 120, false));
  for (const char* options : {"-quality 80", "-progressive", "-restart 1"}) {
    const std::string jpg = (dir / "out.jpg").string();
    ASSERT_EQ(testsupport::RunTool("timeout 60 cjpeg " + std::string(options) + " -outfile '" + jpg + "' '" +
                                   (dir / "photo.ppm").string() + "'"),
              0);
    const std::string data = testsupport::ReadFile(jpg);
    const size_t full = 160 * 120 * 3;
    // Cut short, and with bytes overwritten after the headers.
    for (size_t keep : {data.size() / 2, data.size() - 3, size_t{700}}) {
      const std::string out = DecodeJpeg(data.substr(0, keep));
      EXPECT_LE(out.size(), full) << options;
      EXPECT_EQ(out.size() % (160 * 3), 0u) << options;
    }
    std::string noisy = data;
    for (size_t i = data.size() / 3; i < data.size(); i += 97) noisy[i] = static_cast<char>(noisy[i] * 31 + 7);
    EXPECT_LE(DecodeJpeg(noisy).size(), full) << options;
  }
}

}  // namespace
