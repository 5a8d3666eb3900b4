#include "pdf/content/image_color_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/pdf/content/pdf_objects.h"

namespace {

using namespace pdf;
using testobjects::Objects;

constexpr TgtColorComp kOne = 65536;

struct MapCase {
  const char* name;
  const char* space;   // nullptr: no colour space
  int32_t bits;
  const char* decode;  // nullptr: no Decode
  bool ok;
  std::vector<uint8_t> pixel;
  TgtRGB rgb;          // checked when ok and a space is given
  TgtColorComp gray;   // checked when ok
};

TEST(PdfImageColorMap, Table) {
  Objects o;
  const std::vector<MapCase> cases = {
      {"8-bit gray, sample 255", "/DeviceGray", 8, nullptr, true, {255}, {kOne, kOne, kOne}, kOne},
      {"8-bit gray, sample 0", "/DeviceGray", 8, nullptr, true, {0}, {0, 0, 0}, 0},
      {"Decode [1 0], sample 0", "/DeviceGray", 8, "[1 0]", true, {0}, {kOne, kOne, kOne}, kOne},
      {"Decode [1 0], sample 255", "/DeviceGray", 8, "[1 0]", true, {255}, {0, 0, 0}, 0},
      {"image mask bits -1, sample 1", nullptr, -1, nullptr, true, {1}, {}, kOne},
      {"4-bit RGB", "/DeviceRGB", 4, nullptr, true, {15, 0, 5}, {kOne, 0, 21845}, 22064},
      {"16 bits accepted", "/DeviceGray", 16, nullptr, true, {255}, {255, 255, 255}, 255},
      {"Indexed, Decode [0 255], above hival", "[/I /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]", 8, "[0 255]",
       true, {200}, {0, 0, kOne}, 7209},
      {"Indexed, entry 1", "[/I /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]", 2, nullptr, true, {1},
       {kOne, 0, 0}, 19661},
      {"Separation through its tint",
       "[/Separation /Red /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]", 1,
       nullptr, true, {1}, {kOne, 0, 0}, 19661},
      {"two pairs for RGB", "/DeviceRGB", 8, "[0 1 0 1]", false, {}, {}, 0},
      {"Decode not an array", "/DeviceGray", 8, "5", false, {}, {}, 0},
      {"bits 0", "/DeviceGray", 0, nullptr, false, {}, {}, 0},
      {"bits 3", "/DeviceGray", 3, nullptr, false, {}, {}, 0},
      {"bits 32", "/DeviceGray", 32, nullptr, false, {}, {}, 0},
      {"bits 64", "/DeviceGray", 64, nullptr, false, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TgtPDObjectPtr spaceObj = c.space ? o.Parse(c.space) : nullptr;
    std::unique_ptr<TgtPDColorSpace> cs = c.space ? TgtPDColorSpace::MakeColorSpace(spaceObj.get(), "") : nullptr;
    TgtPDObjectPtr decode = c.decode ? o.Parse(c.decode) : nullptr;
    TgtPDImageColorMap map(c.bits, decode.get(), cs.get());
    ASSERT_EQ(map.IsOk(), c.ok);
    if (!c.ok) {
      TgtRGB untouched{1, 2, 3};
      map.GetRGB(c.pixel, 0, untouched);
      EXPECT_EQ(untouched.G, 2);
      continue;
    }
    TgtColorComp g = -1;
    map.GetGray(c.pixel, 0, g);
    EXPECT_EQ(g, c.gray);
    if (!cs) continue;
    TgtRGB r;
    map.GetRGB(c.pixel, 0, r);
    EXPECT_EQ(r.R, c.rgb.R);
    EXPECT_EQ(r.G, c.rgb.G);
    EXPECT_EQ(r.B, c.rgb.B);
  }
}

TEST(PdfImageColorMap, PixelsAndRanges) {
  Objects o;
  auto obj = o.Parse("/DeviceCMYK");
  auto cs = TgtPDColorSpace::MakeColorSpace(obj.get(), "");
  auto decode = o.Parse("[0 1 0 1 0 1 1 0]");
  TgtPDImageColorMap map(8, decode.get(), cs.get());
  ASSERT_TRUE(map.IsOk());
  EXPECT_EQ(map.GetNumberOfPixelComps(), 4);
  EXPECT_EQ(map.GetDecodeLow(3), 1);
  EXPECT_EQ(map.GetDecodeHigh(3), 0);
  // The second pixel of a row; its K sample 255 decodes to 0.
  const std::vector<uint8_t> row = {0, 0, 0, 0, 255, 0, 0, 255};
  TgtCMYK k;
  map.GetCMYK(row, 4, k);
  EXPECT_EQ(k.C, kOne);
  EXPECT_EQ(k.K, 0);
  TgtColor c;
  map.GetColor(std::span<const uint8_t>(row).subspan(4), c);
  EXPECT_EQ(c.Comps[0], kOne);
  EXPECT_EQ(c.Comps[3], 0);
  // A pixel past the end of the buffer reads its missing samples as 0.
  map.GetCMYK(row, 6, k);
  EXPECT_EQ(k.C, 0);
  EXPECT_EQ(k.K, kOne);

  // Lab images take the space's own ranges.
  auto labObj = o.Parse("[/Lab << /Range [-50 50 -20 80] >>]");
  auto lab = TgtPDColorSpace::MakeColorSpace(labObj.get(), "");
  TgtPDImageColorMap labMap(8, nullptr, lab.get());
  EXPECT_EQ(labMap.GetDecodeHigh(0), 100);
  EXPECT_EQ(labMap.GetDecodeLow(1), -50);
  EXPECT_EQ(labMap.GetDecodeHigh(2), 80);
}

TEST(PdfGState, Entries) {
  Objects o;
  const struct {
    const char* dict;
    long double stroke, fill;
    bool smask;
  } cases[] = {
      {"<< /CA 0.5 >>", 0.5, -1, false},
      {"<< >>", -1, -1, false},
      {"<< /ca 0.25 >>", -1, 0.25, false},  // /ca is not /CA
      {"<< /CA 1 /ca 0 >>", 1, 0, false},
      {"<< /CA /Half >>", -1, -1, false},
      {"<< /SMask << /S /Luminosity >> >>", -1, -1, true},
      {"<< /SMask /None >>", -1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    auto d = o.Parse(c.dict);
    TgtPDGState gs(nullptr, nullptr, d.get(), "GS0");
    EXPECT_EQ(gs.StrokeAlpha(), c.stroke);
    EXPECT_EQ(gs.NonStrokeAlpha(), c.fill);
    EXPECT_EQ(gs.SMask() != nullptr, c.smask);
    EXPECT_EQ(gs.LineWidth(), 0);
    EXPECT_EQ(gs.Tag(), "GS0");
  }
}

}  // namespace
