// Drawing a text watermark on every page of a document.
//   watermark [--compare] [--runs N] [--out OUT.pdf] FILE
// opens FILE, draws "DRAFT" (Helvetica 48 points, red, 50 % opacity, 45
// degrees) over every page through the page drawing interface and saves
// it, N times (5), each time in a child process, and prints the median wall
// time, CPU time and peak memory; with --compare also those of
// `qpdf FILE --overlay WM.pdf -- OUT` (run in turn with ours), WM.pdf being a
// one-page file with the same text made by this program, and the ratios.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/common/bench_util.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

void Mark(TgtPDPage& page) {
  const bool turned = page.Rotate() == 90 || page.Rotate() == 270;
  const double high = turned ? page.GetPageWidth() : page.GetPageHeight();
  page.SetOpacity(50, 50);
  TgtFont font("Helvetica", 48, {}, graphics::clRed);
  page.TextOut(u"DRAFT", font, 150, high / 2, wmHorizontal, 45);
}

void Save(TgtPDDocument& doc, TgtPDPageTree& tree, const std::string& out) {
  tree.Update();
  doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
  doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out));
}

// The pages marked, or -1 with the error printed.
int64_t MarkAll(const std::string& file, const std::string& out) {
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    const int64_t pages = tree.Count();
    for (int64_t i = 1; i <= pages; ++i)
      if (TgtPDPage* page = tree.GetPage(i)) Mark(*page);
    Save(doc, tree, out);
    return pages;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return -1;
  }
}

// The one-page watermark file for qpdf's overlay.
bool MakeWatermarkFile(const std::string& out) {
  const std::string pdf =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] "
      "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\ntrailer\n"
      "<< /Size 4 /Root 1 0 R >>\n%%EOF\n";
  try {
    rtl::MemoryStream data(pdf);
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(&data, "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    Mark(*tree.GetPage(1));
    Save(doc, tree, out);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "watermark file: %s\n", e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int runs = 5;
  std::string file, out;
  if (!bench::FileAndOutOptions(argc, argv, compare, runs, file, out)) return 2;
  const auto start = std::chrono::steady_clock::now();
  const bool tempOut = out.empty();
  const std::string stem =
      (std::filesystem::temp_directory_path() / ("watermark-" + std::to_string(getpid()))).string();
  if (tempOut) out = stem + ".pdf";
  const bench::ChildRun first = bench::RunInChild([&] {
    const int64_t pages = MarkAll(file, out);
    if (pages < 0) return 1;
    std::printf("%lld pages marked into %s\n", static_cast<long long>(pages), out.c_str());
    std::fflush(stdout);
    return 0;
  });
  if (first.status != 0) return 1;
  const auto ours = [&] { return bench::RunInChild([&] { return MarkAll(file, out) < 0 ? 1 : 0; }); };
  if (!compare) {
    const bench::Figures o = bench::Measure(runs, ours);
    std::printf("ours: %.3f s, %.3f s CPU, %.1f MB (median of %d)\n", o.seconds, o.cpuSeconds, o.peakMB, runs);
  } else {
    const std::string wm = stem + "-wm.pdf", peerOut = stem + "-qpdf.pdf";
    if (!MakeWatermarkFile(wm)) return 1;
    const auto [o, qpdf] = bench::MeasureInterleaved(runs, ours, [&] {
      return bench::RunCommand("qpdf " + bench::Quote(file) + " --overlay " + bench::Quote(wm) + " -- " +
                               bench::Quote(peerOut));
    });
    std::remove(peerOut.c_str());
    std::remove(wm.c_str());
    std::printf("ours: %.3f s, %.3f s CPU, %.1f MB (median of %d)\n", o.seconds, o.cpuSeconds, o.peakMB, runs);
    std::printf("qpdf: %.3f s, %.3f s CPU, %.1f MB%s\n", qpdf.seconds, qpdf.cpuSeconds, qpdf.peakMB,
                qpdf.ok ? "" : " (exit status not 0)");
    std::printf("ours / qpdf: time %.2fx, CPU %.2fx, memory %.2fx\n", o.seconds / qpdf.seconds,
                o.cpuSeconds / qpdf.cpuSeconds, o.peakMB / qpdf.peakMB);
  }
  if (tempOut) std::remove(out.c_str());
  bench::PrintOwnFigures(start);
  return 0;
}
