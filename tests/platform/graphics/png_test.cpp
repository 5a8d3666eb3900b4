#include "platform/graphics/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace graphics;

namespace {

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& body) {
  std::string typed = type + body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return Be32(static_cast<uint32_t>(body.size())) + typed + Be32(static_cast<uint32_t>(crc));
}

// A PNG written by hand, independent of libpng: rows are given as raw bytes
// (filter byte 0 is added), extra chunks (PLTE, tRNS) go before IDAT.
std::string MakePng(int w, int h, int depth, int type, const std::vector<std::string>& rows,
                    const std::string& extra = {}, bool interlaced = false) {
  std::string raw;
  for (const std::string& row : rows) raw += '\0' + row;
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  std::string ihdr = Be32(static_cast<uint32_t>(w)) + Be32(static_cast<uint32_t>(h));
  ihdr += {static_cast<char>(depth), static_cast<char>(type), 0, 0, static_cast<char>(interlaced ? 1 : 0)};
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + extra + Chunk("IDAT", z) + Chunk("IEND", "");
}

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

PngImage Load(const std::string& bytes) {
  rtl::MemoryStream in(bytes);
  PngImage png;
  png.LoadFromStream(in);
  return png;
}

}  // namespace

TEST(PngImage, DecodesEveryColourTypeToBgrAndAlpha) {
  // Two pixels each: the first (10, 20, 30) or a gray/white one, the second
  // transparent wherever the file can say so. Expected: B, G, R per pixel and
  // the alpha plane (empty when the file has no transparency).
  struct Case {
    const char* name;
    std::string file;
    std::string bgr;
    std::string alpha;
  } cases[] = {
      {"rgba8", MakePng(2, 1, 8, 6, {B({10, 20, 30, 255, 40, 50, 60, 0})}), B({30, 20, 10, 60, 50, 40}),
       B({255, 0})},
      {"rgb8", MakePng(2, 1, 8, 2, {B({10, 20, 30, 40, 50, 60})}), B({30, 20, 10, 60, 50, 40}), ""},
      {"rgb8 tRNS", MakePng(2, 1, 8, 2, {B({10, 20, 30, 40, 50, 60})}, Chunk("tRNS", B({0, 40, 0, 50, 0, 60}))),
       B({30, 20, 10, 60, 50, 40}), B({255, 0})},
      {"rgb16", MakePng(2, 1, 16, 2, {B({10, 1, 20, 2, 30, 3, 40, 4, 50, 5, 60, 6})}), B({30, 20, 10, 60, 50, 40}),
       ""},
      {"gray1", MakePng(2, 1, 1, 0, {B({0x80})}), B({255, 255, 255, 0, 0, 0}), ""},
      {"gray16 tRNS", MakePng(2, 1, 16, 0, {B({0xFF, 0xFF, 0, 0})}, Chunk("tRNS", B({0, 0}))),
       B({255, 255, 255, 0, 0, 0}), B({255, 0})},
      {"gray-alpha8", MakePng(2, 1, 8, 4, {B({7, 255, 9, 128})}), B({7, 7, 7, 9, 9, 9}), B({255, 128})},
      {"palette4 tRNS",
       MakePng(2, 1, 4, 3, {B({0x01})}, Chunk("PLTE", B({10, 20, 30, 40, 50, 60})) + Chunk("tRNS", B({255, 0}))),
       B({30, 20, 10, 60, 50, 40}), B({255, 0})},
      {"rgba8 interlaced", MakePng(1, 1, 8, 6, {B({10, 20, 30, 99})}, "", true), B({30, 20, 10}), B({99})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngImage png = Load(c.file);
    const int w = static_cast<int>(c.alpha.empty() ? c.bgr.size() / 3 : c.alpha.size());
    ASSERT_EQ(png.Width(), w);
    ASSERT_EQ(png.Height(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.Scanline(0)), c.bgr.size()), c.bgr);
    ASSERT_EQ(png.AlphaScanline(0) != nullptr, !c.alpha.empty());
    if (!c.alpha.empty()) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.AlphaScanline(0)), c.alpha.size()), c.alpha);
      EXPECT_TRUE(png.Transparent());
    }
  }
}

TEST(PngImage, AlphaSplitGivesColourBytesAndInvertedAlpha) {
  // What a colour/mask split reads: three colour bytes per pixel and
  // 255 - alpha; alpha 255 and 0 give mask bytes 0 and 255.
  PngImage png = Load(MakePng(2, 1, 8, 6, {B({1, 2, 3, 255, 4, 5, 6, 0})}));
  const uint8_t* colour = png.Scanline(0);
  const uint8_t* alpha = png.AlphaScanline(0);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(255 - alpha[0], 0);
  EXPECT_EQ(255 - alpha[1], 255);
  EXPECT_EQ(B({colour[0], colour[1], colour[2], colour[3], colour[4], colour[5]}), B({3, 2, 1, 6, 5, 4}));
}

TEST(PngImage, BitmapRoundTripKeepsAlphaAndPngcheckAcceptsTheFile) {
  Bitmap source(3, 2, pf32bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = source.ScanLine(y) + 4 * x;
      p[0] = static_cast<uint8_t>(10 * x), p[1] = static_cast<uint8_t>(100 + y), p[2] = 200;
      p[3] = static_cast<uint8_t>(x * 100 + y);
    }
  source.SetAlphaFormat(afDefined);
  PngImage png;
  png.Assign(source);
  ASSERT_TRUE(png.HasAlpha());
  const auto path = testsupport::MakeTempDir() / "a.png";
  png.SaveToFile(path.string());
  EXPECT_EQ(std::system(("pngcheck -q '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);

  PngImage loaded;
  loaded.LoadFromFile(path.string());
  EXPECT_EQ(loaded.ColorType(), COLOR_RGBALPHA);
  Bitmap back;
  back.Assign(loaded);
  ASSERT_EQ(back.PixelFormat(), pf32bit);
  EXPECT_EQ(back.AlphaFormat(), afDefined);
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.ScanLine(y)), 12),
              std::string(reinterpret_cast<const char*>(source.ScanLine(y)), 12));

  // A bitmap whose fourth byte is not alpha gives an opaque RGB file.
  source.SetAlphaFormat(afIgnored);
  png.Assign(source);
  EXPECT_FALSE(png.HasAlpha());
  Bitmap opaque;
  opaque.Assign(Load([&] {
    rtl::MemoryStream out;
    png.SaveToStream(out);
    return out.Bytes();
  }()));
  EXPECT_EQ(opaque.PixelFormat(), pf24bit);
  EXPECT_EQ(opaque.Pixel(2, 1), RGB(200, 101, 20));
}

TEST(PngImage, StopsAfterTheFileAndRejectsDamage) {
  const std::string file = MakePng(1, 1, 8, 2, {B({1, 2, 3})});
  rtl::MemoryStream in(file + "trailing data");
  PngImage png;
  png.LoadFromStream(in);
  EXPECT_EQ(in.Position(), static_cast<int64_t>(file.size()));

  // A stray byte between the image data and IEND (left by a metafile
  // writer) damages no pixel: the picture is kept.
  rtl::MemoryStream stray(file.substr(0, file.size() - 12) + '\0' + file.substr(file.size() - 12));
  PngImage kept;
  kept.LoadFromStream(stray);
  EXPECT_EQ(kept.Width(), 1);
  EXPECT_EQ(kept.Scanline(0)[0], 3);

  for (const std::string& bad : {file.substr(0, file.size() - 20), file.substr(0, 30), std::string("GIF89a"),
                                 MakePng(1, 1, 8, 2, {B({1, 2})}), MakePng(30000, 30000, 8, 2, {})}) {
    PngImage target;
    target.Assign(png);
    rtl::MemoryStream s(bad);
    EXPECT_THROW(target.LoadFromStream(s), InvalidGraphic);
    EXPECT_EQ(target.Width(), 1);  // the old picture stays
  }
}
