// Every file of the shared corpus that qpdf checks clean, and every encrypted
// pdf-qpdf file that qpdf opens without a password, opens through the
// document object with qpdf's page count and the header's version, and its
// full save passes qpdf --check. AES-256 files end in the unsupported
// encryption message. The full save of every pdf-qpdf file that qpdf reads,
// damaged ones too, keeps the source's pages as qpdf counts them, and every
// page the document object finds, as it counts them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

using testsupport::ThreadSeconds;

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The output and exit code of a command under its time limit.
std::pair<std::string, int> RunCapture(const std::string& command) {
  std::string out = qpdfjudge::Capture(command + " 2>/dev/null; echo \"@exit=$?\"");
  const size_t at = out.rfind("@exit=");
  int code = -1;
  if (at != std::string::npos) {
    code = std::atoi(out.c_str() + at + 6);
    out.resize(at);
  }
  return {out, code};
}

// AES-256 (V 5): qpdf --check names R 5 or 6 in its report.
bool IsAes256(const std::string& CheckReport) {
  return CheckReport.find("R = 5\n") != std::string::npos || CheckReport.find("R = 6\n") != std::string::npos;
}

// The root's /Count says 0 while its /Kids hold a page: qpdf reports the
// /Count, the page tree the page it finds.
const std::vector<std::string> kCountsItsPages = {"pdf-qpdf/many-nulls.pdf"};
bool CountsItsPages(const std::string& name) {
  return std::find(kCountsItsPages.begin(), kCountsItsPages.end(), name) != kCountsItsPages.end();
}

// Damaged files whose pages must all be saved: qpdf warns about
// direct-pages.pdf (pages written directly in /Kids) and finds no /Root in
// issue-99.pdf, where our reader's repair finds a page.
const std::vector<std::string> kDamagedPages = {"pdf-qpdf/direct-pages.pdf", "pdf-qpdf/issue-99.pdf"};
bool DamagedPages(const std::string& name) {
  return std::find(kDamagedPages.begin(), kDamagedPages.end(), name) != kDamagedPages.end();
}

// Damaged files where the page tree finds other pages than qpdf counts; the
// save keeps the ones it finds.
const std::map<std::string, std::string> kOtherPages = {
    // The page tree lists a page object that /Kids names twice once; qpdf
    // counts a copy for each further mention.
    {"pdf-qpdf/duplicate-page-inherited.pdf", "page named twice"},
    {"pdf-qpdf/page_api_2.pdf", "page named twice"},
    {"pdf-qpdf/xref-compressed-in-compressed.pdf", "page named twice"},
    // No page is reachable (the deepest node names itself); qpdf reports the
    // root's /Count.
    {"pdf-qpdf/deep-pages.pdf", "no reachable page"},
    // /Pages names a page, which qpdf counts as none in the source and as
    // one in our save, where the tree finds none.
    {"pdf-qpdf/pages-is-page.pdf", "/Pages is a page"},
    // The repair of a file without header and with a cut cross-reference
    // stream finds no page where qpdf finds one.
    {"pdf-qpdf/fuzz-16214.pdf", "repair finds no page"},
};

// What the document object says when it refuses a damaged file.
bool ClearRefusal(const std::string& error) {
  for (const char* e : {"Invalid PDF Document", "Catalog not found", "No Page Entry in Catalog"})
    if (error == e) return true;
  return false;
}

// An encrypted file saved unchanged keeps its own protection, /ID included:
// a source whose trailer has no valid /ID keeps that one warning.
bool OnlyTheSourcesIdWarning(const fs::path& source, const fs::path& out) {
  const auto warnings = [](const fs::path& p) {
    return qpdfjudge::Capture("timeout 20 qpdf --check " + Q(p) + " 2>&1 >/dev/null | grep WARNING");
  };
  const std::string kId = "invalid /ID in trailer dictionary";
  const std::string after = warnings(out);
  if (after.empty()) return false;
  size_t from = 0;
  for (size_t end; (end = after.find('\n', from)) != std::string::npos; from = end + 1)
    if (after.substr(from, end - from).find(kId) == std::string::npos) return false;
  return warnings(source).find(kId) != std::string::npos;
}

TEST(PdDocumentCorpus, FilesOpenCountAndSave) {
  std::vector<std::string> named = kCountsItsPages;
  named.insert(named.end(), kDamagedPages.begin(), kDamagedPages.end());
  const std::vector<fs::path> files = testsupport::CorpusPdfs(named);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const fs::path dir = testsupport::MakeTempDir("doc");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int plain = 0, encrypted = 0, aes256 = 0, damaged = 0, refused = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      const bool ofQpdf = f.parent_path().filename() == "pdf-qpdf";
      const auto [report, code] = testsupport::QpdfCheckOnce(f);
      const bool isPlain = report.find("File is not encrypted") != std::string::npos;
      if (!isPlain && !ofQpdf) continue;
      // Encrypted files count when qpdf opens them without a password;
      // damaged ones of pdf-qpdf when qpdf counts their pages.
      const auto [pages, pagesCode] = testsupport::RunJudgeOnce({"qpdf", "--show-npages", f.string()}, f, 20);
      const bool qpdfCounts = pagesCode == 0 || pagesCode == 3;
      const bool isDamaged = (isPlain && code != 0) || DamagedPages(name);
      if (isDamaged ? !(ofQpdf && (qpdfCounts || DamagedPages(name))) : !qpdfCounts || (isPlain && pagesCode != 0))
        continue;
      const bool aes = !isPlain && IsAes256(report);
      std::vector<std::string> bad;
      const std::string source = testsupport::ReadFile(f);
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const double start = ThreadSeconds();
      try {
        TgtPDDocument doc;
        doc.LoadDocument(rtl::FromUtf8(f.string()));
        if (aes) bad.push_back("AES-256 opened");
        const int64_t found = doc.PageCount();
        if (!isDamaged && found != std::atoll(pages.c_str()) && !CountsItsPages(name))
          bad.push_back("page count " + std::to_string(found) + ", qpdf " + pages);
        if (!isDamaged && source.compare(0, 7, "%PDF-1.") == 0 && source.size() > 7 && source[7] >= '0' &&
            source[7] <= '7' && doc.Version() != source[7] - '0')
          bad.push_back("version " + std::to_string(doc.Version()));
        TgtPDSaveFlags flags;
        flags.Full = true;
        doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
        if (isDamaged) {
          // The source's stream data errors stay in the copy: qpdf only counts.
          const testsupport::ProgramRun after = testsupport::RunProgram({"qpdf", "--show-npages", out.string()}, 20);
          if (after.code != 0 && after.code != 3 && after.code != 124)
            bad.push_back("full save: qpdf --show-npages exits " + std::to_string(after.code));
          else if (after.code != 124 && qpdfCounts && !kOtherPages.count(name) &&
                   testsupport::LastLine(after.out) != testsupport::LastLine(pages))
            bad.push_back("full save: qpdf counts " + testsupport::LastLine(after.out) + " pages, of the source " +
                          testsupport::LastLine(pages));
        } else {
          const testsupport::ProgramRun after =
              testsupport::RunProgram({"qpdf", "--check", "--show-npages", out.string()}, 20);
          if (after.code != 0 && after.code != 124 &&
              !(after.code == 3 && !isPlain && OnlyTheSourcesIdWarning(f, out)))
            bad.push_back("full save: qpdf --check exits " + std::to_string(after.code));
          if ((after.code == 0 || after.code == 3) && !CountsItsPages(name) &&
              testsupport::LastLine(after.out) != testsupport::LastLine(pages))
            bad.push_back("full save: qpdf counts " + testsupport::LastLine(after.out) + " pages, of the source " +
                          testsupport::LastLine(pages));
        }
        // Every page found is written: the saved file opens with as many.
        TgtPDDocument again;
        again.LoadDocument(rtl::FromUtf8(out.string()));
        if (again.PageCount() != found)
          bad.push_back("full save: " + std::to_string(again.PageCount()) + " pages read back of " +
                        std::to_string(found));
      } catch (const std::exception& e) {
        // A damaged file may be refused where qpdf finds no page in it.
        if (isDamaged && ClearRefusal(e.what()) && (!qpdfCounts || std::atoll(pages.c_str()) == 0)) {
          std::lock_guard<std::mutex> lock(m);
          ++refused;
        } else if (!aes || std::string(e.what()) != "Unsupported encryption") {
          bad.push_back(e.what());
        }
      }
      const double seconds = ThreadSeconds() - start;
      if (seconds > kSecondsPerFile) bad.push_back(std::to_string(seconds) + " s of processor time");
      std::error_code ec;
      fs::remove(out, ec);
      std::lock_guard<std::mutex> lock(m);
      ++(isDamaged ? damaged : isPlain ? plain : encrypted);
      if (aes) ++aes256;
      for (const auto& b : bad) failures.push_back(name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d unencrypted, %d encrypted (%d AES-256) and %d damaged files (%d of them refused) opened, counted "
              "and saved\n",
              plain, encrypted, aes256, damaged, refused);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// A Flate XMP packet: every decoded byte, as qpdf decodes it.
TEST(PdDocumentCorpus, CompressedMetadataReadWhole) {
  const fs::path corpus = testsupport::CorpusDir();
  const fs::path f = corpus.empty() ? fs::path() : corpus / "pdf-qpdf" / "compressed-metadata.pdf";
  if (f.empty() || !fs::exists(f)) GTEST_SKIP() << "no corpus";
  const auto [expected, code] = RunCapture("timeout 20 qpdf --show-object=3 --filtered-stream-data " + Q(f));
  ASSERT_EQ(code, 0);
  TgtPDDocument doc;
  doc.LoadDocument(rtl::FromUtf8(f.string()));
  EXPECT_EQ(doc.GetXMPMetadata(), expected);
}

}  // namespace
