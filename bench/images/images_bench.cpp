// Image XObjects saved as files.
//   images [--compare] [--runs N] [--out DIR] FILE
// opens FILE and writes every image XObject reachable from its pages (their
// resources and those of the forms they use) with SaveToStream: once as BMP
// files, once with JPEG data as stored (JpegAsJpeg), each N times (5) in a
// child process, and prints the median wall time, CPU time and peak memory;
// with --compare also those of `pdfimages FILE out` and `pdfimages -j FILE
// out`, run in turn with ours. The files go to DIR (a temporary folder
// removed afterwards without --out).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

namespace fs = std::filesystem;
using bench::Figures;
using namespace pdf;

// The images of a resource view and of the forms it lists, once per object.
void Collect(TgtPDResource* res, std::set<const TgtPDBaseObject*>& seen, std::vector<TgtPDImage*>& out, int depth) {
  if (!res || depth > 32) return;
  for (int32_t i = 0; i < res->XObjectCount(); ++i) {
    TgtPDXObject* x = res->GetXObject(i);
    if (!seen.insert(x->BaseObject()).second) continue;
    if (x->SubType() == xtImage) out.push_back(static_cast<TgtPDImage*>(x));
    else if (x->SubType() == xtForm) Collect(static_cast<TgtPDForm*>(x)->Resources(), seen, out, depth + 1);
  }
}

// Writes the images into dir; the number written, or -1 when the file does
// not open. An image that fails is reported and skipped.
int SaveImages(const std::string& file, const fs::path& dir, bool jpegAsJpeg) {
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(file), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    std::set<const TgtPDBaseObject*> seen;
    int written = 0;
    // One buffer for every image: it keeps its room from one to the next.
    rtl::MemoryStream s;
    for (int64_t p = 1; p <= tree.Count(); ++p) {
      std::vector<TgtPDImage*> images;
      Collect(tree.GetPage(p)->Resource(), seen, images, 0);
      for (TgtPDImage* image : images) {
        try {
          s.SetSize(0);
          TgtOutFormat format = ofBMP;
          if (jpegAsJpeg) image->SaveToStream(s, true, format);
          else image->SaveToStream(s);
          const char* ext = format == ofJPEG ? ".jpg" : format == ofPBM ? ".pbm" : ".bmp";
          char name[32];
          std::snprintf(name, sizeof name, "img-%04d%s", written++, ext);
          s.SaveToFile((dir / name).string());
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s: object %d: %s\n", file.c_str(), image->BaseObject()->GetObjNumber(), e.what());
        }
      }
    }
    return written;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return -1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int runs = 5;
  std::string file, outDir;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) outDir = argv[++i];
    else file = argv[i];
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: %s [--compare] [--runs N] [--out DIR] FILE\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool temporary = outDir.empty();
  const fs::path root = temporary ? fs::temp_directory_path() / ("images-bench-" + std::to_string(getpid())) : fs::path(outDir);
  const fs::path bmp = root / "bmp", jpeg = root / "jpeg", peer = root / "pdfimages", peerJ = root / "pdfimages-j";
  for (const fs::path& d : {bmp, jpeg, peer, peerJ}) fs::create_directories(d);

  // The work runs in children only: a child that writes into heap pages the
  // parent has used copies each of them first.
  const bench::ChildRun first = bench::RunInChild([&] {
    const int count = SaveImages(file, bmp, false);
    if (count < 0) return 1;
    std::printf("%d images\n", count);
    std::fflush(stdout);
    return 0;
  });
  if (first.status != 0) return 1;
  // Every measured run writes into an empty folder, emptied before the clock
  // starts: truncating files of the run before waits for their write-back
  // to the disk, which would charge the faster tool for the slower disk.
  const auto fresh = [](const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  };
  const auto ours = [&](const fs::path& dir, bool j) {
    return [&, dir, j] {
      fresh(dir);
      return bench::RunInChild([&] { return SaveImages(file, dir, j) < 0 ? 1 : 0; });
    };
  };
  const auto pdfimages = [&](const std::string& options, const fs::path& dir) {
    return [&, options, dir] {
      fresh(dir);
      return bench::RunCommand("pdfimages " + options + bench::Quote(file) + " " + bench::Quote((dir / "out").string()));
    };
  };
  Figures asBmp{}, asJpeg{}, p{}, pj{};
  if (compare) {
    std::tie(asBmp, p) = bench::MeasureInterleaved(runs, ours(bmp, false), pdfimages("", peer));
    std::tie(asJpeg, pj) = bench::MeasureInterleaved(runs, ours(jpeg, true), pdfimages("-j ", peerJ));
  } else {
    asBmp = bench::Measure(runs, ours(bmp, false));
    asJpeg = bench::Measure(runs, ours(jpeg, true));
  }
  std::printf("ours, BMP:             %.3f s, %.3f s CPU, %.1f MB (median of %d)\n", asBmp.seconds, asBmp.cpuSeconds,
              asBmp.peakMB, runs);
  std::printf("ours, JPEG as stored:  %.3f s, %.3f s CPU, %.1f MB\n", asJpeg.seconds, asJpeg.cpuSeconds, asJpeg.peakMB);
  if (compare) {
    std::printf("pdfimages:             %.3f s, %.3f s CPU, %.1f MB%s\n", p.seconds, p.cpuSeconds, p.peakMB,
                p.ok ? "" : " (exit status not 0)");
    std::printf("pdfimages -j:          %.3f s, %.3f s CPU, %.1f MB%s\n", pj.seconds, pj.cpuSeconds, pj.peakMB,
                pj.ok ? "" : " (exit status not 0)");
    std::printf("ours / pdfimages:      time %.2fx, CPU %.2fx, memory %.2fx\n", asBmp.seconds / p.seconds,
                asBmp.cpuSeconds / p.cpuSeconds, asBmp.peakMB / p.peakMB);
    std::printf("ours / pdfimages -j:   time %.2fx, CPU %.2fx, memory %.2fx\n", asJpeg.seconds / pj.seconds,
                asJpeg.cpuSeconds / pj.cpuSeconds, asJpeg.peakMB / pj.peakMB);
  }
  if (temporary) fs::remove_all(root);
  bench::PrintOwnFigures(start);
  return 0;
}
