#pragma once
// Starting other programs: the desktop's opener for folders, files and web
// addresses, and a program run without a window while the caller keeps its
// window alive.
#include <functional>
#include <string>
#include <vector>

namespace sys {

// Hands target (a folder, a file or a URL) to xdg-open and returns at once;
// the launcher is reaped in the background, so no zombie is left. Verbs:
// "open" and "explore" in any case, or "" for "open". False for another
// verb, an empty target, or when xdg-open cannot be started.
bool ShellOpen(const std::u16string& target, const std::u16string& verb);

struct RunResult {
  bool started = false;
  // The program's exit status; 128 + the signal number when a signal ended it.
  int exitCode = -1;
  // Why the program could not be started (the system's error text).
  std::u16string error;
};

// Runs program (a path, or a name looked up in $PATH) with the arguments,
// each passed as one argument as it stands, stdin from /dev/null. Waits for
// its end in 50 ms slices and calls pump (when set) between slices. When
// pump throws, the program is left running, reaped in the background, and
// the exception passes on.
RunResult RunHiddenAndWait(const std::u16string& program,
                           const std::vector<std::u16string>& arguments,
                           const std::function<void()>& pump);

}  // namespace sys
