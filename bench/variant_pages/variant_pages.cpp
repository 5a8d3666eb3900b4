// Writes one document of PAGES pages (10,000 by default), one filled
// rectangle each, through the second PDF writer into OUT.pdf, and prints its
// pages per second and peak memory (median of the runs, each in a child
// process). With --compare the main writer writes the same pages into
// OUT-main.pdf beside it, runs alternating, and the ratio is printed.
// Prints wall time and peak memory last.
//
//   variant_pages [--compare] [--runs N] OUT.pdf [PAGES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/common/bench_util.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

template <class Engine>
int WritePages(const std::string& stem, int pages) {
  try {
    Engine engine;
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.SetInputXRes(96);
    engine.SetInputYRes(96);
    engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
    engine.Page().SetWidth(816);
    engine.Page().SetHeight(1056);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().SetShowSetupDialog(false);
    engine.SetFileName(rtl::FromUtf8(stem));
    engine.BeginDoc();
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) engine.NewPage();
      engine.Rectangle(96, 96 + page % 500, 480, 240 + page % 500, true);
    }
    engine.EndDoc();
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", rtl::ToUtf8(e.Message()).c_str());
    return 1;
  }
}

void Print(const char* name, const bench::Figures& f, int pages) {
  std::printf("%-8s %9.0f pages/s  (%.3f s, cpu %.3f s)  peak %.1f MB%s\n", name, pages / f.seconds, f.seconds,
              f.cpuSeconds, f.peakMB, f.ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  bool compare = false;
  int runs = 5;
  std::string out;
  int pages = 10000;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (out.empty()) out = argv[i];
    else pages = std::atoi(argv[i]);
  }
  if (out.empty() || pages <= 0) {
    std::fprintf(stderr, "usage: %s [--compare] [--runs N] OUT.pdf [PAGES]\n", argv[0]);
    return 2;
  }
  std::string stem = out;
  if (stem.size() > 4 && stem.substr(stem.size() - 4) == ".pdf") stem.resize(stem.size() - 4);

  const auto ours = [&] { return bench::RunInChild([&] { return WritePages<variant::TgtPDFEngine>(stem, pages); }); };
  bool ok = true;
  if (compare) {
    const auto peer = [&] {
      return bench::RunInChild([&] { return WritePages<pdfwriter::TgtPDFEngine>(stem + "-main", pages); });
    };
    const auto [a, b] = bench::MeasureInterleaved(runs, ours, peer);
    Print("variant", a, pages);
    Print("main", b, pages);
    std::printf("variant / main pages/s: %.3f\n", b.seconds / a.seconds);
    ok = a.ok && b.ok;
  } else {
    const bench::Figures a = bench::Measure(runs, ours);
    Print("variant", a, pages);
    ok = a.ok;
  }
  bench::PrintOwnFigures(start);
  return ok ? 0 : 1;
}
