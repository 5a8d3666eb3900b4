#pragma once

#include <ctime>

namespace testsupport {

// The processor time of the calling thread: a file's own work, which other
// builds on a shared machine do not inflate, and which a hang still runs up.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace testsupport
