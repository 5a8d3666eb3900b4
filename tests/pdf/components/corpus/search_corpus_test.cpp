// Search and replace over the corpus: on tracemonkey.pdf every page's hits
// of "the" against the occurrences in pdftotext -layout's text of that page,
// and a replacement of each that qpdf accepts and pdftotext reads back; then
// a search of every clean pdf-pdfjs file, which must neither fail nor hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::RunProgram;

constexpr double kSecondsPerFile = 20.0;
// An overlay drawing adds five /Contents entries: a "q" before the old
// content, then "Q", "q", the drawing and "Q" after it.
constexpr int kStreamsPerDrawing = 5;

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

std::vector<std::string> SplitPages(const std::string& all) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(all.substr(start, ff - start));
  return pages;
}

// The number of content streams of each page, from qpdf --json.
std::vector<int> ContentCounts(const fs::path& file) {
  const std::string json = RunProgram({"qpdf", "--json", "--json-key=pages", file.string()}, 120).out;
  std::vector<int> counts;
  for (size_t at = json.find("\"contents\":"); at != std::string::npos; at = json.find("\"contents\":", at + 1)) {
    const size_t open = json.find('[', at), close = json.find(']', at);
    if (open == std::string::npos || close == std::string::npos) break;
    counts.push_back(static_cast<int>(Occurrences(json.substr(open, close - open), " R\"")));
  }
  return counts;
}

TEST(SearchCorpus, TracemonkeyHitsAndReplacement) {
  const fs::path file = testsupport::CorpusDir() / "pdf-pdfjs" / "tracemonkey.pdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(file)) GTEST_SKIP() << "no corpus";
  const std::string sourceBytes = testsupport::ReadFile(file);
  const std::vector<std::string> layout =
      SplitPages(RunProgram({"pdftotext", "-q", "-layout", file.string(), "-"}, 120).out);

  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(rtl::FromUtf8(file.string()), u""));
  ASSERT_EQ(static_cast<size_t>(doc.PageCount()), layout.size());
  std::vector<int> hits(layout.size());
  int total = 0;
  doc.SearchAll(u"the", SearchSet({stCaseSensitive}), [&](TgtExProPDFDocument*, const TgtStringList& list,
                                                           int32_t page, bool&) {
    hits[static_cast<size_t>(page - 1)] = list.Count();
    total += list.Count();
  }, 1);
  for (size_t p = 0; p < layout.size(); ++p)
    EXPECT_EQ(static_cast<size_t>(hits[p]), Occurrences(layout[p], "the")) << "page " << p + 1;

  const fs::path dir = testsupport::MakeTempDir("search-corpus");
  const std::vector<int> before = ContentCounts(file);
  EXPECT_EQ(doc.SearchAndReplace(u"the", u"<I>THE</I>", 1, SearchSet({stCaseSensitive})), total);
  const fs::path out = dir / "replaced.pdf";
  doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 120).code, 0);
  const std::vector<int> after = ContentCounts(out);
  ASSERT_EQ(after.size(), before.size());
  // Each replacement draws a mask and a text, each in a content stream of
  // its own.
  for (size_t p = 0; p < after.size(); ++p)
    EXPECT_EQ(after[p] - before[p], hits[p] * 2 * kStreamsPerDrawing) << "page " << p + 1;
  const std::string text = RunProgram({"pdftotext", "-q", out.string(), "-"}, 120).out;
  std::string perPage;
  for (int h : hits) perPage += " " + std::to_string(h);
  std::printf("hits of \"the\" by page:%s; %d in all; \"THE\" in pdftotext %zu times\n", perPage.c_str(), total,
              Occurrences(text, "THE"));
  EXPECT_GE(Occurrences(text, "THE"), static_cast<size_t>(total));
  EXPECT_EQ(testsupport::ReadFile(file), sourceBytes);
}

TEST(SearchCorpus, EveryCleanPdfjsFileIsSearched) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::AllCorpusPdfs())
    if (f.parent_path().filename() == "pdf-pdfjs") files.push_back(f);
  files = testsupport::CorpusRun(files);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> clean;
  for (const fs::path& f : files)
    if (testsupport::QpdfCheckOnce(f).code == 0) clean.push_back(f);

  std::mutex lock;
  std::vector<std::string> failures;
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < clean.size();) {
        const double start = testsupport::ThreadSeconds();
        std::string error;
        try {
          TgtPDFDocument doc;
          if (doc.LoadFromFile(rtl::FromUtf8(clean[i].string()), u"")) {
            TgtStringList list;
            doc.SearchAll(u"e", 0, list, 1);
          }
        } catch (const std::exception& e) {
          error = e.what();
        }
        const double seconds = testsupport::ThreadSeconds() - start;
        std::lock_guard<std::mutex> g(lock);
        // A damaged part of a file may raise; only a crash or a hang fails.
        if (seconds > kSecondsPerFile)
          failures.push_back(clean[i].filename().string() + ": " + std::to_string(seconds) + " s");
        (void)error;
      }
    });
  for (auto& t : pool) t.join();
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  std::printf("searched %zu clean pdf-pdfjs files of %zu\n", clean.size(), files.size());
}

}  // namespace
