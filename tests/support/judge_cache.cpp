#include "tests/support/judge_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

uint64_t Fnv(uint64_t h, const std::string& s) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  return (h ^ 0xff) * 0x100000001b3ULL;  // a separator, so ("ab","c") differs from ("a","bc")
}

fs::path CacheFile(const std::vector<std::string>& argv, const fs::path& source, Stderr err) {
  std::error_code ec;
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto& a : argv) h = Fnv(h, a);
  h = Fnv(h, err == Stderr::Merge ? "merge" : "discard");
  h = Fnv(h, std::to_string(fs::file_size(source, ec)));
  h = Fnv(h, std::to_string(fs::last_write_time(source, ec).time_since_epoch().count()));
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return fs::path(QUIRELLE_BINARY_DIR) / "judge-cache" / name;
}

// A judge cut short is asked again next time, unless it spent most of its
// time limit working: a peer that spins on a hostile file (bomb_giant.pdf)
// does so on every run, and each test asking would burn the whole limit of
// a core again. A judge merely starved by a loaded machine used little.
bool Keep(const ProgramRun& r, int seconds, double cpuSeconds) {
  if (r.code == 124) return seconds >= 60 && cpuSeconds >= 0.5 * seconds;
  return r.code >= 0;
}

// Held while one asker runs the judge: corpus tests that walk the same files
// in the same order start together and would otherwise ask every question
// twice. The others wait for the answer instead of working it out again.
class AskerLock {
 public:
  explicit AskerLock(const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fd_ = open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~AskerLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  AskerLock(const AskerLock&) = delete;
  AskerLock& operator=(const AskerLock&) = delete;

 private:
  int fd_ = -1;
};

bool ReadKept(const fs::path& file, ProgramRun& kept) {
  kept = ProgramRun{};
  std::ifstream in(file, std::ios::binary);
  if (!(in >> kept.code) || in.get() != '\n') return false;
  std::ostringstream rest;
  rest << in.rdbuf();
  kept.out = rest.str();
  return true;
}

bool ReadKeptDeflated(const fs::path& file, ProgramRun& kept) {
  kept = ProgramRun{};
  std::ifstream in(file, std::ios::binary);
  size_t size = 0;
  if (!(in >> kept.code >> size) || in.get() != '\n') return false;
  if (kept.code == 124 && size == 0) return true;
  std::ostringstream rest;
  rest << in.rdbuf();
  const std::string packed = rest.str();
  kept.out.resize(size);
  uLongf length = static_cast<uLongf>(size);
  return uncompress(reinterpret_cast<Bytef*>(kept.out.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                    static_cast<uLong>(packed.size())) == Z_OK &&
         length == size;
}

}  // namespace

ProgramRun RunJudgeOnce(const std::vector<std::string>& argv, const fs::path& source, int seconds, Stderr err) {
  const fs::path file = CacheFile(argv, source, err);
  ProgramRun kept;
  if (ReadKept(file, kept)) return kept;
  const AskerLock asking(file);
  if (ReadKept(file, kept)) return kept;
  double cpu = 0;
  ProgramRun r = RunProgram(argv, seconds, err, &cpu);
  if (!Keep(r, seconds, cpu)) return r;
  // Written aside and renamed: tests running at the same time read either
  // nothing or the whole answer.
  static std::atomic<int> serial{0};
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path part = file.string() + "." + std::to_string(getpid()) + "." + std::to_string(serial++);
  {
    std::ofstream out(part, std::ios::binary);
    out << r.code << '\n' << r.out;
    if (!out) return r;
  }
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
  return r;
}

ProgramRun RunJudgeOnceDeflated(const std::vector<std::string>& argv, const fs::path& source, int seconds) {
  std::vector<std::string> key = argv;
  key.push_back("--kept-deflated");
  const fs::path file = CacheFile(key, source, Stderr::Discard);
  ProgramRun kept;
  if (ReadKeptDeflated(file, kept)) return kept;
  const AskerLock asking(file);
  if (ReadKeptDeflated(file, kept)) return kept;
  double cpu = 0;
  ProgramRun r = RunProgram(argv, seconds, Stderr::Discard, &cpu);
  if (!Keep(r, seconds, cpu)) return r;
  if (r.code == 124) r.out.clear();
  std::string packed(compressBound(static_cast<uLong>(r.out.size())), '\0');
  uLongf length = static_cast<uLongf>(packed.size());
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(r.out.data()),
                static_cast<uLong>(r.out.size()), 6) != Z_OK)
    return r;
  packed.resize(length);
  static std::atomic<int> serial{0};
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path part = file.string() + ".z" + std::to_string(getpid()) + "." + std::to_string(serial++);
  {
    std::ofstream out(part, std::ios::binary);
    out << r.code << ' ' << r.out.size() << '\n' << packed;
    if (!out) return r;
  }
  fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
  return r;
}

ProgramRun QpdfCheckOnce(const fs::path& source) {
  return RunJudgeOnce({"qpdf", "--check", source.string()}, source, 60, Stderr::Merge);
}

}  // namespace testsupport
