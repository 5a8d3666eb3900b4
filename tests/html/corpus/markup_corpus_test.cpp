// The CSS 2.1 tests of the shared corpus through the HTML to PDF road of
// bench/convert_document, one confined run each: a PDF qpdf accepts, or one
// line naming the file with its message; never a crash, a hang, a sanitizer
// report or a file left half-written. One run serves the markup and the
// style-sheet checks: each file is converted once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Tests that always take part: comments, references and declared character
// sets, the style-sheet and selector tests, the box tests (margins,
// floats, list markers, border styles, positioning, stacking) and the table
// tests.
bool Named(const std::string& name) {
  for (const char* whole : {"sgml-comments-001.htm", "escapes-000.htm", "escapes-001.htm",
                            "character-encoding-031.htm", "character-encoding-032.htm"})
    if (name == whole) return true;
  for (const char* prefix : {"class-selector-", "id-selector-", "first-child-selector-", "c21-pseud-link-",
                             "display-none-", "at-import-009", "character-encoding-003"})
    if (name.rfind(prefix, 0) == 0) return true;
  // Files the collection marks as failing there start with dashes.
  const std::string bare = name.substr(std::min(name.find_first_not_of('-'), name.size()));
  for (const char* prefix : {"margin-collapse-", "floats-", "list-style-type-", "position-relative-", "z-index-",
                             "table-", "border-conflict-"})
    if (bare.rfind(prefix, 0) == 0) return true;
  return bare.rfind("border-", 0) == 0 && bare.find("-style-") != std::string::npos;
}

std::vector<fs::path> CorpusMarkup() {
  std::vector<fs::path> files;
  std::vector<std::string> named;
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty() || !fs::is_directory(corpus / "html-css21")) return files;
  // The tests, in the top folder and the ones that group them; support/
  // holds what they link to.
  for (const auto& e : fs::recursive_directory_iterator(corpus / "html-css21")) {
    if (!e.is_regular_file() || e.path().extension() != ".htm") continue;
    if (e.path().parent_path().filename() == "support") continue;
    files.push_back(e.path());
    if (Named(e.path().filename().string())) named.push_back(e.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return testsupport::CorpusRun(files, named);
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
      EXPECT_EQ(std::count(run.run.out.begin(), run.run.out.end(), '\n'), 1) << file << run.run.out;
      std::printf("%s", run.run.out.c_str());
    }
    fs::remove_all(dir);
  }
  std::printf("css21 files %zu: converted %d, failed %d\n", files.size(), converted, failed);
}

}  // namespace
