#include "tests/support/judge_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/rtl/fast_hash.h"
#include "tests/support/test_support.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Where the answers are kept: outside the build tree (scripts/test points
// QUIRELLE_JUDGE_CACHE below $XDG_CACHE_HOME), so that a fresh clone or a
// new build on the same machine asks the judges only about our own outputs.
const fs::path& CacheRoot() {
  static const fs::path root = [] {
    const char* dir = std::getenv("QUIRELLE_JUDGE_CACHE");
    return dir && *dir ? fs::path(dir) : BinaryDir() / "judge-cache";
  }();
  return root;
}

// The judges' packages and versions: a new qpdf, poppler or mupdf may answer
// otherwise, so its answers are asked again.
const std::string& JudgeVersions() {
  static const std::string versions =
      RunProgram({"dpkg-query", "-W", "-f", "${Package}=${Version}\n", "qpdf", "libqpdf*", "poppler-utils",
                  "libpoppler*", "poppler-data", "mupdf-tools"},
                 30)
          .out;
  return versions;
}

// A corpus file's contents digested once a process: several tests of one
// process ask about the same file, and it does not change during a run.
std::string ContentKey(const fs::path& source) {
  static std::mutex lock;
  static std::map<std::string, std::string> known;
  std::error_code ec;
  const std::string seen = source.string() + "|" + std::to_string(fs::file_size(source, ec)) + "|" +
                           std::to_string(fs::last_write_time(source, ec).time_since_epoch().count());
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(seen); it != known.end()) return it->second;
  }
  rtl::FastHash h;
  std::ifstream in(source, std::ios::binary);
  char chunk[1 << 16];
  int64_t size = 0;
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    h.Update(chunk, static_cast<size_t>(in.gcount()));
    size += in.gcount();
  }
  h.UpdateNumber(size);
  const rtl::FastDigest d = h.Digest();
  const std::string key(reinterpret_cast<const char*>(d.data()), d.size());
  const std::lock_guard<std::mutex> hold(lock);
  known.emplace(seen, key);
  return key;
}

// Keyed by the question (the source's path replaced by a mark, as clones
// lie in different folders), the source's contents and the judges' versions.
fs::path CacheFile(const std::vector<std::string>& argv, const fs::path& source, Stderr err) {
  const std::string path = source.string();
  rtl::FastHash h;
  for (std::string a : argv) {
    for (size_t at = a.find(path); !path.empty() && at != std::string::npos; at = a.find(path, at + 8))
      a.replace(at, path.size(), "<source>");
    h.UpdateNumber(static_cast<int64_t>(a.size()));
    h.Update(a);
  }
  h.Update(err == Stderr::Merge ? "merge" : "discard");
  h.Update(ContentKey(source));
  h.Update(JudgeVersions());
  const rtl::FastDigest d = h.Digest();
  char name[33];
  for (size_t i = 0; i < d.size(); ++i) std::snprintf(name + 2 * i, 3, "%02x", d[i]);
  // A folder per first two digits keeps directories small over many corpora.
  return CacheRoot() / std::string(name, 2) / std::string(name + 2);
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
