// The HTML and CSS tests of the shared corpus (html-css21) through
// bench/convert_document, one confined process each: a PDF that qpdf
// accepts, or one line naming the failure; never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Style sheet and selector tests that always take part.
bool Named(const std::string& name) {
  for (const char* prefix : {"class-selector-", "id-selector-", "first-child-selector-", "c21-pseud-link-",
                             "display-none-", "at-import-009", "character-encoding-003"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(HtmlCssCorpus, EveryPageConvertsOrFailsInOneLine) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty() || !fs::exists(corpus / "html-css21")) GTEST_SKIP() << "no corpus";
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  std::vector<fs::path> all;
  std::vector<std::string> named;
  // The tests, in the top folder and the ones that group them; support/
  // holds what they link to.
  for (const auto& e : fs::recursive_directory_iterator(corpus / "html-css21"))
    if (e.is_regular_file() && e.path().extension() == ".htm" &&
        e.path().parent_path().filename() != "support") {
      all.push_back(e.path());
      if (Named(e.path().filename().string())) named.push_back(e.path().filename().string());
    }
  std::sort(all.begin(), all.end());
  const std::vector<fs::path> files = testsupport::CorpusRun(all, named);
  const fs::path dir = testsupport::MakeTempDir("css-corpus");
  int converted = 0, failed = 0;
  for (const fs::path& file : files) {
    const testsupport::ConfinedRun run =
        testsupport::RunConfined({tool.string(), "--out", dir.string(), "--", file.string()}, 120, dir);
    EXPECT_FALSE(run.OpenedInternetSocket()) << file;
    EXPECT_FALSE(run.sanitizerReport) << file << run.run.out;
    const fs::path pdf = dir / (file.stem().string() + ".pdf");
    if (run.run.code == 0) {
      EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 60).code, 0) << file;
      ++converted;
    } else {
      // A failure is reported, in one line, by a process that ended itself.
      EXPECT_EQ(run.run.code, 1) << file << run.run.out;
      const std::string& out = run.run.out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << file << out;
      ++failed;
    }
    std::error_code ignored;
    fs::remove(pdf, ignored);
  }
  std::printf("html-css21: %d converted, %d failed of %zu\n", converted, failed, files.size());
}

}  // namespace
