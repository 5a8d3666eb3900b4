// The whole corpus through the render device at 150 dpi, in shards that
// ctest spreads over the cores: the first three pages of every pdf.js file
// and the first page of every qpdf file render without a crash, and no page
// but the listed slow ones takes more than 10 s of the shard's own
// processor time (ours plus the comparison). The pages both peers render, without /Annots and outside the
// files whose features the device leaves out, are compared with the peers;
// each shard writes what it found to the build tree, and
// whole_corpus_shares_test.cpp adds the shards up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pdf/core/containers.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/content/corpus/whole_corpus_figures.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;

// Processor seconds of the page's thread. Under the sanitizers, and with
// the whole test run beside it, a page takes about three times as long, as
// the other corpus runs allow.
#ifdef __SANITIZE_ADDRESS__
constexpr double kPageSeconds = 30;
#else
constexpr double kPageSeconds = 10;
#endif

// Pages over the limit when last measured, with why (seconds of the
// release build; the ASan build takes four to ten times as long); they
// still have to end within kSlowPageSeconds. None at present: the image
// pages that were listed (scans of 5100 x 6600 pixels, pclm's 415 strips,
// a 2550 x 3300 JPEG, images on a page of 4340 x 4340 pixels) took 2 to 9 s
// under ASan when last measured, images much larger than the pixels they
// cover being reduced before they are recorded.
constexpr double kSlowPageSeconds = 180;
const std::map<std::string, const char*> kSlowPages = {};

bool HasAnnots(pdf::TgtPDPage& page) {
  pdf::TgtPDDictionary* d = page.Dictionary();
  pdf::TgtPDBaseObject* v = d ? d->LookupRefObj("Annots") : nullptr;
  return v && !(v->IsArray() && static_cast<pdf::TgtPDArray*>(v)->GetLength() == 0);
}

class WholeCorpusRender : public testing::TestWithParam<int> {};

TEST_P(WholeCorpusRender, PagesRenderInTimeAndAreCompared) {
  const int shard = GetParam();
  const fs::path figures = wholecorpus::ShardFile(shard);
  std::error_code ec;
  fs::remove(figures, ec);  // a shard that dies leaves no figures behind
  // QUIRELLE_WHOLE_CORPUS_FILES="a.pdf,b.pdf" measures those files alone,
  // sampled or not; such a run leaves no figures for the shares test.
  const char* only = std::getenv("QUIRELLE_WHOLE_CORPUS_FILES");
  std::vector<std::string> slow;
  for (const auto& [where, why] : kSlowPages) slow.push_back(where);
  std::vector<fs::path> files = only && *only ? testsupport::AllCorpusPdfs() : testsupport::CorpusPdfs(slow);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (only && *only) {
    const std::string list = std::string(",") + only + ",";
    std::erase_if(files, [&](const fs::path& f) { return list.find("," + f.filename().string() + ",") == std::string::npos; });
  }
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 || testsupport::RunTool("timeout 20 pdftoppm -v") != 0)
    GTEST_SKIP() << "no peers";

  std::ostringstream out;
  int pages = 0, errors = 0;
  double slowest = 0;
  std::string slowestPage;
  for (size_t i = static_cast<size_t>(shard); i < files.size(); i += wholecorpus::kShards) {
    const fs::path& file = files[i];
    const bool pdfjs = file.parent_path().filename() == "pdf-pdfjs";
    const std::string name = file.filename().string();
    pdf::TgtPDDocument doc;
    try {
      doc.LoadDocument(rtl::FromUtf8(file.string()));
    } catch (const std::exception& e) {
      // A file we cannot open draws nothing: its pages count against us
      // wherever both peers draw them.
      out << "unopened " << name << " " << e.what() << "\n";
      for (int p = 1; p <= (pdfjs ? 3 : 1); ++p) {
        const testsupport::PageComparison c = testsupport::ComparePage(file, p, 150);
        if (c.peersRendered && c.P.comparable && !testsupport::LeftOutOfRenderBars(file))
          out << wholecorpus::FormatFigures({pdfjs, name + ":" + std::to_string(p), c.P.S, c.P.W, 0, 0}) << "\n";
      }
      continue;
    }
    const int count = static_cast<int>(std::min<int64_t>(doc.PageCount(), pdfjs ? 3 : 1));
    for (int p = 1; p <= count; ++p) {
      const std::string where = name + ":" + std::to_string(p);
      const double start = testsupport::ThreadSeconds();
      std::string error;
      bool compared = false;
      testsupport::PageComparison c;
      try {
        pdf::TgtPDPage* page = doc.GetPage(p);
        if (!page) {
          error = "no page";
        } else if (HasAnnots(*page) || testsupport::LeftOutOfRenderBars(file)) {
          const testsupport::PageRecording rec = testsupport::RecordPage(*page, 150);
          error = rec.error;
          if (error.empty()) testsupport::PlayRecording(rec, &error);
        } else {
          c = testsupport::ComparePage(*page, file, p, 150);
          error = c.error;
          compared = c.peersRendered && c.P.comparable;
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
      const double seconds = testsupport::ThreadSeconds() - start;
      ++pages;
      if (seconds > slowest) {
        slowest = seconds;
        slowestPage = where;
      }
      const auto slow = kSlowPages.find(where);
      EXPECT_LE(seconds, slow == kSlowPages.end() ? kPageSeconds : kSlowPageSeconds) << where;
      out << "seconds " << where << " " << seconds << "\n";
      if (!error.empty()) {
        ++errors;
        out << "error " << where << " " << error << "\n";
      }
      if (compared) {
        wholecorpus::PageFigures f{pdfjs, where, c.P.S, c.P.W, c.O.comparable ? c.O.S : 0, c.O.comparable ? c.O.W : 0};
        out << wholecorpus::FormatFigures(f) << "\n";
      }
    }
  }
  std::printf("shard %d: %d pages, %d ended with an error, slowest %s %.1f s\n", shard, pages, errors,
              slowestPage.c_str(), slowest);
  out << "end\n";
  if (only && *only) return;
  // Written aside and renamed: the shares test reads all of it or none.
  fs::create_directories(figures.parent_path(), ec);
  const fs::path part = figures.string() + ".part";
  {
    std::ofstream f(part);
    f << out.str();
  }
  fs::rename(part, figures, ec);
  EXPECT_FALSE(ec) << ec.message();
}

INSTANTIATE_TEST_SUITE_P(Shards, WholeCorpusRender, testing::Range(0, wholecorpus::kShards));

}  // namespace
