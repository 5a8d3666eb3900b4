// Our colour conversions against a peer renderer: a page made here holds one
// filled square per colour case, mutool draws it at 72 dpi, and the pixel at
// each square's centre must equal our GetRGB within 2 per channel. CMYK and
// Lab are left out: the peer converts them by other rules.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/color_space.h"
#include "tests/pdf/content/pdf_objects.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
namespace fs = std::filesystem;

struct PeerCase {
  const char* name;
  std::string space;  // the resource value
  std::vector<double> color;
};

// Objects the spaces refer to, numbered from 10.
const std::vector<std::string> kExtraObjects = {
    // 10: an Indexed lookup stream
    testobjects::Stream("", std::string("\x10\x20\x30\x80\x40\xc0", 6)),
    // 11: a sampled tint of two inputs, three outputs, corners only
    testobjects::Stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8",
                        std::string("\xff\xff\xff\x20\xa0\x60\x90\x30\x10\x00\x00\x00", 12)),
    // 12, 13: profiles the peer cannot read either, so both take the alternate
    testobjects::Stream("/N 1 /Alternate /DeviceGray", "not a profile"),
    testobjects::Stream("/N 3", "not a profile"),
};

const std::vector<PeerCase> kCases = {
    {"DeviceGray", "/DeviceGray", {0.3}},
    {"DeviceRGB", "/DeviceRGB", {0.2, 0.6, 0.9}},
    {"Indexed with a string", "[/Indexed /DeviceRGB 2 <FF0000 00FF00 3366CC>]", {2}},
    {"Indexed with a stream", "[/Indexed /DeviceRGB 1 10 0 R]", {1}},
    {"Separation, type 2 tint",
     "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.4 0.8] /N 1 >>]",
     {0.5}},
    {"DeviceN, type 0 tint (1, 0)", "[/DeviceN [/A /B] /DeviceRGB 11 0 R]", {1, 0}},
    {"DeviceN, type 0 tint (0, 1)", "[/DeviceN [/A /B] /DeviceRGB 11 0 R]", {0, 1}},
    {"ICCBased N 1", "[/ICCBased 12 0 R]", {0.7}},
    {"ICCBased N 3", "[/ICCBased 13 0 R]", {0.9, 0.5, 0.1}},
    {"CalRGB", "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", {0.4, 0.8, 0.2}},
};

constexpr int kPageW = 600, kPageH = 300, kSide = 100;
int SquareX(size_t i) { return 10 + static_cast<int>(i % 5) * 118; }
int SquareY(size_t i) { return kPageH - 140 - static_cast<int>(i / 5) * 140; }

std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string MakePdf() {
  std::string resources, content;
  for (size_t i = 0; i < kCases.size(); ++i) {
    resources += "/C" + std::to_string(i) + " " + kCases[i].space + " ";
    content += "/C" + std::to_string(i) + " cs";
    for (double v : kCases[i].color) content += " " + Number(v);
    content += " scn " + std::to_string(SquareX(i)) + " " + std::to_string(SquareY(i)) + " " +
               std::to_string(kSide) + " " + std::to_string(kSide) + " re f\n";
  }
  std::vector<std::pair<int, std::string>> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageW) + " " + std::to_string(kPageH) +
              "] /Resources << /ColorSpace << " + resources + ">> >> /Contents 4 0 R >>"},
      {4, testobjects::Stream("", content)},
  };
  for (size_t i = 0; i < kExtraObjects.size(); ++i) objects.push_back({10 + static_cast<int>(i), kExtraObjects[i]});
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets(20, 0);
  for (const auto& [n, text] : objects) {
    offsets[n] = pdf.size();
    pdf += std::to_string(n) + " 0 obj\n" + text + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 20\n0000000000 65535 f \n";
  for (int n = 1; n < 20; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu %05d %c \n", offsets[n], offsets[n] ? 0 : 65535, offsets[n] ? 'n' : 'f');
    pdf += line;
  }
  pdf += "trailer\n<< /Size 20 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

TEST(PdfColorSpacePeer, SquaresMatchMutool) {
  if (testsupport::RunTool("command -v mutool") != 0) GTEST_SKIP() << "no mutool";
  const fs::path dir = testsupport::MakeTempDir("colors");
  const fs::path pdfPath = dir / "colors.pdf", out = dir / "colors.ppm";
  testsupport::WriteFile(pdfPath, MakePdf());
  ASSERT_EQ(testsupport::RunTool("timeout 60 mutool draw -q -r 72 -o '" + out.string() + "' '" + pdfPath.string() +
                                 "' 1"),
            0);
  const std::string ppm = testsupport::ReadFile(out);
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(w, kPageW);
  ASSERT_EQ(h, kPageH);
  const size_t start = static_cast<size_t>(in.tellg());

  testobjects::Objects o;
  for (size_t i = 0; i < kExtraObjects.size(); ++i) o.Add(10 + static_cast<int>(i), kExtraObjects[i]);
  for (size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    auto obj = o.Parse(kCases[i].space);
    auto cs = TgtPDColorSpace::MakeColorSpace(obj.get(), "");
    ASSERT_TRUE(cs);
    TgtColor c;
    for (size_t k = 0; k < kCases[i].color.size(); ++k) c.Comps[k] = RealToComponent(kCases[i].color[k]);
    TgtRGB rgb;
    cs->GetRGB(c, rgb);
    const int px = SquareX(i) + kSide / 2, py = kPageH - (SquareY(i) + kSide / 2);
    const size_t at = start + (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 3;
    ASSERT_LT(at + 2, ppm.size());
    const TgtColorComp ours[3] = {rgb.R, rgb.G, rgb.B};
    for (int ch = 0; ch < 3; ++ch) {
      const int expected = static_cast<int>(std::lround(static_cast<double>(ours[ch]) * 255.0 / 65536.0));
      EXPECT_NEAR(static_cast<uint8_t>(ppm[at + ch]), expected, 2) << "channel " << ch;
    }
  }
}

}  // namespace
