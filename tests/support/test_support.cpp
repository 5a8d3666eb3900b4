#include "tests/support/test_support.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

fs::path& TempDirStorage() {
  static fs::path dir;
  return dir;
}

const fs::path& TempDir() { return TempDirStorage(); }

fs::path MakeTempDir(const std::string& stem) {
  static std::atomic<int> counter{0};
  for (;;) {
    fs::path p = TempDir() / (stem + std::to_string(++counter));
    if (fs::create_directories(p)) return p;
  }
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path CorpusDir() {
#ifdef QUIRELLE_SOURCE_DIR
  fs::path p = fs::path(QUIRELLE_SOURCE_DIR) / ".." / "shared" / "corpus";
#else
  fs::path p = fs::current_path() / ".." / "shared" / "corpus";
#endif
  std::error_code ec;
  if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec);
  return {};
}

}  // namespace testsupport
