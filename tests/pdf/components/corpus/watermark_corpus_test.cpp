// The application's text mark on every page and a picture on page 1 of
// every unencrypted corpus file that qpdf checks clean, saved through the
// document component: the output checks clean, keeps its page count, and
// poppler reads page 1's mark with the page count (mutool where poppler
// gives up on the page's own content; pages too small for the text are
// only checked by qpdf). Each output is judged once: one qpdf --check and
// one pdftotext of page 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "pdf/components/pdf_document.h"
#include "pdf/components/watermark.h"
#include "pdf/pages/page.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;

// Pages too small for the mark's text to fit: only checked by qpdf.
bool Tiny(TgtPDFDocument& doc) {
  TgtPDPage* page = doc.PDDoc()->GetPage(1);
  if (!page) return true;
  const TgtPageSize size = page->GetPageSize();
  return std::min(size.Width, size.Height) < 100;
}

void DrawMarks(TgtPDFDocument& doc) {
  TgtTextWatermarkTemplate text;
  text.SetText(u"DRAFT <%PageNo%>/<%TotPage%>");
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(12);
  font.SetStyle(graphics::FontStyle::fsItalic);
  text.SetFont(font);
  text.SetStrokeColor(0xFF0000);
  text.SetOverlay(true);
  text.SetHorizPos(hpCenter);
  text.SetVertPos(vpMiddle);
  doc.InsertWatermark(text);
  graphics::Bitmap red(64, 32, graphics::pf24bit);
  red.Fill(graphics::clRed);
  TgtImageWatermarkTemplate image;
  image.SetImage(red);
  image.SetOverlay(true);
  image.SetHorizPos(hpRight);
  image.SetVertPos(vpBottom);
  if (doc.PageCount() > 0) doc.InsertWatermark(image, u"1");
}

// The first fault, or empty.
std::string MarkAndJudge(const fs::path& in, const fs::path& out, double& seconds) {
  const double start = testsupport::ThreadSeconds();
  int pages = 0;
  bool tiny = false;
  try {
    TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(in.string()), u"")) return "did not open";
    pages = doc.PageCount();
    tiny = pages == 0 || Tiny(doc);
    DrawMarks(doc);
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    TgtPDFDocument again;
    again.LoadFromFile(rtl::FromUtf8(out.string()), u"");
    if (again.PageCount() != pages) return "page count " + std::to_string(again.PageCount());
  } catch (const rtl::Exception& e) {
    return "raised " + rtl::ToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("raised ") + e.what();
  }
  seconds = testsupport::ThreadSeconds() - start;
  if (testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code != 0) return "qpdf --check fails";
  if (tiny) return {};
  // -raw keeps content order: the mark's stream comes last, whole.
  const testsupport::ProgramRun text =
      testsupport::RunProgram({"pdftotext", "-q", "-raw", "-f", "1", "-l", "1", out.string(), "-"}, 30);
  const std::string want = "DRAFT 1/" + std::to_string(pages);
  if (tiny || text.out.find(want) != std::string::npos) return {};
  // pdftotext gave up on the page's own content (an operator it rejects
  // ends its reading of the page) or ran out of time: ask mutool.
  const testsupport::ProgramRun other =
      testsupport::RunProgram({"mutool", "draw", "-q", "-F", "txt", out.string(), "1"}, 30);
  if (other.out.find(want) != std::string::npos) return {};
  return "pdftotext (exit " + std::to_string(text.code) + ") and mutool lack \"" + want + "\"";
}

TEST(WatermarkCorpus, TextAndPictureMarksOnEveryCleanFile) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("wm-corpus");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int marked = 0;
  double slowest = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const testsupport::ProgramRun check = testsupport::QpdfCheckOnce(f);
      if (check.code != 0 || check.out.find("File is not encrypted") == std::string::npos) continue;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      double seconds = 0;
      const std::string verdict = MarkAndJudge(f, out, seconds);
      fs::remove(out);
      std::lock_guard<std::mutex> lock(m);
      ++marked;
      slowest = std::max(slowest, seconds);
      if (!verdict.empty()) failures.push_back(f.filename().string() + ": " + verdict);
      if (seconds > kSecondsPerFile) failures.push_back(f.filename().string() + ": " + std::to_string(seconds) + " s");
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files marked, slowest %.1f s\n", marked, slowest);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
