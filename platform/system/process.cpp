#include "platform/system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/rtl/unicode.h"

extern char** environ;

namespace sys {
namespace {

// Starts the program with its standard streams on /dev/null (it runs hidden:
// nobody reads its output), default signal handling, no blocked signals and
// none of our descriptors.
// Returns 0 or the errno of the failed start.
int Spawn(const std::string& program, const std::vector<std::string>& args, bool newSession,
          pid_t& pid) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A launcher in its own session outlives a closed terminal of ours.
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

std::u16string ErrorText(int error) {
  char buffer[256];
  // GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return rtl::FromUtf8(text);
}

// Waits for the child on a thread of its own, so it never stays a zombie;
// a handler for SIGCHLD would steal the exit status of children waited for
// elsewhere.
void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child stays a zombie until we end.
  }
}

bool SameVerb(std::u16string_view verb, std::u16string_view expected) {
  if (verb.size() != expected.size()) return false;
  for (size_t i = 0; i < verb.size(); ++i) {
    char16_t c = verb[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != expected[i]) return false;
  }
  return true;
}

// The exit status in shell form, or -1 when the child could not be waited for.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// True when the child has ended (or cannot be waited for any more).
bool Reaped(pid_t pid, int& exitCode) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      exitCode = ExitCode(status);
      return true;
    }
    if (r == 0) return false;
    if (errno != EINTR) return true;  // reaped by someone else: status unknown
  }
}

// One slice of waiting: returns early when the child ends (pidfd readable).
void WaitSlice(int pidfd) {
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    if (::poll(&p, 1, 50) >= 0 || errno == EINTR) return;
  }
  timespec slice{0, 50 * 1000 * 1000};
  ::nanosleep(&slice, nullptr);
}

}  // namespace

bool ShellOpen(const std::u16string& target, const std::u16string& verb) {
  if (target.empty()) return false;
  if (!verb.empty() && !SameVerb(verb, u"open") && !SameVerb(verb, u"explore")) return false;
  std::string arg = rtl::ToUtf8(target);
  // xdg-open takes a leading "-" for an option.
  if (arg[0] == '-') arg.insert(0, "./");
  pid_t pid;
  if (Spawn("xdg-open", {arg}, true, pid) != 0) return false;
  ReapInBackground(pid);
  return true;
}

RunResult RunHiddenAndWait(const std::u16string& program,
                           const std::vector<std::u16string>& arguments,
                           const std::function<void()>& pump) {
  RunResult result;
  std::vector<std::string> args;
  args.reserve(arguments.size());
  for (const auto& a : arguments) args.push_back(rtl::ToUtf8(a));
  pid_t pid;
  int error = program.empty() ? ENOENT : Spawn(rtl::ToUtf8(program), args, false, pid);
  if (error != 0) {
    result.error = ErrorText(error);
    return result;
  }
  result.started = true;
  // A descriptor that becomes readable when the child ends lets a slice end
  // early; without one (old kernel, sandbox) whole slices are slept.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  while (!Reaped(pid, result.exitCode)) {
    WaitSlice(pidfd);
    if (Reaped(pid, result.exitCode)) break;
    if (pump) {
      try {
        pump();
      } catch (...) {
        if (pidfd >= 0) ::close(pidfd);
        ReapInBackground(pid);
        throw;
      }
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return result;
}

}  // namespace sys
