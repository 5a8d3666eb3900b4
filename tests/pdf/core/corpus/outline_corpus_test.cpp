// Outlines of the corpus: three qpdf files whose titles and destination
// pages (through arrays, names, strings and GoTo actions) must equal qpdf's,
// one of them cyclic; and every file the document object opens with
// /Outlines walked whole and searched for a missing title within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/core/bookmark.h"
#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 1.0;

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// qpdf's outline files, one of them cyclic: judged by qpdf below, and
// walked in every run of the whole-corpus walk.
const std::vector<std::string> kQpdfOutlines = {"outlines-with-actions.pdf", "outlines-with-old-root-dests.pdf",
                                                "outlines-with-loop.pdf"};

// "title|page" per item in qpdf's order, each outline object once.
std::vector<std::string> QpdfItems(const fs::path& f) {
  std::istringstream in(qpdfjudge::Capture(
      "timeout 20 qpdf --json=2 --json-key=outlines " + Q(f) +
      " 2>/dev/null | timeout 20 jq -r '[.outlines[] | recurse(.kids[])] | .[] | "
      "\"\\(.object)|\\(.title)|\\(.destpageposfrom1)\"'"));
  std::vector<std::string> items;
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    const size_t bar = line.find('|');
    if (seen.insert(line.substr(0, bar)).second) items.push_back(line.substr(bar + 1));
  }
  return items;
}

struct Walk {
  TgtPDDocument& doc;
  std::map<TgtPDPage*, int64_t> numbers;
  std::vector<std::string> items;

  explicit Walk(TgtPDDocument& d) : doc(d) {
    for (int64_t i = 1; i <= doc.PageCount(); ++i) numbers[doc.GetPage(i)] = i;
  }
  std::string PageOf(TgtPDBookmark& b) {
    TgtPDPage* page = nullptr;
    if (TgtPDDestination* d = b.Destination()) {
      page = d->Page();
    } else if (TgtPDAction* a = b.Action(); a && a->ActionType() == actionGoTo) {
      // A GoTo's named /D is resolved as the outline resolves /Dest.
      auto* dict = static_cast<TgtPDDictionary*>(a->BaseObject());
      if (TgtPDArray* named = doc.Catalog()->ResolveNamedDestination(dict->LookUp("D")))
        page = TgtPDDestination(&doc, nullptr, named).Page();
      else if (TgtPDDestination* own = a->Destination())
        page = own->Page();
    }
    return page && numbers.count(page) ? std::to_string(numbers[page]) : "null";
  }
  // Pre-order: the item, its children, then its next siblings.
  void Items(TgtPDBookmark* b) {
    for (; b; b = b->Next()) {
      items.push_back(rtl::ToUtf8(b->Title()) + "|" + PageOf(*b));
      Items(b->FirstChild());
    }
  }
};

TEST(OutlineCorpus, TitlesAndPagesAsQpdfGivesThem) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version && command -v jq") != 0) GTEST_SKIP() << "no qpdf or jq";
  for (const std::string& name : kQpdfOutlines) {
    const fs::path f = corpus / "pdf-qpdf" / name;
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8(f.string()));
    Walk w(doc);
    w.Items(doc.BookmarkRoot()->FirstChild());
    const std::vector<std::string> expected = QpdfItems(f);
    EXPECT_FALSE(expected.empty()) << name;
    EXPECT_EQ(w.items, expected) << name;
  }
}

TEST(OutlineCorpus, EveryOutlineWalksAndSearchesInASecond) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(kQpdfOutlines);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int withOutlines = 0, items = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      TgtPDDocument doc;
      try {
        doc.LoadDocument(rtl::FromUtf8(f.string()));
        TgtPDDictionary* catalog = doc.Catalog() ? doc.Catalog()->Dictionary() : nullptr;
        if (!catalog || !catalog->LookUp("Outlines")) continue;
      } catch (const std::exception&) {
        continue;  // not opened: outside this run
      }
      std::string bad;
      size_t count = 0;
      const double start = testsupport::ThreadSeconds();
      try {
        Walk w(doc);
        TgtPDBookmark* root = doc.BookmarkRoot();
        w.Items(root->FirstChild());
        count = w.items.size();
        if (root->GetByTitle(u"\u2603 no such title \u2603", ottDepthFirst, otdFullSubtree)) bad = "found a title";
        root->LastChild();
        doc.Catalog()->NamedDestinations();
      } catch (const std::exception& e) {
        bad = e.what();
      }
      const double seconds = testsupport::ThreadSeconds() - start;
      if (seconds > kSecondsPerFile) bad += " " + std::to_string(seconds) + " s";
      std::lock_guard<std::mutex> lock(m);
      ++withOutlines;
      items += static_cast<int>(count);
      if (!bad.empty()) failures.push_back(name + ": " + bad);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files with /Outlines walked (%d items)\n", withOutlines, items);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
