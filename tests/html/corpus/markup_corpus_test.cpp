// The CSS 2.1 tests of the shared corpus through the HTML to PDF road of
// bench/convert_document, one confined run each: a PDF qpdf accepts, or one
// line naming the file with its message; never a crash, a hang, a sanitizer
// report or a file left half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusMarkup() {
  std::vector<fs::path> files;
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty() || !fs::is_directory(corpus / "html-css21")) return files;
  for (const auto& e : fs::recursive_directory_iterator(corpus / "html-css21")) {
    if (!e.is_regular_file() || e.path().extension() != ".htm") continue;
    if (e.path().parent_path().filename() == "support") continue;
    files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  // Named cases: comments, references and declared character sets.
  return testsupport::CorpusRun(files, {"sgml-comments-001.htm", "escapes-000.htm", "escapes-001.htm",
                                        "character-encoding-031.htm", "character-encoding-032.htm"});
}

TEST(HtmlMarkupCorpus, EveryTestConvertsOrSaysWhy) {
  const std::vector<fs::path> files = CorpusMarkup();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  int converted = 0, failed = 0, n = 0;
  for (const fs::path& file : files) {
    const fs::path dir = testsupport::MakeTempDir("css21-" + std::to_string(n++));
    const fs::path pdf = dir / (file.stem().string() + ".pdf");
    // Many names begin with "-": "--" keeps them from being read as options.
    const testsupport::ConfinedRun run =
        testsupport::RunConfined({tool.string(), "--out", dir.string(), "--", file.string()}, 30, dir);
    EXPECT_NE(run.run.code, 124) << file << ": no result in 30 s";
    EXPECT_TRUE(run.run.code == 0 || run.run.code == 1) << file << " ended with " << run.run.code << run.run.out;
    EXPECT_FALSE(run.sanitizerReport) << file << run.run.out;
    EXPECT_FALSE(run.OpenedInternetSocket()) << file;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().extension(), ".partial") << file << ": half-written " << e.path();
    if (run.run.code == 0) {
      ++converted;
      EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0) << file;
    } else if (run.run.code == 1) {
      ++failed;
      EXPECT_FALSE(fs::exists(pdf)) << file;
      // One line on standard error: the file and its message.
      const std::string prefix = file.string() + ": ";
      const size_t at = run.run.out.find(prefix);
      EXPECT_NE(at, std::string::npos) << run.run.out;
      std::printf("%s", run.run.out.c_str());
    }
    fs::remove_all(dir);
  }
  std::printf("css21 files %zu: converted %d, failed %d\n", files.size(), converted, failed);
}

}  // namespace
