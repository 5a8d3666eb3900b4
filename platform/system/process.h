#pragma once
// Starting other programs: the desktop's opener for folders, files and web
// addresses, and a program run without a window while the caller keeps its
// window alive.
#include <chrono>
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
  // What the program wrote on its standard output, when it was asked for.
  std::string output;
  // The time limit ran out and the program was ended.
  bool timedOut = false;
};

struct RunOptions {
  // Bytes written to the program's standard input, which is then closed;
  // empty: standard input is /dev/null.
  std::string input;
  // Keep the standard output in RunResult::output (at most kMaxRunOutput
  // bytes; the rest is read and dropped so the program never blocks).
  bool captureOutput = false;
  // Zero: no limit. Otherwise the program is killed once it has run this long.
  std::chrono::milliseconds timeLimit{0};
};

inline constexpr size_t kMaxRunOutput = 1 << 20;

// Runs program (a path, or a name looked up in $PATH) with the arguments,
// each passed as one argument as it stands, stdin from /dev/null. Waits for
// its end in 50 ms slices and calls pump (when set) between slices. When
// pump throws, the program is left running, reaped in the background, and
// the exception passes on.
RunResult RunHiddenAndWait(const std::u16string& program,
                           const std::vector<std::u16string>& arguments,
                           const std::function<void()>& pump);
// The same with an input, the output kept or a time limit. Input never goes
// on the command line, where other users of the machine can read it.
RunResult RunHiddenAndWait(const std::u16string& program,
                           const std::vector<std::u16string>& arguments,
                           const std::function<void()>& pump, const RunOptions& options);

}  // namespace sys
