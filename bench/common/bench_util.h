#pragma once
// What the benchmark programs share: wall time, shell quoting, the options
// every bench takes, running a piece of work or a peer program in a child
// process to measure its wall time and its own peak memory, and the closing
// line with the bench's own figures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A shell word: single quotes, an inner quote closed and escaped.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Takes argv[i] when it is --compare (or its other name, --peers), or --runs
// N (at least 1) with i moved past N; false for any other argument.
inline bool CommonOption(int argc, char** argv, int& i, bool& compare, int& runs) {
  if (!std::strcmp(argv[i], "--compare") || !std::strcmp(argv[i], "--peers")) {
    compare = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
    runs = std::max(1, std::atoi(argv[++i]));
    return true;
  }
  return false;
}

// The common options, --out OUT.pdf and one FILE (the last one given);
// false, after the usage line, when there is no file.
inline bool FileAndOutOptions(int argc, char** argv, bool& compare, int& runs, std::string& file, std::string& out) {
  for (int i = 1; i < argc; ++i) {
    if (CommonOption(argc, argv, i, compare, runs)) continue;
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else
      file = argv[i];
  }
  if (file.empty()) std::fprintf(stderr, "usage: %s [--compare] [--runs N] [--out OUT.pdf] FILE\n", argv[0]);
  return !file.empty();
}

struct ChildRun {
  double seconds = 0;
  double peakMB = 0;  // the child's peak resident memory
  int status = -1;    // exit code, -1 when it did not exit normally
  double cpuSeconds = 0;  // the child's user + system time: less swayed by other load than wall time
};

// Runs Work in a forked child whose exit code is Work's result.
inline ChildRun RunInChild(const std::function<int()>& Work) {
  ChildRun r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) _exit(Work());
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return r;
  r.seconds = Seconds(start);
  r.peakMB = usage.ru_maxrss / 1024.0;
  const auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  r.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs a shell command with its output discarded, measured as above (the
// shell's exec replaces itself with the command when it is a single one).
inline ChildRun RunCommand(const std::string& Command) {
  return RunInChild([&] {
    execl("/bin/sh", "sh", "-c", ("exec " + Command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    return 127;
  });
}

// command(i) for each of `count` files, one after the other in one child
// (a shell only when there is more than one), measured as above.
inline ChildRun RunCommandPerFile(size_t count, const std::function<std::string(size_t)>& command) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += (all.empty() ? "" : "; ") + command(i);
  return count == 1 ? RunCommand(all) : RunCommand("sh -c " + Quote(all));
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median wall time, peak memory and CPU time of a set of runs.
struct Figures {
  double seconds, peakMB;
  bool ok;
  double cpuSeconds = 0;  // median user + system time
};

// ok when each run exited with 0.
inline Figures Summary(const std::vector<ChildRun>& runs) {
  std::vector<double> t, m, c;
  bool ok = true;
  for (const ChildRun& r : runs) {
    ok = ok && r.status == 0;
    t.push_back(r.seconds);
    m.push_back(r.peakMB);
    c.push_back(r.cpuSeconds);
  }
  return {Median(t), Median(m), ok, Median(c)};
}

// `runs` runs one after the other.
inline Figures Measure(int runs, const std::function<ChildRun()>& run) {
  std::vector<ChildRun> all;
  for (int i = 0; i < runs; ++i) all.push_back(run());
  return Summary(all);
}

// Runs ours and a peer's work alternately, `runs` times each, so that a
// change in the machine's load falls on both sides alike.
inline std::pair<Figures, Figures> MeasureInterleaved(int runs, const std::function<ChildRun()>& ours,
                                                      const std::function<ChildRun()>& peer) {
  std::vector<ChildRun> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(ours());
    b.push_back(peer());
  }
  return {Summary(a), Summary(b)};
}

// The closing line: wall time since `start` and this process's peak memory.
inline void PrintOwnFigures(std::chrono::steady_clock::time_point start) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time %.3f s, peak memory %.1f MB\n", Seconds(start), usage.ru_maxrss / 1024.0);
}

}  // namespace bench
