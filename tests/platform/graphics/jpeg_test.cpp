#include "platform/graphics/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace graphics;

namespace {

// Red runs along x, green along y, blue is fixed: a swapped channel order or
// a transposed row shows as a large error.
Bitmap Gradient(int w, int h, PixelFormat format = pf24bit) {
  Bitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x * 255 / (w - 1), y * 255 / (h - 1), 96));
  if (format != pf24bit) b.SetPixelFormat(format);
  return b;
}

double MeanError(const Bitmap& a, const Bitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      Color p = a.Pixel(x, y), q = b.Pixel(x, y);
      sum += std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
             std::abs(GetBValue(p) - GetBValue(q));
    }
  return sum / (3.0 * a.Width() * a.Height());
}

JpegImage Load(const std::string& bytes) {
  rtl::MemoryStream in(bytes);
  JpegImage jpeg;
  jpeg.LoadFromStream(in);
  return jpeg;
}

std::string Save(const Graphic& g) {
  rtl::MemoryStream out;
  g.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

TEST(JpegImage, EncodesAtQuality90ByDefaultAndDecodesClose) {
  // 24-bit rows go in as B, G, R; 32-bit ones as B, G, R, X.
  for (PixelFormat format : {pf24bit, pf32bit}) {
    SCOPED_TRACE(format);
    const Bitmap source = Gradient(64, 64, format);
    JpegImage jpeg;
    jpeg.Assign(source);
    EXPECT_EQ(jpeg.CompressionQuality(), 90);
    const std::string bytes = Save(jpeg);
    JpegImage explicit90;
    explicit90.SetCompressionQuality(90);
    explicit90.Assign(source);
    EXPECT_EQ(Save(explicit90), bytes);

    // The size never depends on the resolution the file declares.
    std::string dense = bytes;
    const size_t jfif = dense.find(std::string("JFIF\0", 5));
    ASSERT_NE(jfif, std::string::npos);
    dense.replace(jfif + 7, 5, std::string("\x01\x01\x2C\x01\x2C", 5));  // 300 dpi
    JpegImage loaded = Load(dense);
    ASSERT_EQ(loaded.Width(), 64);
    ASSERT_EQ(loaded.Height(), 64);
    EXPECT_EQ(loaded.Bitmap().PixelFormat(), pf24bit);
    EXPECT_LT(MeanError(source, loaded.Bitmap()), 3.0);

    const auto path = testsupport::MakeTempDir() / "g.jpg";
    testsupport::WriteFile(path, bytes);
    EXPECT_EQ(std::system(("djpeg -outfile /dev/null '" + path.string() + "' 2>&1").c_str()), 0);
  }
}

TEST(JpegImage, KeepsLoadedBytesAndDecodesLazilyPerSettings) {
  JpegImage made;
  made.Assign(Gradient(65, 33));
  const std::string bytes = Save(made);
  JpegImage jpeg = Load(bytes);
  EXPECT_EQ(Save(jpeg), bytes);  // pass-through, no second compression

  // Scaled sizes round up, as the decoder produces them.
  struct Case {
    JPEGScale scale;
    int w, h;
  } cases[] = {{jsFullSize, 65, 33}, {jsHalf, 33, 17}, {jsQuarter, 17, 9}, {jsEighth, 9, 5}};
  for (const Case& c : cases) {
    jpeg.SetScale(c.scale);
    EXPECT_EQ(jpeg.Width(), c.w);
    EXPECT_EQ(jpeg.Height(), c.h);
    EXPECT_EQ(jpeg.Bitmap().Width(), c.w);
    EXPECT_EQ(jpeg.Bitmap().Height(), c.h);
  }
  JpegImage small;
  small.Assign(Gradient(64, 64));
  JpegImage eighth = Load(Save(small));
  eighth.SetScale(jsEighth);
  Bitmap b;
  b.Assign(eighth);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Height(), 8);
}

TEST(JpegImage, GrayAndEightBitOutput) {
  const Bitmap source = Gradient(64, 64);
  JpegImage gray;
  gray.SetGrayscale(true);
  gray.Assign(source);
  JpegImage loadedGray = Load(Save(gray));
  EXPECT_TRUE(loadedGray.Grayscale());
  const Bitmap& g = loadedGray.Bitmap();
  ASSERT_EQ(g.PixelFormat(), pf8bit);
  EXPECT_EQ(g.Palette(), GrayPalette256());
  // Luminance of the gradient's corner pixel (255, 255, 96).
  EXPECT_NEAR(GetRValue(g.Pixel(63, 63)), 0.299 * 255 + 0.587 * 255 + 0.114 * 96, 3);

  JpegImage colour;
  colour.Assign(source);
  JpegImage eight = Load(Save(colour));
  eight.SetPixelFormat(jf8Bit);
  const Bitmap& e = eight.Bitmap();
  ASSERT_EQ(e.PixelFormat(), pf8bit);
  EXPECT_LE(e.Palette().size(), 256u);
  EXPECT_GT(e.Palette().size(), 16u);
  EXPECT_LT(MeanError(source, e), 8.0);
  eight.SetPixelFormat(jf24Bit);
  EXPECT_EQ(eight.Bitmap().PixelFormat(), pf24bit);
}

TEST(JpegImage, DamagedDataRaisesClearErrors) {
  JpegImage made;
  made.Assign(Gradient(64, 64));
  const std::string bytes = Save(made);

  // Not a JPEG, or cut inside the header: the load itself fails.
  // A frame header claiming 65000 x 65000 pixels is refused before any
  // pixel memory is taken.
  std::string huge = bytes;
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");
  for (const std::string& bad : {std::string(), std::string("BM not a jpeg at all"), bytes.substr(0, 20), huge}) {
    JpegImage jpeg;
    rtl::MemoryStream in(bad);
    EXPECT_THROW(jpeg.LoadFromStream(in), InvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
  }
  // Cut inside the scan: the header loads, decoding fails instead of
  // padding the picture with gray.
  const size_t scan = bytes.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  JpegImage cut = Load(bytes.substr(0, scan + (bytes.size() - scan) / 2));
  EXPECT_EQ(cut.Width(), 64);
  try {
    cut.Bitmap();
    FAIL() << "no error for truncated data";
  } catch (const InvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
  }
}

TEST(JpegImage, ExifOrientationTurnsThePixelsAsACameraHeldThem) {
  // Stored 3 x 2, pixel values 0..5 row by row; each case lists what is
  // seen row by row.
  Bitmap stored(3, 2, pf24bit);
  for (int i = 0; i < 6; ++i) stored.SetPixel(i % 3, i / 3, static_cast<Color>(i * 40));
  const struct {
    int orientation;
    int width;
    std::vector<int> seen;
  } cases[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
      {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
      {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}, {9, 3, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    const Bitmap seen = Oriented(stored, c.orientation);
    ASSERT_EQ(seen.Width(), c.width) << c.orientation;
    ASSERT_EQ(seen.Height(), 6 / c.width) << c.orientation;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(seen.Pixel(i % c.width, i / c.width), static_cast<Color>(c.seen[i] * 40)) << c.orientation << " " << i;
    }
  }
  // A file without an EXIF block is upright.
  JpegImage plain;
  plain.Assign(Gradient(8, 8));
  EXPECT_EQ(plain.ExifOrientation(), 1);
}
