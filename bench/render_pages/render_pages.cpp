// Pages through our content interpreter.
//   render_pages --null-device [--peers] [--runs N] FILE...
// interprets every page of each file into a device that overrides nothing,
// N times (5), each time in a child process, and prints the median wall
// time and peak memory; with --peers also those of `mutool draw -r 150 -o
// /dev/null FILE` and the ratio. Rendering to pictures (--dpi, --out, ...)
// comes with the render device; until then --null-device is required.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/content/export_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

class NullDevice : public TgtPDExportDevice {};

// The pages interpreted over all files, or -1 when a file did not open.
int64_t InterpretAll(const std::vector<std::string>& files) {
  int64_t pages = 0;
  for (const std::string& f : files) {
    try {
      TgtPDDocument doc;
      doc.LoadDocument(rtl::FromUtf8(f));
      const int64_t n = doc.PageCount();
      for (int64_t i = 1; i <= n; ++i) {
        NullDevice dev;
        if (TgtPDPage* page = doc.GetPage(i)) page->Display(&dev, 150, 150, 0, false, true, false, false);
      }
      pages += n;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
      return -1;
    }
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  bool peers = false, nullDevice = false;
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--null-device") == 0) {
      nullDevice = true;
    } else if (std::strcmp(argv[i], "--peers") == 0) {
      peers = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "%s: not supported yet\n", argv[i]);
      return 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty() || !nullDevice) {
    std::fprintf(stderr, "usage: %s --null-device [--peers] [--runs N] FILE...\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const bench::ChildRun first = bench::RunInChild([&] {
    const int64_t pages = InterpretAll(files);
    if (pages < 0) return 1;
    std::printf("%lld pages interpreted\n", static_cast<long long>(pages));
    std::fflush(stdout);
    return 0;
  });
  if (first.status != 0) return 1;
  const bench::Figures ours =
      bench::Measure(runs, [&] { return bench::RunInChild([&] { return InterpretAll(files) < 0 ? 1 : 0; }); });
  std::printf("ours (null device): %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (peers) {
    const bench::Figures mutool = bench::Measure(runs, [&] {
      return bench::RunCommandPerFile(files.size(), [&](size_t i) {
        return "timeout 600 mutool draw -q -r 150 -o /dev/null " + bench::Quote(files[i]);
      });
    });
    std::printf("mutool draw -r 150: %.3f s, %.1f MB%s\n", mutool.seconds, mutool.peakMB,
                mutool.ok ? "" : " (exit status not 0)");
    std::printf("ours / mutool: time %.2fx, memory %.2fx\n", ours.seconds / mutool.seconds,
                ours.peakMB / mutool.peakMB);
  }
  bench::PrintOwnFigures(start);
  return 0;
}
