#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "app/about_form.h"
#include "app/main_window.h"
#include "app/update_form.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/test_support.h"

#include "tests/app/update_check_fixture.h"

namespace {

using namespace updatetest;

TEST_F(UpdateCheckTest, TheWindowKeepsRunningWhileTheNetworkIsSlow) {
  HttpServer server;
  server.Route("/late.html", Answer::Ok(UpdatePage("4.5", "/trickle.bin", "trickle.bin")).Delay(3000));
  // 2 MiB at 256 KiB/s.
  server.Route("/trickle.bin", Answer::Ok(std::string(2 << 20, 't')).Chunks(16384, 62));
  prompts_.answers.push_back(true);

  QElapsedTimer clock;
  qint64 last = 0, longestGap = 0;
  QTimer ticker;
  ticker.setInterval(20);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
  });

  // The gaps are counted from the first shown frame on: making the window
  // takes its own time.
  auto w = Start(server.Url("/late.html"));
  clock.start();
  ticker.start();
  // Clicks while the page is late and while the download trickles.
  int clicks = 0;
  QObject::connect(w->ResetButton(), &QPushButton::clicked, [&] { ++clicks; });
  QTimer::singleShot(1500, w.get(), [&] { w->ResetButton()->click(); });
  QTimer::singleShot(6000, w.get(), [&] { w->ResetButton()->click(); });
  ASSERT_TRUE(SpinUntil([&] { return !w->UpdaterForm()->Busy() && !prompts_.shown.empty(); }, 30000));
  ticker.stop();
  EXPECT_EQ(clicks, 2);
  EXPECT_LE(longestGap, 250);
  EXPECT_EQ(shell_.opened.size(), 1u);
}

}  // namespace
