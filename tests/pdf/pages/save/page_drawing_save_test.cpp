// Watermarks drawn through the page's drawing interface and saved, judged by
// the outside tools: qpdf checks the file, pdftotext reads the text back,
// pdftoppm shows the tinted text, the picture in its place on plain and
// turned pages, and an underlay hidden by the page's own content.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/pages/image.h"
#include "pdf/pages/page.h"
#include "platform/graphics/jpeg.h"
#include "tests/pdf/content/image_fixture.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/pdf/pages/save/save_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using qpdfjudge::Capture;
using savesupport::Quote;

// Pages 1, 2: letter; 3: letter at /Rotate 90; 4, 5: a black square of
// 200 x 100 points whose top-left is (100, 92) on the shown page.
std::vector<std::string> FivePages() {
  const std::string square = pagefixture::Stream("", "0 0 0 rg 100 600 200 100 re f");
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 /MediaBox [0 0 612 792] >>",
          "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 2 0 R /Rotate 90 >>",
          "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
          "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>",
          square,
          square};
}

// A small JPEG, decoded as the image watermark's caller does, as a BMP.
std::string PictureFromJpeg() {
  graphics::JpegImage jpeg;
  jpeg.Assign(imagefixture::Gradient(60, 40));
  rtl::MemoryStream coded;
  jpeg.SaveToStream(coded);
  coded.SetPosition(0);
  graphics::JpegImage read;
  read.LoadFromStream(coded);
  return imagefixture::Bmp(read.Bitmap());
}

// Without blanks and line ends.
std::string Squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

void TextWatermark(TgtPDPage& page) {
  page.SetOpacity(50, 50);
  TgtFont font("Helvetica", 48, {}, graphics::clRed);
  page.TextOut(u"DRAFT", font, 150, 400, wmHorizontal, 45);
  page.SetOpacity(100, 100);
  TgtFont small("Helvetica", 12, {}, graphics::clBlack);
  page.TextOut(u"A (b) \\ c", small, 50, 40, wmHorizontal, 0);
}

// A pixel of the area (top-down points, 96 dpi raster) passing the test.
template <typename Test>
bool AnyPixel(const testsupport::PageRaster& r, double left, double top, double right, double bottom, Test test) {
  const double k = 96.0 / 72;
  for (int y = static_cast<int>(top * k); y <= bottom * k; ++y)
    for (int x = static_cast<int>(left * k); x <= right * k; ++x)
      if (test(r.At(x, y))) return true;
  return false;
}

bool RedTint(uint32_t c) {
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return r > 200 && g > 60 && g < 200 && b > 60 && b < 200 && r - g > 50;
}

TEST(PageDrawingSave, WatermarksSeenByThePeers) {
  const fs::path dir = testsupport::MakeTempDir("watermark");
  pagefixture::Doc d(FivePages());
  const std::string picture = PictureFromJpeg();
  for (int n : {1, 3}) TextWatermark(*d.tree->GetPage(n));
  for (int n : {2, 3}) {
    rtl::MemoryStream s(picture);
    d.tree->GetPage(n)->InsertImage(s, ofJPEG, false, 72, 450, 200, 133, 0, iofBMP);
  }
  // The same white square under and over the black one.
  graphics::Brush white;
  white.SetColor(graphics::clWhite);
  d.tree->GetPage(4)->SetRenderMode(rmUnderLay);
  d.tree->GetPage(5)->SetRenderMode(rmOverLay);
  for (int n : {4, 5}) d.tree->GetPage(n)->DrawRectangle(50, 50, 250, 150, nullptr, &white, 100, 100);
  const fs::path out = dir / "marked.pdf";
  savesupport::Save(d, out);
  ASSERT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);

  for (int n : {1, 3}) {
    const std::string text = Capture("timeout 60 pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) +
                                     " " + Quote(out) + " -");
    // pdftotext breaks the turned word into pieces.
    EXPECT_NE(Squeezed(text).find("DRAFT"), std::string::npos) << n << ": " << text;
    EXPECT_NE(text.find("A (b) \\ c"), std::string::npos) << n << ": " << text;
  }
  const uint32_t corners[4] = {graphics::RGB(0, 0, 128), graphics::RGB(255, 0, 128), graphics::RGB(0, 255, 128),
                               graphics::RGB(255, 255, 128)};
  const imagefixture::Placement place{false, 72, 450, 0};
  for (int n : {1, 2, 3}) {
    const testsupport::PageRaster r = testsupport::RenderPage(out, n, testsupport::Renderer::Pdftoppm);
    ASSERT_GT(r.width, 0) << n;
    const double shown = n == 3 ? 612 : 792;
    // 48 points at 45 degrees up from (150, 400).
    if (n != 2) EXPECT_TRUE(AnyPixel(r, 150, 280, 300, 400, RedTint)) << n;
    if (n != 1) {
      EXPECT_EQ(imagefixture::MissedProbe(r, shown, imagefixture::CornerProbes(place, shown, corners)), "") << n;
    }
  }
  const auto black = [](uint32_t c) { return testsupport::ColorDistance(c, 0) < 40; };
  const auto whiteish = [](uint32_t c) { return testsupport::ColorDistance(c, 0xFFFFFF) < 40; };
  const testsupport::PageRaster under = testsupport::RenderPage(out, 4, testsupport::Renderer::Pdftoppm);
  const testsupport::PageRaster over = testsupport::RenderPage(out, 5, testsupport::Renderer::Pdftoppm);
  // The overlap is (100, 92)-(250, 150): black under the page, white over it.
  EXPECT_FALSE(AnyPixel(under, 105, 97, 245, 145, whiteish));
  EXPECT_FALSE(AnyPixel(over, 105, 97, 245, 145, black));
  EXPECT_TRUE(AnyPixel(over, 255, 97, 295, 145, black));
}

}  // namespace
