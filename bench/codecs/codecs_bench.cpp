// Times decoding image files through our filter streams: JPEG files (.jpg,
// .jpeg) as /DCTDecode data read through the chain, JPEG 2000 files (.jp2,
// .j2k, .jpx) as /JPXDecode data turned into a BMP. With --compare, the
// peers run on the same file: djpeg -dct int -nosmooth, once with
// libjpeg-turbo's scalar code (JSIMD_FORCENONE=1) and once with its SIMD
// code, and opj_decompress (one thread, as ours). Prints the best of
// several runs per file, then wall time and peak memory.
//
//   codecs [--compare] [--runs N] FILE...
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/filters/dct.h"
#include "pdf/filters/jpx.h"
#include "platform/rtl/streams.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace pdf;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class F>
double BestMs(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, Ms(start));
  }
  return best;
}

double ToolMs(int runs, const std::string& command) {
  bool failed = false;
  const double ms = BestMs(runs, [&] { failed |= std::system((command + " >/dev/null 2>&1").c_str()) != 0; });
  return failed ? -1 : ms;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The decoded bytes' count, read in blocks as the image code reads them.
// The file's bytes are in memory already, as a loaded document's are.
uint64_t DecodeDct(rtl::MemoryStream& data) {
  TgtDCTStream s(new TgtMemoryStream(&data, false), -1, true);
  s.Reset();
  static uint8_t buf[1 << 16];
  uint64_t total = 0;
  for (uint32_t n; (n = s.Read(buf, sizeof buf)) > 0;) total += n;
  return total;
}

uint64_t DecodeJpx(rtl::MemoryStream& data) {
  TgtJPXStream s(new TgtMemoryStream(&data, false), true);
  rtl::MemoryStream bmp;
  s.GetDecodedStream(bmp);
  return static_cast<uint64_t>(bmp.Size());
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  bool compare = false;
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--compare") compare = true;
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else files.push_back(a);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: codecs [--compare] [--runs N] FILE...\n");
    return 2;
  }
  try {
    for (const std::string& file : files) {
      rtl::MemoryStream data(ReadFile(file));
      std::string ext = std::filesystem::path(file).extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      const bool jpeg = ext == ".jpg" || ext == ".jpeg";
      if (!jpeg && ext != ".jp2" && ext != ".j2k" && ext != ".jpx") throw std::runtime_error("not a JPEG or JPEG 2000 file: " + file);
      uint64_t bytes = 0;
      const double ours = BestMs(runs, [&] { bytes = jpeg ? DecodeDct(data) : DecodeJpx(data); });
      std::printf("%s: %s, %llu bytes out, ours %.1f ms\n", file.c_str(), jpeg ? "DCT" : "JPX",
                  static_cast<unsigned long long>(bytes), ours);
      if (!compare) continue;
      if (jpeg) {
        const std::string djpeg = "djpeg -dct int -nosmooth -outfile /dev/null " + Quote(file);
        const double scalar = ToolMs(runs, "JSIMD_FORCENONE=1 " + djpeg), simd = ToolMs(runs, djpeg);
        std::printf("  djpeg scalar %.1f ms (ours %.2fx), djpeg SIMD %.1f ms (ours %.2fx)\n", scalar, ours / scalar, simd,
                    ours / simd);
      } else {
        const auto tmp = std::filesystem::temp_directory_path() / "codecs_bench.bmp";
        const double opj = ToolMs(runs, "opj_decompress -threads 1 -i " + Quote(file) + " -o " + Quote(tmp.string()));
        std::filesystem::remove(tmp);
        std::printf("  opj_decompress %.1f ms (ours %.2fx)\n", opj, ours / opj);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time %.2f s, peak memory %ld MB\n", Ms(start) / 1000, usage.ru_maxrss / 1024);
  return 0;
}
