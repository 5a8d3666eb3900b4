#pragma once
// The file-size limit of the process, lowered for one scope: writing past it
// fails as on a full disk. Tests run one at a time in their process, so the
// limit reaches only the writing under test.
#include <sys/resource.h>

#include <csignal>

namespace testsupport {

struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  rlimit old{};
  void (*previous)(int) = nullptr;
};

}  // namespace testsupport
