// Every page of the given files written by SaveAsImage as bitmaps, judged
// against mutool and pdftoppm at the same resolution with the render tests'
// class bars.
//   images_corpus [--dpi N] [--jobs N] [--qpdf-clean] [--keep DIR] FILE...
// Each file is exported in a child process (this program with --child), so
// that a crash or a hang ends only that file; a file may take 10 s a page.
// One line a page: "file:page A|B|- O.S O.W P.S P.W", where A means within
// class A's bar, B within class B's only and - within neither (figures in
// percent; O the better agreement of ours with a peer, P the peers' own).
// Files the render bars leave out on purpose are marked "left-out".
// --qpdf-clean skips the files `qpdf --check` does not pass cleanly; --keep
// writes ours and the peers' pictures of the pages within neither bar into
// DIR as <file>-<page>-{ours,mutool,pdftoppm}.ppm for pagediff and a viewer.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "pdf/core/pd_document.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/page_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;

int Child(const char* file, const char* out, int dpi) {
  try {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(file), u"")) {
      std::fprintf(stderr, "password refused\n");
      return 3;
    }
    pdf::TgtImageProperties props;
    props.xDPI = props.yDPI = dpi;
    doc.SaveAsImage(u"", pdf::itBitmap, rtl::FromUtf8(out), u"", &props);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}

void Keep(const fs::path& dir, const std::string& stem, const testsupport::PageComparison& c) {
  for (const auto& [name, ppm] : {std::pair{"ours", &c.ours}, {"mutool", &c.mutool}, {"pdftoppm", &c.pdftoppm}}) {
    if (ppm->Empty()) continue;
    std::ofstream(dir / (stem + "-" + name + ".ppm"), std::ios::binary) << testsupport::PpmBytes(*ppm);
  }
}

std::string Percent(double v) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", v * 100);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && !std::strcmp(argv[1], "--child")) return Child(argv[2], argv[3], std::atoi(argv[4]));
  int dpi = 96;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
  bool qpdfClean = false;
  fs::path keep;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dpi") && i + 1 < argc)
      dpi = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
      jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    else if (!std::strcmp(argv[i], "--qpdf-clean"))
      qpdfClean = true;
    else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc)
      keep = argv[++i];
    else
      files.emplace_back(argv[i]);
  }
  if (files.empty() || dpi <= 0) {
    std::fprintf(stderr, "usage: %s [--dpi N] [--jobs N] [--qpdf-clean] [--keep DIR] FILE...\n", argv[0]);
    return 2;
  }
  if (!keep.empty()) fs::create_directories(keep);
  const std::string self = fs::canonical("/proc/self/exe").string();

  std::atomic<size_t> next{0};
  std::mutex m;
  std::map<std::string, int> counts;  // "A", "B", "-", "missing", per kind of file
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& file = files[i];
      const std::string name = file.filename().string();
      std::vector<std::string> lines;
      std::map<std::string, int> mine;
      if (qpdfClean && testsupport::QpdfCheckOnce(file).code != 0) {
        std::lock_guard<std::mutex> lock(m);
        ++counts["files not qpdf-clean"];
        continue;
      }
      int pages = 0;
      try {
        pdf::TgtPDDocument doc;
        doc.LoadDocument(rtl::FromUtf8(file.string()));
        pages = static_cast<int>(doc.PageCount());
      } catch (const std::exception&) {
      }
      const fs::path out = fs::temp_directory_path() / ("images_corpus_" + std::to_string(getpid()) + "_" +
                                                         std::to_string(i));
      fs::create_directories(out);
      const testsupport::ProgramRun run = testsupport::RunProgram(
          {self, "--child", file.string(), out.string(), std::to_string(dpi)}, 30 + 10 * std::max(pages, 1),
          testsupport::Stderr::Merge);
      const bool leftOut = testsupport::LeftOutOfRenderBars(file);
      if (run.code != 0) {
        std::string why = testsupport::LastLine(run.out);
        why = run.code == 124 ? "timed out" : run.code == -1 ? "crashed" : why;
        lines.push_back(name + ": no export (" + why + ")");
        ++mine[run.code == 124 || run.code == -1 ? "files crashed or hung" : "files refused"];
      }
      const std::string stem = file.stem().string();
      for (int p = 1; p <= pages; ++p) {
        const fs::path bmp = out / (stem + "_Page_" + std::to_string(p) + ".bmp");
        if (run.code == 0 && !fs::exists(bmp)) {
          lines.push_back(name + ":" + std::to_string(p) + " missing");
          ++mine["pages missing"];
          continue;
        }
        if (!fs::exists(bmp)) continue;
        testsupport::PageComparison c;
        c.ours = testsupport::PpmOfBitmap(raster::Bitmap(rtl::FromUtf8(bmp.string())));
        c.mutool = testsupport::RenderPeerPage(file, p, testsupport::Renderer::Mutool, dpi);
        c.pdftoppm = testsupport::RenderPeerPage(file, p, testsupport::Renderer::Pdftoppm, dpi);
        c.peersRendered = !c.mutool.Empty() && !c.pdftoppm.Empty();
        c.P = testsupport::PageDiff(c.mutool, c.pdftoppm);
        const testsupport::PageDiffResult a = testsupport::PageDiff(c.ours, c.mutool),
                                          b = testsupport::PageDiff(c.ours, c.pdftoppm);
        c.O = (a.S > b.S || (a.S == b.S && a.W >= b.W)) ? a : b;
        const char* cls = testsupport::MeetsBar(c, testsupport::PageClass::A)   ? "A"
                          : testsupport::MeetsBar(c, testsupport::PageClass::B) ? "B"
                                                                                : "-";
        std::string line = name + ":" + std::to_string(p) + " " + cls + " " + Percent(c.O.S) + " " +
                           Percent(c.O.W) + " " + Percent(c.P.S) + " " + Percent(c.P.W);
        if (!c.peersRendered) line += " (a peer failed)";
        if (!c.P.comparable && c.peersRendered) line += " (peers differ in size)";
        if (!c.O.comparable) line += " (size " + std::to_string(c.ours.width) + "x" + std::to_string(c.ours.height) + ")";
        if (leftOut) line += " left-out";
        lines.push_back(line);
        ++mine[std::string(leftOut ? "left-out " : "") + "pages " + cls];
        if (*cls == '-' && !keep.empty()) Keep(keep, stem + "-" + std::to_string(p), c);
      }
      fs::remove_all(out);
      std::lock_guard<std::mutex> lock(m);
      for (const std::string& line : lines) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      for (const auto& [k, v] : mine) counts[k] += v;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  for (const auto& [k, v] : counts) std::printf("%s: %d\n", k.c_str(), v);
  return 0;
}
