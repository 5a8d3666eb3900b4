// Rotate Pages over every file of the corpus's pdf-qpdf folder in one run of
// the real window, password prompts cancelled. Each file the document
// component opens and saves without a password by itself (asked first, on
// every core) must come out as a new_ file that qpdf checks and whose every
// page mutool sees at 90 degrees; every other file gets a red line. The run
// must end: no crash, no hang, no source changed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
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
#include "pdf/components/pdf_document.h"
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
  bool InputBox(const std::u16string&, const std::u16string&, std::u16string&) override {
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

// The files whose pages the core's full save loses (the open-and-save
// corpus run reports them): direct-pages.pdf writes its pages directly in
// /Kids, issue-99.pdf has no /Root qpdf can find.
bool Known(const std::string& name) { return name == "direct-pages.pdf" || name == "issue-99.pdf"; }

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

TEST(PdfOperationsCorpus, RotateEveryQpdfFileThroughTheWindow) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::CorpusPdfs()) {
    if (f.parent_path().filename() == "pdf-qpdf") files.push_back(f);
  }
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path scratch = testsupport::MakeTempDir("reference");
  std::vector<int> expected(files.size());
  OnEveryCore(files.size(), [&](size_t i) { expected[i] = Reference(files[i], scratch / std::to_string(i)); });
  fs::remove_all(scratch);
  std::map<fs::path, uintmax_t> sizes;
  for (const fs::path& f : files) sizes[f] = fs::file_size(f);

  apptest::FreshHome();
  const fs::path program = testsupport::MakeTempDir("program"), out = testsupport::MakeTempDir("out");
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
  w.Operations().Page(app::TagRotatePages)->show();
  for (const fs::path& f : files) w.AddSourceFile(U16(f));
  w.btnConvertClick();
  const QString log = w.LogForm()->LogEdit()->toPlainText();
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
    if (Known(source.filename().string())) return;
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
    EXPECT_EQ(fs::file_size(files[i]), sizes[files[i]]) << files[i].filename();
    (expected[i] < 0 ? refused : written)++;
  }
  // One red line per file that was not written.
  const int red = static_cast<int>(log.count("Error: cannot load.") + log.count("Error: cannot process."));
  EXPECT_EQ(red, refused);
  std::printf("%zu files: %d written, %d refused, %d password prompts cancelled\n", files.size(), written, refused,
              prompts.asked);
}

}  // namespace
