// PDF operations over the corpus in runs of the real window, the Operations
// page taking every source and password prompts cancelled: Rotate Pages and
// Split over pdf-qpdf, Extract Content's text over pdf-pdfjs. What the
// document component does with each file by itself (asked first, on every
// core) says what the window must write; every file it cannot take gets a
// red line. The runs must end: no crash, no hang, no source changed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/pdf_operations.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// Every password prompt is cancelled.
class CancellingPrompts : public apptest::ScriptedPrompts {
 public:
  int asked = 0;
  bool PasswordBox(const std::u16string&, const std::u16string&, std::u16string&) override {
    ++asked;
    return false;
  }
};

// The page count when the component alone loads the file without a
// password, turns it and saves it; -1 when it does not.
int Reference(const fs::path& source, const fs::path& out) {
  try {
    pdf::TgtPDFDocument doc;
    doc.OnPassword = [](pdf::TgtCustomPDFDocument*, std::u16string&, bool& go, int32_t) { go = false; };
    if (!doc.LoadFromFile(U16(source), u"")) return -1;
    const int pages = doc.PageCount();
    doc.RotatePages(u"", pdf::raCW90);
    doc.SaveToFile(U16(out), false, false);
    return pages;
  } catch (...) {
    return -1;
  }
}

// Damaged files whose pages a full save once lost, in every run:
// direct-pages.pdf writes its pages directly in /Kids, issue-99.pdf has no
// /Root qpdf can find.
const std::vector<std::string> kRegressions = {"direct-pages.pdf", "issue-99.pdf"};

template <typename Fn>
void OnEveryCore(size_t count, Fn work) {
  std::atomic<size_t> next = 0;
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < count;) work(i);
    });
  }
  for (std::thread& t : threads) t.join();
}

// The folder's files in this run, the regressions always among them.
std::vector<fs::path> CorpusFolder(const char* folder) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::AllCorpusPdfs()) {
    if (f.parent_path().filename() == folder) files.push_back(f);
  }
  return testsupport::CorpusRun(files, kRegressions);
}

// One run of the window with the page of tag as the only operation page
// shown, over files, into out; the overwrite question is off. The log and
// the number of password prompts cancelled.
struct WindowRun {
  QString log;
  int prompts = 0;
};

WindowRun RunWindow(int tag, const std::vector<fs::path>& files, const fs::path& out,
                    const std::function<void(app::TForm2&)>& set = {}) {
  apptest::FreshHome();
  const fs::path program = testsupport::MakeTempDir("program");
  app::SetPauseTimeScale(0);
  app::ProductConfiguration config = app::ShippedConfiguration();
  config.WebSiteHost.clear();
  config.ModificationPageMode = false;
  config.SingleOperationMode = false;
  config.SourceFileFilter += u"*.pdf;";
  CancellingPrompts prompts;
  apptest::RecordingShell shell;
  app::TForm2 w(config, U16(program), prompts, shell);
  w.show();
  prompts.answers.push_back(U16(out));
  w.ChooseOutputFolder();
  w.OpenFolderCheck()->setChecked(false);
  if (w.OverwriteAsk()) w.OverwriteCheck()->click();
  w.SelectNavigation(app::TForm2::NavOperations);
  w.HideOperationPages();
  w.Operations().Page(tag)->show();
  if (set) set(w);
  for (const fs::path& f : files) w.AddSourceFile(U16(f));
  w.btnConvertClick();
  return {w.LogForm()->LogEdit()->toPlainText(), prompts.asked};
}

// The log's lines about one source: from its "Loading file" line to the
// next source's.
std::string LogOf(const QString& log, const fs::path& source) {
  const qsizetype at = log.indexOf("Loading file " + QString::fromStdString(source.string()) + "\n");
  if (at < 0) return "";
  const qsizetype next = log.indexOf("Loading file ", at + 1);
  return log.mid(at, next < 0 ? -1 : next - at).toStdString();
}

int RedLines(const QString& log) {
  return static_cast<int>(log.count("Error: cannot load.") + log.count("Error: cannot process."));
}

// The sources' bytes before the run, to hold them against after it.
std::map<fs::path, std::string> Contents(const std::vector<fs::path>& files) {
  std::map<fs::path, std::string> contents;
  for (const fs::path& f : files) contents[f] = testsupport::ReadFile(f);
  return contents;
}

// The page count when the component alone loads the file without a
// password; -1 when it does not.
int Pages(const fs::path& source) {
  try {
    pdf::TgtPDFDocument doc;
    doc.OnPassword = [](pdf::TgtCustomPDFDocument*, std::u16string&, bool& go, int32_t) { go = false; };
    return doc.LoadFromFile(U16(source), u"") ? doc.PageCount() : -1;
  } catch (...) {
    return -1;
  }
}

TEST(PdfOperationsCorpus, RotateEveryQpdfFileThroughTheWindow) {
  const std::vector<fs::path> files = CorpusFolder("pdf-qpdf");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path scratch = testsupport::MakeTempDir("reference");
  std::vector<int> expected(files.size());
  OnEveryCore(files.size(), [&](size_t i) { expected[i] = Reference(files[i], scratch / std::to_string(i)); });
  fs::remove_all(scratch);
  const std::map<fs::path, std::string> before = Contents(files);

  const fs::path out = testsupport::MakeTempDir("out");
  const WindowRun run = RunWindow(app::TagRotatePages, files, out);
  const QString& log = run.log;
  ASSERT_TRUE(log.contains(" - Successfully complete.") || log.contains(" - Process finished with errors."));

  // The judges, on every core. qpdf checks the outputs of the sources it
  // checks clean (or with warnings); mutool counts the turned pages of the
  // sources it opens without a password.
  std::vector<std::string> faults(files.size());
  OnEveryCore(files.size(), [&](size_t i) {
    const fs::path& source = files[i];
    const fs::path made = out / ("new_" + source.filename().string());
    if (expected[i] < 0) {
      if (fs::exists(made)) faults[i] = "written, though the component alone cannot save it";
      return;
    }
    if (!fs::exists(made)) {
      faults[i] = "not written";
      return;
    }
    const int clean = testsupport::QpdfCheckOnce(source).code;
    const int check = testsupport::RunProgram({"qpdf", "--check", made.string()}, 30).code;
    if ((clean == 0 || clean == 3) && check != 0 && check != 3) faults[i] = "qpdf --check " + std::to_string(check);
    if (testsupport::RunJudgeOnce({"mutool", "pages", source.string()}, source, 30).code != 0) return;
    const std::string pages = testsupport::RunProgram({"mutool", "pages", made.string()}, 30).out;
    int turned = 0;
    for (size_t at = 0; (at = pages.find("<Rotate v=\"90\"", at)) != std::string::npos; ++at) ++turned;
    if (turned != expected[i]) {
      faults[i] += " " + std::to_string(turned) + " of " + std::to_string(expected[i]) + " pages at 90";
    }
  });
  int written = 0, refused = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(faults[i], "") << files[i].filename();
    EXPECT_TRUE(testsupport::ReadFile(files[i]) == before.at(files[i])) << files[i].filename();
    (expected[i] < 0 ? refused : written)++;
  }
  // One red line per file that was not written.
  EXPECT_EQ(RedLines(log), refused);
  std::printf("%zu files: %d written, %d refused, %d password prompts cancelled\n", files.size(), written, refused,
              run.prompts);
}


// The last line of qpdf --check --show-npages: the page count qpdf reads.
int QpdfPages(const std::string& report) {
  const size_t end = report.find_last_not_of("\n");
  if (end == std::string::npos) return -1;
  const size_t start = report.find_last_of('\n', end);
  const std::string line = report.substr(start == std::string::npos ? 0 : start + 1, end - start);
  return line.find_first_not_of("0123456789") == std::string::npos ? std::stoi(line) : -1;
}

// Split into two equal parts: each file the component opens gives the parts
// of its page ranges (a one-page file one part, an empty one none), each
// passing qpdf --check where the source does, their page counts adding up
// to the source's.
TEST(PdfOperationsCorpus, SplitEveryQpdfFileInTwoThroughTheWindow) {
  const std::vector<fs::path> files = CorpusFolder("pdf-qpdf");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::vector<int> pages(files.size());
  OnEveryCore(files.size(), [&](size_t i) { pages[i] = Pages(files[i]); });
  const std::map<fs::path, std::string> before = Contents(files);

  const fs::path out = testsupport::MakeTempDir("out");
  const WindowRun run = RunWindow(app::TagSplitPdf, files, out, [](app::TForm2& w) {
    w.Operations().splitPdf.equalParts->setChecked(true);
    w.Operations().splitPdf.parts->setValue(2);
  });
  ASSERT_TRUE(run.log.contains(" - Successfully complete.") || run.log.contains(" - Process finished with errors."));

  std::vector<std::string> faults(files.size());
  std::atomic<int> failingParts = 0;  // of sources qpdf does not pass either
  OnEveryCore(files.size(), [&](size_t i) {
    const std::string name = files[i].filename().string();
    const std::string base = "new_" + name.substr(0, name.size() - 4) + "_";
    const std::vector<std::u16string> ranges = app::SplitEqualParts(std::max(pages[i], 0), 2);
    const int clean = pages[i] > 0 ? testsupport::QpdfCheckOnce(files[i]).code : 2;
    int counted = 0;
    for (const std::u16string& range : ranges) {
      const fs::path part = out / (base + rtl::ToUtf8(range) + ".pdf");
      if (!fs::exists(part)) {
        faults[i] += " " + part.filename().string() + " not written";
        continue;
      }
      const testsupport::ProgramRun check =
          testsupport::RunProgram({"qpdf", "--check", "--show-npages", part.string()}, 30);
      if (check.code != 0 && check.code != 3) {
        if (clean == 0 || clean == 3) {
          faults[i] += " " + part.filename().string() + " qpdf --check " + std::to_string(check.code);
        } else {
          ++failingParts;
        }
      }
      int partPages = QpdfPages(check.out);
      // A check that fails prints no count: a damaged source's damage may
      // be copied into its parts.
      if (partPages < 0) {
        partPages = QpdfPages(testsupport::RunProgram({"qpdf", "--show-npages", part.string()}, 30).out);
      }
      counted += partPages;
    }
    if (!ranges.empty() && counted != pages[i]) {
      faults[i] += " parts hold " + std::to_string(counted) + " of " + std::to_string(pages[i]) + " pages";
    }
  });
  size_t parts = 0;
  int refused = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(faults[i], "") << LogOf(run.log, files[i]);
    EXPECT_TRUE(testsupport::ReadFile(files[i]) == before.at(files[i])) << files[i].filename();
    if (pages[i] < 0) ++refused;
    parts += app::SplitEqualParts(std::max(pages[i], 0), 2).size();
  }
  // Nothing but the parts: a file the component refuses leaves none.
  size_t written = 0;
  for (const auto& e : fs::directory_iterator(out)) written += e.path().extension() == ".pdf";
  EXPECT_EQ(written, parts);
  EXPECT_EQ(RedLines(run.log), refused);
  std::printf("%zu files: %zu parts written (%d of damaged sources failing qpdf --check), %d refused, "
              "%d password prompts cancelled\n",
              files.size(), parts, failingParts.load(), refused, run.prompts);
}

// What the component alone makes of the file with Extract Content's text
// arguments (all pages, page lines, no trimming): -1 pages when it does not
// load without a password; else the page count and the text file's bytes,
// or the error the extraction raised.
struct TextReference {
  int pages = -1;
  std::string bytes, error;
};

TextReference ReferenceText(const fs::path& source, const fs::path& out) {
  TextReference r;
  try {
    pdf::TgtPDFDocument doc;
    doc.OnPassword = [](pdf::TgtCustomPDFDocument*, std::u16string&, bool& go, int32_t) { go = false; };
    if (!doc.LoadFromFile(U16(source), u"")) return r;
    r.pages = doc.PageCount();
    doc.SaveAsText(U16(out), u"", true, false);
    r.bytes = testsupport::ReadFile(out);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

// Extract Content, text only: each file the component opens gives the .txt
// the component alone writes for it, in UTF-16LE with the "Page N" line of
// its last page; a file whose extraction raises (a page count of 0 gives the
// range 1-0) and a file that does not open get a red line and no .txt.
TEST(PdfOperationsCorpus, ExtractTheTextOfEveryPdfjsFileThroughTheWindow) {
  const std::vector<fs::path> files = CorpusFolder("pdf-pdfjs");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path scratch = testsupport::MakeTempDir("reference");
  std::vector<TextReference> expected(files.size());
  OnEveryCore(files.size(), [&](size_t i) { expected[i] = ReferenceText(files[i], scratch / std::to_string(i)); });
  fs::remove_all(scratch);
  const std::map<fs::path, std::string> before = Contents(files);

  const fs::path out = testsupport::MakeTempDir("out");
  const WindowRun run = RunWindow(app::TagExtractContent, files, out, [](app::TForm2& w) {
    w.Operations().extractContent.text->setChecked(true);
    w.Operations().extractContent.images->setChecked(false);
  });
  ASSERT_TRUE(run.log.contains(" - Successfully complete.") || run.log.contains(" - Process finished with errors."));

  int extracted = 0, raised = 0, refused = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const TextReference& r = expected[i];
    const std::string name = files[i].filename().string();
    const fs::path text = out / (name.substr(0, name.size() - 3) + "txt");
    EXPECT_TRUE(testsupport::ReadFile(files[i]) == before.at(files[i])) << name;
    if (r.pages < 0 || !r.error.empty()) {
      (r.pages < 0 ? refused : raised)++;
      EXPECT_FALSE(fs::exists(text)) << name;
      const std::string lines = LogOf(run.log, files[i]);
      EXPECT_NE(lines.find(r.error.empty() ? "Error: cannot load." : r.error), std::string::npos) << lines;
      continue;
    }
    ++extracted;
    if (!fs::exists(text)) {
      ADD_FAILURE() << "no text: " << LogOf(run.log, files[i]);
      continue;
    }
    const std::string bytes = testsupport::ReadFile(text);
    EXPECT_TRUE(bytes == r.bytes) << name;
    const std::u16string last = u"Page " + rtl::IntToStr(r.pages) + u"\r\n";
    const std::string wanted(reinterpret_cast<const char*>(last.data()), 2 * last.size());  // little-endian
    EXPECT_NE(bytes.find(wanted), std::string::npos) << name << " " << bytes.size() << " bytes";
  }
  EXPECT_EQ(RedLines(run.log), refused + raised);
  std::printf("%zu files: %d extracted, %d raised, %d refused, %d password prompts cancelled\n", files.size(),
              extracted, raised, refused, run.prompts);
}

}  // namespace
