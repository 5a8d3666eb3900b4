// The PDF core on whole files.
//   pdf_core_bench --open-fetch [--compare] [--runs N] FILE...
// opens each file and fetches every object of its table, N times (5), each
// time in a child process, and prints the median wall time and peak memory;
// with --compare also those of qpdf's JSON dump and mutool's object walk of
// the same files, and the ratios.
//   pdf_core_bench --full-save OUT [--compare] [--runs N] IN
// opens IN and saves it in full to OUT; beside qpdf --object-streams=disable
// IN OUT and mutool clean IN OUT.
//   pdf_core_bench --incremental OUT [--compare] [--runs N] IN
// opens IN, gives it a new /Info /Title and saves an update to OUT; beside
// cp IN OUT plus qpdf --show-npages IN.
//   pdf_core_bench --load-count [--compare] [--runs N] FILE...
// opens each file through the document object and asks its page count;
// beside qpdf --show-npages FILE.
// --password P opens encrypted files with P (qpdf gets --password=P too); an
// encrypted file saves encrypted.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/objects.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"

namespace {

using bench::Figures;
using bench::Measure;

using namespace pdf;

// Opens and fetches everything; the number of objects read, or -1 when a
// file did not open.
std::string gPassword;

int64_t OpenFetch(const std::vector<std::string>& files) {
  int64_t objects = 0;
  for (const std::string& f : files) {
    try {
      TgtPDBaseDoc doc;
      doc.LoadDocument(rtl::FromUtf8(f), gPassword);
      doc.GetDocRoot();
      const int32_t size = doc.GetReader()->GetXRef()->GetSize();
      for (int32_t n = 0; n < size; ++n)
        if (doc.GetObject(n)) ++objects;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
      return -1;
    }
  }
  return objects;
}

// Opens each file as a document and counts its pages; the sum, or -1 when a
// file did not open.
int64_t LoadCount(const std::vector<std::string>& files) {
  int64_t pages = 0;
  for (const std::string& f : files) {
    try {
      TgtPDDocument doc;
      doc.LoadDocument(rtl::FromUtf8(f));
      pages += doc.PageCount();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
      return -1;
    }
  }
  return pages;
}

// "%PDF-1.x" CR LF with the source's version (1.4 when it has none).
std::string HeaderOf(const std::string& file) {
  char head[8] = {};
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    if (std::fread(head, 1, 8, f) != 8) head[0] = 0;
    std::fclose(f);
  }
  const std::string h(head, 8);
  const bool ok = h.compare(0, 7, "%PDF-1.") == 0 && h[7] >= '0' && h[7] <= '9';
  return (ok ? h : std::string("%PDF-1.4")) + "\r\n";
}

// Opens IN and saves it to OUT, in full or as an update with a new title.
int Save(const std::string& in, const std::string& out, bool incremental) {
  try {
    TgtPDBaseDoc doc;
    doc.LoadDocument(rtl::FromUtf8(in), gPassword);
    doc.SetSaveOptions(HeaderOf(in), incremental, !incremental, false, false, false, false, false, false);
    doc.GetDocRoot();
    if (incremental)
      doc.GetDocInfo()->SetKeyValue("Title", std::make_unique<TgtPDString>("pdf_core_bench", false));
    doc.SaveDocument(rtl::FromUtf8(out));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", in.c_str(), e.what());
    return 1;
  }
  return 0;
}

int SaveBench(const std::string& in, const std::string& out, bool incremental, bool compare, int runs) {
  const auto start = std::chrono::steady_clock::now();
  if (bench::RunInChild([&] { return Save(in, out, incremental); }).status != 0) return 1;
  const Figures ours = Measure(runs, [&] { return bench::RunInChild([&] { return Save(in, out, incremental); }); });
  std::printf("ours:   %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    const std::string peerOut = out + ".peer.pdf";
    const std::string qpdfPassword = gPassword.empty() ? "" : bench::Quote("--password=" + gPassword) + " ";
    const auto show = [&](const char* name, const Figures& f) {
      std::printf("%-7s %.3f s, %.1f MB%s\n", name, f.seconds, f.peakMB, f.ok ? "" : " (exit status not 0)");
      std::printf("ours / %s time %.2fx, memory %.2fx\n", name, ours.seconds / f.seconds, ours.peakMB / f.peakMB);
    };
    if (incremental) {
      const Figures cp = Measure(runs, [&] { return bench::RunCommand("cp " + bench::Quote(in) + " " + bench::Quote(peerOut)); });
      const Figures npages =
          Measure(runs, [&] { return bench::RunCommand("qpdf " + qpdfPassword + "--show-npages " + bench::Quote(in)); });
      std::printf("cp:     %.3f s, %.1f MB; qpdf --show-npages: %.3f s, %.1f MB\n", cp.seconds, cp.peakMB,
                  npages.seconds, npages.peakMB);
      std::printf("ours / (cp + show-npages): time %.2fx\n", ours.seconds / (cp.seconds + npages.seconds));
    } else {
      show("qpdf:", Measure(runs, [&] {
             return bench::RunCommand("qpdf " + qpdfPassword + "--object-streams=disable " + bench::Quote(in) + " " +
                                      bench::Quote(peerOut));
           }));
      show("mutool:", Measure(runs, [&] {
             return bench::RunCommand("mutool clean " + (gPassword.empty() ? std::string() : "-p " + bench::Quote(gPassword) + " ") + bench::Quote(in) + " " + bench::Quote(peerOut));
           }));
    }
    std::remove(peerOut.c_str());
  }
  bench::PrintOwnFigures(start);
  return 0;
}

int LoadCountBench(const std::vector<std::string>& files, bool compare, int runs) {
  const auto start = std::chrono::steady_clock::now();
  const bench::ChildRun first = bench::RunInChild([&] {
    const int64_t pages = LoadCount(files);
    if (pages >= 0) std::printf("%lld pages\n", static_cast<long long>(pages));
    std::fflush(stdout);
    return pages < 0 ? 1 : 0;
  });
  if (first.status != 0) return 1;
  const Figures ours = Measure(runs, [&] { return bench::RunInChild([&] { return LoadCount(files) < 0 ? 1 : 0; }); });
  std::printf("ours:   %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    const Figures qpdf = Measure(runs, [&] {
      return bench::RunCommandPerFile(files.size(),
                                      [&](size_t i) { return "qpdf --show-npages " + bench::Quote(files[i]); });
    });
    std::printf("qpdf:   %.3f s, %.1f MB%s\n", qpdf.seconds, qpdf.peakMB, qpdf.ok ? "" : " (exit status not 0)");
    std::printf("ours / qpdf:   time %.2fx, memory %.2fx\n", ours.seconds / qpdf.seconds, ours.peakMB / qpdf.peakMB);
  }
  bench::PrintOwnFigures(start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false, openFetch = false, loadCount = false, incremental = false;
  int runs = 5;
  std::string saveTo;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--open-fetch"))
      openFetch = true;
    else if (!std::strcmp(argv[i], "--load-count"))
      loadCount = true;
    else if ((!std::strcmp(argv[i], "--full-save") || !std::strcmp(argv[i], "--incremental")) && i + 1 < argc)
      incremental = !std::strcmp(argv[i], "--incremental"), saveTo = argv[++i];
    else if (!std::strcmp(argv[i], "--password") && i + 1 < argc)
      gPassword = argv[++i];
    else if (!bench::CommonOption(argc, argv, i, compare, runs))
      files.push_back(argv[i]);
  }
  if (!saveTo.empty() && files.size() == 1) return SaveBench(files[0], saveTo, incremental, compare, runs);
  if (loadCount && !files.empty()) return LoadCountBench(files, compare, runs);
  if (!openFetch || files.empty()) {
    std::fprintf(stderr,
                 "usage: %s --open-fetch [--compare] [--runs N] [--password P] FILE...\n"
                 "       %s --load-count [--compare] [--runs N] FILE...\n"
                 "       %s --full-save OUT | --incremental OUT [--compare] [--runs N] [--password P] IN\n",
                 argv[0], argv[0], argv[0]);
    return 2;
  }
  // The work runs in children only: a child's peak memory starts from what
  // the parent holds when it forks, which stays small this way.
  const auto start = std::chrono::steady_clock::now();
  const bench::ChildRun first = bench::RunInChild([&] {
    const int64_t objects = OpenFetch(files);
    if (objects >= 0) std::printf("%lld objects fetched\n", static_cast<long long>(objects));
    std::fflush(stdout);
    return objects < 0 ? 1 : 0;
  });
  if (first.status != 0) return 1;
  const Figures ours = Measure(runs, [&] { return bench::RunInChild([&] { return OpenFetch(files) < 0 ? 1 : 0; }); });
  std::printf("ours:   %.3f s, %.1f MB (median of %d)\n", ours.seconds, ours.peakMB, runs);
  if (compare) {
    std::string quoted;
    for (const auto& f : files) quoted += " " + bench::Quote(f);
    // One peer call per file, as our run opens each file once.
    const auto peer = [&](const std::string& prefix, const std::string& suffix) {
      return Measure(runs, [&] {
        return bench::RunCommandPerFile(files.size(),
                                        [&](size_t i) { return prefix + bench::Quote(files[i]) + suffix; });
      });
    };
    const std::string qpdfPassword = gPassword.empty() ? "" : bench::Quote("--password=" + gPassword) + " ";
    const std::string mutoolPassword = gPassword.empty() ? "" : "-p " + bench::Quote(gPassword) + " ";
    const Figures qpdf = peer("qpdf " + qpdfPassword + "--json=2 --json-key=qpdf --json-stream-data=none ", "");
    const Figures mutool = peer("mutool show " + mutoolPassword, " grep");
    std::printf("qpdf:   %.3f s, %.1f MB%s\n", qpdf.seconds, qpdf.peakMB, qpdf.ok ? "" : " (exit status not 0)");
    std::printf("mutool: %.3f s, %.1f MB%s\n", mutool.seconds, mutool.peakMB, mutool.ok ? "" : " (exit status not 0)");
    std::printf("ours / qpdf:   time %.2fx, memory %.2fx\n", ours.seconds / qpdf.seconds, ours.peakMB / qpdf.peakMB);
    std::printf("ours / mutool: time %.2fx, memory %.2fx\n", ours.seconds / mutool.seconds,
                ours.peakMB / mutool.peakMB);
  }
  bench::PrintOwnFigures(start);
  return 0;
}
