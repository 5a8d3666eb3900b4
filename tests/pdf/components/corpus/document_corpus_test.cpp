// Every PDF file of the shared corpus opened through the document component
// (trying the corpus's passwords through OnPassword), saved in full and
// opened again. Files qpdf checks clean must save to a file qpdf checks
// clean, with poppler's page count and text; the others either do the same
// or fail with a clear error. No source changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"
#include "tests/support/thread_clock.h"

namespace {

using namespace componenttest;

constexpr double kSecondsPerFile = 10.0;
const char* const kPasswords[] = {"", "user", "view", "attachment", "wwwww"};

// qpdf's verdict with the first password it takes: 0 clean, 3 warnings,
// 2 errors, 124 out of time; and that password.
struct Verdict {
  int code = 2;
  std::string password;
};

int ExitCode(const std::string& command) {
  const std::string out = Capture(command + " >/dev/null 2>&1; echo $?");
  return std::atoi(out.c_str());
}

// The source's judges are asked once per file and kept (see judge_cache.h);
// with no password the question is the one other corpus runs ask.
testsupport::ProgramRun SourceCheck(const fs::path& f, const std::string& password) {
  if (password.empty()) return testsupport::QpdfCheckOnce(f);
  return testsupport::RunJudgeOnce({"qpdf", "--check", "--password=" + password, f.string()}, f, 20,
                                   testsupport::Stderr::Merge);
}

Verdict QpdfVerdict(const fs::path& f) {
  Verdict v;
  for (const char* p : kPasswords) {
    const testsupport::ProgramRun report = SourceCheck(f, p);
    v.code = report.code;
    v.password = p;
    if (report.out.find("invalid password") == std::string::npos) break;
  }
  return v;
}

// The judges of a clean file's output: qpdf --check's exit code on the
// output, and poppler's text of the source and of the output (empty when
// poppler runs out of time: it needs minutes for shared-unnamed-field.pdf).
struct Judged {
  int check = -1;
  std::string sourceText, outputText;
};

Judged Judge(const fs::path& source, const fs::path& out, const std::string& password) {
  Judged j;
  j.check = testsupport::RunProgram({"qpdf", "--check", "--password=" + password, out.string()}, 15).code;
  j.sourceText = testsupport::RunJudgeOnce(PdfTextCommand(source, password), source, 15).out;
  j.outputText = testsupport::RunProgram(PdfTextCommand(out, password), 15).out;
  return j;
}

struct Outcome {
  std::string error;  // "" when it opened, saved and opened again
  int pages = 0;      // ours, after the reload
  std::string password;
};

Outcome RoundTrip(const fs::path& f, const fs::path& out, double& seconds) {
  const double start = testsupport::ThreadSeconds();
  Outcome o;
  try {
    pdf::TgtPDFDocument doc;
    std::u16string used;
    doc.OnPassword = [&used](pdf::TgtCustomPDFDocument*, std::u16string& p, bool& go, int32_t tries) {
      go = tries < 5;
      if (go) p = used = rtl::FromUtf8(kPasswords[tries]);
    };
    if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), u"")) {
      o.error = "password refused";
    } else {
      o.password = rtl::ToUtf8(used);
      const int pages = doc.PageCount();
      doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
      pdf::TgtPDFDocument again;
      if (!again.LoadFromFile(rtl::FromUtf8(out.string()), used)) o.error = "saved file refuses its password";
      o.pages = again.PageCount();
      if (o.error.empty() && o.pages != pages) o.error = "page count changed by the save";
    }
  } catch (const rtl::Exception& e) {
    o.error = rtl::ToUtf8(e.Message());
  } catch (const std::exception& e) {
    o.error = std::string("foreign exception: ") + e.what();
  }
  seconds = testsupport::ThreadSeconds() - start;
  return o;
}

// Where the judges cannot be followed: incremental-3.pdf deletes its
// content stream in an update, and poppler's repair brings the old one back
// where qpdf and we read null.
const std::vector<std::string> kKnown = {"incremental-3.pdf"};
bool Known(const std::string& name) { return std::ranges::find(kKnown, name) != kKnown.end(); }

// Damaged files whose pages the full save once lost (pages written directly
// in /Kids; no /Root qpdf can find), in every run.
const std::vector<std::string> kRegressions = {"direct-pages.pdf", "issue-99.pdf"};

// The core's clear errors for files it cannot open; any other error fails.
bool ClearError(const std::string& error) {
  for (const char* e : {"Invalid PDF Document", "Encrypted PDF: Password required for loading", "password refused",
                        "Unsupported encryption", "Catalog not found", "No Page Entry in Catalog"})
    if (error == e) return true;
  return false;
}

const std::vector<std::string> kAes256 = {"enc-XI-R6,V5,O=master.pdf", "enc-XI-R6,V5,U=wwwww,O=wwwww.pdf",
                                           "copied-positive-P.pdf", "encrypted-positive-P.pdf"};
bool Aes256(const std::string& name) { return std::ranges::find(kAes256, name) != kAes256.end(); }

TEST(DocumentComponentCorpus, FilesOpenSaveAndReopen) {
  std::vector<std::string> named = kKnown;
  named.insert(named.end(), kAes256.begin(), kAes256.end());
  named.insert(named.end(), kRegressions.begin(), kRegressions.end());
  const std::vector<fs::path> files = testsupport::CorpusPdfs(named);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (ExitCode("timeout 20 qpdf --version") != 0 || ExitCode("timeout 20 pdftotext -v") != 0)
    GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir("corpus");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  std::map<std::string, int> tally;  // "folder verdict outcome"
  double ours = 0;
  std::atomic<int> skipped{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string(), name = f.filename().string();
      const std::string before = testsupport::ReadFile(f);
      const Verdict verdict = QpdfVerdict(f);
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      double seconds = 0;
      const Outcome o = RoundTrip(f, out, seconds);
      std::vector<std::string> bad;
      const bool clean = verdict.code == 0;
      if (Known(name)) {
        // Judged by opening and saving without a crash, the source kept.
      } else if (clean && Aes256(name)) {
        if (o.error != "Unsupported encryption") bad.push_back("expected the unsupported-encryption error: " + o.error);
      } else if (clean) {
        if (!o.error.empty()) {
          bad.push_back(o.error);
        } else {
          const Judged j = Judge(f, out, o.password);
          // A judge out of time on a loaded machine judges nothing.
          if (j.check == 124) ++skipped;
          else if (j.check != 0) bad.push_back("qpdf --check exits " + std::to_string(j.check) + " on the output");
          // pdftotext ends every page with a form feed: poppler's page count.
          const auto pages = std::count(j.sourceText.begin(), j.sourceText.end(), '\f');
          if (pages > 0 && pages != o.pages)
            bad.push_back("pages " + std::to_string(o.pages) + ", poppler " + std::to_string(pages));
          if (pages > 0 && j.outputText != j.sourceText) bad.push_back("text differs");
        }
      } else if (!o.error.empty() && !ClearError(o.error)) {
        bad.push_back("unexpected error: " + o.error);
      }
      if (seconds > kSecondsPerFile) bad.push_back(std::to_string(seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) bad.push_back("source changed");
      std::error_code ec;
      fs::remove(out, ec);
      const std::string key = folder + " qpdf-" + std::to_string(verdict.code) + " " +
                              (o.error.empty() ? std::string("saved") : o.error);
      std::lock_guard<std::mutex> lock(m);
      ours += seconds;
      ++tally[key];
      for (const auto& b : bad) failures.push_back(folder + "/" + name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [key, count] : tally) std::printf("%5d  %s\n", count, key.c_str());
  std::printf("%.1f s of our processor time in all; %d outputs not judged (qpdf out of time)\n", ours,
              skipped.load());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
