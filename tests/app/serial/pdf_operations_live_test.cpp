// The window while a PDF operation works on a large file: the document's
// load, rotation and save run off the window's thread, so a 20 ms timer
// keeps ticking and the log's status line follows the document's messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// pages pages of 200 x 100 points sharing one content stream.
std::string ManyPages(int pages) {
  std::string kids;
  for (int k = 0; k < pages; ++k) kids += std::to_string(4 + k) + " 0 R ";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
                                      pagefixture::Stream("", "0 0 1 rg 10 10 50 50 re f")};
  for (int k = 0; k < pages; ++k) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 3 0 R >>");
  return pagefixture::MakePdf(objects);
}

TEST(PdfOperationsLiveTest, RotatingTwoThousandPagesKeepsTheWindowTicking) {
  apptest::FreshHome();
  const fs::path program = testsupport::MakeTempDir("program"), out = testsupport::MakeTempDir("out");
  const fs::path big = testsupport::MakeTempDir("files") / "big.pdf";
  const std::string bytes = ManyPages(2000);
  testsupport::WriteFile(big, bytes);
  app::SetPauseTimeScale(0);
  app::ProductConfiguration config = app::ShippedConfiguration();
  config.WebSiteHost.clear();
  config.ModificationPageMode = true;
  apptest::ScriptedPrompts prompts;
  apptest::RecordingShell shell;
  auto w = std::make_unique<app::TForm2>(config, U16(program), prompts, shell);
  w->show();
  prompts.answers.push_back(U16(out));
  w->ChooseOutputFolder();
  w->OpenFolderCheck()->setChecked(false);
  w->SelectNavigation(app::TForm2::NavOperations);
  QComboBox* combo = w->ModificationCombo();
  const int index = combo->findData(app::TagRotatePages);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  // A first run on one page shows and lays out the log window once, as
  // any earlier run of the session has.
  const fs::path small = big.parent_path() / "small.pdf";
  testsupport::WriteFile(small, ManyPages(1));
  w->ChooseOutputFile(U16(small));
  w->Operations().Page(app::TagRotatePages)->ActionButton()->click();
  w->ChooseOutputFile(U16(big));

  // Every tick notes the time since the one before and the status line.
  QElapsedTimer clock;
  qint64 last = -1, longest = 0;
  int ticks = 0;
  std::set<QString> statuses;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!w->OperationBusy()) return;
    const qint64 now = clock.elapsed();
    if (last >= 0) longest = std::max(longest, now - last);
    last = now;
    ++ticks;
    statuses.insert(w->LogForm()->StatusPanel()->text());
  });
  clock.start();
  timer.start(20);
  w->Operations().Page(app::TagRotatePages)->ActionButton()->click();
  timer.stop();

  const QString log = w->LogForm()->LogEdit()->toPlainText();
  EXPECT_TRUE(log.endsWith("Successfully complete.")) << log.toStdString();
  const std::string info = testsupport::RunProgram({"pdfinfo", "-f", "2000", "-l", "2000", (out / "new_big.pdf").string()}, 60).out;
  EXPECT_NE(info.find("Pages:           2000"), std::string::npos) << info;
  EXPECT_NE(info.find("Page 2000 rot:   90"), std::string::npos) << info;
  EXPECT_GE(ticks, 5);
  EXPECT_LT(longest, 250) << "ticks " << ticks;
  std::printf("%d ticks, longest gap %lld ms\n", ticks, static_cast<long long>(longest));
  // The document's own messages reached the status line during the run.
  bool progress = false;
  for (const QString& s : statuses) progress = progress || s.contains("Operation in progress. Please wait... Sav");
  EXPECT_TRUE(progress);
}

}  // namespace
