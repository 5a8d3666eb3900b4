// Every file of the shared corpus through the page tree: for the files qpdf
// checks clean, the page count is qpdf's and each page's media box, crop box
// (else the media box) and rotation are what pdfinfo prints, except where
// our rules read otherwise (listed below with the rule); the damaged files
// end in a message or a shorter list, never a crash or a hang.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;

// Files whose pages we read otherwise than pdfinfo, by a rule of ours.
const std::map<std::string, const char*> kRuledOtherwise = {
    {"pdf-pdfjs/boundingBox_invalid.pdf", "a media box of no area is kept as read; pdfinfo puts letter size there"},
    {"pdf-qpdf/many-nulls.pdf", "/Count 0 against one page in /Kids: the pages found count; qpdf counts /Count"},
};

using testsupport::ThreadSeconds;

using Box = std::array<double, 4>;  // x1 y1 x2 y2, normalised

struct PageInfo {
  Box media{}, crop{};
  int rotate = 0;
};

struct Reading {
  std::vector<PageInfo> pages;
  std::string error;     // the message that ended the reading
  bool foreign = false;  // an exception outside the toolkit's
  double seconds = 0;
};

Box Normalised(const TgtPDRect* r) {
  return {std::min(r->Left(), r->Right()), std::min(r->Top(), r->Bottom()), std::max(r->Left(), r->Right()),
          std::max(r->Top(), r->Bottom())};
}

// The crop box as viewers show it: within the media box.
Box Clipped(Box crop, const Box& media) {
  for (int i : {0, 1}) crop[i] = std::clamp(crop[i], media[0 + i], media[2 + i]);
  for (int i : {2, 3}) crop[i] = std::clamp(crop[i], media[i - 2], media[i]);
  return crop;
}

Reading ReadPages(const fs::path& file) {
  Reading out;
  const double start = ThreadSeconds();
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file.string()), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    for (int64_t i = 1; i <= tree.Count(); ++i) {
      TgtPDPage* page = tree.GetPage(i);
      PageInfo info;
      const TgtPDRect* media = page->Mediabox();
      info.media = media ? Normalised(media) : Box{0, 0, 612, 792};
      const TgtPDRect* crop = page->Cropbox();
      info.crop = crop ? Clipped(Normalised(crop), info.media) : info.media;
      info.rotate = page->Rotate();
      out.pages.push_back(info);
    }
  } catch (const EPDFProcessor& e) {
    out.error = e.what();
  } catch (const std::exception& e) {
    out.error = e.what();
    out.foreign = true;
  }
  out.seconds = ThreadSeconds() - start;
  return out;
}

// pdfinfo's pages: "Page    N rot:  R" and "Page    N MediaBox: x1 y1 x2 y2";
// empty when it prints no page (a file it cannot read).
std::vector<PageInfo> Pdfinfo(const std::string& report, int64_t pages) {
  std::vector<PageInfo> out(static_cast<size_t>(pages));
  bool any = false;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    int n = 0, rot = 0;
    char what[16] = {};
    Box b{};
    if (std::sscanf(line.c_str(), "Page %d rot: %d", &n, &rot) == 2 && n >= 1 && n <= pages) {
      out[n - 1].rotate = rot;
    } else if (std::sscanf(line.c_str(), "Page %d %15[A-Za-z]: %lf %lf %lf %lf", &n, what, &b[0], &b[1], &b[2],
                           &b[3]) == 6 &&
               n >= 1 && n <= pages) {
      any = true;
      if (std::string(what) == "MediaBox") out[n - 1].media = b;
      if (std::string(what) == "CropBox") out[n - 1].crop = b;
    }
  }
  if (!any) out.clear();
  return out;
}

bool Near(const Box& a, const Box& b) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 0.006) return false;
  return true;
}

std::string Text(const Box& b) {
  char s[96];
  std::snprintf(s, sizeof s, "[%.2f %.2f %.2f %.2f]", b[0], b[1], b[2], b[3]);
  return s;
}

// The first difference from pdfinfo, or empty.
std::string Compare(const std::vector<PageInfo>& ours, int64_t count, const std::vector<PageInfo>& theirs) {
  if (static_cast<int64_t>(ours.size()) != count)
    return std::to_string(ours.size()) + " pages (qpdf: " + std::to_string(count) + ")";
  for (size_t i = 0; i < theirs.size(); ++i) {
    const std::string page = "page " + std::to_string(i + 1) + ": ";
    if (!Near(ours[i].media, theirs[i].media))
      return page + "media box " + Text(ours[i].media) + " (pdfinfo: " + Text(theirs[i].media) + ")";
    if (!Near(ours[i].crop, theirs[i].crop))
      return page + "crop box " + Text(ours[i].crop) + " (pdfinfo: " + Text(theirs[i].crop) + ")";
    if (ours[i].rotate != theirs[i].rotate)
      return page + "rotation " + std::to_string(ours[i].rotate) + " (pdfinfo: " + std::to_string(theirs[i].rotate) +
             ")";
  }
  return {};
}

TEST(PagesCorpus, PagesAsQpdfCountsAndPdfinfoShowsThem) {
  std::vector<std::string> ruledFiles;
  for (const auto& [name, rule] : kRuledOtherwise) ruledFiles.push_back(name);
  const std::vector<fs::path> files = testsupport::CorpusPdfs(ruledFiles);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 pdfinfo -v") != 0)
    GTEST_SKIP() << "no qpdf or pdfinfo";

  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures, ruled;
  int compared = 0, damagedWithMessage = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      // qpdf's check, then for a clean file its page count and pdfinfo's
      // boxes (pdfinfo stops at its last page).
      const auto check = testsupport::QpdfCheckOnce(f);
      const bool clean = check.code == 0 && check.out.find("File is not encrypted") != std::string::npos;
      const Reading r = ReadPages(f);
      std::string verdict;
      if (clean) {
        const auto npages = testsupport::RunJudgeOnce({"qpdf", "--show-npages", f.string()}, f, 20);
        const int64_t count = std::atoll(npages.out.c_str());
        const std::string report =
            testsupport::RunJudgeOnce({"pdfinfo", "-box", "-f", "1", "-l", "1000000", f.string()}, f, 60).out;
        verdict = r.error.empty() ? Compare(r.pages, count, Pdfinfo(report, count)) : "did not read: " + r.error;
      }
      std::lock_guard<std::mutex> lock(m);
      if (r.seconds > kSecondsPerFile) failures.push_back(name + ": " + std::to_string(r.seconds) + " s");
      if (r.foreign) failures.push_back(name + ": " + r.error);
      if (!clean) {
        damagedWithMessage += !r.error.empty();
        continue;
      }
      ++compared;
      const auto rule = kRuledOtherwise.find(name);
      if (rule != kRuledOtherwise.end())
        ruled.push_back(name + " (" + rule->second + "): " + (verdict.empty() ? "reads as pdfinfo" : verdict));
      else if (!verdict.empty())
        failures.push_back(name + ": " + verdict);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::printf("%zu files: %d checked clean and compared, %d others ended in a message\n", files.size(), compared,
              damagedWithMessage);
  for (const auto& s : ruled) std::printf("  ruled otherwise: %s\n", s.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// Trees that loop, nest deeply, inherit or repeat, read by our rules.
TEST(PagesCorpus, NamedTreesReadByOurRules) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const struct {
    const char* file;
    size_t pages;
    double width, height;
    int rotate;  // of every page
  } cases[] = {
      // Root 2 names page 3 and itself: the loop is skipped, the page kept.
      {"pages-loop.pdf", 1, 612, 792, 0},
      // 107 nested nodes end in a node naming itself: no page is reached
      // (/Count says 1; pdfinfo counts that).
      {"deep-pages.pdf", 0, 0, 0, 0},
      {"page-inherit-mediabox.pdf", 3, 612, 792, 0},
      {"duplicate-pages.pdf", 7, 612, 792, 0},
      {"inherited-rotate.pdf", 1, 612, 792, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path f = corpus / "pdf-qpdf" / c.file;
    if (!fs::exists(f)) continue;
    const Reading r = ReadPages(f);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.pages.size(), c.pages);
    for (const PageInfo& p : r.pages) {
      EXPECT_EQ(p.crop[2] - p.crop[0], c.width);
      EXPECT_EQ(p.crop[3] - p.crop[1], c.height);
      EXPECT_EQ(p.rotate, c.rotate);
    }
  }
}

}  // namespace
