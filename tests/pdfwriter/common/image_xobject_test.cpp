#include "pdfwriter/common/image_xobject.h"

#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"

namespace pdfwriter {
namespace {

TEST(ImageXObject, NamesStayDistinct) {
  EXPECT_EQ(ImageNameSuffix(0, 0), "00");
  EXPECT_EQ(ImageNameSuffix(3, 1), "31");
  EXPECT_EQ(ImageNameSuffix(12, 9), "129");
  // Index 1 position 11 must not become the name of index 11 position 1.
  EXPECT_EQ(ImageNameSuffix(1, 11), "1_11");
  EXPECT_NE(ImageNameSuffix(1, 11), ImageNameSuffix(11, 1));
}

TEST(ImageXObject, DictionaryPieces) {
  EXPECT_EQ(ImageDictionaryHead(7, "30", 64, 48, 8) + "/ImageMask true" + ImageDictionaryTail(123) + "x" +
                ImageObjectEnd(),
            "7 0 obj\r\n<< /Type/XObject/Subtype/Image/Name/Img30/Width 64/Height 48/BitsPerComponent 8"
            "/ImageMask true/Length 123>>\r\nstream\r\nx\r\nendstream\r\nendobj\r\n");
}

std::string Segment(uint8_t marker, std::string body) {
  const size_t length = body.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         body;
}

std::string Frame(int width, int height, int components) {
  std::string body{8, static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                   static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), static_cast<char>(components)};
  for (int c = 0; c < components; ++c) body += std::string{static_cast<char>(c + 1), 0x11, 0};
  return body;
}

TEST(ImageXObject, JpegHeaderOfEncodedPictures) {
  graphics::Bitmap bitmap(33, 17, graphics::pf24bit);
  bitmap.SetPixel(3, 3, 0x0000FF);
  struct Case {
    bool gray;
    int components;
    const char* space;
  } cases[] = {{false, 3, "DeviceRGB"}, {true, 1, "DeviceGray"}};
  for (const Case& c : cases) {
    JpegHeaderInfo info;
    ASSERT_TRUE(ReadJpegHeader(graphics::EncodeJpeg(bitmap, 80, c.gray), info)) << c.gray;
    EXPECT_EQ(info.Width, 33);
    EXPECT_EQ(info.Height, 17);
    EXPECT_EQ(info.Components, c.components);
    EXPECT_EQ(JpegColorSpace(info), c.space);
    EXPECT_EQ(JpegDecodeEntry(info), "");
  }
}

TEST(ImageXObject, JpegHeaderCmykAndProgressive) {
  const std::string soi = "\xFF\xD8";
  const std::string adobe = Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x02", 12));
  JpegHeaderInfo info;
  // Fill bytes and a DHT before a progressive frame header.
  ASSERT_TRUE(ReadJpegHeader(soi + "\xFF" + Segment(0xC4, "xx") + Segment(0xC2, Frame(300, 2, 4)), info));
  EXPECT_EQ(info.Width, 300);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(JpegColorSpace(info), "DeviceCMYK");
  EXPECT_EQ(JpegDecodeEntry(info), "");
  ASSERT_TRUE(ReadJpegHeader(soi + adobe + Segment(0xC0, Frame(5, 6, 4)), info));
  EXPECT_EQ(JpegColorSpace(info), "DeviceCMYK");
  EXPECT_EQ(JpegDecodeEntry(info), "/Decode [1 0 1 0 1 0 1 0]");
}

TEST(ImageXObject, JpegHeaderRejectsDamage) {
  const std::string soi = "\xFF\xD8";
  const std::string frame = Segment(0xC0, Frame(5, 6, 3));
  const std::string bad[] = {
      "",
      "\x89PNG\r\n\x1A\n",
      soi,
      soi + frame.substr(0, frame.size() - 3),     // frame header cut short
      soi + "\xFF\xE0\x00\x01" + frame,            // length below 2
      soi + "\xFF\xE0\xFF\xFF" + frame,            // length past the end
      soi + Segment(0xDA, "scan") + frame,         // data before any frame
      soi + "garbage" + frame,                     // not a marker
      soi + Segment(0xC0, Frame(0, 6, 3)),         // no width
  };
  for (const std::string& data : bad) {
    JpegHeaderInfo info;
    EXPECT_FALSE(ReadJpegHeader(data, info)) << testing::PrintToString(data);
  }
}

TEST(ImageXObject, OnlyJpegDataADctImageCarriesPassesThrough) {
  const std::string soi = "\xFF\xD8";
  auto precision = [](std::string frame, int bits) {
    frame[0] = static_cast<char>(bits);
    return frame;
  };
  const struct {
    std::string data;
    bool passes;
  } cases[] = {
      {soi + Segment(0xC0, Frame(5, 6, 1)), true},                     // baseline gray
      {soi + Segment(0xC1, Frame(5, 6, 3)), true},                     // extended sequential
      {soi + Segment(0xC2, Frame(5, 6, 4)), true},                     // progressive CMYK
      {soi + Segment(0xC0, Frame(5, 6, 2)), false},                    // two components
      {soi + Segment(0xC0, Frame(5, 0, 3)), false},                    // height left to a DNL marker
      {soi + Segment(0xC0, precision(Frame(5, 6, 3), 12)), false},     // 12-bit samples
      {soi + Segment(0xC3, Frame(5, 6, 3)), false},                    // lossless
      {soi + Segment(0xC9, Frame(5, 6, 3)), false},                    // arithmetic coded
  };
  for (const auto& c : cases) {
    JpegHeaderInfo info;
    ASSERT_TRUE(ReadJpegHeader(c.data, info)) << testing::PrintToString(c.data);
    EXPECT_EQ(JpegPassesThrough(info), c.passes) << testing::PrintToString(c.data);
  }
}

}  // namespace
}  // namespace pdfwriter
