#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "tests/support/http_server.h"
#include "platform/net/http.h"
#include "platform/net/update_check.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using nettest::Answer;
using nettest::HttpServer;

std::string Page(const std::string& metas) { return "<html><head>" + metas + "</head><body>x</body></html>"; }

std::string UpdatePage(const std::string& version, const std::string& extra = {}) {
  return Page("<meta name=\"mxProduct\" content=\"Quirelle\">\n<meta name=\"mxVersion\" content=\"" + version +
              "\">\n<meta name=\"mxDownload\" content=\"/files/setup.bin\">\n"
              "<meta name=\"mxClientSideName\" content=\"quirelle-setup.bin\">" +
              extra);
}

net::Limits Quick() {
  net::Limits l;
  l.connectTimeoutMs = 2000;
  l.pageTimeoutMs = 1500;
  l.stallSeconds = 2;
  return l;
}

std::optional<net::UpdateInfo> Check(const std::string& url, const std::u16string& current,
                                     std::string* reason = nullptr) {
  net::UpdateCheck check(url, current, Quick());
  check.RunToEnd();
  if (reason) *reason = check.Reason();
  return check.Result();
}

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(UpdatePageTest, ReadsMetaTagsHoweverWritten) {
  struct Case {
    const char* html;
    const char* name;
    const char16_t* content;  // nullptr: absent
  } cases[] = {
      {"<meta name=\"mxVersion\" content=\"4.5\">", "mxversion", u"4.5"},
      {"<META NAME='MXVERSION' CONTENT='4.5'>", "mxversion", u"4.5"},
      {"<meta content=4.5 name=mxVersion>", "mxversion", u"4.5"},
      {"<meta\n  name = \"mxVersion\"\n  content = \"4.5\" />", "mxversion", u"4.5"},
      {"<meta name=\"mxDownload\" content=\"/get?a=1&amp;b=2\">", "mxdownload", u"/get?a=1&b=2"},
      {"<meta name=\"mxAuthor\" content=\"J&#233;r&#xF4;me &lt;x&gt; &bogus;\">", "mxauthor",
       u"J\u00e9r\u00f4me <x> &bogus;"},
      {"<meta name=\"mxAuthor\" content=\"Ren\xc3\xa9\">", "mxauthor", u"Ren\u00e9"},
      {"<meta name=\"mxVersion\">", "mxversion", nullptr},
      {"<metadata name=\"mxVersion\" content=\"1\">", "mxversion", nullptr},
      {"<meta name=\"mxVersion\" content=\"1\"><meta name=\"mxVersion\" content=\"2\">", "mxversion", u"1"},
      {"<meta name=\"mxVersion\" content=\"unterminated", "mxversion", u"unterminated"},
  };
  for (const auto& c : cases) {
    auto meta = net::ParseUpdatePage(c.html);
    auto it = meta.find(c.name);
    if (!c.content) {
      EXPECT_EQ(it, meta.end()) << c.html;
    } else {
      ASSERT_NE(it, meta.end()) << c.html;
      EXPECT_EQ(it->second, c.content) << c.html;
    }
  }
}

TEST(UpdatePageTest, RandomBytesNeverThrow) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string html(rng() % 400, '\0');
    const char alphabet[] = "<meta name=content'\"> &#x;/\n";
    for (auto& ch : html) ch = rng() % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    EXPECT_NO_THROW(net::ParseUpdatePage(html));
  }
}

TEST(UpdateCheckTest, NewerVersionsAreComparedAsText) {
  HttpServer server;
  server.Route("/v45.html", Answer::Ok(UpdatePage("4.5", "<meta name=mxRunParameters content=/silent>"
                                                       "<meta name=mxAuthor content=Team>"
                                                       "<meta name=mxEmail content=a@b.c>")));
  server.Route("/v44.html", Answer::Ok(UpdatePage("4.4")));
  server.Route("/v410.html", Answer::Ok(UpdatePage("4.10")));

  auto update = Check(server.Url("/v45.html"), u"4.4");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, u"4.5");
  EXPECT_EQ(update->download, rtl::FromUtf8(server.Url("/files/setup.bin")));
  EXPECT_EQ(update->clientName, u"quirelle-setup.bin");
  EXPECT_EQ(update->runParameters, u"/silent");
  EXPECT_EQ(update->author, u"Team");
  EXPECT_EQ(update->email, u"a@b.c");

  EXPECT_FALSE(Check(server.Url("/v44.html"), u"4.4"));
  EXPECT_FALSE(Check(server.Url("/v410.html"), u"4.4"));
}

TEST(UpdateCheckTest, EveryFailureEndsQuietlyWithAReason) {
  HttpServer server;
  server.Route("/noversion.html", Answer::Ok(Page("<meta name=mxProduct content=Quirelle>")));
  server.Route("/noproduct.html", Answer::Ok(Page("<meta name=mxVersion content=9.9>")));
  server.Route("/huge.html", Answer::Ok(UpdatePage("9.9") + std::string(2 << 20, ' ')));
  server.Route("/huge-unsized.html", Answer::Ok(UpdatePage("9.9") + std::string(2 << 20, ' ')).Unsized());
  server.Route("/silent.html", Answer::Silent());

  int closedPort;
  {
    HttpServer gone;
    closedPort = gone.Port();
  }
  struct Case {
    std::string url;
    const char* why;
  } cases[] = {
      {server.Url("/noversion.html"), "no product or no version"},
      {server.Url("/noproduct.html"), "no product or no version"},
      {server.Url("/missing.html"), "HTTP status 404"},
      {server.Url("/huge.html"), "larger than its limit"},
      {server.Url("/huge-unsized.html"), "larger than its limit"},
      {server.Url("/silent.html"), "timed out"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/x.html", ""},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(Check(c.url, u"1.0", &reason)) << c.url;
    EXPECT_FALSE(reason.empty()) << c.url;
    EXPECT_NE(reason.find(c.why), std::string::npos) << c.url << ": " << reason;
  }
}

TEST(UpdateCheckTest, RedirectionsStayOnTheFirstHost) {
  HttpServer server;
  server.Route("/first.html", Answer::Ok(Page("<meta name=mxRedirection content=\"/second.html\">")));
  server.Route("/second.html", Answer::Ok(UpdatePage("5.0")));
  server.Route("/ping.html", Answer::Ok(Page("<meta name=mxRedirection content=/pong.html>")));
  server.Route("/pong.html", Answer::Ok(Page("<meta name=mxRedirection content=/ping.html>")));
  server.Route("/away.html",
               Answer::Ok(Page("<meta name=mxRedirection content=\"http://127.0.0.2:" +
                             std::to_string(server.Port()) + "/second.html\">")));
  server.Route("/passwd.html", Answer::Ok(Page("<meta name=mxProduct content=Quirelle>"
                                             "<meta name=mxVersion content=9.0>"
                                             "<meta name=mxDownload content=\"file:///etc/passwd\">")));
  server.Route("/http302.html", Answer::Redirect(302, "/second.html"));
  server.Route("/http302away.html", Answer::Redirect(302, "http://127.0.0.2:1/second.html"));

  auto update = Check(server.Url("/first.html"), u"4.4");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, u"5.0");

  std::string reason;
  EXPECT_FALSE(Check(server.Url("/ping.html"), u"4.4", &reason));
  EXPECT_NE(reason.find("too many"), std::string::npos) << reason;
  EXPECT_EQ(server.Requests("/ping.html") + server.Requests("/pong.html"), 6);

  int before = server.Requests("/second.html");
  uint64_t started = net::TransfersStarted();
  EXPECT_FALSE(Check(server.Url("/away.html"), u"4.4", &reason));
  EXPECT_NE(reason.find("another host"), std::string::npos) << reason;
  EXPECT_FALSE(Check(server.Url("/passwd.html"), u"4.4", &reason));
  EXPECT_NE(reason.find("outside the update site"), std::string::npos) << reason;
  EXPECT_EQ(net::TransfersStarted(), started + 2);  // the two pages only
  EXPECT_EQ(server.Requests("/second.html"), before);

  // HTTP's own redirections obey the same rule.
  update = Check(server.Url("/http302.html"), u"4.4");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, u"5.0");
  EXPECT_FALSE(Check(server.Url("/http302away.html"), u"4.4", &reason));
  EXPECT_NE(reason.find("another host"), std::string::npos) << reason;
}

TEST(UpdateCheckTest, LoopbackOnlyRefusesOtherHostsBeforeAnyTransfer) {
  ASSERT_TRUE(net::LoopbackOnly());  // the test main turned it on
  uint64_t started = net::TransfersStarted();
  for (const char* url : {"https://www.tarnwick.example/x.html", "http://10.0.0.1/", "http://[::2]/",
                          "ftp://127.0.0.1/x", "http://printer.test/"}) {
    auto t0 = std::chrono::steady_clock::now();
    std::string reason;
    EXPECT_FALSE(Check(url, u"1.0", &reason)) << url;
    EXPECT_FALSE(reason.empty()) << url;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)) << url;
  }
  EXPECT_EQ(net::TransfersStarted(), started);
  EXPECT_EQ(net::RefusalReason("http://localhost:1/"), "");
  EXPECT_EQ(net::RefusalReason("http://127.1.2.3/"), "");
  EXPECT_EQ(net::RefusalReason("http://[::1]:8080/"), "");
}

TEST(DownloadTest, CompleteDownloadIsRenamedIntoPlaceWithItsProgress) {
  HttpServer server;
  std::string body(204800, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  server.Route("/setup.bin", Answer::Ok(body).Chunks(16384, 0));
  fs::path dir = testsupport::MakeTempDir("dl-complete");

  net::Download dl(server.Url("/setup.bin"), dir.string(), "../../x.bin", Quick());
  net::Progress last;
  while (dl.Poll(20)) {
    net::Progress p = dl.GetProgress();
    EXPECT_GE(p.received, last.received);
    last = p;
  }
  ASSERT_EQ(dl.State(), net::TransferState::Done) << dl.Error();
  EXPECT_EQ(dl.GetProgress().total, 204800u);
  EXPECT_EQ(dl.GetProgress().received, 204800u);
  EXPECT_EQ(dl.Path(), (dir / "x.bin").string());
  EXPECT_EQ(Files(dir), std::vector<std::string>{"x.bin"});
  std::ifstream in(dir / "x.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(got == body);
}

TEST(DownloadTest, CancelledOrShortDownloadsLeaveNoFile) {
  HttpServer server;
  std::string body(204800, 'q');
  server.Route("/slow.bin", Answer::Ok(body).Chunks(8192, 30));
  server.Route("/half.bin", Answer::Ok(body).DropAfter(body.size() / 2));

  fs::path dir = testsupport::MakeTempDir("dl-cancel");
  {
    net::Download dl(server.Url("/slow.bin"), dir.string(), "setup.bin", Quick());
    while (dl.Poll(20) && dl.GetProgress().received == 0) {
    }
    ASSERT_EQ(dl.State(), net::TransferState::Running);
    dl.Cancel();
    EXPECT_EQ(dl.State(), net::TransferState::Failed);
    EXPECT_EQ(dl.Error(), "cancelled");
    EXPECT_TRUE(Files(dir).empty());
  }
  {
    net::Download dl(server.Url("/half.bin"), dir.string(), "setup.bin", Quick());
    dl.RunToEnd();
    EXPECT_EQ(dl.State(), net::TransferState::Failed);
    EXPECT_TRUE(Files(dir).empty());
  }
  {
    // Destroyed mid-way: the partial file goes with it.
    auto dl = std::make_unique<net::Download>(server.Url("/slow.bin"), dir.string(), "setup.bin", Quick());
    dl->Poll(50);
    dl.reset();
    EXPECT_TRUE(Files(dir).empty());
  }
}

TEST(DownloadTest, PollNeverBlocksTheCaller) {
  HttpServer server;
  server.Route("/slow.bin", Answer::Ok(std::string(65536, 'z')).Chunks(4096, 25));
  fs::path dir = testsupport::MakeTempDir("dl-poll");
  net::Download dl(server.Url("/slow.bin"), dir.string(), "", Quick());
  auto longest = std::chrono::steady_clock::duration::zero();
  while (true) {
    auto t0 = std::chrono::steady_clock::now();
    bool running = dl.Poll(0);
    longest = std::max(longest, std::chrono::steady_clock::now() - t0);
    if (!running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(dl.State(), net::TransferState::Done) << dl.Error();
  EXPECT_LT(longest, std::chrono::milliseconds(50));
  EXPECT_EQ(Files(dir), std::vector<std::string>{"slow.bin"});  // the URL's name
}

TEST(DownloadTest, ClientNamesAreCutToABaseName) {
  struct Case {
    const char* client;
    const char* url;
    const char* name;
  } cases[] = {
      {"setup.bin", "http://h/x/y.bin", "setup.bin"},
      {"../../x.bin", "http://h/y.bin", "x.bin"},
      {"..\\..\\x.bin", "http://h/y.bin", "x.bin"},
      {"..", "http://h/dir/y.bin", "y.bin"},
      {"", "http://h/dir/y.bin?v=1", "y.bin"},
      {"a/", "http://h/", "update.bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(net::SafeClientName(c.client, c.url), c.name) << c.client;
}

}  // namespace
