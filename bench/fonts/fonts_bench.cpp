// The fonts of whole files.
//   fonts [--compare] [--runs N] FILE...
// opens each file and loads every font of every page (dictionary,
// descriptor, encoding, widths, ToUnicode map, embedded program), N times
// (5), each time in a child process, and prints the median wall time and
// peak memory; with --compare also those of `pdffonts FILE` on the same
// files, and the ratio.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

// The fonts loaded over all files, or -1 when a file did not read. The
// program sizes and widths keep the reads from being dropped.
int64_t LoadFonts(const std::vector<std::string>& files, double* checksum) {
  int64_t fonts = 0;
  for (const std::string& f : files) {
    try {
      TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
      doc.BaseDoc()->LoadDocument(rtl::FromUtf8(f), "");
      TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
      const int64_t n = tree.Count();
      for (int64_t i = 1; i <= n; ++i) {
        TgtPDResource* res = tree.GetPage(i)->Resource();
        if (!res) continue;
        for (int32_t k = 0; k < res->FontCount(); ++k) {
          TgtPDFont* font = res->GetFont(k);
          ++fonts;
          *checksum += font->GetCharWidth('a');
          if (rtl::MemoryStream* program = font->GetEmbeddedFontStream())
            *checksum += static_cast<double>(program->Size());
          if (font->GetToUnicode()) *checksum += font->GetToUnicode()->CodeCount();
        }
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
      return -1;
    }
  }
  return fonts;
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    if (!bench::CommonOption(argc, argv, i, compare, runs)) files.push_back(argv[i]);
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--compare] [--runs N] FILE...\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  // The work runs in children only, so each run starts from a fresh heap.
  const bench::ChildRun first = bench::RunInChild([&] {
    double checksum = 0;
    const int64_t fonts = LoadFonts(files, &checksum);
    if (fonts < 0) return 1;
    std::printf("%lld fonts loaded (checksum %.0f)\n", static_cast<long long>(fonts), checksum);
    std::fflush(stdout);
    return 0;
  });
  if (first.status != 0) {
    std::fprintf(stderr, "the files did not read\n");
    return 1;
  }
  const bench::Figures ours = bench::Measure(runs, [&] {
    return bench::RunInChild([&] {
      double sum = 0;
      return LoadFonts(files, &sum) < 0 ? 1 : 0;
    });
  });
  std::printf("ours:     %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    const bench::Figures peer = bench::Measure(runs, [&] {
      return bench::RunCommandPerFile(files.size(), [&](size_t i) { return "pdffonts " + bench::Quote(files[i]); });
    });
    std::printf("pdffonts: %.3f s, %.1f MB%s\n", peer.seconds, peer.peakMB, peer.ok ? "" : " (exit status not 0)");
    std::printf("ours / pdffonts: time %.2fx, memory %.2fx\n", ours.seconds / peer.seconds,
                ours.peakMB / peer.peakMB);
  }
  bench::PrintOwnFigures(start);
  return 0;
}
