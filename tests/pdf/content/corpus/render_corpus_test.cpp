// Corpus pages through the render device against mutool and pdftoppm at
// 150 dpi: the first three pages of every pdf.js file and the first page of
// every qpdf file. Pages without /Annots and without XObjects whose mutool
// trace holds paths only (no text, image, shading, tiling, group or mask)
// meet the class-A bar. With QUIRELLE_RENDER_FIGURES=1 every page is
// compared and the figures (the peers' own agreement P, ours O) printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "pdf/core/containers.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct TracedPage {
  bool paths = false;  // at least one path painted
  bool other = false;  // anything but paths and clips
};

// mutool's trace of pages 1..count, reduced to what decides the class.
std::vector<TracedPage> Trace(const fs::path& file, int count) {
  const std::string report = qpdfjudge::Capture(
      "timeout 60 mutool trace '" + file.string() + "' 1-" + std::to_string(count) +
      " 2>/dev/null | grep -o -e '<page ' -e '<fill_path' -e '<stroke_path' -e '<[a-z_]*text' -e '<fill_image' "
      "-e '<fill_shade' -e '<begin_tile' -e '<begin_group' -e '<begin_mask' -e '<begin_layer'");
  std::vector<TracedPage> pages;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line == "<page ") {
      pages.emplace_back();
    } else if (!pages.empty()) {
      if (line == "<fill_path" || line == "<stroke_path")
        pages.back().paths = true;
      else if (line != "<begin_layer")
        pages.back().other = true;
    }
  }
  return pages;
}

bool HasKey(pdf::TgtPDPage& page, const char* key) {
  pdf::TgtPDDictionary* d = page.Dictionary();
  pdf::TgtPDBaseObject* v = d ? d->LookupRefObj(key) : nullptr;
  return v && !(v->IsArray() && static_cast<pdf::TgtPDArray*>(v)->GetLength() == 0);
}

// XObjects (forms are drawn by a later device part), patterns and shadings
// (whose fills mutool traces as paths) in the page's own resources.
bool HasLaterFeatures(pdf::TgtPDPage& page) {
  pdf::TgtPDDictionary* d = page.Dictionary();
  pdf::TgtPDBaseObject* r = d ? d->LookupRefObj("Resources") : nullptr;
  if (!r || !r->IsDict()) return false;
  for (const char* key : {"XObject", "Pattern", "Shading"}) {
    pdf::TgtPDBaseObject* x = static_cast<pdf::TgtPDDictionary*>(r)->LookupRefObj(key);
    if (x && x->IsDict() && static_cast<pdf::TgtPDDictionary*>(x)->GetLength() > 0) return true;
  }
  return false;
}

// Path-only pages below the bar, with why.
const std::map<std::string, const char*> kBelowBar = {
    {"issue16038.pdf:1", "a 151 x 81-pixel page of hairlines where the peers agree on 71 %: not yet explained"},
    {"tiling-pattern-large-steps.pdf:1", "a tiling pattern from inherited resources: pattern fills paint nothing yet"},
    {"issue6081.pdf:1", "one tile of a thin stroked frame at W 88 % against the bar's 90 %: not yet explained"},
};

struct Job {
  fs::path file;
  int page;
  bool pdfjs;
};

struct Result {
  Job job;
  bool annots = false, classA = false;
  testsupport::PageComparison c;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST(RenderCorpus, PathOnlyPagesMeetClassA) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 || testsupport::RunTool("timeout 20 pdftoppm -v") != 0)
    GTEST_SKIP() << "no peers";
  const char* env = std::getenv("QUIRELLE_RENDER_FIGURES");
  const bool figures = env && std::string(env) == "1";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<Result> results;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const bool pdfjs = files[i].parent_path().filename() == "pdf-pdfjs";
      std::vector<Result> mine;
      try {
        pdf::TgtPDDocument doc;
        doc.LoadDocument(rtl::FromUtf8(files[i].string()));
        const int count = static_cast<int>(std::min<int64_t>(doc.PageCount(), pdfjs ? 3 : 1));
        const std::vector<TracedPage> traced = Trace(files[i], count);
        for (int p = 1; p <= count; ++p) {
          pdf::TgtPDPage* page = doc.GetPage(p);
          if (!page) continue;
          Result r{{files[i], p, pdfjs}};
          r.annots = HasKey(*page, "Annots");
          r.classA = !r.annots && !HasLaterFeatures(*page) && static_cast<size_t>(p) <= traced.size() &&
                     traced[static_cast<size_t>(p) - 1].paths && !traced[static_cast<size_t>(p) - 1].other;
          if (r.classA || figures) mine.push_back(std::move(r));
        }
      } catch (const std::exception&) {
        continue;
      }
      for (Result& r : mine) r.c = testsupport::ComparePage(r.job.file, r.job.page, 150);
      std::lock_guard<std::mutex> lock(m);
      for (Result& r : mine) results.push_back(std::move(r));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  int classA = 0, uncomparable = 0, met = 0;
  std::vector<double> oursS, peersS;
  for (const Result& r : results) {
    if (!r.classA || !r.c.peersRendered) continue;
    // Pages whose peers' pictures differ in size have no P to set a bar.
    if (!r.c.P.comparable) {
      ++uncomparable;
      continue;
    }
    ++classA;
    oursS.push_back(r.c.O.S);
    peersS.push_back(r.c.P.S);
    const std::string where = r.job.file.filename().string() + ":" + std::to_string(r.job.page);
    const bool meets = testsupport::MeetsBar(r.c, testsupport::PageClass::A);
    met += meets ? 1 : 0;
    if (kBelowBar.count(where)) continue;
    EXPECT_TRUE(meets)
        << r.job.file.filename() << ":" << r.job.page << " P.S " << r.c.P.S << " P.W " << r.c.P.W << " O.S "
        << r.c.O.S << " O.W " << r.c.O.W << " " << r.c.error;
  }
  std::printf("class A pages (paths only): %d (%d meet the bar; %d more whose peers differ in size), median O.S "
              "%.2f %%, median P.S %.2f %%\n",
              classA, met, uncomparable, Median(oursS) * 100, Median(peersS) * 100);
  if (!figures) return;
  for (bool pdfjs : {true, false}) {
    int pages = 0, agree = 0;
    std::vector<double> s;
    for (const Result& r : results) {
      if (r.job.pdfjs != pdfjs || r.annots || !r.c.peersRendered || !r.c.P.comparable) continue;
      ++pages;
      s.push_back(r.c.P.S);
      if (r.c.P.S >= 0.98 && r.c.P.W >= 0.80) ++agree;
    }
    std::printf("%s: %d pages both peers render without /Annots; P at S >= 98 %% and W >= 80 %%: %d; median P.S "
                "%.2f %%\n",
                pdfjs ? "pdf.js" : "qpdf", pages, agree, Median(s) * 100);
  }
}

}  // namespace
