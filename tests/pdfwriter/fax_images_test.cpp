#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using testsupport::RunTool;
namespace fs = std::filesystem;

// Black-and-white pictures that keep every code table busy.
graphics::Bitmap Mono(int width, int height) {
  graphics::Bitmap b(width, height, graphics::pf24bit);
  b.Fill(graphics::clWhite);
  return b;
}

// Lines of "letters": short black runs of varied widths with gaps, as a
// page of text gives.
graphics::Bitmap TextLike(int width, int height) {
  graphics::Bitmap b = Mono(width, height);
  uint32_t seed = 12345;
  for (int line = 4; line + 12 < height; line += 16)
    for (int x = 3; x + 10 < width;) {
      seed = seed * 1103515245 + 12345;
      const int w = 1 + (seed >> 16) % 7, h = 6 + (seed >> 20) % 6;
      for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx)
          if (((seed >> (dy + dx)) & 3) != 0) b.SetPixel(x + dx, line + dy, graphics::clBlack);
      x += w + 1 + (seed >> 24) % 5;
    }
  return b;
}

// Runs of every length up to 130 in both colours, every make-up code, and
// runs of 2560 and more.
graphics::Bitmap LongRuns() {
  const int width = 2700;
  std::vector<int> lengths;
  for (int l = 0; l <= 130; ++l) lengths.push_back(l);
  for (int m = 2; m <= 40; ++m) lengths.push_back(64 * m + (m * 7) % 64);
  lengths.push_back(2560);
  lengths.push_back(2600);
  graphics::Bitmap b = Mono(width, static_cast<int>(lengths.size()) * 2);
  for (size_t i = 0; i < lengths.size(); ++i) {
    const int y = static_cast<int>(i) * 2;
    // Row y: white run, then black to a point, then white; row y + 1: the
    // same lengths starting black.
    for (int x = lengths[i]; x < std::min(width, lengths[i] + 37 + static_cast<int>(i)); ++x)
      b.SetPixel(x, y, graphics::clBlack);
    for (int x = 0; x < lengths[i]; ++x) b.SetPixel(x, y + 1, graphics::clBlack);
  }
  return b;
}

graphics::Bitmap Stripes(int width, int height) {
  graphics::Bitmap b = Mono(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x * 3 + y * 5) % 7 < 3) b.SetPixel(x, y, graphics::clBlack);
  return b;
}

// mutool's gray rendering of a page at 96 dpi: one picture pixel a pixel.
std::string RenderGray(const fs::path& pdf, int page, int& width, int& height) {
  const fs::path out = pdf.parent_path() / ("p" + std::to_string(page) + ".pgm");
  if (RunTool("mutool draw -r 96 -c gray -o '" + out.string() + "' '" + pdf.string() + "' " + std::to_string(page)) !=
      0)
    return {};
  const std::string pgm = testsupport::ReadFile(out);
  std::istringstream in(pgm);
  std::string magic;
  int max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  return pgm.substr(static_cast<size_t>(in.tellg()));
}

TEST(PDFFaxImages, PicturesComeBackPixelForPixel) {
  const std::vector<graphics::Bitmap> pictures = {TextLike(300, 200), Stripes(1, 9), Stripes(7, 5), Stripes(8, 6),
                                                  LongRuns()};
  for (auto format : {docengine::ifCCITT3, docengine::ifCCITT4}) {
    const fs::path dir = testsupport::MakeTempDir();
    TgtPDFEngine engine;
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.SetFileName(rtl::FromUtf8((dir / "fax").string()));
    for (size_t i = 0; i < pictures.size(); ++i) {
      // Pages of at least 16 pixels: the renderer rounds tiny pages up.
      engine.Page().SetWidth(std::max(pictures[i].Width(), 16));
      engine.Page().SetHeight(std::max(pictures[i].Height(), 16));
      if (i == 0) {
        engine.BeginDoc();
      } else {
        engine.NewPage();
      }
      engine.ImageSettings().SetOutputImageFormat(format);
      engine.DrawImage(0, 0, pictures[i]);
    }
    engine.EndDoc();
    const fs::path path = dir / "fax.pdf";
    const std::string pdf = testsupport::ReadFile(path);
    const std::string k = format == docengine::ifCCITT3 ? "0" : "-1";
    EXPECT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0) << k;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const graphics::Bitmap& picture = pictures[i];
      const std::string entries = "/BitsPerComponent 1/Filter[/CCITTFaxDecode]/ColorSpace/DeviceGray /DecodeParms [<</K " +
                                  k + " /Columns " + std::to_string(picture.Width()) + " /Rows " +
                                  std::to_string(picture.Height()) + " >>]";
      EXPECT_NE(pdf.find(entries), std::string::npos) << entries;
      int width = 0, height = 0;
      const std::string gray = RenderGray(path, static_cast<int>(i) + 1, width, height);
      ASSERT_EQ(width, std::max(picture.Width(), 16)) << k << " " << i;
      ASSERT_EQ(height, std::max(picture.Height(), 16)) << k << " " << i;
      int wrong = 0;
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
          const bool black = picture.Pixel(x, y) == graphics::clBlack;
          const auto v = static_cast<uint8_t>(gray[static_cast<size_t>(y) * width + x]);
          wrong += black ? v != 0 : v != 255;
        }
      EXPECT_EQ(wrong, 0) << "K " << k << ", picture " << i;
    }
  }
}

}  // namespace
}  // namespace pdfwriter
