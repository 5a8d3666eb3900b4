// Page 1 of every corpus file the document opens, drawn by RenderToCanvas
// at 50 dpi onto a context of the page's picture size: it ends within 10 s
// of processor time with a picture or an error, and the picture is the one
// the recording alone gives when played onto a bitmap (the way from the
// recording to a context changes nothing). The recording alone is made in a
// document of its own, so that both roads draw the page for the first time.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/cairo_dc.h"
#include "platform/rtl/unicode.h"
#include "tests/support/page_render.h"
#include "tests/support/pagediff.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
// The sanitizers slow drawing about threefold, and more on a loaded machine.
constexpr double kSlowdown = 3;
#else
constexpr double kSlowdown = 1;
#endif
constexpr double kDpi = 50, kSecondsPerPage = 10 * kSlowdown;
// Pages of large images, drawn since the images are: the canvas road
// copies the whole picture between its layers, which under the sanitizers
// takes these pages 16 to 18 s. A longer limit still catches a hang.
const std::set<std::string> kSlowPicturesYet = {"pdf-qpdf/numeric-and-string-1.pdf", "pdf-qpdf/numeric-and-string-2.pdf",
                                                "pdf-qpdf/pclm-in.pdf", "pdf-qpdf/pclm-out.pdf"};
constexpr double kSecondsForSlowPictures = 60;

// The context's pixels as RGB; the surface is RGB24 (B, G, R, unused).
testsupport::Ppm Pixels(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  testsupport::Ppm p;
  p.width = cairo_image_surface_get_width(surface);
  p.height = cairo_image_surface_get_height(surface);
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* px = data + static_cast<ptrdiff_t>(y) * stride + 4 * x;
      char* out = p.rgb.data() + (static_cast<size_t>(y) * p.width + x) * 3;
      out[0] = static_cast<char>(px[2]), out[1] = static_cast<char>(px[1]), out[2] = static_cast<char>(px[0]);
    }
  return p;
}

// Pages whose recording depends on what was drawn before them in the
// process (a Type 3 font whose glyphs draw glyphs of itself): the second of
// the two roads can differ from the first just as two recordings alone do,
// while in separate processes both roads give the same picture. At the
// render tests' 150 dpi their canvas must keep against the peers the class
// the recording alone has there.
const std::set<std::string> kDrawnOtherwiseEachTime = {
    "pdf-pdfjs/ContentStreamCycleType3insideType3.pdf",
};

constexpr double kClassDpi = 150;

struct Outcome {
  fs::path file;
  std::string name;  // folder/file
  bool opened = false, drawn = false;
  bool untouched = true;  // for pages that record nothing
  double seconds = 0;
  std::string error;
  testsupport::PageDiffResult same;  // canvas against the recording alone
  // Listed pages: at kClassDpi both roads' classes against the peers (2 A,
  // 1 B, 0 neither; -1 not judged).
  int aloneClass = -1, canvasClass = -1;
};

int ClassOf(const testsupport::PageComparison& c) {
  return testsupport::MeetsBar(c, testsupport::PageClass::A) ? 2 : testsupport::MeetsBar(c, testsupport::PageClass::B);
}

// The page through RenderToCanvas at the dpi onto a context of its picture
// size.
testsupport::Ppm CanvasPicture(pdf::TgtPDDocument& doc, pdf::TgtPDPage& page, double dpi) {
  int w = 0, h = 0;
  testsupport::PictureSize(page, dpi, w, h);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  gdi::HDC dc = gdi::CreateCairoSurfaceDC(surface, 96);
  try {
    doc.RenderToCanvas(dc, page.PageNum(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), dpi, dpi, 0, true,
                       false);
  } catch (const std::exception&) {
  }
  gdi::DeleteDC(dc);
  testsupport::Ppm p = Pixels(surface);
  cairo_surface_destroy(surface);
  return p;
}

Outcome RenderFile(const fs::path& file) {
  Outcome o;
  o.file = file;
  o.name = file.parent_path().filename().string() + "/" + file.filename().string();
  pdf::TgtPDDocument doc, aloneDoc;
  try {
    doc.LoadDocument(rtl::FromUtf8(file.string()));
    aloneDoc.LoadDocument(rtl::FromUtf8(file.string()));
    o.opened = doc.PageCount() > 0;
  } catch (const std::exception&) {
    return o;
  }
  pdf::TgtPDPage* page = o.opened ? doc.GetPage(1) : nullptr;
  pdf::TgtPDPage* alonePage = o.opened ? aloneDoc.GetPage(1) : nullptr;
  if (!page || !alonePage) return o;
  const testsupport::PageRecording alone = testsupport::RecordPage(*alonePage, kDpi);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, alone.width, alone.height);
  gdi::HDC dc = gdi::CreateCairoSurfaceDC(surface, 96);
  const double start = testsupport::ThreadSeconds();
  try {
    doc.RenderToCanvas(dc, 1, static_cast<uint32_t>(alone.width), static_cast<uint32_t>(alone.height), kDpi, kDpi, 0,
                       true, false);
    o.drawn = true;
  } catch (const std::exception& e) {
    o.error = e.what();
  }
  o.seconds = testsupport::ThreadSeconds() - start;
  gdi::DeleteDC(dc);
  // A page that records nothing (no content stream) leaves the context as
  // it was, not even white: the black of a new surface.
  if (o.drawn && alone.emf.empty()) {
    o.untouched = Pixels(surface).rgb.find_first_not_of('\0') == std::string::npos;
  } else if (o.drawn && alone.error.empty()) {
    o.same = testsupport::PageDiff(Pixels(surface), testsupport::PlayRecording(alone));
    if (kDrawnOtherwiseEachTime.count(o.name) && !testsupport::LeftOutOfRenderBars(file)) {
      o.aloneClass = ClassOf(testsupport::ComparePage(*alonePage, file, 1, kClassDpi));
      o.canvasClass = ClassOf(testsupport::ComparePicture(CanvasPicture(doc, *page, kClassDpi), file, 1, kClassDpi,
                                                          testsupport::AnnotRects(*page, kClassDpi)));
    }
  }
  cairo_surface_destroy(surface);
  return o;
}

// The files the lists above hold, drawn in every run.
std::vector<std::string> Listed() {
  std::vector<std::string> named(kSlowPicturesYet.begin(), kSlowPicturesYet.end());
  named.insert(named.end(), kDrawnOtherwiseEachTime.begin(), kDrawnOtherwiseEachTime.end());
  return named;
}

TEST(RenderCanvasCorpus, PageOneEndsInTimeAndMatchesTheRecordingAlone) {
  std::vector<fs::path> files = testsupport::CorpusPdfs(Listed());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  // While looking into pages: only the files whose path holds this text.
  if (const char* only = std::getenv("QUIRELLE_CANVAS_FILES"))
    std::erase_if(files, [&](const fs::path& f) { return f.string().find(only) == std::string::npos; });
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<Outcome> outcomes;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      Outcome o = RenderFile(files[i]);
      std::lock_guard<std::mutex> lock(m);
      outcomes.push_back(std::move(o));
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  int opened = 0, drawn = 0, compared = 0, listed = 0;
  double slowest = 0, lowest = 1;
  std::string slowestFile;
  for (const Outcome& o : outcomes) {
    if (!o.opened) continue;
    ++opened;
    const std::string& name = o.name;
    EXPECT_LE(o.seconds, kSlowPicturesYet.count(name) ? kSecondsForSlowPictures : kSecondsPerPage) << name;
    if (o.seconds > slowest) slowest = o.seconds, slowestFile = name;
    if (!o.drawn) {
      EXPECT_FALSE(o.error.empty()) << name;
      std::printf("error: %s: %s\n", name.c_str(), o.error.c_str());
      continue;
    }
    ++drawn;
    EXPECT_TRUE(o.untouched) << name;
    if (!o.same.comparable) continue;
    ++compared;
    lowest = std::min(lowest, o.same.S);
    if (kDrawnOtherwiseEachTime.count(name)) {
      ++listed;
      std::printf("drawn otherwise each time: %s S %.4f W %.4f, class %d (alone %d)\n", name.c_str(), o.same.S,
                  o.same.W, o.canvasClass, o.aloneClass);
      EXPECT_GE(o.canvasClass, o.aloneClass) << name;
      continue;
    }
    EXPECT_GE(o.same.S, 0.999) << name << " W " << o.same.W;
    EXPECT_GE(o.same.W, 0.99) << name << " S " << o.same.S;
  }
  std::printf("files opened %d, page 1 drawn %d, errors %d, compared with the recording alone %d (lowest S %.4f, "
              "%d held to their class instead), slowest %.2f s (%s)\n",
              opened, drawn, opened - drawn, compared, lowest, listed, slowest, slowestFile.c_str());
}

}  // namespace
