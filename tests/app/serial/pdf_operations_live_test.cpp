// The window while a PDF operation works on a large file: the document's
// load, its work and its saves run off the window's thread, so a 20 ms timer
// keeps ticking and the log's status line follows the document's messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

// What the window showed while one click ran an operation: the longest gap
// between the ticks of a 10 ms timer, and the texts of the log's status
// panel and of the status bar's third panel.
struct Watched {
  int ticks = 0;
  qint64 longest = 0;
  std::set<QString> statuses, panels;
};

Watched WhileRunning(app::TForm2& w, QAbstractButton* button) {
  Watched seen;
  QElapsedTimer clock;
  qint64 last = -1;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!w.OperationBusy()) return;
    const qint64 now = clock.elapsed();
    if (last >= 0) seen.longest = std::max(seen.longest, now - last);
    last = now;
    ++seen.ticks;
    seen.statuses.insert(w.LogForm()->StatusPanel()->text());
    seen.panels.insert(w.StatusPanelText(2));
  });
  clock.start();
  timer.start(10);
  button->click();
  timer.stop();
  std::printf("%d ticks, longest gap %lld ms\n", seen.ticks, static_cast<long long>(seen.longest));
  return seen;
}

bool AnyContains(const std::set<QString>& texts, const QString& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
}

class PdfOperationsLiveTest : public testing::Test {
 protected:
  void SetUp() override {
    apptest::FreshHome();
    program_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    app::SetPauseTimeScale(0);
  }

  // The window with the output folder chosen; the operations taken from the
  // modification page or, without it, from the source list.
  std::unique_ptr<app::TForm2> Start(bool modificationPage) {
    app::ProductConfiguration config = app::ShippedConfiguration();
    config.WebSiteHost.clear();
    config.ModificationPageMode = modificationPage;
    config.SourceFileFilter += u"*.pdf;";
    auto w = std::make_unique<app::TForm2>(config, U16(program_), prompts_, shell_);
    w->show();
    prompts_.answers.push_back(U16(out_));
    w->ChooseOutputFolder();
    w->OpenFolderCheck()->setChecked(false);
    if (w->OverwriteAsk()) w->OverwriteCheck()->click();
    w->SelectNavigation(app::TForm2::NavOperations);
    return w;
  }

  // The page's operation run from the source list on small.pdf and
  // big.pdf, after a first run on small.pdf alone has shown and laid out
  // the log window once, as any earlier run of the session has.
  Watched RunFromSources(int tag, int pages, const std::function<void(app::TForm2&)>& set = {}) {
    const fs::path big = files_ / "big.pdf", small = files_ / "small.pdf";
    testsupport::WriteFile(big, ManyPages(pages));
    testsupport::WriteFile(small, ManyPages(1));
    auto w = Start(false);
    w->HideOperationPages();
    w->Operations().Page(tag)->show();
    if (set) set(*w);
    w->AddSourceFile(U16(small));
    w->Operations().Page(tag)->ActionButton()->click();
    w->AddSourceFile(U16(big));
    const Watched seen = WhileRunning(*w, w->Operations().Page(tag)->ActionButton());
    const QString log = w->LogForm()->LogEdit()->toPlainText();
    EXPECT_TRUE(log.endsWith("Successfully complete.")) << log.toStdString();
    return seen;
  }

  fs::path program_, out_, files_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(PdfOperationsLiveTest, RotatingTwoThousandPagesKeepsTheWindowTicking) {
  const fs::path big = files_ / "big.pdf", small = files_ / "small.pdf";
  testsupport::WriteFile(big, ManyPages(2000));
  testsupport::WriteFile(small, ManyPages(1));
  auto w = Start(true);
  QComboBox* combo = w->ModificationCombo();
  const int index = combo->findData(app::TagRotatePages);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  // A first run on one page shows and lays out the log window once.
  w->ChooseOutputFile(U16(small));
  w->Operations().Page(app::TagRotatePages)->ActionButton()->click();
  w->ChooseOutputFile(U16(big));

  const Watched seen = WhileRunning(*w, w->Operations().Page(app::TagRotatePages)->ActionButton());
  const QString log = w->LogForm()->LogEdit()->toPlainText();
  EXPECT_TRUE(log.endsWith("Successfully complete.")) << log.toStdString();
  const std::string info =
      testsupport::RunProgram({"pdfinfo", "-f", "2000", "-l", "2000", (out_ / "new_big.pdf").string()}, 60).out;
  EXPECT_NE(info.find("Pages:           2000"), std::string::npos) << info;
  EXPECT_NE(info.find("Page 2000 rot:   90"), std::string::npos) << info;
  EXPECT_GE(seen.ticks, 5);
  EXPECT_LT(seen.longest, 250) << "ticks " << seen.ticks;
  // The document's own messages reached the status line during the run.
  EXPECT_TRUE(AnyContains(seen.statuses, "Operation in progress. Please wait... Sav"));
}

TEST_F(PdfOperationsLiveTest, SplittingTwoThousandPagesInTwoKeepsTheWindowTicking) {
  const Watched seen = RunFromSources(app::TagSplitPdf, 2000, [](app::TForm2& w) {
    w.Operations().splitPdf.equalParts->setChecked(true);
    w.Operations().splitPdf.parts->setValue(2);
  });
  for (const char* part : {"new_big_1-1000.pdf", "new_big_1001-2000.pdf"}) {
    const std::string info = testsupport::RunProgram({"pdfinfo", (out_ / part).string()}, 60).out;
    EXPECT_NE(info.find("Pages:           1000"), std::string::npos) << part << "\n" << info;
  }
  EXPECT_GE(seen.ticks, 5);
  EXPECT_LT(seen.longest, 250) << "ticks " << seen.ticks;
  // The extraction's page counts, in the log's status panel and the status bar.
  EXPECT_TRUE(AnyContains(seen.statuses, "Operation in progress. Please wait... ")) << seen.statuses.size();
  EXPECT_TRUE(AnyContains(seen.statuses, " / 1000"));
  EXPECT_TRUE(AnyContains(seen.panels, " / 1000"));
}

TEST_F(PdfOperationsLiveTest, FiftyPagesToImagesKeepTheWindowTicking) {
  // JPEG at 300 dpi, as the page starts.
  const Watched seen = RunFromSources(app::TagPdfToImages, 50);
  for (int p : {1, 50}) EXPECT_TRUE(fs::exists(out_ / ("big_Page_" + std::to_string(p) + ".jpeg"))) << p;
  EXPECT_FALSE(fs::exists(out_ / "big_Page_51.jpeg"));
  EXPECT_GE(seen.ticks, 5);
  EXPECT_LT(seen.longest, 250) << "ticks " << seen.ticks;
  // The page images give no messages of their own: the run's status stays.
  EXPECT_TRUE(AnyContains(seen.statuses, "Operation in progress. Please wait..."));
}

}  // namespace
