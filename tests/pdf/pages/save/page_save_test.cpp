// Edited page trees saved through the document and judged by qpdf and
// pdfinfo: creation, deletion and moves give a flat, checked tree; rotation
// and crop box reach pdfinfo and leave the other pages as they were.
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

std::string PdfinfoBoxes(const fs::path& file, int first, int last) {
  return qpdfjudge::Capture("timeout 20 pdfinfo -box -f " + std::to_string(first) + " -l " + std::to_string(last) +
                            " " + Quote(file) + " 2>/dev/null | grep '^Page '");
}

bool Tools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 && testsupport::RunTool("timeout 20 pdfinfo -v") == 0;
}

// Root 2 holds node 3 (pages 4, 5, with /Resources and page 4 named twice)
// and page 6; the media box stands only on the root's parent-to-be: node 3.
std::vector<std::string> Nested() {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 4 /MediaBox [0 0 400 500] >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 4 0 R] /Count 3 /Rotate 180"
          " /Resources << /Font << /F1 7 0 R >> >> >>",
          "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>",
          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 300] >>",
          "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          pagefixture::Stream("", "BT /F1 12 Tf 10 10 Td (Hi) Tj ET")};
}

TEST(PageSave, EditedTreeSavesFlatAndChecked) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or pdfinfo";
  Doc d(Nested());
  TgtPDPageTree& tree = *d.tree;
  ASSERT_EQ(tree.Count(), 3);
  ASSERT_NE(tree.CreatePage(4, TgtPDRect(0, 0, 200, 100)), nullptr);  // appended
  ASSERT_NE(tree.CreatePage(1, TgtPDRect(0, 0, 100, 200)), nullptr);  // first
  tree.DeletePage(3);  // object 5
  tree.MovePage(0, 4);  // the appended page to the front
  const fs::path out = testsupport::MakeTempDir() / "edited.pdf";

  Save(d, out);

  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(out)), 0);
  EXPECT_NE(qpdfjudge::Capture("timeout 20 pdfinfo " + Quote(out)).find("Pages:           4"), std::string::npos);
  // Sizes and rotation as before the save: node 3's rotation went with its
  // pages into the flat tree.
  EXPECT_EQ(qpdfjudge::Capture("timeout 20 pdfinfo -f 1 -l 4 " + Quote(out) + " | grep -E '^Page.*(size|rot)'"),
            "Page    1 size:  200 x 100 pts\nPage    1 rot:   0\n"
            "Page    2 size:  100 x 200 pts\nPage    2 rot:   0\n"
            "Page    3 size:  400 x 500 pts\nPage    3 rot:   180\n"
            "Page    4 size:  400 x 500 pts\nPage    4 rot:   0\n");

  // Read back: /Kids names the pages directly and each /Parent the root.
  Doc back(testsupport::ReadFile(out));
  TgtPDDictionary* root = static_cast<TgtPDDictionary*>(back.doc.BaseDoc()->GetDocRoot()->LookUp("Pages"));
  auto* kids = static_cast<TgtPDArray*>(root->LookUp("Kids"));
  ASSERT_EQ(kids->GetLength(), 4);
  for (int32_t i = 0; i < kids->GetLength(); ++i) {
    auto* page = static_cast<TgtPDDictionary*>(kids->Get(i));
    EXPECT_TRUE(page->IsDict("Page"));
    const TgtPDBaseObject* parent = page->LookupRefObj("Parent");
    ASSERT_TRUE(parent && parent->IsIndirectRef());
    EXPECT_EQ(parent->GetObjNumber(), root->GetObjNumber());
  }
}

// Pages written directly in /Kids, one of them under a node that is itself
// direct: every page the walk finds is saved, in full and as an update.
TEST(PageSave, PagesWrittenDirectlyInKidsAreAllSaved) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or pdfinfo";
  const auto page = [](const char* text) {
    return "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::string(text) + " >>";
  };
  const std::string source = pagefixture::MakePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Count 3 /MediaBox [0 0 200 200] /Kids [" + page("4 0 R") +
           " << /Type /Pages /Parent 2 0 R /Count 1 /Kids [" + page("5 0 R") + "] >> " + page("6 0 R") + "] >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       pagefixture::Stream("", "BT /F1 12 Tf 10 10 Td (One) Tj ET"),
       pagefixture::Stream("", "BT /F1 12 Tf 10 10 Td (Two) Tj ET"),
       pagefixture::Stream("", "BT /F1 12 Tf 10 10 Td (Three) Tj ET")});
  const fs::path dir = testsupport::MakeTempDir();
  const auto judge = [&](const fs::path& out) {
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(out) + " >/dev/null 2>&1"), 0) << out;
    EXPECT_EQ(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Quote(out)), "3\n") << out;
    EXPECT_EQ(qpdfjudge::Capture("timeout 20 pdftotext -q " + Quote(out) + " -"), "One\n\n\fTwo\n\n\fThree\n\n\f")
        << out;
  };
  {
    Doc d(source);
    ASSERT_EQ(d.tree->Count(), 3);
    Save(d, dir / "full.pdf");
    judge(dir / "full.pdf");
  }
  {
    Doc d(source);
    ASSERT_EQ(d.tree->Count(), 3);
    d.doc.BaseDoc()->SetSaveOptions("", true, false, false, false, false, false, false, false);
    d.doc.BaseDoc()->SaveDocument(rtl::FromUtf8((dir / "update.pdf").string()));
    EXPECT_EQ(testsupport::ReadFile(dir / "update.pdf").compare(0, source.size(), source), 0);
    judge(dir / "update.pdf");
  }
}

TEST(PageSave, RotationAndCropOfOnePageReachPdfinfo) {
  if (!Tools()) GTEST_SKIP() << "no qpdf or pdfinfo";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>"};
  for (int i = 0; i < 3; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /Rotate 0 >>");
  const std::string bytes = pagefixture::MakePdf(objects);
  const fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "in.pdf", bytes);
  Doc d(bytes);
  TgtPDPage* page = d.tree->GetPage(2);
  page->SetRotate(90);
  page->SetCropBox(50, 60, 300, 400);
  Save(d, dir / "out.pdf");

  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quote(dir / "out.pdf")), 0);
  const std::string two = PdfinfoBoxes(dir / "out.pdf", 2, 2);
  EXPECT_NE(two.find("Page    2 rot:   90"), std::string::npos) << two;
  EXPECT_NE(two.find("Page    2 CropBox:      50.00    60.00   300.00   400.00"), std::string::npos) << two;
  EXPECT_EQ(PdfinfoBoxes(dir / "out.pdf", 1, 1), PdfinfoBoxes(dir / "in.pdf", 1, 1));
  EXPECT_EQ(PdfinfoBoxes(dir / "out.pdf", 3, 3), PdfinfoBoxes(dir / "in.pdf", 3, 3));
}

}  // namespace
