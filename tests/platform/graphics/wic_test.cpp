#include "platform/graphics/wic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace graphics;

namespace {

WicImage Load(const std::string& bytes) {
  rtl::MemoryStream in(bytes);
  WicImage wic;
  wic.LoadFromStream(in);
  return wic;
}

std::string Save(const Graphic& g) {
  rtl::MemoryStream out;
  g.SaveToStream(out);
  return out.Bytes();
}

void Run(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command; }

// Frames of different sizes and colours, written as PPM and turned into
// TIFF by the libtiff tools, then joined in either byte order.
struct TiffFiles {
  std::string little, big;
};

TiffFiles MakeTiffs() {
  const auto dir = testsupport::MakeTempDir();
  struct Frame {
    int w, h;
    char r, g, b;
  } frames[] = {{3, 2, '\xFF', 0, 0}, {5, 5, 0, '\xFF', 0}, {1, 1, 0, 0, '\xFF'}};
  std::string inputs;
  for (int i = 0; i < 3; ++i) {
    const Frame& f = frames[i];
    std::string ppm = "P6\n" + std::to_string(f.w) + " " + std::to_string(f.h) + "\n255\n";
    for (int p = 0; p < f.w * f.h; ++p) ppm += std::string{f.r, f.g, f.b};
    const auto name = dir / ("f" + std::to_string(i));
    testsupport::WriteFile(name.string() + ".ppm", ppm);
    Run("ppm2tiff '" + name.string() + ".ppm' '" + name.string() + ".tif'");
    inputs += " '" + name.string() + ".tif'";
  }
  Run("tiffcp -L" + inputs + " '" + (dir / "le.tif").string() + "'");
  Run("tiffcp -B" + inputs + " '" + (dir / "be.tif").string() + "'");
  return {testsupport::ReadFile(dir / "le.tif"), testsupport::ReadFile(dir / "be.tif")};
}

}  // namespace

TEST(WicImage, TiffLoadsTheFirstFrameInEitherByteOrder) {
  const TiffFiles files = MakeTiffs();
  ASSERT_EQ(files.little.substr(0, 4), std::string("II*\0", 4));
  ASSERT_EQ(files.big.substr(0, 4), std::string("MM\0*", 4));
  for (const std::string* file : {&files.little, &files.big}) {
    WicImage wic = Load(*file);
    EXPECT_EQ(wic.ImageFormat(), wifTiff);
    ASSERT_EQ(wic.Width(), 3);
    ASSERT_EQ(wic.Height(), 2);
    EXPECT_FALSE(wic.Transparent());
    EXPECT_EQ(wic.Bitmap().Pixel(0, 0), clRed);
    EXPECT_EQ(wic.Bitmap().Pixel(2, 1), clRed);
    EXPECT_EQ(Save(wic), *file);
  }
  WicImage damaged;
  rtl::MemoryStream cut(files.little.substr(0, 40));
  EXPECT_THROW(damaged.LoadFromStream(cut), InvalidGraphic);
}

TEST(WicImage, RecognisesEachFormatByItsFirstBytes) {
  Bitmap pixels(4, 3, pf24bit);
  pixels.Fill(clBlue);
  pixels.SetPixel(0, 0, clRed);

  std::string bmp = Save(pixels);
  std::string jpeg = EncodeJpeg(pixels, 100, false);
  std::string gif = EncodeGif(pixels, 0);  // the first palette entry is red
  PngImage png;
  png.Assign(pixels);
  png.CreateAlpha();
  png.AlphaScanline(0)[0] = 0;
  std::string pngBytes = Save(png);
  std::string ico = std::string("\0\0\1\0\1\0", 6) + std::string("\4\3\0\0\1\0\x20\0", 8);
  for (uint32_t v : {static_cast<uint32_t>(pngBytes.size()), 22u})
    for (int i = 0; i < 4; ++i) ico += static_cast<char>(v >> (8 * i));
  ico += pngBytes;

  struct Case {
    const char* name;
    std::string data;
    WICImageFormat format;
    bool transparent;
  } cases[] = {
      {"bmp", bmp, wifBmp, false},   {"jpeg", jpeg, wifJpeg, false}, {"png", pngBytes, wifPng, true},
      {"gif", gif, wifGif, true},    {"ico", ico, wifOther, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WicImage wic = Load(c.data);
    EXPECT_EQ(wic.ImageFormat(), c.format);
    ASSERT_EQ(wic.Width(), 4);
    ASSERT_EQ(wic.Height(), 3);
    EXPECT_EQ(wic.Transparent(), c.transparent);
    const Color blue = wic.Bitmap().Pixel(3, 2);
    EXPECT_LE(GetRValue(blue), 4);
    EXPECT_GE(GetBValue(blue), 250);
    if (c.transparent) {
      ASSERT_EQ(wic.Bitmap().PixelFormat(), pf32bit);
      EXPECT_EQ(wic.Bitmap().ScanLine(0)[3], 0);
      EXPECT_EQ(wic.Bitmap().ScanLine(2)[3 * 4 + 3], 255);
    }
  }
}

TEST(WicImage, UnknownDataIsRefused) {
  for (const std::string& bad : {std::string("hello world"), std::string("II\xBC\x01", 4), std::string()}) {
    WicImage wic;
    rtl::MemoryStream in(bad);
    EXPECT_THROW(wic.LoadFromStream(in), InvalidGraphic);
    EXPECT_TRUE(wic.Empty());
  }
}

TEST(Picture, LoadsEachCodecClassByExtension) {
  const auto dir = testsupport::MakeTempDir();
  Bitmap pixels(4, 3, pf24bit);
  pixels.Fill(clGreen);
  PngImage png;
  png.Assign(pixels);
  png.SaveToFile((dir / "a.png").string());
  testsupport::WriteFile(dir / "a.JPEG", EncodeJpeg(pixels, 90, false));
  testsupport::WriteFile(dir / "a.gif", EncodeGif(pixels));
  testsupport::WriteFile(dir / "a.tiff", MakeTiffs().big);
  std::string ico = std::string("\0\0\2\0\1\0\4\3\0\0\0\0\0\0", 14);
  const std::string pngBytes = testsupport::ReadFile(dir / "a.png");
  for (uint32_t v : {static_cast<uint32_t>(pngBytes.size()), 22u})
    for (int i = 0; i < 4; ++i) ico += static_cast<char>(v >> (8 * i));
  testsupport::WriteFile(dir / "a.cur", ico + pngBytes);

  const struct {
    const char* file;
    const char16_t* className;
    int w, h;
  } cases[] = {{"a.png", u"TPngImage", 4, 3},   {"a.JPEG", u"TJPEGImage", 4, 3}, {"a.gif", u"TGIFImage", 4, 3},
               {"a.tiff", u"TWICImage", 3, 2}, {"a.cur", u"TIcon", 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Picture picture;
    picture.LoadFromFile((dir / c.file).string());
    ASSERT_NE(picture.GetGraphic(), nullptr);
    EXPECT_EQ(picture.GetGraphic()->ClassName(), c.className);
    EXPECT_EQ(picture.Width(), c.w);
    EXPECT_EQ(picture.Height(), c.h);
    // The registry makes the same class under that name, and copies keep
    // the content.
    std::unique_ptr<Graphic> made = NewGraphic(c.className);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), c.className);
    std::unique_ptr<Graphic> copy = picture.GetGraphic()->Clone();
    EXPECT_EQ(copy->Width(), c.w);
  }
}
