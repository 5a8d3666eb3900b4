// Corpus pages painted with patterns and shadings, against mutool and
// pdftoppm at 150 dpi (class B: shadings are sampled, radial ones drawn as
// rings), and the files whose shadings and blends the device leaves out:
// they render without an error.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/support/page_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Job {
  const char* name;
  int page;
  bool compare;  // false: only rendered, without an error
};

// Pages below the bar for what other parts of the device do not draw yet,
// measured when these tests were written.
const std::map<std::string, const char*> kBelowBar = {
    {"bug1771477.pdf:1", "soft-masked and transparent groups of the page are not drawn yet"},
    {"tracemonkey.pdf:11", "the figure is a form XObject, which the device does not draw yet"},
    {"bug1885505.pdf:1", "its patterns fill paths inside form XObjects, which the device does not draw yet"},
    {"quadpoints.pdf:1", "its patterns fill paths inside form XObjects, which the device does not draw yet"},
    {"issue7821.pdf:1", "the shading is in a stamp's appearance, which our pictures leave out"},
    {"issue11144_reduced.pdf:1", "the images and forms laid over the rings are not drawn yet"},
    {"issue9243.pdf:1", "the glyphs of a non-embedded Helvetica-Bold come from the installed substitute, whose edges "
                        "differ from the peers' by a pixel (O.S 96.3 % against the bar's 96.4 %)"},
};

void RunJobs(const std::vector<Job>& jobs) {
  const fs::path dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 || testsupport::RunTool("timeout 20 pdftoppm -v") != 0)
    GTEST_SKIP() << "no peers";
  std::atomic<size_t> next{0};
  std::mutex m;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const Job& j = jobs[i];
      const fs::path file = dir / "pdf-pdfjs" / j.name;
      const std::string where = std::string(j.name) + ":" + std::to_string(j.page);
      std::string failure;
      try {
        pdf::TgtPDDocument doc;
        doc.LoadDocument(rtl::FromUtf8(file.string()));
        pdf::TgtPDPage* page = doc.GetPage(j.page);
        if (!page) {
          failure = where + " no page";
        } else if (!j.compare) {
          const testsupport::PageRecording rec = testsupport::RecordPage(*page, 150);
          if (!rec.error.empty() || rec.emf.empty()) failure = where + " " + rec.error;
        } else {
          const testsupport::PageComparison c = testsupport::ComparePage(*page, file, j.page, 150);
          const bool met = c.error.empty() && testsupport::MeetsBar(c, testsupport::PageClass::B);
          if (c.peersRendered && !met && !kBelowBar.count(where)) {
            std::ostringstream out;
            out << where << " P.S " << c.P.S << " P.W " << c.P.W << " O.S " << c.O.S << " O.W " << c.O.W << " "
                << c.error;
            failure = out.str();
          }
        }
      } catch (const std::exception& e) {
        failure = where + ": " + e.what();
      }
      std::lock_guard<std::mutex> lock(m);
      if (!failure.empty()) ADD_FAILURE() << failure;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
}

TEST(PatternCorpus, ShadingAndTilingPagesMeetClassB) {
  RunJobs({
      {"shading_extend.pdf", 1, true},
      {"issue7821.pdf", 1, true},
      {"issue9243.pdf", 1, true},
      {"issue8111.pdf", 1, true},
      {"issue6006.pdf", 1, true},
      {"issue11144_reduced.pdf", 1, true},
      {"tiling-pattern-large-steps.pdf", 1, true},
      {"issue6081.pdf", 1, true},
      {"bug1771477.pdf", 1, true},
      {"issue18894.pdf", 1, true},
      {"bug1885505.pdf", 1, true},
      {"issue16038.pdf", 1, true},
      {"quadpoints.pdf", 1, true},
      {"tracemonkey.pdf", 11, true},
  });
}

// Function-based and mesh shadings, a radial pattern fill, blend modes and
// knockout groups: left white where they paint, and the page still ends.
TEST(PatternCorpus, LeftOutShadingsAndBlendsRenderWithoutError) {
  RunJobs({
      {"function_based_shading.pdf", 1, false},
      {"coons-allflags-withfunction.pdf", 1, false},
      {"issue17848.pdf", 1, false},
      {"issue2948.pdf", 1, false},
      {"mesh_shading_empty.pdf", 1, false},
      {"issue6296.pdf", 1, false},
      {"blendmode.pdf", 1, false},
      {"knockout_blend_multiply.pdf", 1, false},
      {"knockout_isolated_overlap.pdf", 1, false},
      {"knockout_nonisolated_sparse.pdf", 1, false},
      {"nonisolated_blend_smask.pdf", 1, false},
      {"issue14297.pdf", 1, false},
      // A pattern whose content draws itself through a chain of forms.
      {"operator_list_cycle.pdf", 1, false},
  });
}

}  // namespace
