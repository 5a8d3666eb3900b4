#pragma once

#include <string>
#include <vector>

namespace testsupport {

// What an outside program printed and how it ended.
struct ProgramRun {
  std::string out;  // its standard output (and standard error, when asked)
  int code = -1;    // its exit status; 124 when its time ran out, -1 when it did not start or died of a signal
};

enum class Stderr { Discard, Merge };

// Runs a program (looked up in PATH) with these arguments, no shell and
// no input, for at most `seconds`; then it and the processes it started are
// killed. Starting a process is dear on the test machines, so the judges
// run the tool itself, not a shell that runs `timeout` that runs the tool.
// `cpuSeconds`, when given, receives the processor time the program used
// (user and system; its own children left out).
ProgramRun RunProgram(const std::vector<std::string>& argv, int seconds, Stderr err = Stderr::Discard,
                      double* cpuSeconds = nullptr);

// Its last line, without the line end: what `tail -1` gives of `$(...)`.
std::string LastLine(std::string text);

// The same for a shell command line, its output thrown away: the exit status.
int RunShell(const std::string& command, int seconds);

// With QUIRELLE_SPAWN_LOG=FILE, every program run above adds a line to FILE
// (wall and processor seconds, exit code, test, arguments), and this one a
// line of the test process's own processor seconds and its children's.
void LogProcessTimes();

}  // namespace testsupport
