// The window while a long document prints: the pages are drawn off the
// window's thread, so a 20 ms timer keeps ticking while the window is kept
// busy and refuses to close, and the window is usable again afterwards.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/print_page.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// pages pages of 200 x 300 points sharing one content stream.
std::string ManyPages(int pages) {
  std::string kids;
  for (int k = 0; k < pages; ++k) kids += std::to_string(4 + k) + " 0 R ";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
                                      pagefixture::Stream("", "0 g 40 140 20 20 re f")};
  for (int k = 0; k < pages; ++k) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 3 0 R >>");
  return pagefixture::MakePdf(objects);
}

TEST(PrintLiveTest, PrintingAHundredPagesKeepsTheWindowTicking) {
  apptest::FreshHome();
  const fs::path program = testsupport::MakeTempDir("program"), jobs = testsupport::MakeTempDir("jobs");
  const fs::path big = testsupport::MakeTempDir("files") / "big.pdf";
  testsupport::WriteFile(big, ManyPages(100));
  setenv("QUIRELLE_PRINT_TO_DIR", jobs.c_str(), 1);
  app::ProductConfiguration config = app::ShippedConfiguration();
  config.WebSiteHost.clear();
  apptest::ScriptedPrompts prompts;
  apptest::RecordingShell shell;
  auto w = std::make_unique<app::TForm2>(config, rtl::FromUtf8(program.string()), prompts, shell);
  w->show();
  w->SelectNavigation(app::TForm2::NavPrint);
  w->ChooseOutputFile(rtl::FromUtf8(big.string()));

  QElapsedTimer clock;
  qint64 last = -1, longest = 0;
  int ticks = 0;
  bool disabled = false, closeRefused = false;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!w->Printing()) return;
    const qint64 now = clock.elapsed();
    if (last >= 0) longest = std::max(longest, now - last);
    last = now;
    ++ticks;
    disabled = disabled || !w->isEnabled();
    // The window manager's close still reaches a disabled window.
    if (ticks == 2) closeRefused = !w->close();
  });
  clock.start();
  timer.start(20);
  w->PrintPageControls().print->click();
  timer.stop();

  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_GE(ticks, 5);
  EXPECT_LT(longest, 250) << "ticks " << ticks;
  std::printf("%d ticks, longest gap %lld ms\n", ticks, static_cast<long long>(longest));
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(closeRefused);
  EXPECT_TRUE(w->isEnabled());
  const std::string info = testsupport::RunProgram({"pdfinfo", (jobs / "job-1.pdf").string()}, 60).out;
  EXPECT_NE(info.find("Pages:           100"), std::string::npos) << info;
  unsetenv("QUIRELLE_PRINT_TO_DIR");
}

}  // namespace
