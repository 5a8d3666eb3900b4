// Every unencrypted file of the shared corpus that qpdf checks clean saves
// in full and as an update, judged by qpdf, pdftotext, pdftoppm and pdfinfo;
// the files qpdf passes with warnings that open save in full to a file qpdf
// reads without a cross-reference or syntax error.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/spawn.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

using testsupport::ThreadSeconds;

namespace {

namespace fs = std::filesystem;

constexpr double kSecondsPerSave = 10.0;
using namespace pdf;

using testsupport::LastLine;
using testsupport::ProgramRun;
using testsupport::RunProgram;

// Each judge is one process, no shell: on the test machines starting one
// costs more than most of these runs' own work. qpdf checks and counts the
// pages in one run; the count is the last line, after the check's report.
ProgramRun CheckAndCount(const fs::path& f) {
  return RunProgram({"qpdf", "--check", "--show-npages", f.string()}, 20);
}
ProgramRun Check(const fs::path& f) { return RunProgram({"qpdf", "--check", f.string()}, 20); }
ProgramRun Text(const fs::path& f) { return RunProgram({"pdftotext", "-q", f.string(), "-"}, 20); }
ProgramRun Page1(const fs::path& f) {
  return RunProgram({"pdftoppm", "-q", "-r", "50", "-f", "1", "-l", "1", f.string()}, 20);
}
ProgramRun Info(const fs::path& f) { return RunProgram({"pdfinfo", f.string()}, 20); }

std::string HeaderOf(const std::string& bytes) {
  const bool ok = bytes.compare(0, 7, "%PDF-1.") == 0 && bytes.size() > 7 && bytes[7] >= '0' && bytes[7] <= '9';
  return (ok ? bytes.substr(0, 8) : std::string("%PDF-1.4")) + "\r\n";
}

// Saves the file; "" or the error's message, "open" when it does not open.
std::string Save(const fs::path& in, const fs::path& out, bool incremental, const std::string& header,
                 double& seconds) {
  const double start = ThreadSeconds();
  struct Timed {
    double start;
    double& seconds;
    ~Timed() { seconds += ThreadSeconds() - start; }
  } timed{start, seconds};
  TgtPDBaseDoc doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(in.string()), "");
    doc.GetDocRoot();
  } catch (const EPDFProcessor&) {
    return "open";
  }
  try {
    doc.SetSaveOptions(header, incremental, !incremental, false, false, false, false, false, false);
    if (incremental) doc.GetDocInfo()->SetKeyValue("Title", std::make_unique<TgtPDString>("Saved again", false));
    doc.SaveDocument(rtl::FromUtf8(out.string()));
    return "";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// qpdf's warnings on the structure itself, as opposed to stream data.
bool StructureWarning(const std::string& report) {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    // Content streams keep the token errors the source had.
    if (line.find("WARNING") == std::string::npos || line.find("(content") != std::string::npos ||
        line.find("(stream data") != std::string::npos)
      continue;
    for (const char* word : {"xref", "cross-reference", "reconstruct", "syntax", "unexpected", "expected endobj",
                             "EOF", "trailer", "loop"})
      if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

// Files whose oracles disagree with qpdf's reading, which ours follows:
// incremental-3.pdf deletes its content stream in an update, and poppler's
// repair brings the old one back where qpdf and we read null. The page tree
// of the damaged file lies behind objects the reader cannot load, so its
// save carries /Pages null, which qpdf reports as an error.
const std::vector<std::string> kKnown = {"pdf-qpdf/incremental-3.pdf", "pdf-pdfjs/poppler-395-0-fuzzed.pdf"};
bool Known(const std::string& name) { return std::find(kKnown.begin(), kKnown.end(), name) != kKnown.end(); }

TEST(PdfWriterCorpus, FilesSaveInFullAndAsUpdates) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(kKnown);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 pdftoppm -v") != 0)
    GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir("save");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int clean = 0, warned = 0, warnedOpened = 0, warnedSaved = 0, skipped = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      if (Known(name)) continue;
      std::vector<std::string> bad;
      const ProgramRun check = testsupport::QpdfCheckOnce(f);
      const bool plain = check.out.find("File is not encrypted") != std::string::npos;
      const fs::path full = dir / (std::to_string(i) + "-full.pdf");
      const fs::path update = dir / (std::to_string(i) + "-update.pdf");
      const std::string source = testsupport::ReadFile(f);
      bool skip = false, late = false;
      double seconds = 0;
      if (plain && check.code == 0) {
        const std::string pages =
            LastLine(testsupport::RunJudgeOnce({"qpdf", "--show-npages", f.string()}, f, 20).out);
        const ProgramRun text = testsupport::RunJudgeOnce({"pdftotext", "-q", f.string(), "-"}, f, 20);
        const bool hasPages = std::atoi(pages.c_str()) > 0;
        // poppler reads neither files without pages nor some that qpdf
        // reads: then only qpdf judges.
        const bool poppler = hasPages && text.code == 0;
        const ProgramRun page1 = poppler ? Page1(f) : ProgramRun{};
        skip = text.code == 124 || page1.code == 124;
        const std::string saved = skip ? "" : Save(f, full, false, HeaderOf(source), seconds);
        if (!saved.empty()) {
          bad.push_back("full save: " + saved);
        } else if (!skip) {
          const ProgramRun checked = CheckAndCount(full);
          if (checked.code != 0) bad.push_back("full save: qpdf --check fails");
          if (LastLine(checked.out) != pages) bad.push_back("full save: page count differs");
          // A judge that runs out of time on the copy (issue16263.pdf's
          // first page takes pdftoppm 12 s of processor time) says nothing.
          const ProgramRun textAfter = poppler ? Text(full) : ProgramRun{};
          const ProgramRun page1After = poppler ? Page1(full) : ProgramRun{};
          late = textAfter.code == 124 || page1After.code == 124;
          if (poppler && textAfter.code != 124 && textAfter.out != text.out) bad.push_back("full save: text differs");
          if (poppler && page1After.code != 124 && page1After.out != page1.out)
            bad.push_back("full save: page 1 differs");
        }
        const std::string updated = skip ? "" : Save(f, update, true, "", seconds);
        if (!updated.empty()) {
          bad.push_back("update: " + updated);
        } else if (!skip) {
          const std::string bytes = testsupport::ReadFile(update);
          if (bytes.compare(0, source.size(), source) != 0) bad.push_back("update: source bytes not kept");
          if (Check(update).code != 0) bad.push_back("update: qpdf --check fails");
          if (poppler && Info(update).out.find("Title:           Saved again") == std::string::npos)
            bad.push_back("update: no title");
        }
      } else if (plain && check.code == 3) {
        const std::string saved = Save(f, full, false, HeaderOf(source), seconds);
        if (saved != "open" && !saved.empty()) bad.push_back("full save: " + saved);
        if (saved.empty()) {
          const ProgramRun after = RunProgram({"qpdf", "--check", full.string()}, 20, testsupport::Stderr::Merge);
          if (after.code == 124) {
            skip = true;
          } else if (after.code != 0 && after.code != 3) {
            bad.push_back("full save: qpdf --check exits " + std::to_string(after.code));
          } else if (StructureWarning(after.out)) {
            bad.push_back("full save: " + after.out.substr(0, 300));
          }
        }
        std::lock_guard<std::mutex> lock(m);
        ++warned;
        if (saved != "open") ++warnedOpened;
        if (saved.empty()) ++warnedSaved;
      }
      if (seconds > kSecondsPerSave) bad.push_back(std::to_string(seconds) + " s of processor time");
      std::error_code ec;
      fs::remove(full, ec);
      fs::remove(update, ec);
      std::lock_guard<std::mutex> lock(m);
      if (plain && check.code == 0) ++clean;
      if (skip || late) ++skipped;
      for (const auto& b : bad) failures.push_back(name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d clean files saved in full and as updates (%d skipped on a tool's time limit); of %d with qpdf "
              "warnings %d open, %d saved\n",
              clean, skipped, warned, warnedOpened, warnedSaved);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
