// rtf_paint [--out DIR] [--width N] [--peers] FILE...: loads each RTF file,
// formats it at text width N (624) on a metafile canvas and paints it in
// print mode, as characters, into one metafile per Letter page (816 x 1056
// px, margins of 96): each band ends at the last line that fits. The bands
// are played into the PDF engine as DIR/<name>.pdf (DIR: the current
// folder). A file the reader ends with an error is painted as far as it was
// read, and its code is named on standard error. Prints, per file, the
// time of load, format and paint, lines and pages; then the process's time
// and peak memory.
// --peers also runs one `soffice --headless --convert-to pdf` over the same
// files (its time and peak memory), and prints each file's word recall of
// pdftotext on our PDF against LibreOffice's text of the same file (the
// text bench/lo_texts.sh makes), through bench/textdiff --words when it is
// built beside this tool.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/format/paint_road.h"

namespace {

namespace fs = std::filesystem;
using richtext::test::FormattedRoot;

using richtext::test::kPageH;
using richtext::test::kPageW;

struct Result {
  int lines = 0, pages = 0, code = 0;
  double load = 0, format = 0, paint = 0, viewport = 0;
};

Result Convert(const std::string& file, const fs::path& pdf, int width) {
  Result r;
  FormattedRoot doc;
  doc.SetTextWidth(width);
  auto t0 = std::chrono::steady_clock::now();
  r.code = doc.LoadRTF(file);
  r.load = bench::Seconds(t0);
  graphics::Metafile ref;
  ref.SetWidth(kPageW);
  ref.SetHeight(kPageH);
  gdi::MetafileCanvas refCanvas(ref);
  t0 = std::chrono::steady_clock::now();
  doc.Format_(false, true, false, 0, &refCanvas, false, false, false, false, false);
  r.format = bench::Seconds(t0);
  {
    // The screen's view: the top 1920 x 1440 pixels onto a raster bitmap, best of five.
    graphics::Bitmap view(1920, 1440);
    auto c = gdi::BitmapCanvas(view);
    r.viewport = 1e300;
    for (int k = 0; k < 5; ++k) {
      const auto v0 = std::chrono::steady_clock::now();
      doc.PaintTo(*c, gdi::Rect{0, 0, 1920, 1440}, false, false, false, false, true, 0, 0, 0, -1, nullptr, nullptr,
                  false);
      r.viewport = std::min(r.viewport, bench::Seconds(v0));
    }
  }
  t0 = std::chrono::steady_clock::now();
  r.lines = int(doc.Lines().size());
  r.pages = richtext::test::PaintToPdf(doc, pdf);
  r.paint = bench::Seconds(t0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int width = 624;
  bool peers = false;
  fs::path out = ".";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--width") && i + 1 < argc) width = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--peers")) peers = true;
    else files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fputs("usage: rtf_paint [--out DIR] [--width N] [--peers] FILE...\n", stderr);
    return 2;
  }
  fs::create_directories(out);
  int failed = 0, partial = 0;
  double total = 0;
  for (const std::string& f : files) {
    const fs::path pdf = out / (fs::path(f).stem().string() + ".pdf");
    try {
      const Result r = Convert(f, pdf, width);
      total += r.load + r.format + r.paint;
      if (r.code != richtext::rtf_ec_OK) {
        ++partial;
        std::fprintf(stderr, "%s: read in part, reader code %d\n", f.c_str(), r.code);
      }
      std::printf("%s: load %.1f ms, format %.1f ms, paint and write %.1f ms, %d lines, %d pages, "
                  "1920 x 1440 view %.2f ms\n",
                  f.c_str(), r.load * 1000, r.format * 1000, r.paint * 1000, r.lines, r.pages, r.viewport * 1000);
    } catch (const std::exception& e) {
      ++failed;
      std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
    }
  }
  std::printf("files %zu, converted %zu, read in part %d, failed %d, %.0f ms in all\n", files.size(),
              files.size() - size_t(failed), partial, failed, total * 1000);
  bench::PrintOwnFigures(start);
  if (peers) {
    const fs::path lo = out / "lo";
    fs::create_directories(lo);
    std::string cmd = "timeout 1200 soffice -env:UserInstallation=file://" + fs::absolute(lo / "profile").string() +
                      " --headless --norestore --convert-to pdf --outdir " + bench::Quote(lo.string());
    for (const std::string& f : files) cmd += " " + bench::Quote(f);
    cmd += " >/dev/null 2>&1";
    const bench::ChildRun run = bench::RunCommand(cmd);
    std::printf("soffice: %.0f ms, peak %.1f MB\n", run.seconds * 1000, run.peakMB);
    const fs::path textdiff = fs::path(argv[0]).parent_path().parent_path() / "textdiff" / "textdiff";
    const fs::path texts = out / "lo_texts";
    const std::string loTexts = "timeout 1200 " + bench::Quote((fs::path(QUIRELLE_SOURCE_DIR) / "bench" / "lo_texts.sh").string()) + " " +
                                bench::Quote(texts.string());
    // Only the files given: links to them in a folder of their own.
    const fs::path inputs = out / "inputs";
    fs::create_directories(inputs);
    for (const std::string& f : files) {
      std::error_code ec;
      fs::create_symlink(fs::absolute(f), inputs / fs::path(f).filename(), ec);
    }
    const std::string cmd2 = loTexts + " " + bench::Quote(inputs.string());
    bench::RunCommand(cmd2 + " >/dev/null 2>&1");
    for (const std::string& f : files) {
      const std::string stem = fs::path(f).stem().string();
      const fs::path ours = out / (stem + ".txt");
      std::system(("timeout 60 pdftotext " + bench::Quote((out / (stem + ".pdf")).string()) + " " +
                   bench::Quote(ours.string()) + " 2>/dev/null").c_str());
      const std::string c = "timeout 60 " + bench::Quote(textdiff.string()) + " --words " +
                            bench::Quote(ours.string()) + " " + bench::Quote((texts / (stem + ".txt")).string());
      std::printf("%s: ", stem.c_str());
      std::fflush(stdout);
      std::system(c.c_str());
    }
  }
  return failed ? 1 : 0;
}
