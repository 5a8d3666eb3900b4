// Runs the pictures-to-PDF conversion without the window, with the page's
// default options, and prints the wall time and the peak resident size.
// When img2pdf is on the PATH, it converts the same files into one PDF and
// its figures are printed beside ours.
//
//   images_to_pdf [--depth BITS] OUT.pdf IMAGE...
//   images_to_pdf [--depth BITS] --separate OUTDIR IMAGE...
// --depth picks the page's "Color Depth:" entry (1, 4, 8, 15, 16, 24, 32, or
// 0 for "Device"); 24 when not given.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "app/allocator.h"
#include "app/images_to_pdf.h"
#include "app/operation_branch.h"
#include "app/product_config.h"
#include "app/run_context.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

using bench::Seconds;
using bench::Quote;

namespace fs = std::filesystem;

// Writes the run's log lines to stderr; outputs are overwritten.
class ConsoleRun : public app::RunContext {
 public:
  ConsoleRun(std::u16string folder, std::u16string oneFileName)
      : folder_(std::move(folder)), oneFileName_(std::move(oneFileName)) {}
  void Log(const std::u16string& text, app::LogColor, bool) override {
    std::fputs(rtl::ToUtf8(text).c_str(), stderr);
  }
  void LogTimeStamp() override {}
  void Fail(const std::u16string& text) override {
    failed = true;
    Log(text, app::LogColor::Red, false);
  }
  // The file for all pictures is the one named on the command line.
  std::u16string ConfirmOutputName(const std::u16string& name, bool) override {
    return oneFileName_.empty() ? name : oneFileName_;
  }
  const std::u16string& OutputFolder() const override { return folder_; }
  const std::u16string& Prefix() const override { return prefix_; }
  std::u16string Translate(const std::u16string& key) const override { return key; }
  void SetCurrentSourceFile(const std::u16string&) override {}
  bool failed = false;

 private:
  std::u16string folder_;
  std::u16string oneFileName_;
  std::u16string prefix_;
};

long PeakMiB(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024;
}

// The entry position of a colour depth in bits; -1 for none of them.
int DepthEntry(const std::string& bits) {
  static const char* const kEntries[] = {"0", "1", "4", "8", "15", "16", "24", "32"};
  for (int i = 0; i < 8; ++i)
    if (bits == kEntries[i]) return i;
  return -1;
}

int Run(int argc, char** argv) {
  int first = 1;
  app::ImagesToPdfOptions options;
  if (argc > 2 && std::string(argv[1]) == "--depth") {
    options.colorDepth = DepthEntry(argv[2]);
    first += 2;
  }
  const bool separate = argc > first && std::string(argv[first]) == "--separate";
  if (separate) ++first;
  if (argc < first + 2 || options.colorDepth < 0) {
    std::fprintf(stderr, "usage: %s [--depth BITS] OUT.pdf IMAGE...\n       %s [--depth BITS] --separate OUTDIR IMAGE...\n",
                 argv[0], argv[0]);
    return 2;
  }
  const fs::path out = fs::absolute(argv[first]);
  std::vector<std::u16string> images;
  for (int i = first + 1; i < argc; ++i) images.push_back(rtl::FromUtf8(fs::absolute(argv[i]).string()));

  // img2pdf runs first, while this process is still small: a child started
  // later would be charged with the pages it shares with us until its exec.
  double other = 0;
  long otherPeak = 0;
  if (!separate && std::system("command -v img2pdf >/dev/null 2>&1") == 0) {
    const fs::path theirs = out.parent_path() / (out.stem().string() + ".img2pdf.pdf");
    std::string command = "img2pdf -o " + Quote(theirs.string());
    for (int i = first + 1; i < argc; ++i) command += " " + Quote(argv[i]);
    const auto t = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) == 0) {
      other = Seconds(t);
      otherPeak = PeakMiB(RUSAGE_CHILDREN);
    }
    fs::remove(theirs);
  }

  app::KeepLargeBlocksForReuse();  // as the program does
  raster::InstallEmfPlusPlayer();
  options.separateFiles = separate;
  ConsoleRun run(rtl::FromUtf8((separate ? out : out.parent_path()).string()),
                 separate ? std::u16string() : rtl::FromUtf8(out.filename().string()));
  const auto start = std::chrono::steady_clock::now();
  {
    pdfwriter::TgtPDFEngine engine;
    engine.SetProducer(app::ProducerText(app::ShippedConfiguration()));
    app::ImagesToPdfBranch(engine, options).Run(images, run);
  }
  const double ours = Seconds(start);
  std::printf("images_to_pdf: %zu pictures, wall %.3f s (%.1f ms per picture), peak RSS %ld MiB\n", images.size(),
              ours, 1000 * ours / images.size(), PeakMiB(RUSAGE_SELF));
  if (other > 0) {
    std::printf("img2pdf:       wall %.3f s, peak RSS %ld MiB; ours / img2pdf = %.2f\n", other, otherPeak,
                ours / other);
  }
  return run.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "images_to_pdf: %s\n", rtl::ToUtf8(app::ExceptionMessage(e)).c_str());
    return 1;
  }
}
