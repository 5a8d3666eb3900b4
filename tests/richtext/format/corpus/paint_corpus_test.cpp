// Corpus RTF files through the whole road: loaded (in part when the reader
// stops with an error), formatted at 624 px, painted in print mode into
// Letter pages of the PDF engine; every file gives a PDF that qpdf accepts
// and whose text pdftotext finds, within a time limit per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/format/paint_road.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

namespace fs = std::filesystem;

TEST(PaintCorpus, EveryRtfBecomesACheckedPdf) {
  std::vector<fs::path> all;
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"}) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") all.push_back(e.path());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("paint_corpus");
  for (const fs::path& f : testsupport::CorpusRun(all, {"table_error_codes.rtf", "testTextConversion.rtf"})) {
    const auto t0 = std::chrono::steady_clock::now();
    test::FormattedRoot doc;
    doc.SetTextWidth(624);
    doc.LoadRTF(f.string());  // what was read before an error is painted too
    doc.Format(false);
    const fs::path pdf = dir / (f.stem().string() + ".pdf");
    const int pages = test::PaintToPdf(doc, pdf);
    EXPECT_GE(pages, 1) << f;
    EXPECT_EQ(testsupport::RunTool("qpdf --check " + pdf.string() + " >/dev/null 2>&1"), 0) << f;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0) << f;
    if (f.filename() == "table_error_codes.rtf") {
      ASSERT_EQ(testsupport::RunTool("pdftotext " + pdf.string() + " " + (dir / "t.txt").string()), 0);
      const std::string text = testsupport::ReadFile(dir / "t.txt");
      EXPECT_NE(text.find("PandocTemplateError"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace richtext
