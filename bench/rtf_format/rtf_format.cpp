// rtf_format [--width N] [--repeat N] FILE...: loads each RTF file once into
// a root document (a 96-dpi screen canvas, margins of 5, word wrap on) and
// formats it N times (5) at text width N (624), printing the time of one
// full format, the lines, lines per second and the pages the layout fills
// at 1056 pixels a page; then one format at three quarters of the width,
// which must be no slower per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "tests/richtext/format/formatted_root.h"

namespace {

using richtext::test::FormattedRoot;

int Lines(const FormattedRoot& doc) {
  int n = 0;
  for (int i = 0; i < doc.DrawItems.Count(); ++i) n += doc.DrawItems[i]->FromNewLine;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int width = 624, repeat = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--width") && i + 1 < argc) width = std::max(0, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fputs("usage: rtf_format [--width N] [--repeat N] FILE...\n", stderr);
    return 2;
  }
  int failed = 0;
  for (const std::string& f : files) {
    FormattedRoot doc;
    doc.SetTextWidth(width);
    if (doc.LoadRTF(f) != richtext::rtf_ec_OK) {
      std::fprintf(stderr, "%s: cannot be read as RTF\n", f.c_str());
      ++failed;
      continue;
    }
    doc.Format(false);  // the first in a process also loads fonts
    double best = 1e300, total = 0;
    for (int r = 0; r < repeat; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      doc.Format(false);
      const double s = bench::Seconds(t0);
      best = std::min(best, s);
      total += s;
    }
    const int lines = Lines(doc);
    const int pages = (doc.DocumentHeight + 1055) / 1056;
    std::printf("%s: items %d, %.1f ms a pass (best %.1f), %d lines, %.0f lines/s, %d pages at 1056 px\n", f.c_str(),
                doc.ItemCount(), total / repeat * 1000, best * 1000, lines, lines / std::max(best, 1e-9), pages);
    doc.SetTextWidth(width * 3 / 4);
    const auto t1 = std::chrono::steady_clock::now();
    doc.Format_(true, false, false, 0, nullptr, false, false, false, false, false);
    const double s = bench::Seconds(t1);
    const int lines2 = Lines(doc);
    std::printf("%s: reformat at %d: %.1f ms, %d lines, %.0f lines/s\n", f.c_str(), width * 3 / 4, s * 1000, lines2,
                lines2 / std::max(s, 1e-9));
  }
  bench::PrintOwnFigures(start);
  return failed ? 1 : 0;
}
