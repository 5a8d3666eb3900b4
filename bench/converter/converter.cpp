// The document converter's list form as the protect operation calls it:
// every FILE into one OUTDIR/out.pdf (single-file output, base name "out").
// Prints the pages written, the wall and processor time and the peak memory
// of the conversion (run in a child process), the file's bytes per page and
// the bytes of page metafiles the output document holds per page until it
// saves. With --peers, img2pdf joins the same files into
// OUTDIR/out.img2pdf.pdf, measured the same way, and the ratio of the wall
// times is printed.
//
//   converter [--peers] [--runs N] OUTDIR FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/allocator.h"
#include "bench/common/bench_util.h"
#include "docs/framework/converter.h"
#include "docs/framework/registry.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/pdf_document.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"

namespace {

namespace fs = std::filesystem;

// The conversion; its exit code: 0 when out.pdf was written.
int Convert(const fs::path& outDir, const rtl::StringList& files) {
  try {
    framework::TgtDocumentConverter converter;
    const framework::TgtOutputFileList written =
        converter.ConvertToFile(files, u".pdf", rtl::FromUtf8(outDir.string()), u"out", true);
    if (!written || written->Count() == 0) {
      std::fprintf(stderr, "converter: nothing was written (no input of a registered type)\n");
      return 1;
    }
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "converter: %s\n", e.what());
    return 1;
  }
}

// The bytes of the page metafiles an output document holds for the files,
// and the seconds that loading and recording them took.
double MetafileBytesPerPage(const rtl::StringList& files, double& recordSeconds) {
  const auto start = std::chrono::steady_clock::now();
  readers::TgtxPDFDocument out;
  framework::TgtDocumentManager manager;
  for (int i = 0; i < files.Count(); ++i)
    if (std::unique_ptr<framework::TgtBaseDocument> input = manager.LoadDocument(files.Strings(i)))
      out.Assign(*input, u"");
  recordSeconds = bench::Seconds(start);
  double bytes = 0;
  for (int i = 1; i <= out.GetPageCount(); ++i)
    bytes += static_cast<double>(static_cast<readers::TgtxPDFPage*>(out.GetPage(i))->Metafile().Data().size());
  return out.GetPageCount() ? bytes / out.GetPageCount() : 0;
}

int Run(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  bool peers = false;
  int runs = 1;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    if (!bench::CommonOption(argc, argv, i, peers, runs)) args.push_back(argv[i]);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s [--peers] [--runs N] OUTDIR FILE...\n", argv[0]);
    return 2;
  }
  const fs::path outDir = fs::absolute(args[0]);
  rtl::StringList files;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!fs::is_regular_file(args[i])) {
      std::fprintf(stderr, "converter: %s: no such file\n", args[i].c_str());
      return 1;
    }
    files.Add(rtl::FromUtf8(fs::absolute(args[i]).string()));
  }

  // As the program does at start-up.
  app::KeepLargeBlocksForReuse();
  readers::RegisterDocumentClasses();
  raster::InstallEmfPlusPlayer();

  int pages = 0;
  const bench::Figures ours = bench::Measure(runs, [&] {
    return bench::RunInChild([&] { return Convert(outDir, files); });
  });
  if (!ours.ok) return 1;
  // The page count, in this process: the children's counts end with them.
  for (int i = 0; i < files.Count(); ++i) {
    framework::TgtDocumentManager manager;
    if (auto input = manager.LoadDocument(files.Strings(i))) pages += input->GetPageCount();
  }
  std::error_code ec;
  const double bytes = static_cast<double>(fs::file_size(outDir / "out.pdf", ec));
  std::printf("converter: %d files, %d pages, wall %.3f s, cpu %.3f s, peak RSS %.1f MB\n", files.Count(), pages,
              ours.seconds, ours.cpuSeconds, ours.peakMB);
  double recordSeconds = 0;
  const double held = MetafileBytesPerPage(files, recordSeconds);
  std::printf("out.pdf: %.0f bytes, %.0f bytes per page; page metafiles held until saving: %.0f bytes per page\n",
              bytes, pages ? bytes / pages : 0, held);
  std::printf("loading and recording the pages alone: %.3f s\n", recordSeconds);

  if (peers) {
    const fs::path theirs = outDir / "out.img2pdf.pdf";
    std::string command = "img2pdf -o " + bench::Quote(theirs.string());
    for (size_t i = 1; i < args.size(); ++i) command += " " + bench::Quote(args[i]);
    const bench::Figures peer = bench::Measure(runs, [&] { return bench::RunCommand(command); });
    if (!peer.ok) {
      std::printf("img2pdf: failed\n");
    } else {
      const double theirBytes = static_cast<double>(fs::file_size(theirs, ec));
      std::printf("img2pdf: wall %.3f s, cpu %.3f s, peak RSS %.1f MB, %.0f bytes per page; ours / img2pdf = %.2f\n",
                  peer.seconds, peer.cpuSeconds, peer.peakMB, pages ? theirBytes / pages : 0,
                  peer.seconds > 0 ? ours.seconds / peer.seconds : 0);
    }
  }
  bench::PrintOwnFigures(start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "converter: %s\n", e.what());
    return 1;
  }
}
