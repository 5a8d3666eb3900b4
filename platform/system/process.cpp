#include "platform/system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/rtl/unicode.h"

extern char** environ;

namespace sys {
namespace {

// Starts the program with its standard streams on /dev/null (it runs hidden:
// nobody reads its output) unless inFd or outFd gives standard input or
// output, default signal handling, no blocked signals and none of our other
// descriptors.
// Returns 0 or the errno of the failed start.
int Spawn(const std::string& program, const std::vector<std::string>& args, bool newSession,
          pid_t& pid, int inFd = -1, int outFd = -1) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (inFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inFd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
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

// One slice of waiting: returns early when the child ends (pidfd readable),
// writes its output or can take more input. Negative descriptors are left out.
void WaitSlice(int pidfd, int outFd = -1, int inFd = -1) {
  pollfd p[3];
  nfds_t n = 0;
  if (pidfd >= 0) p[n++] = {pidfd, POLLIN, 0};
  if (outFd >= 0) p[n++] = {outFd, POLLIN, 0};
  if (inFd >= 0) p[n++] = {inFd, POLLOUT, 0};
  if (pidfd >= 0) {
    if (::poll(p, n, 50) >= 0 || errno == EINTR) return;
  }
  timespec slice{0, 50 * 1000 * 1000};
  ::nanosleep(&slice, nullptr);
}

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// A pipe whose ends are not inherited; parentEnd (0 read, 1 write) does not
// block. Returns 0 or errno.
int MakePipe(Fd& readEnd, Fd& writeEnd, int parentEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  readEnd.fd = fds[0];
  writeEnd.fd = fds[1];
  const int parent = fds[parentEnd];
  ::fcntl(parent, F_SETFL, ::fcntl(parent, F_GETFL) | O_NONBLOCK);
  return 0;
}

// Writes what the pipe takes now; false once all is written or the program
// stopped reading. A program that ends without reading must not end us by
// SIGPIPE: the signal is blocked for the write and a pending one dropped.
bool Feed(int fd, const std::string& data, size_t& done) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  bool more = true;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      if (errno == EPIPE) {
        timespec none{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
      }
      more = false;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return more && done < data.size();
}

// Reads what the pipe holds now; false at its end.
bool Drain(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t room = kMaxRunOutput - std::min(output.size(), kMaxRunOutput);
      output.append(buffer, std::min(static_cast<size_t>(n), room));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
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

RunResult RunHiddenAndWait(const std::u16string& program,
                           const std::vector<std::u16string>& arguments,
                           const std::function<void()>& pump, const RunOptions& options) {
  RunResult result;
  std::vector<std::string> args;
  args.reserve(arguments.size());
  for (const auto& a : arguments) args.push_back(rtl::ToUtf8(a));
  Fd inRead, inWrite, outRead, outWrite;
  int error = program.empty() ? ENOENT : 0;
  if (error == 0 && !options.input.empty()) error = MakePipe(inRead, inWrite, 1);
  if (error == 0 && options.captureOutput) error = MakePipe(outRead, outWrite, 0);
  pid_t pid = 0;
  if (error == 0) error = Spawn(rtl::ToUtf8(program), args, false, pid, inRead.fd, outWrite.fd);
  // The child's ends are the child's alone now: our copies would keep its
  // input from ending and its output from reaching its end.
  inRead.Close();
  outWrite.Close();
  if (error != 0) {
    result.error = ErrorText(error);
    return result;
  }
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
  size_t fed = 0;
  auto exchange = [&] {
    if (inWrite.fd >= 0 && !Feed(inWrite.fd, options.input, fed)) inWrite.Close();
    if (outRead.fd >= 0 && !Drain(outRead.fd, result.output)) outRead.Close();
  };
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  Fd pidfdOwner;
  pidfdOwner.fd = pidfd;
  for (;;) {
    exchange();
    if (Reaped(pid, result.exitCode)) break;
    if (options.timeLimit.count() > 0 && std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.exitCode = ExitCode(status);
      result.timedOut = true;
      break;
    }
    WaitSlice(pidfd, outRead.fd, inWrite.fd);
    exchange();
    if (Reaped(pid, result.exitCode)) break;
    if (pump) {
      try {
        pump();
      } catch (...) {
        ReapInBackground(pid);
        throw;
      }
    }
  }
  // What the program wrote just before it ended is still in the pipe.
  if (outRead.fd >= 0) Drain(outRead.fd, result.output);
  return result;
}

}  // namespace sys
