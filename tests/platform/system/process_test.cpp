#include "platform/system/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/rtl/unicode.h"
#include "scoped_env.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sys::RunHiddenAndWait;

namespace {

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// True once this process has no child left, exited or running; a child
// that ended but was never waited for (a zombie) keeps it false.
bool NoChildLeft() {
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool WaitForFile(const fs::path& file) {
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    if (fs::exists(file) && fs::file_size(file) > 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(RunHidden, ReturnsTheExitStatusAndPumpsWhileWaiting) {
  struct Case {
    const char16_t* script;
    int exitCode;
    bool pumped;
  } cases[] = {
      {u"exit 3", 3, false},
      {u"sleep 0.2", 0, true},
      {u"kill -KILL $$", 128 + 9, false},
  };
  for (const auto& c : cases) {
    int pumps = 0;
    auto r = RunHiddenAndWait(u"/bin/sh", {u"-c", c.script}, [&] { ++pumps; });
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, c.exitCode) << rtl::ToUtf8(c.script);
    if (c.pumped) {
      EXPECT_GE(pumps, 1);
    }
  }
  EXPECT_EQ(RunHiddenAndWait(u"sh", {u"-c", u"exit 4"}, nullptr).exitCode, 4);  // found in PATH
}

TEST(RunHidden, StartFailureGivesTheSystemErrorText) {
  fs::path dir = testsupport::MakeTempDir();
  testsupport::WriteFile(dir / "notexec", "#!/bin/sh\n");
  const std::pair<std::u16string, const char16_t*> cases[] = {
      {U(dir / "missing"), u"No such file or directory"},
      {u"", u"No such file or directory"},
      {U(dir / "notexec"), u"Permission denied"},
  };
  for (const auto& [program, text] : cases) {
    bool pumped = false;
    auto r = RunHiddenAndWait(program, {}, [&] { pumped = true; });
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, text) << rtl::ToUtf8(program);
    EXPECT_FALSE(pumped);
  }
}

TEST(RunHidden, EachArgumentArrivesWholeAndStdinIsNull) {
  fs::path dir = testsupport::MakeTempDir("a \"b\" c");
  fs::path out = dir / "out \"x\".txt";
  // A file name that would split or inject options if re-parsed as a line.
  const std::u16string tricky = U(dir) + u"/in \"quoted\" -sOutputFile=/x; $(false)";
  auto r = RunHiddenAndWait(u"/bin/sh",
                            {u"-c",
                             u"printf '%s|%s|' \"$#\" \"$1\" > \"$2\"; "
                             u"readlink /proc/self/fd/0 >> \"$2\"",
                             u"sh", tricky, U(out)},
                            nullptr);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(testsupport::ReadFile(out), "2|" + rtl::ToUtf8(tricky) + "|/dev/null\n");
}

TEST(RunHidden, InputOutputAndTimeLimit) {
  using namespace std::chrono_literals;
  const std::string big(300000, 'x');  // more than a pipe holds
  struct Case {
    const char16_t* script;
    std::string input;
    std::chrono::milliseconds limit;
    int exitCode;
    std::string output;
    bool timedOut;
  } cases[] = {
      // The input arrives whole, newline included, and the output comes back.
      {u"cat; printf '|%s' \"$0\"", "secret\nline\n", 0ms, 0, "secret\nline\n|sh", false},
      {u"wc -c", big, 0ms, 0, "300000\n", false},
      // A program that never reads its input costs us no SIGPIPE.
      {u"echo 7", big, 0ms, 0, "7\n", false},
      {u"echo started; sleep 30", "", 300ms, 128 + 9, "started\n", true},
  };
  for (const auto& c : cases) {
    sys::RunOptions options;
    options.input = c.input;
    options.captureOutput = true;
    options.timeLimit = c.limit;
    const auto began = std::chrono::steady_clock::now();
    auto r = RunHiddenAndWait(u"/bin/sh", {u"-c", c.script, u"sh"}, nullptr, options);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, c.exitCode) << rtl::ToUtf8(c.script);
    EXPECT_EQ(r.output, c.output) << rtl::ToUtf8(c.script);
    EXPECT_EQ(r.timedOut, c.timedOut) << rtl::ToUtf8(c.script);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  }
  // Without input, standard input stays /dev/null.
  sys::RunOptions outputOnly;
  outputOnly.captureOutput = true;
  EXPECT_EQ(RunHiddenAndWait(u"/bin/sh", {u"-c", u"readlink /proc/self/fd/0"}, nullptr, outputOnly).output,
            "/dev/null\n");
}

TEST(RunHidden, ThrowingPumpPassesOnAndLeavesNoZombie) {
  EXPECT_THROW(RunHiddenAndWait(u"/bin/sh", {u"-c", u"sleep 0.2"},
                                [] { throw std::runtime_error("cancelled"); }),
               std::runtime_error);
  EXPECT_TRUE(NoChildLeft());
}

class ShellOpen : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFile(bin_ / "xdg-open",
                           "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + log_.string() + "'\n");
    fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
  }
  std::string Opened() {
    if (!WaitForFile(log_)) return "(nothing)";
    std::string text = testsupport::ReadFile(log_);
    fs::remove(log_);
    return text;
  }
  fs::path bin_ = testsupport::MakeTempDir("bin");
  fs::path log_ = testsupport::MakeTempDir("log") / "opened";
  ScopedEnv path_{"PATH", bin_.string()};
};

TEST_F(ShellOpen, HandsTheTargetToXdgOpenAndReapsIt) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"OPEN", u"/home/u/Documents/Quirelle"},
      {u"explore", u"/out dir/with \"quote\""},
      {u"open", u"https://www.example.com/download/version.html"},
      {u"", u"/a/b"},
      {u"Open", u"-rf"},  // never taken for an option
  };
  for (const auto& [verb, target] : cases) {
    ASSERT_TRUE(sys::ShellOpen(target, verb)) << rtl::ToUtf8(verb);
    std::string expected = rtl::ToUtf8(target[0] == u'-' ? u"./" + target : target);
    EXPECT_EQ(Opened(), "1\n" + expected + "\n");
  }
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(ShellOpen, RefusesOtherVerbsEmptyTargetsAndAMissingLauncher) {
  EXPECT_FALSE(sys::ShellOpen(u"/a", u"print"));
  EXPECT_FALSE(sys::ShellOpen(u"", u"open"));
  fs::remove(bin_ / "xdg-open");
  EXPECT_FALSE(sys::ShellOpen(u"/a", u"open"));
  EXPECT_FALSE(fs::exists(log_));
}

}  // namespace
