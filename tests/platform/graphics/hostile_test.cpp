// Pictures whose headers claim more than their files hold, and numbers at
// the ends of their ranges: each fails cleanly, before memory is taken for
// what the file cannot hold.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/gif.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

using namespace graphics;

namespace {

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }

std::string Chunk(const std::string& type, const std::string& body) {
  const std::string typed = type + body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return Be32(static_cast<uint32_t>(body.size())) + typed + Be32(static_cast<uint32_t>(crc));
}

std::string Deflated(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  return z;
}

// An RGB PNG of the claimed size whose image data holds one row of zeros;
// extra chunks go before it.
std::string ClaimingPng(uint32_t w, uint32_t h, const std::string& extra = {}) {
  const std::string ihdr = Be32(w) + Be32(h) + std::string{8, 2, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + extra + Chunk("IDAT", Deflated(std::string(1 + w * 3, '\0'))) +
         Chunk("IEND", "");
}

// A small JPEG whose frame header is made to claim w x h.
std::string ClaimingJpeg(uint16_t w, uint16_t h) {
  JpegImage made;
  Bitmap pixels(16, 16, pf24bit);
  pixels.Fill(0x808080);
  made.Assign(pixels);
  std::string bytes = made.Data();
  const size_t sof = bytes.find("\xFF\xC0");
  bytes[sof + 5] = static_cast<char>(h >> 8);
  bytes[sof + 6] = static_cast<char>(h);
  bytes[sof + 7] = static_cast<char>(w >> 8);
  bytes[sof + 8] = static_cast<char>(w);
  return bytes;
}

std::string ClaimingBmp(int32_t w, int32_t h) {
  const std::string info = Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h)) + Le16(1) +
                           Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  return "BM" + Le32(14 + 40 + 4) + Le32(0) + Le32(54) + info + std::string(4, '\0');
}

// A GIF whose screen and one frame claim w x h.
std::string ClaimingGif(uint16_t w, uint16_t h) {
  std::string gif = "GIF89a" + Le16(w) + Le16(h) + std::string("\x80\0\0", 3) + std::string(6, '\0');
  gif += "," + Le16(0) + Le16(0) + Le16(w) + Le16(h) + std::string(1, '\0');
  gif += std::string("\x02\x02\x44\x01\0;", 6);
  return gif;
}

long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

TEST(HostilePictures, HugeClaimsFailBeforeTheirPixelsAreAllocated) {
  const struct {
    const char* what;
    std::string file;
    std::function<std::unique_ptr<Graphic>()> make;
    const char* message;  // a part of the error's text
  } cases[] = {
      {"PNG of 16384 x 16384", ClaimingPng(16384, 16384), NewPngImage, "too large (16384 x 16384 pixels"},
      {"PNG of 11000 x 11000", ClaimingPng(11000, 11000), NewPngImage, "too short for the picture's size"},
      {"PNG wider than a side may be", ClaimingPng(70000, 1), NewPngImage, "too large (70000 x 1 pixels"},
      {"JPEG of 16384 x 16384", ClaimingJpeg(16384, 16384), NewJpegImage, "too large (16384 x 16384 pixels"},
      {"JPEG of 11000 x 11000", ClaimingJpeg(11000, 11000), NewJpegImage, "too short for the picture's size"},
      {"BMP of 16384 x 16384", ClaimingBmp(16384, 16384), NewBitmap, "too large (16384 x 16384 pixels"},
      {"GIF of 16384 x 16384", ClaimingGif(16384, 16384), NewGifImage, "too large"},
  };
  const long before = PeakMiB();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Graphic> picture = c.make();
    rtl::MemoryStream in(c.file);
    try {
      picture->LoadFromStream(in);
      // Formats that decode on demand fail when the pixels are asked for.
      Bitmap pixels;
      pixels.Assign(*picture);
      ADD_FAILURE() << "no error";
    } catch (const InvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_LT(PeakMiB() - before, 64);
}

TEST(HostilePictures, PngChunksAreLimited) {
  // A large text chunk is read; one claiming more bytes than the file holds
  // is damage, found before anything is allocated for it.
  const std::string big = Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(9 << 20, 'x'));
  const std::string endless = Be32(0x7FFFFFF0) + "tEXt" + "Comment";
  PngImage png;
  rtl::MemoryStream withBig(ClaimingPng(2, 1, big));
  png.LoadFromStream(withBig);
  EXPECT_EQ(png.Width(), 2);
  const long before = PeakMiB();
  rtl::MemoryStream withEndless(ClaimingPng(2, 1, endless));
  try {
    png.LoadFromStream(withEndless);
    ADD_FAILURE() << "no error";
  } catch (const InvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "PNG error: the tEXt chunk runs past the end of the file");
  }
  EXPECT_EQ(png.Width(), 2);
  EXPECT_LT(PeakMiB() - before, 64);
}

TEST(HostileNumbers, FontSizesAtTheEndsOfTheRange) {
  Font font;
  // The pixel height of INT_MIN points (and of other sizes beyond the
  // range) has no opposite: the largest height stands for it.
  for (int32_t points : {INT32_MIN, INT32_MAX, -1610612736, 1610612736}) {
    font.SetSize(points);
    EXPECT_NE(font.Height(), 0) << points;
  }
  font.SetSize(-1610612736);  // exactly INT_MIN pixels at 96 per inch
  EXPECT_EQ(font.Height(), INT32_MAX);
  font.SetPixelsPerInch(72);
  font.SetHeight(INT32_MIN);
  EXPECT_EQ(font.Size(), INT32_MAX);
  font.SetHeight(INT32_MAX);
  EXPECT_EQ(font.Size(), -INT32_MAX);
}
