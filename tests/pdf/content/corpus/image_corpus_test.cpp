// Pictures placed on the rotated pages of a corpus file land where they do
// on made pages, seen by mutool and pdftoppm.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/content/image_fixture.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace imagefixture;

TEST(ContentImageCorpus, PicturesOnRotatedPagesLandInPlace) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const fs::path out = testsupport::MakeTempDir("rotated") / "pictures.pdf";
  TgtPDDocument doc{std::make_unique<TgtPDBaseDoc>()};
  doc.BaseDoc()->LoadDocument(rtl::FromUtf8((corpus / "pdf-qpdf" / "rotated.pdf").string()), "");
  TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  const graphics::Bitmap photo = Gradient(), text = TextLike();
  // Page 1 /Rotate 0, 2: 180, 3: 270, 4: 90; the formats in turn.
  const TgtImageOutFormat formats[4] = {iofBMP, iofCCITT3, iofCCITT4, iofBMP};
  double shown[4];
  for (int i = 0; i < 4; ++i) {
    TgtPDPage* page = tree.GetPage(i + 1);
    ASSERT_TRUE(page);
    shown[i] = ShownHeight(*page);
    auto cs = writerfixture::Attach(doc, *page);
    PlaceAll(*cs, *page, Bmp(formats[i] == iofBMP ? photo : text), formats[i]);
  }
  tree.Update();
  doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
  doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
  ASSERT_EQ(testsupport::RunTool("timeout 60 qpdf --check '" + out.string() + "'"), 0);

  const uint32_t photoCorners[4] = {graphics::RGB(0, 0, 128), graphics::RGB(255, 0, 128), graphics::RGB(0, 255, 128),
                                    graphics::RGB(255, 255, 128)};
  const uint32_t black[4] = {0, 0, 0, 0};
  for (testsupport::Renderer tool : {testsupport::Renderer::Mutool, testsupport::Renderer::Pdftoppm})
    for (int i = 0; i < 4; ++i) {
      const testsupport::PageRaster r = testsupport::RenderPage(out, i + 1, tool);
      ASSERT_GT(r.width, 0) << i;
      for (const Placement& p : kPlacements)
        EXPECT_EQ(MissedProbe(r, shown[i], CornerProbes(p, shown[i], formats[i] == iofBMP ? photoCorners : black)), "")
            << (tool == testsupport::Renderer::Mutool ? "mutool" : "pdftoppm") << " page " << i + 1
            << " picture at " << p.x << "," << p.top;
    }
}

}  // namespace
