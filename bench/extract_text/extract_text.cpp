// Page text through our text export device.
//   extract_text [--layout|--no-layout] [--component] [--out DIR] [--peers] FILE...
// Each file is read in a child process: every page displayed at 72 x 72 dpi,
// rotation 0, media box, no crop, no annotations, into a fresh device (one
// per page, as the text extraction of the document component does), the
// lines kept as UTF-8. Layout mode (the default) keeps the layout-preserving
// lines. Per file: pages, the wall time from opening to the last page, the
// slowest page (its processor time, so that a loaded machine does not
// inflate it) and the child's peak memory; an error of a page is printed
// and the next page goes on. With --out the text goes to DIR/<file name
// without .pdf>.txt, a form feed after each page as pdftotext writes it.
// With --peers also `pdftotext -layout` and `mutool draw -F txt` on the same
// files, with the ratios of our time to theirs.
// With --component the document component's SaveAsText writes each file's
// text (layout on, a "Page N" line before each page) as its UTF-16LE file;
// that file is what is timed, and --out gets its text as UTF-8 with a form
// feed after each page.
// Exit code: 0; 1 when a file could not be read; 2 when a child crashed.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "bench/extract_text/component_text.h"
#include "pdf/content/text_export.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/wide_strings.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

struct Options {
  bool layout = true, peers = false, component = false;
  std::string out;
  int runs = 1;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The file's text; the figures go to stdout as one line.
int ExtractFile(const std::string& file, const Options& o, const pdf::TgtInstalledFontMap& fonts) {
  const auto start = std::chrono::steady_clock::now();
  std::string text;
  int64_t pages = 0;
  double slowest = 0;
  int errors = 0;
  try {
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8(file));
    pages = doc.PageCount();
    for (int64_t n = 1; n <= pages; ++n) {
      const double t = CpuSeconds();
      TgtWideStringList lines(true);
      try {
        TgtPDPage* page = doc.GetPage(n);
        if (page) {
          TgtTextExport dev(&lines, o.layout);
          dev.SetFontList(&fonts);
          page->Display(&dev, 72, 72, 0, true, false, false, false);
        }
      } catch (const std::exception& e) {
        ++errors;
        std::fprintf(stderr, "%s: page %lld: %s\n", file.c_str(), static_cast<long long>(n), e.what());
      }
      for (int32_t i = 0; i < lines.Count(); ++i) text += rtl::ToUtf8(lines.Get(i)) + "\n";
      text += '\f';
      slowest = std::max(slowest, CpuSeconds() - t);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    std::printf("%s: error\n", fs::path(file).filename().c_str());
    std::fflush(stdout);
    return 1;
  }
  if (!o.out.empty()) {
    rtl::FileStream f((fs::path(o.out) / (fs::path(file).stem().string() + ".txt")).string(), rtl::fmCreate);
    f.Write(text.data(), static_cast<int64_t>(text.size()));
  }
  std::printf("%s: %lld pages, ours %.3f s, slowest page %.3f s cpu", fs::path(file).filename().c_str(),
              static_cast<long long>(pages), bench::Seconds(start), slowest);
  if (errors) std::printf(", %d pages with errors", errors);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, o.peers, o.runs)) continue;
    if (!std::strcmp(argv[i], "--layout")) {
      o.layout = true;
    } else if (!std::strcmp(argv[i], "--no-layout")) {
      o.layout = false;
    } else if (!std::strcmp(argv[i], "--component")) {
      o.component = true;
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      o.out = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: extract_text [--layout|--no-layout] [--component] [--out DIR] [--peers] FILE...\n");
    return 2;
  }
  if (!o.out.empty()) fs::create_directories(o.out);
  const pdf::TgtInstalledFontMap fonts = pdf::InstalledFontMap();
  int result = 0;
  double ours = 0, pdftotext = 0, mutool = 0;
  for (const std::string& file : files) {
    std::fflush(stdout);
    const bench::ChildRun r = bench::RunInChild([&] { return o.component ? ComponentFile(file, o.out) : ExtractFile(file, o, fonts); });
    if (r.status < 0) {
      std::printf("%s: crashed", fs::path(file).filename().c_str());
      result = 2;
    } else if (r.status != 0) {
      result = std::max(result, 1);
      continue;
    }
    ours += r.seconds;
    std::printf(", wall %.3f s, peak %.1f MB", r.seconds, r.peakMB);
    if (o.peers) {
      const bench::ChildRun p = bench::RunCommand("timeout 120 pdftotext -layout " + bench::Quote(file) + " /dev/null");
      const bench::ChildRun m = bench::RunCommand("timeout 120 mutool draw -F txt -o /dev/null " + bench::Quote(file));
      pdftotext += p.seconds, mutool += m.seconds;
      std::printf("; pdftotext -layout %.3f s (ours x%.2f), mutool %.3f s (x%.2f)", p.seconds,
                  r.seconds / std::max(p.seconds, 1e-6), m.seconds, r.seconds / std::max(m.seconds, 1e-6));
    }
    std::printf("\n");
  }
  if (files.size() > 1) {
    std::printf("all %zu files: ours %.3f s", files.size(), ours);
    if (o.peers)
      std::printf(", pdftotext -layout %.3f s (ours x%.2f), mutool %.3f s (x%.2f)", pdftotext,
                  ours / std::max(pdftotext, 1e-6), mutool, ours / std::max(mutool, 1e-6));
    std::printf("\n");
  }
  bench::PrintOwnFigures(start);
  return result;
}
