#include "tests/support/test_support.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/spawn.h"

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
  // One buffer of the file's size: growing a string stream copies and
  // faults in the bytes several times, which page-sized pictures feel.
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec) {
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (in.peek() == std::char_traits<char>::eof()) return bytes;
    in.clear();
    std::ostringstream rest;
    rest << in.rdbuf();
    return bytes + rest.str();
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t PageRaster::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0x1FFFFFFF;
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  if (i + 2 >= rgb.size()) return 0x1FFFFFFF;
  return static_cast<uint8_t>(rgb[i]) | static_cast<uint8_t>(rgb[i + 1]) << 8 | static_cast<uint8_t>(rgb[i + 2]) << 16;
}

namespace {

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

PageRaster RenderPage(const fs::path& pdf, int page, Renderer tool) {
  const std::string n = std::to_string(page);
  const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page" + n);
  const fs::path out = stem.string() + ".ppm";
  const std::string command =
      tool == Renderer::Mutool
          ? "mutool draw -r 96 -o " + Quoted(out.string()) + " " + Quoted(pdf.string()) + " " + n
          : "pdftoppm -r 96 -singlefile -f " + n + " -l " + n + " " + Quoted(pdf.string()) + " " +
                Quoted(stem.string());
  PageRaster r;
  if (RunTool(command) != 0 || !fs::exists(out)) return r;
  const std::string ppm = ReadFile(out);
  fs::remove(out);
  std::istringstream in(ppm);
  std::string magic;
  int max = 0;
  in >> magic >> r.width >> r.height >> max;
  in.get();
  if (magic != "P6" || !in) return PageRaster{};
  r.rgb = ppm.substr(static_cast<size_t>(in.tellg()));
  return r;
}

int ColorDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) {
    const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    d = std::max(d, da < 0 ? -da : da);
  }
  return d;
}

int RunTool(const std::string& command) {
  // Every outside tool gets a time limit: a few hang on hostile files. The
  // whole command line (pipes and subshells included) runs under it.
  return RunShell(command, 300);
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

const fs::path& SourceDir() {
  static const fs::path dir = QUIRELLE_SOURCE_DIR;
  return dir;
}

const fs::path& BinaryDir() {
  static const fs::path dir = QUIRELLE_BINARY_DIR;
  return dir;
}

fs::path CorpusDir() {
  fs::path p = SourceDir() / ".." / "shared" / "corpus";
  std::error_code ec;
  if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec);
  return {};
}

bool InCorpus(const fs::path& file) {
  static const std::string corpus = CorpusDir().string();
  if (corpus.empty()) return false;
  std::error_code ec;
  const std::string path = fs::weakly_canonical(file, ec).string();
  return !ec && path.size() > corpus.size() && path.compare(0, corpus.size(), corpus) == 0 &&
         path[corpus.size()] == '/';
}

bool WholeCorpus() {
  static const bool whole = [] {
    const char* v = std::getenv("QUIRELLE_CORPUS");
    return v && std::string(v) == "all";
  }();
  return whole;
}

namespace {

// The key a name in a test's list is compared by: what stands before a colon.
std::string NamedKey(const std::string& name) { return name.substr(0, name.find(':')); }

bool Named(const fs::path& file, const std::vector<std::string>& named) {
  const std::string folder = file.parent_path().filename().string();
  const std::string name = file.filename().string(), stem = file.stem().string();
  for (const std::string& n : named) {
    const std::string key = NamedKey(n);
    if (key == name || key == stem || key == folder + "/" + name || key == folder + "/" + stem) return true;
  }
  return false;
}

}  // namespace

bool InCorpusRun(const fs::path& file, const std::vector<std::string>& named) {
  if (WholeCorpus()) return true;
  // FNV-1a over "folder/name": stable across machines and clones, unlike
  // the path, and spread evenly enough over files named issue1234.pdf.
  const std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ULL;
  return (h >> 32) % 8 == 0 || Named(file, named);
}

std::vector<fs::path> CorpusRun(std::vector<fs::path> files, const std::vector<std::string>& named) {
  const size_t all = files.size();
  std::erase_if(files, [&](const fs::path& f) { return !InCorpusRun(f, named); });
  // Kept in the test's log, for comparing a sampled run with a whole one.
  std::printf("corpus run: %zu of %zu files\n", files.size(), all);
  return files;
}

std::vector<fs::path> CorpusPdfs(const std::vector<std::string>& named) {
  return CorpusRun(AllCorpusPdfs(), named);
}

std::vector<fs::path> AllCorpusPdfs() {
  std::vector<fs::path> files;
  const fs::path corpus = CorpusDir();
  if (corpus.empty()) return files;
  for (const char* folder : {"pdf-qpdf", "pdf-pdfjs"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(corpus / folder, ec)) {
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
      if (e.is_regular_file() && ext == ".pdf") files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace testsupport
