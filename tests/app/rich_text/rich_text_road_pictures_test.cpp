// RTF pictures through the road to PDF: each picture reaches the PDF once,
// at its own pixel size, and a linked picture beside the RTF is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/rich_text_road.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/unicode.h"
#include "richtext/tables/printable.h"
#include "tests/richtext/model/picture_fixtures.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace road_pictures {

namespace fs = std::filesystem;
using namespace richtext::test;

struct Road {
  fs::path dir = testsupport::MakeTempDir("rtf-road-pictures");
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;

  fs::path Convert(const std::string& name, const std::string& rtf) {
    const fs::path in = dir / (name + ".rtf");
    std::ofstream(in, std::ios::binary) << rtf;
    app::ConvertRtfFile(engine, report, rtl::FromUtf8(in.string()), rtl::FromUtf8((dir / "").string()),
                        rtl::FromUtf8(name));
    return dir / (name + ".pdf");
  }
};

struct Listed {
  int page, width, height, xppi;
};

// The images pdfimages lists: page, pixel size and horizontal resolution.
std::vector<Listed> Images(const fs::path& pdf) {
  std::istringstream out(testsupport::RunProgram({"pdfimages", "-list", pdf.string()}, 60).out);
  std::vector<Listed> v;
  std::string line;
  std::getline(out, line);
  std::getline(out, line);
  while (std::getline(out, line)) {
    std::istringstream f(line);
    Listed l{};
    std::string type, color, comp, bpc, enc, interp, object, id;
    f >> l.page >> l.page >> type >> l.width >> l.height >> color >> comp >> bpc >> enc >> interp >> object >> id >>
        l.xppi;
    if (type == "image") v.push_back(l);
  }
  return v;
}

const char kHead[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";

TEST(RichTextRoadPictures, EachPictureReachesThePdfOnceAtItsPixelSize) {
  Road r;
  const std::string rtf = std::string(kHead) + "PNG " + Pict("\\pngblip\\picwgoal1440\\pichgoal720", PngBytes(96, 48)) +
                          " JPEG " + Pict("\\jpegblip\\picwgoal1440\\pichgoal1440", JpegBytes(64, 64)) +
                          "\\par DIB " + Pict("\\dibitmap0\\picw3\\pich2", DibInfo(3, 2) + DibBits(3, 2)) +
                          "\\par{\\*\\shppict" + Pict("\\pngblip", PngBytes(20, 10)) + "}{\\nonshppict" +
                          Pict("\\wmetafile8", Wmf({WmfRectangle()})) + "}\\par}";
  const fs::path pdf = r.Convert("pictures", rtf);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0);
  const std::vector<Listed> images = Images(pdf);
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].width, 96);
  EXPECT_EQ(images[0].height, 48);
  EXPECT_EQ(images[0].xppi, 96);
  EXPECT_EQ(images[1].width, 64);
  EXPECT_EQ(images[1].xppi, 64);  // 64 pixels over one inch
  EXPECT_EQ(images[2].width, 3);
  EXPECT_EQ(images[3].width, 20);
  EXPECT_EQ(images[3].height, 10);
}

TEST(RichTextRoadPictures, ALinkedPictureBesideTheRtfIsLoaded) {
  Road r;
  {
    std::ofstream(r.dir / "pic one.png", std::ios::binary) << PngBytes(30, 20);
  }
  const fs::path pdf = r.Convert(
      "linked", std::string(kHead) + "{\\field{\\*\\fldinst INCLUDEPICTURE \"pic%20one.png\"}{\\fldrslt x}}\\par}");
  const std::vector<Listed> images = Images(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 30);
  EXPECT_EQ(images[0].height, 20);
}

}  // namespace road_pictures
