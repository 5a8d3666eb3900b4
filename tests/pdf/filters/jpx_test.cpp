#include "pdf/filters/jpx.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filter_helpers.h"
#include "pdf/filters/filter_manager.h"
#include "platform/graphics/jpx.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using filtertest::Source;

// The BMP the filter stream makes of the bytes, loaded back.
graphics::Bitmap DecodeJpx(const std::string& data) {
  TgtJPXStream s(Source(data), true);
  rtl::MemoryStream bmp;
  s.GetDecodedStream(bmp);
  EXPECT_EQ(bmp.Position(), 0);
  graphics::Bitmap b;
  if (bmp.Size() > 0) b.LoadFromStream(bmp);
  return b;
}

// Pixel bytes without row padding.
std::string Pixels(const graphics::Bitmap& b) {
  std::string out;
  const int bytes = b.BitsPerPixel() / 8;
  for (int y = 0; y < b.Height(); ++y)
    out.append(reinterpret_cast<const char*>(b.ScanLine(y)), static_cast<size_t>(b.Width()) * bytes);
  return out;
}

std::string Header(const char* magic, int w, int h, int maxval) {
  return std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxval) + "\n";
}

constexpr int kW = 67, kH = 45;

// Samples with shading and noise, `channels` per pixel, below `limit`.
std::string Samples(int channels, int limit) {
  std::string out;
  uint32_t seed = 5;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < channels; ++c) {
        seed = seed * 1664525 + 1013904223;
        const int v = ((x * 7 + y * 3 + c * 50) * limit / 700 + static_cast<int>(seed >> 28)) % limit;
        if (limit > 256) out += {static_cast<char>(v >> 8), static_cast<char>(v & 255)};
        else out += static_cast<char>(v);
      }
  return out;
}

TEST(JPXDecode, OpjCompressFilesDecodeAsOpjDecompressDoes) {
  const auto dir = testsupport::MakeTempDir("jpx");
  testsupport::WriteFile(dir / "rgb.ppm", Header("P6", kW, kH, 255) + Samples(3, 256));
  testsupport::WriteFile(dir / "grey.pgm", Header("P5", kW, kH, 255) + Samples(1, 256));
  testsupport::WriteFile(dir / "g12.pgm", Header("P5", kW, kH, 4095) + Samples(1, 4096));
  testsupport::WriteFile(dir / "rgba.pam", "P7\nWIDTH " + std::to_string(kW) + "\nHEIGHT " + std::to_string(kH) +
                                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" + Samples(4, 256));
  struct Case {
    const char* what;
    const char* source;
    const char* output;  // jp2 or j2k
    const char* options;
    int components, precision;
  } cases[] = {
      {"RGB", "rgb.ppm", "jp2", "", 3, 8},
      {"RGB, lossy", "rgb.ppm", "jp2", "-r 20", 3, 8},
      {"raw codestream", "rgb.ppm", "j2k", "", 3, 8},
      {"grey", "grey.pgm", "jp2", "", 1, 8},
      {"12-bit grey", "g12.pgm", "jp2", "", 1, 12},
      {"four components", "rgba.pam", "jp2", "", 4, 8},
  };
  for (const Case& c : cases) {
    const std::string coded = (dir / (std::string("out.") + c.output)).string();
    const std::string raw = (dir / "out.raw").string(), pgm = (dir / "out.pgm").string();
    ASSERT_EQ(testsupport::RunTool("timeout 60 opj_compress -n 3 " + std::string(c.options) + " -i '" +
                                   (dir / c.source).string() + "' -o '" + coded + "'"),
              0)
        << c.what;
    // Component planes, one byte a sample, or a 16-bit PGM for 12 bits.
    const bool deep = c.precision > 8;
    ASSERT_EQ(testsupport::RunTool("timeout 60 opj_decompress -i '" + coded + "' -o '" + (deep ? pgm : raw) + "'"), 0);
    const std::string planes = testsupport::ReadFile(deep ? pgm : raw);
    const size_t n = static_cast<size_t>(kW) * kH;
    std::string expected(n * c.components, '\0');
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < c.components; ++k) {
        uint8_t v;
        if (deep) {
          const size_t at = planes.size() - 2 * n + 2 * i;
          v = static_cast<uint8_t>((static_cast<uint8_t>(planes[at]) << 8 | static_cast<uint8_t>(planes[at + 1])) * 255 / 4095);
        } else {
          v = static_cast<uint8_t>(planes[k * n + i]);
        }
        // R G B (A) in the bitmap's reversed byte order.
        expected[i * c.components + (c.components - 1 - k)] = static_cast<char>(v);
      }
    const graphics::Bitmap b = DecodeJpx(testsupport::ReadFile(coded));
    EXPECT_EQ(b.BitsPerPixel(), c.components * 8) << c.what;
    EXPECT_TRUE(Pixels(b) == expected) << c.what;
    if (c.components == 1) EXPECT_EQ(b.Palette()[77], graphics::RGB(77, 77, 77));
  }
}

TEST(JPXDecode, ErrorsAndPassThrough) {
  const auto expectError = [](const std::string& data, const char* message) {
    try {
      DecodeJpx(data);
      ADD_FAILURE() << message;
    } catch (const graphics::EJpeg2000Error& e) {
      EXPECT_EQ(e.Message(), rtl::FromUtf8(message));
    }
  };
  expectError("not JPEG 2000 at all", "Unknown JPEG 2000 file type");
  expectError("", "Unknown JPEG 2000 file type");
  const std::string cutSiz = std::string("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8);
  expectError(cutSiz, "JPEG 2000 image decoding failed");
  expectError(std::string("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12) + "garbage",
              "JPEG 2000 image decoding failed");
  // PNG data is left alone: no picture.
  EXPECT_TRUE(DecodeJpx("\x89PNG\r\n\x1A\n....").Empty());

  // The chain passes the coded bytes through.
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  dict->Add("Filter", std::make_unique<TgtPDName>("JPXDecode"));
  std::unique_ptr<TgtPDStream> s = TgtPDFilterManager::GetFilter(dict, Source(cutSiz));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetStream()->GetType(), stJPX);
  EXPECT_TRUE(filtertest::ByChar(*s->GetStream()) == cutSiz);
}

TEST(JPXDecode, HostileSizeIsRefusedBeforeDecoding) {
  const auto dir = testsupport::MakeTempDir("jpxbig");
  testsupport::WriteFile(dir / "grey.pgm", Header("P5", kW, kH, 255) + Samples(1, 256));
  const std::string j2k = (dir / "g.j2k").string();
  ASSERT_EQ(testsupport::RunTool("timeout 60 opj_compress -n 3 -i '" + (dir / "grey.pgm").string() + "' -o '" + j2k + "'"), 0);
  std::string data = testsupport::ReadFile(j2k);
  // SIZ: Xsiz, Ysiz at 8, tile sizes at 24; all 60000.
  for (size_t at : {8u, 12u, 24u, 28u}) data.replace(at, 4, std::string("\x00\x00\xEA\x60", 4));
  EXPECT_THROW(DecodeJpx(data), graphics::InvalidGraphic);
}

TEST(JPXDecode, BitmapSavedAsJp2ComesBack) {
  graphics::Bitmap source(kW, kH, graphics::pf24bit);
  const std::string rgb = Samples(3, 256);
  for (int y = 0; y < kH; ++y) std::memcpy(source.ScanLine(y), rgb.data() + 3 * kW * y, 3 * kW);
  graphics::TgtJPXBitmap jpx;
  jpx.Assign(source);
  jpx.SetLossless(true);
  rtl::MemoryStream coded;
  jpx.SaveToStream(coded);
  EXPECT_EQ(coded.Bytes().substr(0, 8), std::string("\x00\x00\x00\x0C\x6A\x50\x20\x20", 8));
  EXPECT_TRUE(Pixels(DecodeJpx(coded.Bytes())) == rgb);
  jpx.SetLossless(false);
  rtl::MemoryStream lossy;
  jpx.SaveToStream(lossy);
  EXPECT_LT(lossy.Bytes().size(), coded.Bytes().size());
  try {
    graphics::TgtJPXBitmap().SaveToStream(lossy);
    ADD_FAILURE();
  } catch (const graphics::EJpeg2000Error& e) {
    EXPECT_EQ(e.Message(), u"Failed to create JPEG 2000 image struct for saving");
  }
}

}  // namespace
