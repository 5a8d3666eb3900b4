#include "tests/support/confined_run.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/test_support.h"

namespace testsupport {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long long kMemoryLimit = 2LL << 30;

}  // namespace

bool ConfinedRun::OpenedInternetSocket() const {
  return trace.find("AF_INET") != std::string::npos;  // AF_INET6 included
}

ConfinedRun RunConfined(const std::vector<std::string>& argv, int seconds, const std::filesystem::path& workDir) {
  ConfinedRun r;
  const std::filesystem::path traceFile = workDir / "socket-trace.txt";
  std::filesystem::remove(traceFile);
  std::vector<std::string> cmd{"unshare"};
  // Without root a user namespace grants the network namespace.
  if (geteuid() != 0) cmd.push_back("--map-root-user");
  cmd.insert(cmd.end(), {"--net", "--"});
  if (kSanitized) {
    const char* old = std::getenv("ASAN_OPTIONS");
    std::string options = old && *old ? std::string(old) + ":" : std::string();
    options += "hard_rss_limit_mb=2048:detect_leaks=0";
    cmd.insert(cmd.end(), {"env", "ASAN_OPTIONS=" + options});
  } else {
    cmd.insert(cmd.end(), {"prlimit", "--as=" + std::to_string(kMemoryLimit), "--"});
  }
  // The filter stops the process only at the two traced calls: without it
  // every system call of the program is a stop in strace, which about
  // doubled the processor time of a sanitized conversion.
  cmd.insert(cmd.end(), {"strace", "--seccomp-bpf", "-f", "-qq", "-e", "signal=none", "-e", "trace=socket,connect",
                         "-o", traceFile.string(), "--"});
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  r.run = RunProgram(cmd, seconds, Stderr::Merge);
  r.traced = std::filesystem::exists(traceFile);
  if (r.traced) r.trace = ReadFile(traceFile);
  r.sanitizerReport = r.run.out.find("ERROR: AddressSanitizer") != std::string::npos ||
                      r.run.out.find("runtime error:") != std::string::npos ||
                      r.run.out.find("ERROR: LeakSanitizer") != std::string::npos;
  return r;
}

}  // namespace testsupport
