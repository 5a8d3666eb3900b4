// The content writer on existing files: the drawing of the made-page test on
// the rotated pages of the corpus lands where it does on made pages, and a
// text and a rectangle added to page 1 of every file that qpdf checks clean
// survive a full save with the page's own text still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/content/drawing_fixture.h"
#include "tests/pdf/content/writer_fixture.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace drawingfixture;
using qpdfjudge::Capture;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

struct Opened {
  TgtPDDocument doc{std::make_unique<TgtPDBaseDoc>()};
  std::unique_ptr<TgtPDPageTree> tree;
  explicit Opened(const fs::path& in) {
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(in.string()), "");
    tree = std::make_unique<TgtPDPageTree>(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  }
  void Save(const fs::path& out) {
    tree->Update();
    doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
    doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
  }
};

TEST(ContentWriterCorpus, DrawingOnRotatedPagesLandsInPlace) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("rotated");
  struct Case {
    const char* file;
    int page;
  };
  for (const Case c : {Case{"rotated.pdf", 1}, Case{"rotated.pdf", 2}, Case{"rotated.pdf", 3}, Case{"rotated.pdf", 4},
                       Case{"inherited-rotate.pdf", 1}}) {
    const fs::path in = corpus / "pdf-qpdf" / c.file;
    Opened o(in);
    TgtPDPage* page = o.tree->GetPage(c.page);
    ASSERT_TRUE(page) << c.file;
    const int rotate = page->Rotate();
    const double h = (rotate == 90 || rotate == 270) ? page->GetPageWidth() : page->GetPageHeight();
    auto cs = writerfixture::Attach(o.doc, *page);
    Draw(*cs);
    const fs::path out = dir / (std::string(c.file) + std::to_string(c.page) + ".pdf");
    o.Save(out);
    const std::string where = std::string(c.file) + " page " + std::to_string(c.page) + " /Rotate " +
                              std::to_string(rotate);
    EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Quote(out)), 0) << where;
    const testsupport::PageRaster before = testsupport::RenderPage(in, c.page);
    const testsupport::PageRaster after = testsupport::RenderPage(out, c.page);
    ASSERT_GT(after.width, 0) << where;
    const Expected e;
    for (const Box& b : {e.solid, e.dashed, e.faded, e.hello, e.angled, e.clipped, e.unicode, e.second})
      EXPECT_TRUE(ChangedIn(before, after, h, b)) << where << " box at " << b.left << "," << b.bottom;
    EXPECT_TRUE(InkIn(after, h, e.solid, 0xFF0000)) << where;
  }
}

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

// The message of the first fault, or empty.
// Where poppler and mutool read a file differently (a damaged incremental
// update, a page listed twice in its tree), only what both see counts.
std::string MutoolText(const fs::path& f) {
  return testsupport::RunProgram({"mutool", "draw", "-F", "txt", "-o", "-", f.string(), "1"}, 30).out;
}

std::string MarkFirstPage(const fs::path& in, const fs::path& out) {
  bool tiny = false;
  const std::string original =
      testsupport::RunJudgeOnce({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", in.string(), "-"}, in, 30).out;
  try {
    Opened o(in);
    TgtPDPage* page = o.tree->GetPage(1);
    if (!page) return {};
    auto cs = writerfixture::Attach(o.doc, *page);
    // A standard font: nothing to embed, so the run over every file stays
    // quick; the embedded fonts are judged on the made pages.
    TgtFont font("Helvetica", 10, {}, graphics::clRed);
    const bool turned = page->Rotate() == 90 || page->Rotate() == 270;
    const double top = turned ? page->GetPageWidth() : page->GetPageHeight();
    const double wide = turned ? page->GetPageHeight() : page->GetPageWidth();
    tiny = top < 30 || wide < 100;
    cs->TextOut(u"QuirelleMark", font, 4, top - 4, wmHorizontal, 0);
    cs->SetPenColor(255, 0, 0);
    cs->Rectangle(2, top - 2, 90, top - 18);
    cs->StrokePath();
    o.Save(out);
  } catch (const std::exception& e) {
    return std::string("raised ") + e.what();
  }
  if (testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code != 0) return "qpdf --check fails";
  const std::string text =
      testsupport::RunProgram({"pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", out.string(), "-"}, 30).out;
  if (tiny) return {};  // no room to show the mark
  if (text.find("QuirelleMark") == std::string::npos && MutoolText(out).find("QuirelleMark") == std::string::npos)
    return "mark not extracted";
  const std::set<std::string> now = Words(text);
  std::optional<std::set<std::string>> mutoolWords;  // read once, only when poppler misses a word
  for (const std::string& w : Words(original)) {
    if (now.count(w)) continue;
    if (!mutoolWords) mutoolWords = Words(MutoolText(in));
    if (mutoolWords->count(w)) return "earlier word lost: " + w;
  }
  return {};
}

TEST(ContentWriterCorpus, MarkOnFirstPageOfEveryCleanFile) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("mark");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int marked = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const auto [check, code] = testsupport::QpdfCheckOnce(f);
      if (check.find("File is not encrypted") == std::string::npos || code != 0) continue;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const std::string verdict = MarkFirstPage(f, out);
      fs::remove(out);
      std::lock_guard<std::mutex> lock(m);
      ++marked;
      if (!verdict.empty())
        failures.push_back(f.parent_path().filename().string() + "/" + f.filename().string() + ": " + verdict);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files marked\n", marked);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
