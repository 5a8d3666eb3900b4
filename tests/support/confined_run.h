#pragma once
// A program run as untrusted input is converted: no network (its own network
// namespace), a memory limit, and a record of the sockets it opened, so a
// test can check that a document named nothing the program fetched.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace testsupport {

struct ConfinedRun {
  ProgramRun run;          // standard output and standard error together
  std::string trace;       // strace's record of socket and connect calls
  bool traced = false;     // the record could be made
  bool sanitizerReport = false;
  // Whether any socket of the internet families was opened.
  bool OpenedInternetSocket() const;
};

// Runs argv for at most `seconds` under `unshare --net` and
// `strace -f -e trace=socket,connect`, with 2 GiB of memory: an address-space
// limit in a plain build; in a sanitized one (where an address-space limit
// breaks the sanitizer) a resident-size limit, and no leak check, which
// does not work under a tracer.
ConfinedRun RunConfined(const std::vector<std::string>& argv, int seconds, const std::filesystem::path& workDir);

}  // namespace testsupport
