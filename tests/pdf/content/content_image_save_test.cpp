// Pictures placed on made pages of every rotation and saved, judged by the
// outside tools: qpdf checks the file, pdfimages lists every picture with
// its size, colour and coding and gives the samples back, and mutool and
// pdftoppm both show each picture in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/pdf/content/image_fixture.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/pdf/pages/save/save_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace imagefixture;
using qpdfjudge::Capture;
using savesupport::Quote;

constexpr int kRotations[] = {0, 90, 180, 270};
constexpr TgtImageOutFormat kFormats[] = {iofBMP, iofCCITT3, iofCCITT4};

// Twelve letter pages: each rotation with the RGB picture, then the 1-bit
// one in Group 3 and in Group 4.
std::vector<std::string> TwelvePages() {
  std::string kids;
  for (int i = 0; i < 12; ++i) kids += std::to_string(i + 3) + " 0 R ";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + kids + "] /Count 12 >>"};
  for (int i = 0; i < 12; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
                      std::to_string(kRotations[i / 3]) + " >>");
  return objects;
}

// The samples of a PPM (P6) or PBM (P4) file after its header.
std::string Samples(const std::string& file, const char* magic) {
  std::istringstream in(file);
  std::string m;
  int w = 0, h = 0, max = 0;
  in >> m >> w >> h;
  if (m != magic) return "<" + m + ">";
  if (m == "P6") in >> max;
  in.get();
  return file.substr(static_cast<size_t>(in.tellg()));
}

std::string RgbSamples(const graphics::Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const graphics::Color c = b.Pixel(x, y);
      out += {static_cast<char>(graphics::GetRValue(c)), static_cast<char>(graphics::GetGValue(c)),
              static_cast<char>(graphics::GetBValue(c))};
    }
  return out;
}

// PBM rows: bit 1 black, rows padded to whole bytes.
std::string PbmSamples(const graphics::Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row((b.Width() + 7) / 8, '\0');
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == graphics::clBlack) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    out += row;
  }
  return out;
}

// PBM rows of 300 pixels with the four bits past the width cleared.
std::string Masked(std::string pbm) {
  for (size_t i = 37; i < pbm.size(); i += 38) pbm[i] = static_cast<char>(pbm[i] & 0xF0);
  return pbm;
}

TEST(ContentImageSave, EveryFormAndRotationSeenByThePeers) {
  const fs::path dir = testsupport::MakeTempDir("images");
  const graphics::Bitmap photo = Gradient(), text = TextLike();
  const std::string photoBmp = Bmp(photo), textBmp = Bmp(text);
  pagefixture::Doc d(TwelvePages());
  for (int i = 0; i < 12; ++i) {
    TgtPDPage* page = d.tree->GetPage(i + 1);
    auto cs = writerfixture::Attach(d.doc, *page);
    const TgtImageOutFormat f = kFormats[i % 3];
    PlaceAll(*cs, *page, f == iofBMP ? photoBmp : textBmp, f);
  }
  const fs::path out = dir / "pictures.pdf";
  savesupport::Save(d, out);
  ASSERT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0);

  // page num type width height color comp bpc enc ...: four per page.
  std::istringstream list(Capture("timeout 60 pdfimages -list " + Quote(out)));
  std::string line;
  std::getline(list, line);
  std::getline(list, line);
  int listed = 0;
  for (int page, num, w, h, comp, bpc; list >> page >> num >> line >> w >> h;) {
    std::string color, enc;
    list >> color >> comp >> bpc >> enc;
    std::getline(list, line);
    const TgtImageOutFormat f = kFormats[(page - 1) % 3];
    EXPECT_EQ(w, 300) << page;
    EXPECT_EQ(h, 200) << page;
    EXPECT_EQ(color, f == iofBMP ? "rgb" : "gray") << page;
    EXPECT_EQ(bpc, f == iofBMP ? 8 : 1) << page;
    EXPECT_EQ(enc, f == iofBMP ? "image" : "ccitt") << page;
    ++listed;
  }
  EXPECT_EQ(listed, 48);

  // The samples back from the first three pages (every form on each).
  // pdfimages (poppler 22.12) misreads the second CCITT inline image of a
  // compressed content stream, which pdftoppm and mutool read well; it is
  // given the same file with its streams stored plainly.
  const fs::path plain = dir / "plain.pdf";
  ASSERT_EQ(testsupport::RunTool("timeout 60 qpdf --stream-data=uncompress " + Quote(out) + " " + Quote(plain)), 0);
  ASSERT_EQ(testsupport::RunTool("timeout 60 pdfimages -f 1 -l 3 " + Quote(plain) + " " + Quote(dir / "img")), 0);
  const std::string rgb = RgbSamples(photo), mono = PbmSamples(text);
  for (int n = 0; n < 12; ++n) {
    char name[32];
    const bool isRgb = n < 4;
    std::snprintf(name, sizeof name, "img-%03d.%s", n, isRgb ? "ppm" : "pbm");
    const std::string got = Samples(testsupport::ReadFile(dir / name), isRgb ? "P6" : "P4");
    EXPECT_TRUE(isRgb ? got == rgb : Masked(got) == mono) << name << ": " << got.size() << " bytes";
  }

  const uint32_t photoCorners[4] = {graphics::RGB(0, 0, 128), graphics::RGB(255, 0, 128), graphics::RGB(0, 255, 128),
                                    graphics::RGB(255, 255, 128)};
  const uint32_t black[4] = {0, 0, 0, 0};
  for (testsupport::Renderer tool : {testsupport::Renderer::Mutool, testsupport::Renderer::Pdftoppm})
    for (int i = 0; i < 12; ++i) {
      const testsupport::PageRaster r = testsupport::RenderPage(out, i + 1, tool);
      ASSERT_GT(r.width, 0) << i;
      const double shown = kRotations[i / 3] % 180 ? 612 : 792;
      for (const Placement& p : kPlacements)
        EXPECT_EQ(MissedProbe(r, shown, CornerProbes(p, shown, kFormats[i % 3] == iofBMP ? photoCorners : black)), "")
            << (tool == testsupport::Renderer::Mutool ? "mutool" : "pdftoppm") << " page " << i + 1 << " /Rotate "
            << kRotations[i / 3] << " picture at " << p.x << "," << p.top;
    }
}

}  // namespace
