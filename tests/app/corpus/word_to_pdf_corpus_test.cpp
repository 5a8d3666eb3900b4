// Word to PDF over the Word corpora in one run of the real window: every
// DOC, DOCX and text file of word-pandoc and word-poi in this run either
// becomes a PDF that qpdf accepts or gets one red line with its reader's
// message. The run must end within its time (a limit per file), change no
// source and leave no partial or temporary file. DOCM files are no Word to
// PDF source: the run never takes them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTextEdit>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// Seconds one file may take under ASan before the run counts as hung.
constexpr int kSecondsPerFile = 120;

fs::path CorpusRoot() { return testsupport::CorpusDir(); }

// The run's sources and the DOCM files it must leave alone.
void Sources(std::vector<fs::path>& sources, std::vector<fs::path>& docm) {
  std::vector<fs::path> all;
  for (const char* folder : {"word-pandoc", "word-poi"}) {
    const fs::path dir = CorpusRoot() / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string ext = rtl::ToUtf8(rtl::Lower(U16(entry.path().extension())));
      if (ext == ".doc" || ext == ".docx" || ext == ".txt") all.push_back(entry.path());
      if (ext == ".docm") docm.push_back(entry.path());
    }
  }
  std::sort(all.begin(), all.end());
  sources = testsupport::CorpusRun(all, {"zero-length.docx"});
}

// Ends the process when the run outlives its time: a hang must not wait for
// CTest's limit with no word about it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "Word to PDF corpus run went past %lld s\n", static_cast<long long>(limit.count()));
            std::_Exit(3);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Answers No to every overwrite question, so that sources of the same name
// in both folders get numbered outputs.
class NumberingPrompts : public apptest::ScriptedPrompts {
 public:
  bool YesNo(app::PromptKind, const std::u16string&) override { return false; }
};

std::string LogOf(const QString& log, const fs::path& source) {
  const QString head = "Loading file " + QString::fromStdString(source.filename().string()) + "\n";
  const qsizetype at = log.indexOf(head);
  if (at < 0) return "";
  const qsizetype next = log.indexOf("Loading file ", at + 1);
  return log.mid(at, next < 0 ? -1 : next - at).toStdString();
}

TEST(WordToPdfCorpus, EveryWordSourceConvertsOrGetsOneRedLine) {
  std::vector<fs::path> sources, docm;
  Sources(sources, docm);
  if (sources.empty()) GTEST_SKIP() << "no Word corpus at " << CorpusRoot();
  readers::RegisterDocumentClasses();
  std::map<fs::path, std::string> before;
  for (const fs::path& s : sources) before[s] = testsupport::ReadFile(s);
  for (const fs::path& s : docm) before[s] = testsupport::ReadFile(s);

  apptest::FreshHome();
  const fs::path program = testsupport::MakeTempDir("program");
  const fs::path out = testsupport::MakeTempDir("out");
  app::SetPauseTimeScale(0);
  app::ProductConfiguration config = app::ShippedConfiguration();
  config.WebSiteHost.clear();
  config.ModificationPageMode = false;
  config.SingleOperationMode = false;
  config.ConversionOperationSet |= 1u << (app::TagWordToPdf - 1);
  config.SourceFileFilter = u"*.doc;*.docx;*.txt;*.rtf;";
  NumberingPrompts prompts;
  apptest::RecordingShell shell;
  app::TForm2 w(config, U16(program), prompts, shell);
  w.show();
  prompts.answers.push_back(U16(out));
  w.ChooseOutputFolder();
  w.OpenFolderCheck()->setChecked(false);
  if (!w.OverwriteAsk()) w.OverwriteCheck()->click();
  w.SelectNavigation(app::TForm2::NavOperations);
  w.HideOperationPages();
  w.Operations().Page(app::TagWordToPdf)->show();
  w.Operations().wordToPdf.all->setChecked(true);
  for (const fs::path& s : sources) w.AddSourceFile(U16(s));
  for (const fs::path& s : docm) w.AddSourceFile(U16(s));
  {
    const Watchdog watchdog(std::chrono::seconds(kSecondsPerFile * static_cast<long long>(sources.size() + 1)));
    w.btnConvertClick();
  }
  const QString log = w.LogForm()->LogEdit()->toPlainText();

  // Outputs are counted, not named: the two folders share names, which the
  // window numbers.
  int converted = 0, refused = 0;
  std::vector<std::string> refusals;
  for (const fs::path& s : sources) {
    SCOPED_TRACE(s.string());
    const std::string part = LogOf(log, s);
    ASSERT_FALSE(part.empty()) << "not run";
    const bool done = part.find(" Done.") != std::string::npos;
    const bool red = part.find("Error: cannot process. ") != std::string::npos;
    EXPECT_NE(done, red) << part;
    if (red) {
      ++refused;
      const size_t at = part.find("Error: cannot process. ");
      refusals.push_back(s.filename().string() + ": " + part.substr(at, part.find('\n', at) - at));
    } else {
      ++converted;
    }
  }
  for (const fs::path& s : docm) EXPECT_TRUE(LogOf(log, s).empty()) << s << " is no Word to PDF source";

  int written = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.path().extension(), ".pdf") << "a temporary or partial file is left";
    if (entry.path().extension() != ".pdf") continue;
    ++written;
    const testsupport::ProgramRun check = testsupport::RunProgram({"qpdf", "--check", entry.path().string()}, 120, testsupport::Stderr::Merge);
    EXPECT_EQ(check.code, 0) << check.out;
  }
  EXPECT_EQ(written, converted);
  for (const auto& [path, bytes] : before) EXPECT_EQ(testsupport::ReadFile(path), bytes) << path;
  std::printf("Word to PDF corpus: %zu sources, %d converted, %d refused\n", sources.size(), converted, refused);
  for (const std::string& r : refusals) std::printf("  %s\n", r.c_str());
}

}  // namespace
