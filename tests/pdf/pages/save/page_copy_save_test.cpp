// Pages copied into new documents and stitched pages, saved and judged by
// qpdf, pdftotext and pdftoppm: the extract road, field names after a merge,
// and where stitched content lands on the rendered page.
#include <gtest/gtest.h>

#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/pdf/pages/save/save_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using pagefixture::Doc;

using savesupport::Quote;
using savesupport::Save;

bool Tools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 &&
         testsupport::RunTool("timeout 20 pdftotext -v") == 0 && testsupport::RunTool("timeout 20 pdftoppm -v") == 0;
}

// The target of the extract road: a one-page template, its page deleted.
std::string Template(const std::string& catalogExtra = "") {
  return pagefixture::MakePdf({"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

std::string Text(const fs::path& f, int first, int last) {
  return qpdfjudge::Capture("timeout 20 pdftotext -f " + std::to_string(first) + " -l " + std::to_string(last) + " " +
                            Quote(f) + " - 2>/dev/null");
}

TEST(PageCopySave, ExtractRoadGivesACheckedFileWithTheSourcePagesText) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  // Five pages under a nested node; the media box only on the root, the
  // /Resources shared by every page.
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R] /Count 5 /MediaBox [0 0 300 400] >>",
                                "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 5 >>"};
  for (int i = 0; i < 5; ++i)
    o.push_back("<< /Type /Page /Parent 3 0 R /Resources 9 0 R /Contents " + std::to_string(11 + i) + " 0 R >>");
  o.push_back("<< /Font << /F1 10 0 R >> >>");
  o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 5; ++i)
    o.push_back(pagefixture::Stream("", "BT /F1 20 Tf 50 300 Td (Page number " + std::to_string(i + 1) + ") Tj ET"));
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "in.pdf", pagefixture::MakePdf(o));

  Doc source(testsupport::ReadFile(dir / "in.pdf"));
  Doc target(Template());
  target.tree->DeletePage(1);
  target.tree->InsertPages(0, source.tree.get(), 2, 2, 2);
  source.tree->OldObjNumberMappingList().Clear();
  Save(target, dir / "out.pdf");

  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "out.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "out.pdf")), "2\n");
  EXPECT_EQ(Text(dir / "out.pdf", 1, 2), Text(dir / "in.pdf", 2, 3));
  EXPECT_NE(Text(dir / "out.pdf", 1, 2).find("Page number 3"), std::string::npos);
  const std::string boxes = qpdfjudge::Capture("timeout 20 pdfinfo -box -f 1 -l 2 " + Quote(dir / "out.pdf"));
  EXPECT_NE(boxes.find("Page    2 CropBox:       0.00     0.00   300.00   400.00"), std::string::npos) << boxes;
}

// One page holding a text field of that name (a literal string), under a
// form when withForm.
std::string FieldDocument(const std::string& name, bool withForm) {
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R " + std::string(withForm ? "/AcroForm << /Fields [4 0 R] >>" : "") + " >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
       "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 150 40] /T (" + name + ") /V (x) >>"});
}

TEST(PageCopySave, MergedFieldNamesAreUniqueInQpdfsView) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc target(FieldDocument("Name", true));
  for (const char* name : {"Name", "Name", "name"}) {
    Doc source(FieldDocument(name, true));
    target.tree->InsertPages(target.tree->Count(), source.tree.get(), 1, 1, 2);
  }
  Save(target, dir / "merged.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "merged.pdf") + " >/dev/null"), 0);
  const std::string names = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " +
                                               Quote(dir / "merged.pdf") + " | grep '\"fullname\"'");
  EXPECT_EQ(names,
            "        \"fullname\": \"Name\",\n        \"fullname\": \"Name_1\",\n"
            "        \"fullname\": \"Name_2\",\n        \"fullname\": \"name_3\",\n")
      << names;

  // A target without a form gets one that asks for no appearances.
  Doc bare(Template());
  bare.tree->DeletePage(1);
  Doc source(FieldDocument("Name", false));
  bare.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  Save(bare, dir / "bare.pdf");
  const std::string form =
      qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " + Quote(dir / "bare.pdf"));
  EXPECT_NE(form.find("\"needappearances\": false"), std::string::npos) << form;
  EXPECT_NE(form.find("\"fullname\": \"Name\""), std::string::npos) << form;
}

// The RGB pixels of page `page` at 72 dpi: width, height and samples.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  // "r", "b" or "w" for the pixel at x, y counted from the top left.
  char At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    const auto r = static_cast<uint8_t>(rgb[i]), b = static_cast<uint8_t>(rgb[i + 2]);
    if (r > 200 && b < 50) return 'r';
    if (b > 200 && r < 50) return 'b';
    return r > 200 && b > 200 ? 'w' : '?';
  }
};

Raster Render(const fs::path& pdf, int page) {
  const fs::path stem = pdf.parent_path() / ("page" + std::to_string(page));
  testsupport::RunTool("timeout 30 pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " " + Quote(pdf) + " " + Quote(stem));
  Raster r;
  const std::string ppm = testsupport::ReadFile(stem.string() + ".ppm");
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3) return r;
  r.rgb = ppm.substr(static_cast<size_t>(used) + 1);
  return r;
}

// Page 1 draws a blue square at 10..60, page 2 a red one at 20..70; page 1
// is `toWidth` points wide, page 2 612; both 792 high.
std::string TwoSquares(int toWidth) {
  return pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(toWidth) + " 792] /Contents 5 0 R >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
       pagefixture::Stream("", "0 0 1 rg 10 10 50 50 re f"), pagefixture::Stream("", "1 0 0 rg 20 20 50 50 re f")});
}

TEST(PageStitchSave, SideBySideDrawsTheSecondPage612PointsToTheRight) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc d(TwoSquares(612));
  d.tree->StitchPagesSideBySide(1, 2);
  Save(d, dir / "side.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "side.pdf") + " >/dev/null"), 0);
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "side.pdf")), "2\n");
  const Raster r = Render(dir / "side.pdf", 1);
  ASSERT_EQ(r.width, 1224);
  ASSERT_EQ(r.height, 792);
  const int y = 792 - 40;  // 40 points up from the bottom
  EXPECT_EQ(r.At(15, y), 'b');
  EXPECT_EQ(r.At(65, y), 'w');
  EXPECT_EQ(r.At(612 + 15, y), 'w');
  EXPECT_EQ(r.At(612 + 25, y), 'r');
  EXPECT_EQ(r.At(612 + 65, y), 'r');
  EXPECT_EQ(r.At(612 + 75, y), 'w');
}

TEST(PageStitchSave, OverlayWidensTheNarrowPageAndPaintsTheFromPageLast) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir();
  Doc d(TwoSquares(400));
  d.tree->StitchPages(1, 2);
  Save(d, dir / "over.pdf");
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "over.pdf") + " >/dev/null"), 0);
  const Raster r = Render(dir / "over.pdf", 1);
  ASSERT_EQ(r.width, 612);
  const int y = 792 - 40;
  EXPECT_EQ(r.At(15, y), 'b');
  EXPECT_EQ(r.At(40, y), 'r');  // both squares: the from-page's on top
  EXPECT_EQ(r.At(65, y), 'r');
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(dir / "over.pdf")), "2\n");
}

}  // namespace
