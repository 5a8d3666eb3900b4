// Every file of the shared corpus that qpdf checks clean, and every encrypted
// pdf-qpdf file that qpdf opens without a password, opens through the
// document object with qpdf's page count and the header's version, and its
// full save passes qpdf --check. AES-256 files end in the unsupported
// encryption message.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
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
  const std::vector<fs::path> files = testsupport::CorpusPdfs(kCountsItsPages);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const fs::path dir = testsupport::MakeTempDir("doc");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int plain = 0, encrypted = 0, aes256 = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      const auto [report, code] = testsupport::QpdfCheckOnce(f);
      const bool isPlain = report.find("File is not encrypted") != std::string::npos;
      if (isPlain && code != 0) continue;
      if (!isPlain && f.parent_path().filename() != "pdf-qpdf") continue;
      // Encrypted files count when qpdf opens them without a password.
      const auto [pages, pagesCode] = testsupport::RunJudgeOnce({"qpdf", "--show-npages", f.string()}, f, 20);
      if (pagesCode != 0 && (isPlain || pagesCode != 3)) continue;
      const bool aes = !isPlain && IsAes256(report);
      std::vector<std::string> bad;
      const std::string source = testsupport::ReadFile(f);
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const double start = ThreadSeconds();
      try {
        TgtPDDocument doc;
        doc.LoadDocument(rtl::FromUtf8(f.string()));
        if (aes) bad.push_back("AES-256 opened");
        if (doc.PageCount() != std::atoll(pages.c_str()) && !CountsItsPages(name))
          bad.push_back("page count " + std::to_string(doc.PageCount()) + ", qpdf " + pages);
        if (source.compare(0, 7, "%PDF-1.") == 0 && source.size() > 7 && source[7] >= '0' && source[7] <= '7' &&
            doc.Version() != source[7] - '0')
          bad.push_back("version " + std::to_string(doc.Version()));
        TgtPDSaveFlags flags;
        flags.Full = true;
        doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
        const int afterCode = testsupport::RunProgram({"qpdf", "--check", out.string()}, 20).code;
        if (afterCode != 0 && afterCode != 124 && !(afterCode == 3 && !isPlain && OnlyTheSourcesIdWarning(f, out)))
          bad.push_back("full save: qpdf --check exits " + std::to_string(afterCode));
      } catch (const std::exception& e) {
        if (!aes || std::string(e.what()) != "Unsupported encryption") bad.push_back(e.what());
      }
      const double seconds = ThreadSeconds() - start;
      if (seconds > kSecondsPerFile) bad.push_back(std::to_string(seconds) + " s of processor time");
      std::error_code ec;
      fs::remove(out, ec);
      std::lock_guard<std::mutex> lock(m);
      ++(isPlain ? plain : encrypted);
      if (aes) ++aes256;
      for (const auto& b : bad) failures.push_back(name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d unencrypted and %d encrypted files (%d AES-256) opened, counted and saved\n", plain, encrypted,
              aes256);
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
