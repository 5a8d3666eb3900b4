// Pages through our renderer.
//   render_pages [--dpi N] [--pages RANGE] [--null-device] [--no-aa]
//                [--canvas | --metafile-dc] [--out DIR] [--peers] [--runs N]
//                FILE...
// Each file is rendered in a child process: every page (or those of RANGE,
// "1-3,7") is displayed into the render device, and its recording played
// onto a bitmap in memory (--null-device: interpreted into a device that
// draws nothing). The recording is played where it was made, as the
// document's RenderToCanvas plays it: its images wait on an image shelf
// instead of going through its bytes. Per file: the wall time from opening to the last page
// (median of N runs, 1 by default), the child's peak memory and, while
// rendering, the share of the recording and the playing, and the share of
// the EMF+ round trip: (record + play) less the same pages drawn straight
// onto a bitmap, over record + play (each phase the median of N runs, by
// wall and by CPU time). With --out each page goes to
// DIR/<file name without .pdf>-<page>.ppm. With --peers also
// `mutool draw -r N -F pnm -o /dev/null` and `pdftoppm -r N` into a tmpfs
// folder for the same pages.
// --canvas draws each page as the document's RenderToCanvas does, onto a
// device context over a cairo surface of the page's size (kept from page to
// page); --metafile-dc through RenderToMetafile and then RenderImageToDC onto
// that context. Both time the document's operations only.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "pdf/content/export_device.h"
#include "pdf/content/image_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/cairo_dc.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/coverage_cache.h"
#include "platform/raster/graphics.h"
#include "platform/raster/image_shelf.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/page_render.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

class NullDevice : public TgtPDExportDevice {};

// One bitmap per page size, kept from page to page as a viewer keeps its
// canvas: a fresh one costs its first touch of memory on every page.
raster::Bitmap& CanvasOf(int width, int height) {
  static std::unique_ptr<raster::Bitmap> canvas;
  if (!canvas || canvas->GetWidth() != width || canvas->GetHeight() != height)
    canvas = std::make_unique<raster::Bitmap>(width, height, raster::PixelFormat32bppRGB);
  return *canvas;
}

// A device context over a surface of the size, kept like CanvasOf.
gdi::HDC ContextOf(int width, int height, cairo_surface_t** pixels = nullptr) {
  static cairo_surface_t* surface = nullptr;
  static gdi::HDC dc = nullptr;
  if (!surface || cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height) {
    if (dc) gdi::DeleteDC(dc);
    if (surface) cairo_surface_destroy(surface);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    dc = gdi::CreateCairoSurfaceDC(surface, 96);
  }
  if (pixels) *pixels = surface;
  return dc;
}

void SavePpm(cairo_surface_t* surface, const fs::path& target) {
  cairo_surface_flush(surface);
  testsupport::Ppm ppm;
  ppm.width = cairo_image_surface_get_width(surface);
  ppm.height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < ppm.height; ++y)
    for (int x = 0; x < ppm.width; ++x) {
      const unsigned char* px = data + static_cast<ptrdiff_t>(y) * stride + 4 * x;
      ppm.rgb += {static_cast<char>(px[2]), static_cast<char>(px[1]), static_cast<char>(px[0])};
    }
  rtl::FileStream f(target.string(), rtl::fmCreate);
  f.WriteBytes(testsupport::PpmBytes(ppm));
}

// The render device drawing straight onto a bitmap of the page's size
// instead of recording: the EMF+ round trip left out. It draws as the
// playback does (the settings the page's recording starts with, the
// thread's coverage cache), so that only the recording and its reading
// differ.
class DirectDevice : public TgtPDImageDevice {
 public:
  DirectDevice() : TgtPDImageDevice(&sink_, true, false, false) {}
  void StartPage(int32_t nPage, TgtPDState& State) override {
    TgtPDImageDevice::StartPage(nPage, State);
    const raster::Graphics& recording = *FGraphics;
    const raster::Matrix world = recording.GetTransform();
    const raster::InterpolationMode interpolation = recording.GetInterpolationMode();
    const raster::PixelOffsetMode offset = recording.GetPixelOffsetMode();
    const raster::SmoothingMode smoothing = recording.GetSmoothingMode();
    const raster::TextRenderingHint hint = recording.GetTextRenderingHint();
    const unsigned contrast = recording.GetTextContrast();
    FGraphics.reset();
    raster::Bitmap& canvas = CanvasOf(std::max(1, static_cast<int>(std::lround(FWidth))),
                                      std::max(1, static_cast<int>(std::lround(FHeight))));
    FGraphics = std::make_unique<raster::Graphics>(canvas);
    FGraphics->SetCoverageCache(&raster::CoverageCache::ForThisThread());
    FGraphics->SetPageUnit(raster::Unit::Pixel);
    FGraphics->SetInterpolationMode(interpolation);
    FGraphics->SetPixelOffsetMode(offset);
    FGraphics->SetSmoothingMode(smoothing);
    FGraphics->SetTextRenderingHint(hint);
    FGraphics->SetTextContrast(contrast);
    FGraphics->FillRectangle(raster::SolidBrush(raster::Color(255, 255, 255)),
                             raster::RectF{0, 0, static_cast<float>(canvas.GetWidth()),
                                           static_cast<float>(canvas.GetHeight())});
    FGraphics->SetTransform(world);
  }

 private:
  rtl::MemoryStream sink_;
};

struct Options {
  double dpi = 150;
  std::string pages;
  bool nullDevice = false, antiAlias = true, peers = false, canvas = false, metafileDC = false;
  std::string out;
  int runs = 1;
};

// The pages of RANGE within 1..count, in order; every page without one.
std::vector<int64_t> PagesOf(const std::string& range, int64_t count) {
  std::vector<int64_t> pages;
  if (range.empty()) {
    for (int64_t i = 1; i <= count; ++i) pages.push_back(i);
    return pages;
  }
  size_t pos = 0;
  while (pos <= range.size()) {
    const size_t end = std::min(range.find(',', pos), range.size());
    const std::string part = range.substr(pos, end - pos);
    const size_t dash = part.find('-');
    int64_t a = std::atoll(part.c_str()), b = a;
    if (dash != std::string::npos) b = dash + 1 < part.size() ? std::atoll(part.c_str() + dash + 1) : count;
    for (int64_t i = std::max<int64_t>(1, a); i <= std::min(b, count); ++i) pages.push_back(i);
    pos = end + 1;
  }
  return pages;
}

enum class Mode { Render, Null, Direct, Canvas, MetafileDC };

// Seconds of each phase, wall and this process's CPU time (the latter
// less swayed by other load on the machine).
struct Split {
  double record = 0, play = 0;
  double recordCpu = 0, playCpu = 0;
};

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The phase of each field: the median over the runs.
Split MedianSplit(const std::vector<Split>& runs) {
  Split m;
  for (double Split::*f : {&Split::record, &Split::play, &Split::recordCpu, &Split::playCpu}) {
    std::vector<double> v;
    for (const Split& s : runs) v.push_back(s.*f);
    m.*f = bench::Median(v);
  }
  return m;
}

// The file's pages in this process; false when it did not open.
bool RenderFile(const std::string& file, const Options& o, Mode mode, Split* split, std::string* range) {
  try {
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8(file));
    const std::vector<int64_t> pages = PagesOf(o.pages, doc.PageCount());
    if (range) *range = pages.empty() ? "" : std::to_string(pages.front()) + "-" + std::to_string(pages.back());
    for (int64_t n : pages) {
      TgtPDPage* page = doc.GetPage(n);
      if (!page) continue;
      if (mode == Mode::Null) {
        NullDevice dev;
        page->Display(&dev, o.dpi, o.dpi, 0, true, true, false, false);
        continue;
      }
      if (mode == Mode::Canvas || mode == Mode::MetafileDC) {
        int w = 0, h = 0;
        testsupport::PictureSize(*page, o.dpi, w, h);
        cairo_surface_t* surface = nullptr;
        gdi::HDC dc = ContextOf(w, h, &surface);
        const auto t = std::chrono::steady_clock::now();
        if (mode == Mode::Canvas) {
          doc.RenderToCanvas(dc, n, w, h, o.dpi, o.dpi, 0, o.antiAlias, false);
        } else {
          rtl::MemoryStream recording;
          doc.RenderToMetafile(&recording, n, w, h, o.dpi, o.dpi, 0, o.antiAlias, false);
          doc.RenderImageToDC(&recording, dc, 0, 0, w, h, o.dpi, o.dpi, 0, o.antiAlias, false);
        }
        if (split) split->record += bench::Seconds(t);
        if (!o.out.empty()) SavePpm(surface, fs::path(o.out) / (fs::path(file).stem().string() + "-" + std::to_string(n) + ".ppm"));
        continue;
      }
      if (mode == Mode::Direct) {
        const auto t = std::chrono::steady_clock::now();
        const double c = CpuNow();
        DirectDevice dev;
        page->Display(&dev, o.dpi, o.dpi, 0, true, true, false, false);
        if (split) split->record += bench::Seconds(t), split->recordCpu += CpuNow() - c;
        continue;
      }
      raster::ImageShelf images;
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = CpuNow();
      const testsupport::PageRecording recording = testsupport::RecordPage(*page, o.dpi, o.antiAlias);
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = CpuNow();
      if (o.out.empty()) testsupport::PlayRecordingOnto(CanvasOf(recording.width, recording.height), recording);
      if (split) {
        split->record += std::chrono::duration<double>(t1 - t0).count(), split->play += bench::Seconds(t1);
        split->recordCpu += c1 - c0, split->playCpu += CpuNow() - c1;
      }
      if (!o.out.empty()) {
        const testsupport::Ppm ppm = testsupport::PlayRecording(recording);
        const fs::path target = fs::path(o.out) / (fs::path(file).stem().string() + "-" + std::to_string(n) + ".ppm");
        rtl::FileStream f(target.string(), rtl::fmCreate);
        f.WriteBytes(testsupport::PpmBytes(ppm));
      }
    }
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
    return false;
  }
}

// Each child starts with the allocator as a viewer's stands after its first
// page. Until glibc gets a large block back it trims the heap's top
// whenever over 128 kB lie free there, which a page of image strips does
// after every strip (the heap shrunk and grown again: system calls, TLB
// flushes and page faults); the first large block given back raises that
// threshold for good. Whichever phase happened to give one back first
// (the straight device drops the recording it starts with) would
// otherwise run in the settled state alone.
void SettleAllocator() {
  void* volatile block = std::malloc(size_t{8} << 20);
  std::free(block);
}

// Runs in a child; the split comes back through a pipe.
bench::ChildRun Child(const std::string& file, const Options& o, Mode mode, Split* split) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const bench::ChildRun r = bench::RunInChild([&] {
    close(fds[0]);
    SettleAllocator();
    Split s;
    const bool ok = RenderFile(file, o, mode, &s, nullptr);
    (void)!write(fds[1], &s, sizeof s);
    close(fds[1]);
    return ok ? 0 : 1;
  });
  close(fds[1]);
  Split s;
  if (read(fds[0], &s, sizeof s) == sizeof s && split) *split = s;
  close(fds[0]);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (bench::CommonOption(argc, argv, i, o.peers, o.runs)) continue;
    if (a == "--dpi" && i + 1 < argc) {
      o.dpi = std::atof(argv[++i]);
    } else if (a == "--pages" && i + 1 < argc) {
      o.pages = argv[++i];
    } else if (a == "--null-device") {
      o.nullDevice = true;
    } else if (a == "--canvas") {
      o.canvas = true;
    } else if (a == "--metafile-dc") {
      o.metafileDC = true;
    } else if (a == "--no-aa") {
      o.antiAlias = false;
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "%s: unknown option\n", argv[i]);
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || !(o.dpi > 0 && o.dpi <= 2400)) {
    std::fprintf(stderr,
                 "usage: %s [--dpi N] [--pages RANGE] [--null-device] [--no-aa] [--canvas | --metafile-dc] [--out DIR] "
                 "[--peers] [--runs N] "
                 "FILE...\n",
                 argv[0]);
    return 2;
  }
  if (!o.out.empty()) fs::create_directories(o.out);
  const auto start = std::chrono::steady_clock::now();
  const std::string dpi = std::to_string(static_cast<int>(o.dpi));
  double ours = 0, mutool = 0, pdftoppm = 0, record = 0, play = 0, direct = 0;
  double recordCpu = 0, playCpu = 0, directCpu = 0;
  int failed = 0;
  for (const std::string& f : files) {
    std::string range;
    {
      TgtPDDocument doc;
      try {
        doc.LoadDocument(rtl::FromUtf8(f));
        const std::vector<int64_t> pages = PagesOf(o.pages, doc.PageCount());
        if (!pages.empty()) range = std::to_string(pages.front()) + "-" + std::to_string(pages.back());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
        ++failed;
        continue;
      }
    }
    const Mode mode = o.nullDevice ? Mode::Null
                      : o.canvas   ? Mode::Canvas
                      : o.metafileDC ? Mode::MetafileDC
                                   : Mode::Render;
    std::vector<Split> splits;
    std::vector<double> times, mem;
    for (int r = 0; r < o.runs; ++r) {
      Split s;
      const bench::ChildRun run = Child(f, o, mode, &s);
      if (run.status != 0) ++failed;
      times.push_back(run.seconds);
      mem.push_back(run.peakMB);
      splits.push_back(s);
    }
    const Split split = MedianSplit(splits);
    const double t = bench::Median(times);
    ours += t;
    std::printf("%s: %.3f s, %.1f MB", f.c_str(), t, bench::Median(mem));
    if (mode == Mode::Canvas || mode == Mode::MetafileDC) {
      std::printf(" (the document's operations %.3f s)", split.record);
    } else if (!o.nullDevice) {
      std::vector<Split> straights(static_cast<size_t>(o.runs));
      for (Split& s : straights) Child(f, o, Mode::Direct, &s);
      const Split straight = MedianSplit(straights);
      const double both = split.record + split.play, bothCpu = split.recordCpu + split.playCpu;
      const double trip = both > 0 ? std::max(0.0, both - straight.record) / both : 0;
      const double tripCpu = bothCpu > 0 ? std::max(0.0, bothCpu - straight.recordCpu) / bothCpu : 0;
      record += split.record, play += split.play, direct += straight.record;
      recordCpu += split.recordCpu, playCpu += split.playCpu, directCpu += straight.recordCpu;
      std::printf(" (record %.3f s, play %.3f s; straight onto a bitmap %.3f s; round trip %.0f %%, by CPU time %.0f %%)",
                  split.record, split.play, straight.record, trip * 100, tripCpu * 100);
    }
    if (o.peers && !range.empty()) {
      const std::string first = range.substr(0, range.find('-')), last = range.substr(range.find('-') + 1);
      const bench::ChildRun m = bench::RunCommand("timeout 600 mutool draw -q -r " + dpi + " -F pnm -o /dev/null " +
                                                  bench::Quote(f) + " " + first + "-" + last);
      const std::string tmp = "/dev/shm/render_pages_" + std::to_string(getpid());
      fs::create_directories(tmp);
      const bench::ChildRun p = bench::RunCommand("timeout 600 pdftoppm -r " + dpi + " -f " + first + " -l " + last +
                                                  " " + bench::Quote(f) + " " + tmp + "/p");
      fs::remove_all(tmp);
      mutool += m.seconds, pdftoppm += p.seconds;
      std::printf("; mutool %.3f s%s; pdftoppm %.3f s%s", m.seconds, m.status == 0 ? "" : " (failed)", p.seconds,
                  p.status == 0 ? "" : " (failed)");
    }
    std::printf("\n");
  }
  std::printf("all files: ours %.3f s", ours);
  if (!o.nullDevice && record + play > 0)
    std::printf(" (record %.3f s, play %.3f s, straight %.3f s, round trip %.0f %%, by CPU time %.0f %%)", record, play,
                direct, 100 * std::max(0.0, record + play - direct) / (record + play),
                recordCpu + playCpu > 0
                    ? 100 * std::max(0.0, recordCpu + playCpu - directCpu) / (recordCpu + playCpu)
                    : 0.0);
  if (o.peers)
    std::printf("; mutool %.3f s (ours/mutool %.2fx); pdftoppm %.3f s (ours/pdftoppm %.2fx)", mutool,
                mutool > 0 ? ours / mutool : 0, pdftoppm, pdftoppm > 0 ? ours / pdftoppm : 0);
  std::printf("\n");
  bench::PrintOwnFigures(start);
  return failed ? 1 : 0;
}
