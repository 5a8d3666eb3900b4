// Copying whole documents page by page.
//   pagecopy [--compare] [--runs N] [--out OUT.pdf] FILE
// copies every page of FILE into a new document (a one-page template whose
// page is deleted first, as extract and merge build theirs) and saves it, N
// times (5), each time in a child process, and prints the median wall time
// and peak memory; with --compare also those of
// `qpdf --empty --pages FILE 1-z -- OUT` and the ratios.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

// A one-page document: catalog 1, root 2, page 3.
std::string Template() {
  const std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  return out + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The pages copied, or -1 with the error printed.
int64_t CopyAll(const std::string& file, const std::string& out) {
  try {
    TgtPDDocument source(std::make_unique<TgtPDBaseDoc>());
    source.BaseDoc()->LoadDocument(rtl::FromUtf8(file), "");
    TgtPDPageTree sourceTree(&source, source.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    rtl::MemoryStream templ(Template());
    TgtPDDocument target(std::make_unique<TgtPDBaseDoc>());
    target.BaseDoc()->LoadDocument(&templ, "");
    TgtPDPageTree tree(&target, target.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    tree.DeletePage(1);
    const int64_t pages = sourceTree.Count();
    tree.InsertPages(0, &sourceTree, 1, pages, 2);
    sourceTree.OldObjNumberMappingList().Clear();
    tree.Update();
    target.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
    target.BaseDoc()->SaveDocument(rtl::FromUtf8(out));
    return tree.Count();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return -1;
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
  if (tempOut) out = (std::filesystem::temp_directory_path() / ("pagecopy-" + std::to_string(getpid()) + ".pdf")).string();
  const bench::ChildRun first = bench::RunInChild([&] {
    const int64_t pages = CopyAll(file, out);
    if (pages < 0) return 1;
    std::printf("%lld pages copied into %s\n", static_cast<long long>(pages), out.c_str());
    std::fflush(stdout);
    return 0;
  });
  if (first.status != 0) return 1;
  const bench::Figures ours =
      bench::Measure(runs, [&] { return bench::RunInChild([&] { return CopyAll(file, out) < 0 ? 1 : 0; }); });
  std::printf("ours: %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    const std::string peerOut = out + ".qpdf.pdf";
    const bench::Figures qpdf = bench::Measure(runs, [&] {
      return bench::RunCommand("qpdf --empty --pages " + bench::Quote(file) + " 1-z -- " + bench::Quote(peerOut));
    });
    std::remove(peerOut.c_str());
    std::printf("qpdf: %.3f s, %.1f MB%s\n", qpdf.seconds, qpdf.peakMB, qpdf.ok ? "" : " (exit status not 0)");
    std::printf("ours / qpdf: time %.2fx, memory %.2fx\n", ours.seconds / qpdf.seconds, ours.peakMB / qpdf.peakMB);
  }
  if (tempOut) std::remove(out.c_str());
  bench::PrintOwnFigures(start);
  return 0;
}
