#include "tests/support/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

double Seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Waits for the child until the deadline; false when the time ran out.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& status, rusage& usage) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    const pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid || (r < 0 && errno != EINTR)) {
      if (r != pid) status = SIGKILL;  // lost: reported as a death by signal
      if (pidfd >= 0) close(pidfd);
      return true;
    }
    if (Clock::now() >= deadline) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, MillisecondsLeft(deadline));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

// QUIRELLE_SPAWN_LOG=FILE: how the CI run's time is shared out between us
// and the judges.
const char* SpawnLog() {
  static const char* const file = std::getenv("QUIRELLE_SPAWN_LOG");
  return file && *file ? file : nullptr;
}

void Append(const char* file, const std::string& line) {
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  if (FILE* f = std::fopen(file, "a")) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
}

void LogRun(const std::vector<std::string>& argv, Clock::time_point start, const rusage& usage, int code) {
  const char* file = SpawnLog();
  if (!file) return;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string line = std::to_string(wall) + " " + std::to_string(Seconds(usage)) + " " + std::to_string(code) + " " +
                     (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("-"));
  for (const auto& a : argv) line += " " + a;
  Append(file, line + "\n");
}

ProgramRun Run(const std::vector<std::string>& argv, int seconds, bool capture, Stderr err, double* cpuSeconds) {
  const Clock::time_point start = Clock::now();
  ProgramRun r;
  if (argv.empty()) return r;
  int out[2] = {-1, -1};
  if (capture && pipe2(out, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (capture && err == Stderr::Merge)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Its own process group, so that a timed-out pipeline dies whole; the
  // signals a shell would start with, whatever this thread blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (capture) close(out[1]);
  if (spawned != 0) {
    if (capture) close(out[0]);
    return r;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  bool timedOut = false;
  if (capture) {
    char buf[65536];
    for (;;) {
      pollfd p{out[0], POLLIN, 0};
      const int ready = poll(&p, 1, MillisecondsLeft(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) {
        if (Clock::now() < deadline) continue;
        timedOut = true;
        break;
      }
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.out.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
  }
  int status = 0;
  rusage usage{};
  if (timedOut || !WaitUntil(pid, deadline, status, usage)) {
    kill(-pid, SIGKILL);
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.code = 124;
    if (cpuSeconds) *cpuSeconds = Seconds(usage);
    LogRun(argv, start, usage, r.code);
    return r;
  }
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (cpuSeconds) *cpuSeconds = Seconds(usage);
  LogRun(argv, start, usage, r.code);
  return r;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, int seconds, Stderr err, double* cpuSeconds) {
  return Run(argv, seconds, true, err, cpuSeconds);
}

std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

int RunShell(const std::string& command, int seconds) {
  return Run({"/bin/sh", "-c", command}, seconds, false, Stderr::Discard, nullptr).code;
}

void LogProcessTimes() {
  const char* file = SpawnLog();
  if (!file) return;
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  char times[64];
  std::snprintf(times, sizeof times, "process %.2f %.2f", Seconds(self), Seconds(children));
  std::string line = times;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j)
      if (suite.GetTestInfo(j)->should_run()) line += std::string(" ") + suite.name() + "." + suite.GetTestInfo(j)->name();
  }
  Append(file, line + "\n");
}

}  // namespace testsupport
