#include "tests/support/test_support.h"

#include <sys/wait.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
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

int RunTool(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Inflate(const std::string& data) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char chunk[65536];
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "<not deflate>";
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
