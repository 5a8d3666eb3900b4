#pragma once
// The window tests of the update check share this fixture: the real window
// offscreen with scripted prompts and a recording shell, its check pointed
// at a server inside the test.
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

namespace updatetest {

namespace fs = std::filesystem;
using apptest::Shown;
using nettest::Answer;
using nettest::HttpServer;

inline std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

inline std::string Page(const std::string& metas) { return "<html><head>" + metas + "</head></html>"; }

inline std::string UpdatePage(const std::string& version, const std::string& download = "/setup.bin",
                       const std::string& clientName = "quirelle-setup.bin") {
  return Page("<meta name=mxProduct content=Quirelle><meta name=mxVersion content=\"" + version +
              "\"><meta name=mxDownload content=\"" + download + "\"><meta name=mxClientSideName content=\"" +
              clientName + "\"><meta name=mxRunParameters content=/S>");
}

inline const std::u16string kQuestion = u"The new version 4.5 is available. Update the program?";

// Keeps the event loop turning until done() or the time is up.
inline bool SpinUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class UpdateCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    tmp_ = fs::path(rtl::ToUtf8(rtl::TempFolder()));
  }

  // Shows the window with its update check pointed at url and waits until
  // the check (and any download) has ended.
  std::unique_ptr<app::TForm2> Run(const std::string& url) {
    auto w = Start(url);
    EXPECT_TRUE(SpinUntil([&] { return !w->UpdaterForm()->Busy(); }));
    return w;
  }
  std::unique_ptr<app::TForm2> Start(const std::string& url) {
    auto w = std::make_unique<app::TForm2>(config_, U16(programFolder_), prompts_, shell_);
    EXPECT_FALSE(w->StartAborted());
    w->SetUpdateUrl(rtl::FromUtf8(url));
    w->SetQuitRequest([this] { ++quits_; });
    w->show();
    return w;
  }
  // Files of the temporary folder other than the test's own folders.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(tmp_))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path home_, programFolder_, tmp_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
  int quits_ = 0;
};

}  // namespace updatetest
