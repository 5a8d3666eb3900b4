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

TEST_F(UpdateCheckTest, OnlyANewerVersionAsks) {
  HttpServer server;
  server.Route("/v44.html", Answer::Ok(UpdatePage("4.4")));
  server.Route("/v45.html", Answer::Ok(UpdatePage("4.5")));
  server.Route("/v410.html", Answer::Ok(UpdatePage("4.10")));
  server.Route("/noversion.html", Answer::Ok(Page("<meta name=mxProduct content=Quirelle>")));
  server.Route("/setup.bin", Answer::Ok("MZ"));

  for (const char* path : {"/v44.html", "/v410.html", "/noversion.html"}) {
    Run(server.Url(path));
    EXPECT_TRUE(prompts_.shown.empty()) << path;
  }
  prompts_.answers.push_back(false);
  auto w = Run(server.Url("/v45.html"));
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{{"warning", kQuestion}}));
  EXPECT_EQ(server.Requests("/setup.bin"), 0);
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateCheckTest, YesDownloadsOpensAndEndsTheProgram) {
  HttpServer server;
  std::string body(300 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + 1);
  server.Route("/v45.html", Answer::Ok(UpdatePage("4.5")));
  server.Route("/setup.bin", Answer::Ok(body).Chunks(32768, 5));
  prompts_.answers.push_back(true);

  auto w = Start(server.Url("/v45.html"));
  bool sawWindow = false;
  ASSERT_TRUE(SpinUntil([&] {
    sawWindow = sawWindow || w->UpdaterForm()->isVisible();
    return !w->UpdaterForm()->Busy() && !prompts_.shown.empty();
  }));
  EXPECT_TRUE(sawWindow);
  EXPECT_FALSE(w->UpdaterForm()->isVisible());
  EXPECT_EQ(w->UpdaterForm()->ProgressBar()->maximum(), static_cast<int>(body.size()));
  EXPECT_EQ(w->UpdaterForm()->ProgressBar()->value(), static_cast<int>(body.size()));

  const fs::path file = tmp_ / "quirelle-setup.bin";
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(got == body);
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0].first, U16(file));
  EXPECT_EQ(shell_.opened[0].second, u"open");
  EXPECT_EQ(quits_, 1);
}

TEST_F(UpdateCheckTest, RedirectionsAndNamesFromThePage) {
  HttpServer server;
  server.Route("/first.html", Answer::Ok(Page("<meta name=mxRedirection content=/v45.html>")));
  server.Route("/v45.html", Answer::Ok(UpdatePage("4.5", "/setup.bin", "../../x.bin")));
  server.Route("/ping.html", Answer::Ok(Page("<meta name=mxRedirection content=/pong.html>")));
  server.Route("/pong.html", Answer::Ok(Page("<meta name=mxRedirection content=/ping.html>")));
  server.Route("/elsewhere.html", Answer::Ok(UpdatePage("4.5", "http://127.0.0.2:" +
                                                                    std::to_string(server.Port()) +
                                                                    "/setup.bin")));
  server.Route("/setup.bin", Answer::Ok("new setup"));

  for (const char* path : {"/ping.html", "/elsewhere.html"}) {
    Run(server.Url(path));
    EXPECT_TRUE(prompts_.shown.empty()) << path;
  }
  EXPECT_EQ(server.Requests("/setup.bin"), 0);

  prompts_.answers.push_back(true);
  Run(server.Url("/first.html"));
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{{"warning", kQuestion}}));
  EXPECT_TRUE(fs::exists(tmp_ / "x.bin"));
  EXPECT_FALSE(fs::exists(tmp_.parent_path().parent_path() / "x.bin"));
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0].first, U16(tmp_ / "x.bin"));
}

TEST_F(UpdateCheckTest, CancelLeavesNoFileAndTheProgramRunning) {
  HttpServer server;
  server.Route("/v45.html", Answer::Ok(UpdatePage("4.5", "/slow.bin", "slow.bin")));
  server.Route("/slow.bin", Answer::Ok(std::string(1 << 20, 'x')).Chunks(8192, 40));
  prompts_.answers.push_back(true);

  auto w = Start(server.Url("/v45.html"));
  app::Tupdaterform* form = w->UpdaterForm();
  ASSERT_TRUE(SpinUntil([&] { return form->isVisible() && form->ProgressBar()->value() > 0; }));
  form->CancelButton()->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Busy());
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_EQ(quits_, 0);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(UpdateCheckTest, BadPagesEndQuietly) {
  HttpServer server;
  std::mt19937 rng(11);
  std::string garbage(2 << 20, '\0');
  for (auto& c : garbage) c = static_cast<char>(rng());
  std::string noise(300, '\0');
  for (auto& c : noise) c = static_cast<char>(rng() % 254 + 1);
  for (auto& c : noise) if (c == '"') c = 'q';
  server.Route("/garbage.html", Answer::Ok(garbage));
  server.Route("/noise.html", Answer::Ok(Page("<meta name=mxProduct content=\"" + noise +
                                              "\"><meta name=mxVersion content=\"" + noise + "\">" +
                                              "<meta name=mxDownload content=\"" + noise + "\">")));
  int closedPort;
  {
    HttpServer gone;
    closedPort = gone.Port();
  }
  for (const std::string& url : {server.Url("/garbage.html"), server.Url("/missing.html"),
                                 server.Url("/noise.html"),
                                 "http://127.0.0.1:" + std::to_string(closedPort) + "/x.html"}) {
    auto w = Run(url);
    EXPECT_TRUE(prompts_.shown.empty()) << url;
    EXPECT_FALSE(w->UpdaterForm()->LastReason().empty()) << url;
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UpdateCheckTest, AboutBoxShowsTheProduct) {
  for (bool flat : {false, true}) {
    config_.Windows10Style = flat;
    auto w = Start("");
    QString title, version, maker;
    bool bandShown = true;
    int width = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<app::TFormAbout*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->TitleLabel()->text();
      version = box->VersionLabel()->text();
      maker = box->CopyrightLabel()->text();
      bandShown = box->Band()->isVisible();
      width = box->width();
      box->CloseButton()->click();
    });
    w->AboutAction()->trigger();
    EXPECT_EQ(title, "Quirelle");
    EXPECT_EQ(version, "Version 4.4");
    EXPECT_TRUE(maker.contains("Tarnwick"));
    EXPECT_EQ(bandShown, !flat);
    EXPECT_EQ(width, app::TFormAbout::kClientWidth - (flat ? app::TFormAbout::kBandWidth : 0));
  }
}

}  // namespace
