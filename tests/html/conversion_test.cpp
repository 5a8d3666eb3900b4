// End to end: a text file converted by bench/convert_document in a confined
// process, judged by qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <sstream>

#include "html/viewer.h"
#include "platform/rtl/unicode.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

TEST(HtmlConversion, AThreeThousandLineTextBecomesAPdfWithEveryLineInOrder) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("e2e");
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += "row " + std::to_string(i) + " of the text\n";
  testsupport::WriteFile(dir / "lines.txt", text);
  const fs::path pdf = dir / "lines.pdf";

  const testsupport::ConfinedRun run = testsupport::RunConfined(
      {tool.string(), "--html-text", "--out", dir.string(), (dir / "lines.txt").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_TRUE(run.traced);
  EXPECT_FALSE(run.OpenedInternetSocket()) << run.trace;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;

  EXPECT_EQ(RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0);
  // As many pages as the viewer makes metafiles at the engine's default
  // page (A4 without margins: 794 x 1123 pixels).
  html::RARIDAzuvav viewer;
  viewer.LoadTextFile(rtl::FromUtf8((dir / "lines.txt").string()));
  const auto pages = viewer.MakePagedMetaFiles(viewer.FullDisplaySize(794).cx, 1123);
  ASSERT_TRUE(pages);
  const std::string info = RunProgram({"pdfinfo", pdf.string()}, 60).out;
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages->size()) + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.27"), std::string::npos) << info;  // A4

  std::istringstream extracted(RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}, 60).out);
  std::string line;
  int next = 1;
  while (std::getline(extracted, line)) {
    if (line.empty() || line == "\f") continue;
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    ASSERT_EQ(line, "row " + std::to_string(next) + " of the text");
    ++next;
  }
  EXPECT_EQ(next, 3001);
}

}  // namespace
