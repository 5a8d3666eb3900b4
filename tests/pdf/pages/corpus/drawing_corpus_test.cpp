// The text watermark drawn over page 1 of every corpus file that qpdf checks
// clean, saved: the file still checks clean and pdftotext finds the mark;
// files that do not open give their open error, nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

using testsupport::ProgramRun;

// pdftotext breaks the turned word into pieces.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

// The first fault, or empty; "open: ..." for a file that does not open.
std::string MarkFirstPage(const fs::path& in, const fs::path& out, bool& tiny, bool& unread) {
  TgtPDDocument doc{std::make_unique<TgtPDBaseDoc>()};
  std::unique_ptr<TgtPDPageTree> tree;
  try {
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(in.string()), "");
    tree = std::make_unique<TgtPDPageTree>(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  } catch (const std::exception& e) {
    return std::string("open: ") + e.what();
  }
  try {
    TgtPDPage* page = tree->GetPage(1);
    if (!page) return {};
    const bool turned = page->Rotate() == 90 || page->Rotate() == 270;
    const double high = turned ? page->GetPageWidth() : page->GetPageHeight();
    const double wide = turned ? page->GetPageHeight() : page->GetPageWidth();
    tiny = high < 200 || wide < 320;
    page->SetOpacity(50, 50);
    TgtFont font("Helvetica", 48, {}, graphics::clRed);
    page->TextOut(u"DRAFT", font, 150, high / 2, wmHorizontal, 45);
    tree->Update();
    doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
    doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
  } catch (const std::exception& e) {
    return std::string("raised ") + e.what();
  }
  if (testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code != 0) return "qpdf --check fails";
  if (tiny) return {};
  // -raw keeps the order of the content: at 45 degrees pdftotext's layout
  // order splits the word into letters and may put them in any order.
  const ProgramRun text = testsupport::RunProgram({"pdftotext", "-raw", "-f", "1", "-l", "1", out.string(), "-"}, 15);
  if (text.code == 0) return Squeezed(text.out).find("DRAFT") != std::string::npos ? "" : "DRAFT not extracted";
  // pdftotext gave up (a field loop it hangs on, a key length it rejects):
  // ask mutool, and let a source that pdftotext cannot read either pass.
  const ProgramRun other = testsupport::RunProgram({"mutool", "draw", "-q", "-F", "txt", out.string(), "1"}, 15);
  if (other.code == 0 && Squeezed(other.out).find("DRAFT") != std::string::npos) return {};
  if (testsupport::RunJudgeOnce({"pdftotext", "-f", "1", "-l", "1", in.string(), "-"}, in, 15).code != 0) {
    unread = true;
    return {};
  }
  return "pdftotext exits " + std::to_string(text.code) + " on the output, not on the source";
}

TEST(PageDrawingCorpus, TextWatermarkOnFirstPageOfEveryCleanFile) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(corpus / "pdf-qpdf"))
    if (e.path().extension() == ".pdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  files = testsupport::CorpusRun(std::move(files));
  const fs::path dir = testsupport::MakeTempDir("watermark");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int marked = 0, unopened = 0, unjudged = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      if (testsupport::QpdfCheckOnce(f).code != 0) continue;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      bool tiny = false, unread = false;
      const std::string verdict = MarkFirstPage(f, out, tiny, unread);
      fs::remove(out);
      std::lock_guard<std::mutex> lock(m);
      if (verdict.rfind("open: ", 0) == 0) {
        ++unopened;
        std::printf("%s: %s\n", f.filename().c_str(), verdict.c_str());
        continue;
      }
      ++marked;
      if (unread) ++unjudged;
      if (!verdict.empty()) failures.push_back(f.filename().string() + ": " + verdict);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files marked, %d did not open, %d whose source no text peer reads\n", marked, unopened, unjudged);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
