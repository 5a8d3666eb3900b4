// Decodes and re-encodes one JPEG file with our codec N times and runs
// djpeg/cjpeg (libjpeg-turbo-progs) on the same data, printing the mean time
// of each. Usage: jpeg_bench FILE.jpg [N] [QUALITY]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/common/bench_util.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/streams.h"

namespace {

using bench::Quote;

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double MeanMillis(int n, F&& f) {
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return Millis(Clock::now() - start) / n;
}

bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void Report(const char* what, double ours, const char* tool, double theirs) {
  std::printf("%-7s ours %9.2f ms   %s %9.2f ms   ratio %.2f\n", what, ours, tool, theirs,
              theirs > 0 ? ours / theirs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.jpg [N=5] [QUALITY=90]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int quality = argc > 3 ? std::atoi(argv[3]) : 90;
  try {
    rtl::MemoryStream file;
    file.LoadFromFile(path);
    const std::string bytes = file.Bytes();

    // Each run loads the bytes into a fresh picture and decodes it, as a
    // caller opening a file does.
    int width = 0, height = 0;
    const double decode = MeanMillis(n, [&] {
      graphics::JpegImage jpeg;
      rtl::MemoryStream in(bytes);
      jpeg.LoadFromStream(in);
      width = jpeg.Bitmap().Width();
      height = jpeg.Bitmap().Height();
    });
    // Holding a whole picture means touching fresh memory, which djpeg,
    // streaming rows to its output, never does. On machines where page
    // faults are dear this shows here; it is the cost of the bitmap, not of
    // the codec (transparent huge pages, e.g.
    // GLIBC_TUNABLES=glibc.malloc.hugetlb=1, take most of it away).
    const double allocate = MeanMillis(n, [&] {
      graphics::Bitmap fresh(width, height, graphics::pf24bit);
      if (fresh.Empty()) std::printf("empty\n");
    });
    graphics::JpegImage source;
    rtl::MemoryStream in(bytes);
    source.LoadFromStream(in);
    const graphics::Bitmap& decoded = source.Bitmap();
    std::printf("%s: %d x %d, %zu bytes, %d runs\n", path.c_str(), width, height, bytes.size(),
                n);
    std::string encoded;
    const double encode = MeanMillis(n, [&] { encoded = graphics::EncodeJpeg(decoded, quality, false); });

    // The tools read and write files; PPM keeps their own conversion work
    // close to ours (no palette, no bottom-up reordering).
    const auto dir = std::filesystem::temp_directory_path() / ("jpeg_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ppm = (dir / "in.ppm").string();
    const std::string djpeg = "djpeg -outfile /dev/null " + Quote(path);
    const std::string cjpeg = "cjpeg -quality " + std::to_string(quality) + " -outfile /dev/null " + Quote(ppm);
    double toolDecode = -1, toolEncode = -1;
    if (RunTool("djpeg -outfile " + Quote(ppm) + " " + Quote(path))) {
      toolDecode = MeanMillis(n, [&] { RunTool(djpeg); });
      toolEncode = MeanMillis(n, [&] { RunTool(cjpeg); });
    } else {
      std::printf("djpeg/cjpeg not available (package libjpeg-turbo-progs)\n");
    }
    std::filesystem::remove_all(dir);

    Report("decode", decode, "djpeg", toolDecode);
    std::printf("        of which a fresh %d x %d bitmap costs %.2f ms\n", width, height, allocate);
    Report("encode", encode, "cjpeg", toolEncode);
    std::printf("encoded size: ours %zu bytes at quality %d\n", encoded.size(), quality);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
