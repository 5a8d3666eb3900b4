// rtf_preview FILE...: the preview's road for each file without a window:
// the preview's control is cleared, loads the file and formats it 800 px
// wide, then the first 800 x 600 of it is painted onto a bitmap; prints the
// milliseconds of each step and their sum (the time to the first paint,
// with the processor time it took), then the time of painting the same
// viewport again.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/document_control.h"

namespace {

// Processor time of this thread: the figure other load on the machine sways least.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    std::fputs("usage: rtf_preview FILE...\n", stderr);
    return 2;
  }
  int failed = 0;
  for (const std::string& f : files) {
    auto control = richtext::MakePreviewControl();
    control->SetBounds(800, 600);
    const double cpu0 = CpuSeconds();
    auto t = std::chrono::steady_clock::now();
    control->Clear();
    const double clear = bench::Seconds(t);
    t = std::chrono::steady_clock::now();
    const bool loaded = control->LoadRTF(f);
    const double load = bench::Seconds(t);
    if (!loaded) {
      std::fprintf(stderr, "%s: read with an error (what was read is shown)\n", f.c_str());
      ++failed;
    }
    t = std::chrono::steady_clock::now();
    control->Format();
    const double format = bench::Seconds(t);
    auto paintViewport = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      graphics::Bitmap bitmap(800, 600, graphics::pf32bit);
      auto canvas = gdi::BitmapCanvas(bitmap);
      gdi::IntersectClipRect(canvas->Handle(), 0, 0, 800, 600);
      control->Paint(*canvas);
      return bench::Seconds(t0);
    };
    const double paint = paintViewport();
    const double cpu = CpuSeconds() - cpu0;
    const double repaint = paintViewport();
    std::printf("%s: clear %.2f ms, load %.1f ms, format %.1f ms, paint %.1f ms, first paint after %.1f ms (processor %.1f ms; %d px high); a repaint %.1f ms\n",
                f.c_str(), clear * 1000, load * 1000, format * 1000, paint * 1000,
                (clear + load + format + paint) * 1000, cpu * 1000, control->DocumentHeight(), repaint * 1000);
  }
  bench::PrintOwnFigures(start);
  return failed ? 1 : 0;
}
