// Every plain-text file of the shared corpus through the text road of the
// HTML viewer: a PDF each whose text holds the file's words in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"
#include "tests/support/textdiff.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusTexts() {
  std::vector<fs::path> files;
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) return files;
  for (const auto& e : fs::recursive_directory_iterator(corpus))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(HtmlTextCorpus, EveryTextFileConverts) {
  const std::vector<fs::path> files = CorpusTexts();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  std::vector<double> recalls;
  int n = 0;
  for (const fs::path& file : files) {
    // A folder of its own: the corpus has several files named LICENSE.txt.
    const fs::path dir = testsupport::MakeTempDir("corpus" + std::to_string(n++));
    const fs::path pdf = dir / (file.stem().string() + ".pdf");
    const testsupport::ConfinedRun run =
        testsupport::RunConfined({tool.string(), "--html-text", "--out", dir.string(), file.string()}, 300, dir);
    EXPECT_EQ(run.run.code, 0) << file << run.run.out;
    EXPECT_FALSE(run.OpenedInternetSocket()) << file;
    EXPECT_FALSE(run.sanitizerReport) << file << run.run.out;
    if (run.run.code != 0) continue;
    const std::string ours = testsupport::RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}, 60).out;
    const std::string theirs = testsupport::ReadFile(file);
    const testsupport::TextScore chars = testsupport::ScoreText(ours, theirs);
    EXPECT_GE(chars.order, 0.97) << file;
    const double recall = testsupport::ScoreWords(ours, theirs).recall;
    recalls.push_back(recall);
    std::printf("%s: word recall %.4f, order %.4f\n", file.string().c_str(), recall, chars.order);
  }
  ASSERT_FALSE(recalls.empty());
  std::sort(recalls.begin(), recalls.end());
  const double median = recalls[recalls.size() / 2];
  std::printf("files converted %zu of %zu, median word recall %.4f\n", recalls.size(), files.size(), median);
  EXPECT_GE(median, 0.97);
}

}  // namespace
