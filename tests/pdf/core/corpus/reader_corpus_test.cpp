// Every file of the shared corpus opens through the reader and base
// document, judged by qpdf: the files qpdf checks clean open and each object
// qpdf lists fetches with the kind qpdf gives it; the files qpdf passes with
// warnings open or end in one of the document's messages; no file crashes,
// hangs or holds more than 1 GB.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace heap {
extern thread_local int64_t live, peak;
}
using testsupport::ThreadSeconds;

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;
constexpr int64_t kHeapPerFile = int64_t{1} << 30;

enum class Verdict { Encrypted, Clean, Warnings, Fails };

// One qpdf call: --check's exit code (0 clean, 3 warnings, 2 errors) and its
// report, which says "File is not encrypted" for the files we can read.
Verdict Judge(const fs::path& file) {
  const auto [out, code] = testsupport::QpdfCheckOnce(file);
  if (out.find("File is not encrypted") == std::string::npos) return Verdict::Encrypted;
  if (code == 0) return Verdict::Clean;
  if (code == 3) return Verdict::Warnings;
  return Verdict::Fails;
}

struct Outcome {
  bool opened = false;
  std::string error;       // the message that ended the open
  bool foreign = false;    // an exception outside the document's messages
  std::vector<std::string> mismatches;
  double seconds = 0;
  int64_t heapPeak = 0;
};

// Opens the file, resolves the catalog and fetches every number of its
// table; with Kinds, also compares each object qpdf lists with qpdf's kind.
Outcome OpenAndFetch(const fs::path& file, const std::map<std::string, std::string>* Kinds,
                     const std::vector<std::pair<int, int>>& InUse) {
  Outcome out;
  const double start = ThreadSeconds();
  const int64_t base = heap::live;
  heap::peak = base;
  try {
    TgtPDBaseDoc doc;
    doc.LoadDocument(rtl::FromUtf8(file.string()), "");
    doc.GetDocRoot();
    out.opened = true;
    if (Kinds) {
      const TgtPDXRef* xref = doc.GetReader()->GetXRef();
      for (const auto& [num, gen] : InUse) {
        // qpdf lists every generation of a number; the table holds the
        // newest section's.
        const TgtPDXRefEntry* e = const_cast<TgtPDXRef*>(xref)->GetEntry(num + xref->GetStartObjectNumber());
        if (e && e->GetEntryType() == xeUnCompressed && static_cast<int>(e->GetGenNum()) != gen) continue;
        const std::string key = std::to_string(num) + " " + std::to_string(gen);
        const auto it = Kinds->find(key);
        if (it == Kinds->end()) continue;
        const std::string ours = qpdfjudge::Kind(doc.GetObject(num));
        if (ours != it->second) out.mismatches.push_back(key + " " + ours + " (qpdf: " + it->second + ")");
      }
    }
    const int32_t size = doc.GetReader()->GetXRef()->GetSize();
    for (int32_t n = 0; n < size; ++n) doc.GetObject(n);
  } catch (const EPDFProcessor& e) {
    out.error = e.what();
  } catch (const std::exception& e) {
    out.error = e.what();
    out.foreign = true;
  }
  out.seconds = ThreadSeconds() - start;
  out.heapPeak = heap::peak - base;
  return out;
}

TEST(PdfReaderCorpus, FilesOpenAsQpdfReadsThem) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("jq --version") != 0)
    GTEST_SKIP() << "no qpdf or jq";

  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures, notOpened;
  int clean = 0, warned = 0, warnedOpened = 0;
  double slowest = 0;
  std::string slowestName;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      const Verdict v = Judge(f);
      std::map<std::string, std::string> kinds;
      std::vector<std::pair<int, int>> inUse;
      if (v == Verdict::Clean) {
        kinds = qpdfjudge::QpdfObjects(f, false);
        inUse = qpdfjudge::InUseObjects(f);
      }
      const Outcome o = OpenAndFetch(f, v == Verdict::Clean ? &kinds : nullptr, inUse);
      std::lock_guard<std::mutex> lock(m);
      if (o.seconds > slowest) slowest = o.seconds, slowestName = name;
      if (o.seconds > kSecondsPerFile) failures.push_back(name + ": " + std::to_string(o.seconds) + " s");
      if (o.heapPeak > kHeapPerFile) failures.push_back(name + ": heap " + std::to_string(o.heapPeak));
      if (o.foreign) failures.push_back(name + ": " + o.error);
      if (v == Verdict::Clean) {
        ++clean;
        if (!o.opened) failures.push_back(name + " (qpdf: clean) did not open: " + o.error);
        for (const auto& mm : o.mismatches) failures.push_back(name + ": object " + mm);
      } else if (v == Verdict::Warnings) {
        ++warned;
        if (o.opened)
          ++warnedOpened;
        else
          notOpened.push_back(name + " (" + o.error + ")");
      }
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::printf("%zu files: %d clean, %d with qpdf warnings of which %d open; slowest %.3f s of processor time (%s)\n",
              files.size(), clean, warned, warnedOpened, slowest, slowestName.c_str());
  for (const auto& s : notOpened) std::printf("  not opened: %s\n", s.c_str());
  EXPECT_GE(warnedOpened * 10, warned * 9);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// Files whose only trailer is a broken cross-reference stream open through
// the repair scan, catalog and page tree resolving.
TEST(PdfReaderCorpus, BrokenXRefStreamTrailersRepaired) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* rel :
       {"pdf-qpdf/recover-xref-stream.pdf", "pdf-qpdf/fuzz-16214.pdf", "pdf-pdfjs/PDFBOX-3148-2-fuzzed.pdf"}) {
    SCOPED_TRACE(rel);
    if (!fs::exists(corpus / rel)) continue;
    try {
      TgtPDBaseDoc doc;
      doc.LoadDocument(rtl::FromUtf8((corpus / rel).string()), "");
      TgtPDDictionary* root = doc.GetDocRoot();
      const TgtPDBaseObject* pages = root->LookUp("Pages");
      EXPECT_TRUE(pages && pages->IsDict());
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
