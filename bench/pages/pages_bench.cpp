// The page tree on whole files.
//   pages [--compare] [--runs N] FILE...
// opens each file, walks its page tree and reads every page's media box,
// crop box and rotation, N times (5), each time in a child process, and
// prints the median wall time and peak memory; with --compare also those of
// `qpdf --show-npages FILE` and `pdfinfo -box -f 1 -l N FILE` (N the page
// count) on the same files, and the ratios.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"

namespace {

using bench::Figures;
using bench::Measure;

using namespace pdf;

// The pages read over all files, or -1 when a file did not read. The sum of
// the box edges keeps the reads from being dropped.
int64_t ReadPages(const std::vector<std::string>& files, std::vector<int64_t>* counts, double* checksum) {
  int64_t pages = 0;
  for (const std::string& f : files) {
    try {
      TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
      doc.BaseDoc()->LoadDocument(rtl::FromUtf8(f), "");
      TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
      const int64_t n = tree.Count();
      for (int64_t i = 1; i <= n; ++i) {
        TgtPDPage* page = tree.GetPage(i);
        const TgtPDRect* media = page->Mediabox();
        const TgtPDRect* crop = page->Cropbox();
        if (!crop) crop = media;
        if (crop) *checksum += crop->Left() + crop->Top() + crop->Right() + crop->Bottom();
        *checksum += page->Rotate();
      }
      if (counts) counts->push_back(n);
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
  // The work runs in children only: a child that writes into heap pages the
  // parent has used copies each of them first. The first child reports the
  // pages and hands pdfinfo its page counts through a pipe.
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const bench::ChildRun first = bench::RunInChild([&] {
    std::vector<int64_t> counts;
    double checksum = 0;
    const int64_t pages = ReadPages(files, &counts, &checksum);
    if (pages < 0) return 1;
    std::printf("%lld pages read (edge sum %.0f)\n", static_cast<long long>(pages), checksum);
    std::fflush(stdout);
    std::string text;
    for (int64_t c : counts) text += std::to_string(c) + "\n";
    return write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
  });
  close(fds[1]);
  if (first.status != 0) return 1;
  std::vector<int64_t> counts;
  {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      counts.push_back(std::atoll(text.c_str() + at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }
  const Figures ours = Measure(runs, [&] {
    return bench::RunInChild([&] {
      double sum = 0;
      return ReadPages(files, nullptr, &sum) < 0 ? 1 : 0;
    });
  });
  std::printf("ours:    %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    const auto peer = [&](const std::function<std::string(size_t)>& command) {
      return Measure(runs, [&] { return bench::RunCommandPerFile(files.size(), command); });
    };
    const Figures qpdf = peer([&](size_t i) { return "qpdf --show-npages " + bench::Quote(files[i]); });
    const Figures pdfinfo = peer([&](size_t i) {
      return "pdfinfo -box -f 1 -l " + std::to_string(std::max<int64_t>(counts[i], 1)) + " " + bench::Quote(files[i]);
    });
    std::printf("qpdf:    %.3f s, %.1f MB%s\n", qpdf.seconds, qpdf.peakMB, qpdf.ok ? "" : " (exit status not 0)");
    std::printf("pdfinfo: %.3f s, %.1f MB%s\n", pdfinfo.seconds, pdfinfo.peakMB,
                pdfinfo.ok ? "" : " (exit status not 0)");
    std::printf("ours / qpdf:    time %.2fx, memory %.2fx\n", ours.seconds / qpdf.seconds, ours.peakMB / qpdf.peakMB);
    std::printf("ours / pdfinfo: time %.2fx, memory %.2fx\n", ours.seconds / pdfinfo.seconds,
                ours.peakMB / pdfinfo.peakMB);
  }
  bench::PrintOwnFigures(start);
  return 0;
}
