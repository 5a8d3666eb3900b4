// Page text of the corpus against pdftotext.
// - Without layout, on the named files, our lines hold pdftotext's
//   characters (NFKC, white space removed, as a multiset) on every page.
// - With layout, every file of pdf-pdfjs and pdf-qpdf goes once through
//   bench/extract_text (no crash, no page over 10 s of processor time, damaged
//   files included);
//   its text is then scored against `pdftotext -layout` on the pages where
//   pdftotext finds 20 or more characters and that have no /Annots (the
//   extraction draws no annotations): the share of pages at 98 % and the
//   recall over all characters must reach the bars (mutool draw -F txt
//   scores 91.7 % / 99.6 % of pages and 94.8 % / 99.96 % of characters on
//   the same pages); every page below 98 % is listed with its reason; on
//   tracemonkey.pdf (two columns) every page keeps pdftotext's reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/content/search_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/wide_strings.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/textdiff.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::ScoreText;
using testsupport::SplitPages;

const TgtInstalledFontMap& Fonts() {
  static const TgtInstalledFontMap map = InstalledFontMap();
  return map;
}

// Runs f(i) for i below n on every core.
template <typename F>
void Parallel(size_t n, F f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < n;) f(i);
    });
  for (auto& t : pool) t.join();
}

// ---- without layout: the named files ------------------------------------------------

std::vector<std::string> NoLayoutPages(const fs::path& file) {
  std::vector<std::string> pages;
  TgtPDDocument doc;
  doc.LoadDocument(rtl::FromUtf8(file.string()));
  for (int64_t n = 1; n <= doc.PageCount(); ++n) {
    TgtWideStringList lines(true);
    TgtSearchDevice dev(&lines);
    dev.SetFontList(&Fonts());
    if (TgtPDPage* page = doc.GetPage(n)) page->Display(&dev, 72, 72, 0, true, false, false, false);
    std::string text;
    for (int32_t i = 0; i < lines.Count(); ++i) text += rtl::ToUtf8(lines.Get(i)) + "\n";
    pages.push_back(text);
  }
  return pages;
}

TEST(TextExportCorpus, NoLayoutLinesHoldPdftotextsCharacters) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  // Embedded Type 1, standard fonts, Type 3 (twice), CFF CID, plain pages;
  // Japanese and Chinese fonts without ToUnicode through predefined CMaps
  // (Shift-JIS, vertical Shift-JIS, GBK, JIS X 0208, Identity-H).
  const std::vector<fs::path> files = {
      corpus / "pdf-pdfjs/tracemonkey.pdf",  corpus / "pdf-pdfjs/basicapi.pdf",
      corpus / "pdf-pdfjs/issue918.pdf",     corpus / "pdf-pdfjs/bug1513120_reduced.pdf",
      corpus / "pdf-pdfjs/text_clip_cff_cid.pdf", corpus / "pdf-qpdf/11-pages.pdf",
      corpus / "pdf-pdfjs/90ms_rksj_h_sample.pdf", corpus / "pdf-pdfjs/issue11555.pdf",
      corpus / "pdf-pdfjs/issue13343.pdf",   corpus / "pdf-pdfjs/issue2128r.pdf",
      corpus / "pdf-pdfjs/noembed-jis7.pdf", corpus / "pdf-pdfjs/noembed-identity.pdf"};
  std::mutex lock;
  std::vector<std::string> failures;
  Parallel(files.size(), [&](size_t k) {
    const fs::path& file = files[k];
    const testsupport::ProgramRun ref = testsupport::RunProgram({"pdftotext", "-enc", "UTF-8", file.string(), "-"}, 120);
    std::vector<std::string> ours;
    try {
      ours = NoLayoutPages(file);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> g(lock);
      failures.push_back(file.filename().string() + ": " + e.what());
      return;
    }
    const std::vector<std::string> theirs = SplitPages(ref.out);
    std::lock_guard<std::mutex> g(lock);
    if (ref.code != 0 || theirs.size() != ours.size()) {
      failures.push_back(file.filename().string() + ": " + std::to_string(ours.size()) + " pages, pdftotext " +
                         std::to_string(theirs.size()));
      return;
    }
    for (size_t p = 0; p < ours.size(); ++p) {
      const testsupport::TextScore s = ScoreText(ours[p], theirs[p], false);
      if (s.recall < 0.98)
        failures.push_back(file.filename().string() + " page " + std::to_string(p + 1) + ": recall " +
                           std::to_string(s.recall) + " (" + std::to_string(s.common) + " of " +
                           std::to_string(s.theirs) + ")");
    }
  });
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// ---- with layout: every file through the bench --------------------------------------------

// Pages (folder/file:page) below 98 % and why.
const std::map<std::string, const char*> kBelow = {
    {"pdf-qpdf/nontrivial-crypt-filter.pdf:1", "a crypt filter the document layer does not support: the file fails to open"},
};
// Held to more than the bars: the two-column paper to pdftotext's reading
// order, right-to-left text to its recall page by page.
const char* const kTwoColumns = "pdf-pdfjs/tracemonkey.pdf";
const char* const kRightToLeft = "pdf-pdfjs/ArabicCIDTrueType.pdf";

// The files named above, extracted in every run.
std::vector<std::string> NamedFiles() {
  std::vector<std::string> files = {kTwoColumns, kRightToLeft};
  for (const auto& [key, why] : kBelow) files.push_back(key);
  return files;
}

struct PageScore {
  std::string key;  // folder/file:page
  testsupport::TextScore score;
};

struct Folder {
  const char* name;
  double pageBar, charBar;  // share of pages at 98 %, recall over all characters
};

TEST(TextExportCorpus, LayoutTextThroughTheBench) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const fs::path bench = testsupport::BinaryDir() / "bench/extract_text/extract_text";
  ASSERT_TRUE(fs::exists(bench)) << bench << " is built with QUIRELLE_BENCH";
  const fs::path out = testsupport::MakeTempDir("text");
  const Folder folders[] = {{"pdf-pdfjs", 0.92, 0.95}, {"pdf-qpdf", 0.99, 0.999}};

  // The bench over every file, in groups run side by side; each file in a
  // child of its own.
  std::vector<std::vector<std::string>> groups;
  std::map<std::string, fs::path> texts;  // folder/file -> our text file
  std::vector<fs::path> all;
  for (const Folder& f : folders) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus / f.name))
      if (e.path().extension() == ".pdf" || e.path().extension() == ".PDF") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    files = testsupport::CorpusRun(std::move(files), NamedFiles());
    const size_t n = 8;
    for (size_t g = 0; g < n; ++g) {
      std::vector<std::string> argv = {bench.string(), "--layout", "--out", (out / f.name).string()};
      for (size_t i = g; i < files.size(); i += n) argv.push_back(files[i].string());
      if (argv.size() > 4) groups.push_back(argv);
    }
    for (const fs::path& p : files) {
      texts[std::string(f.name) + "/" + p.filename().string()] = out / f.name / (p.stem().string() + ".txt");
      all.push_back(p);
    }
  }
  std::vector<testsupport::ProgramRun> runs(groups.size());
  Parallel(groups.size(), [&](size_t g) { runs[g] = testsupport::RunProgram(groups[g], 1500); });
  for (const auto& r : runs) {
    EXPECT_NE(r.code, 2) << "a child crashed:\n" << r.out;
    EXPECT_NE(r.code, 124) << "the bench ran out of time";
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.find(": crashed"), std::string::npos) << line;
      const size_t at = line.find("slowest page ");
      if (at != std::string::npos) EXPECT_LE(std::atof(line.c_str() + at + 13), 10.0) << line;
    }
  }

  // pdftotext -layout once per file; our text, page by page, where it counts.
  std::mutex lock;
  std::vector<PageScore> scores;
  Parallel(all.size(), [&](size_t k) {
    const fs::path& file = all[k];
    const std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
    // Asked as the extraction corpus run asks it: one pdftotext per file
    // answers both.
    const testsupport::ProgramRun ref =
        testsupport::RunJudgeOnce({"pdftotext", "-layout", "-enc", "UTF-8", file.string(), "-"}, file, 120);
    if (ref.code != 0) return;
    const std::vector<std::string> theirs = SplitPages(ref.out);
    std::string ourText;
    if (fs::exists(texts[key])) ourText = testsupport::ReadFile(texts[key]);
    const std::vector<std::string> ours = SplitPages(ourText);
    std::vector<bool> annots;
    try {
      TgtPDDocument doc;
      doc.LoadDocument(rtl::FromUtf8(file.string()));
      for (int64_t n = 1; n <= doc.PageCount(); ++n) {
        TgtPDPage* page = doc.GetPage(n);
        const auto* d = page && page->BaseObject() && page->BaseObject()->IsDict()
                            ? static_cast<const TgtPDDictionary*>(page->BaseObject())
                            : nullptr;
        annots.push_back(d && d->LookUp("Annots"));
      }
    } catch (const std::exception&) {
    }
    const bool orderToo = key == kTwoColumns;
    for (size_t p = 0; p < theirs.size(); ++p) {
      if (p < annots.size() && annots[p]) continue;
      if (testsupport::NormalizeForDiff(theirs[p]).size() < 20) continue;
      PageScore s{key + ":" + std::to_string(p + 1), ScoreText(p < ours.size() ? ours[p] : "", theirs[p], orderToo)};
      std::lock_guard<std::mutex> g(lock);
      scores.push_back(s);
    }
  });
  std::sort(scores.begin(), scores.end(), [](const PageScore& a, const PageScore& b) { return a.key < b.key; });

  std::set<std::string> below;
  for (const Folder& f : folders) {
    size_t pages = 0, good = 0, common = 0, chars = 0;
    for (const PageScore& s : scores) {
      if (s.key.rfind(std::string(f.name) + "/", 0) != 0) continue;
      ++pages;
      common += s.score.common, chars += s.score.theirs;
      if (s.score.recall >= 0.98) {
        ++good;
      } else {
        below.insert(s.key);
        EXPECT_TRUE(kBelow.count(s.key)) << s.key << " recall " << s.score.recall << " is not listed";
      }
    }
    const double pageShare = pages ? static_cast<double>(good) / pages : 1;
    const double charShare = chars ? static_cast<double>(common) / chars : 1;
    std::printf("%s: %zu pages, %.1f %% at 98 %%, recall %.3f %% of %zu characters\n", f.name, pages,
                pageShare * 100, charShare * 100, chars);
    // Shares of the whole corpus: a sample of a few pages per folder, the
    // listed ones among them, says little about them.
    if (testsupport::WholeCorpus()) {
      EXPECT_GE(pageShare, f.pageBar) << f.name;
      EXPECT_GE(charShare, f.charBar) << f.name;
    }
  }
  for (const auto& [key, why] : kBelow) EXPECT_TRUE(below.count(key)) << key << " is listed but passes now";

  // Reading order on the two-column paper; right-to-left text by recall
  // only (pdftotext puts it in logical order, we keep the visual one).
  for (const PageScore& s : scores) {
    if (s.key.rfind(std::string(kTwoColumns) + ":", 0) == 0) EXPECT_GE(s.score.order, 0.90) << s.key;
    if (s.key.rfind(std::string(kRightToLeft) + ":", 0) == 0) EXPECT_GE(s.score.recall, 0.98) << s.key;
  }
}

}  // namespace
