// Every page of the corpus files we open, interpreted into the recording
// device: no crash, no page over five seconds, the page frame always
// completed. Where mutool traces the same page, our counts of fills
// (paths and shadings), strokes and images equal its own, except on the
// pages listed below with their reason.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/recording_device.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerPage = 5.0;

struct Counts {
  int fills = 0, strokes = 0, images = 0;
  bool operator==(const Counts&) const = default;
};

std::string Text(const Counts& c) {
  return std::to_string(c.fills) + "f " + std::to_string(c.strokes) + "s " + std::to_string(c.images) + "i";
}

struct PageRun {
  Counts counts;
  bool annots = false;
  bool framed = false;  // the page frame completed
  double seconds = 0;
};

struct FileRun {
  bool opened = false;
  std::vector<PageRun> pages;
};

FileRun Interpret(const fs::path& file) {
  FileRun out;
  TgtPDDocument doc;
  try {
    doc.LoadDocument(rtl::FromUtf8(file.string()));
    out.opened = true;
    const int64_t n = doc.PageCount();
    for (int64_t i = 1; i <= n; ++i) {
      PageRun page;
      TgtPDPage* p = doc.GetPage(i);
      if (p) {
        const TgtPDDictionary* d = p->BaseObject() && p->BaseObject()->IsDict()
                                       ? static_cast<const TgtPDDictionary*>(p->BaseObject())
                                       : nullptr;
        page.annots = d && d->LookUp("Annots");
        testsupport::RecordingDevice dev;
        const double start = testsupport::ThreadSeconds();
        try {
          p->Display(&dev, 72, 72, 0, false, true, false, false);
        } catch (const std::exception&) {
          // A fault outside the content (a broken page tree, say) ends the page.
        }
        page.seconds = testsupport::ThreadSeconds() - start;
        // A page without contents gets no frame at all.
        page.framed = dev.Count("StartPage") == 0 || dev.lines.back() == "EndPage";
        page.counts = {dev.Fills(), dev.Count("Stroke"), dev.Count("DrawImage")};
      }
      out.pages.push_back(page);
    }
  } catch (const std::exception&) {
  }
  return out;
}

// mutool's calls per page: fill_path + fill_shade, stroke_path, fill_image +
// fill_image_mask. Empty when it fails; Skip set when the file holds Type 3
// fonts or tiling patterns (whose cells and glyphs mutool traces its way).
struct Traced {
  std::vector<Counts> pages;
  bool skip = false;
};

Traced Trace(const fs::path& file) {
  Traced out;
  const std::string q = "'" + file.string() + "'";
  // One shell: the marker of a skipped file, then only the tags counted
  // (traces of large pages run to megabytes).
  const std::string report = qpdfjudge::Capture(
      "timeout 30 mutool show " + q + " grep 2>/dev/null | grep -q -e /Type3 -e '/PatternType 1' && echo skip; "
      "timeout 60 mutool trace " + q + " 2>/dev/null | grep -o -e '<page ' -e '<fill_path' -e '<fill_shade' "
      "-e '<stroke_path' -e '<fill_image'");
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line == "skip") out.skip = true;
    if (line == "<page ") out.pages.emplace_back();
    if (out.pages.empty()) continue;
    Counts& c = out.pages.back();
    // "<fill_image" stands for fill_image_mask too.
    if (line == "<fill_path" || line == "<fill_shade") ++c.fills;
    if (line == "<stroke_path") ++c.strokes;
    if (line == "<fill_image") ++c.images;
  }
  return out;
}

std::string NameOf(const fs::path& f) { return f.parent_path().filename().string() + "/" + f.filename().string(); }

// Pages (file:page) on which our counts differ from mutool's, with why.
const char* const kShading =
    "shadings: our counts of sh and shading-pattern fills differ from mutool's trace (not examined yet)";
const char* const kFormResources =
    "forms whose own /Resources lack names they use: we look them up with the callers, as poppler does, mutool "
    "leaves them out";
const std::map<std::string, const char*> kDiffers = {
    {"pdf-pdfjs/issue16091.pdf:1", kShading},
    {"pdf-pdfjs/issue17848.pdf:1", kShading},
    {"pdf-pdfjs/issue8111.pdf:1", kShading},
    {"pdf-pdfjs/issue9243.pdf:1", kShading},
    {"pdf-pdfjs/issue12007_reduced.pdf:1", "images in optional content: mutool leaves hidden content out, we read no /OC"},
    {"pdf-pdfjs/issue4575.pdf:1", "an image of width 0: mutool stops the page there, the device gets it from us"},
    {"pdf-qpdf/unsupported-optimization.pdf:1", "an image of colour space /XeviceGray: mutool drops it, the device gets it"},
    {"pdf-qpdf/content-stream-errors.pdf:3", "a damaged inline image: mutool drops it, the device gets what was read"},
    {"pdf-qpdf/eof-in-inline-image.pdf:1", "an inline image cut by the end of the stream: mutool drops it, we draw it"},
    {"pdf-qpdf/bad24.pdf:1", "a content stream whose /Length is wrong: mutool reads on to endstream"},
    {"pdf-pdfjs/issue6342.pdf:1", "a broken number token ('.020.594'): mutool keeps two paints that we lose"},
    {"pdf-pdfjs/issue11144_reduced.pdf:1", "two fills more than mutool: not yet explained"},
    {"pdf-qpdf/form-xobjects-some-resources1.pdf:1", kFormResources},
    {"pdf-qpdf/form-xobjects-some-resources1-out.pdf:1", kFormResources},
    {"pdf-qpdf/form-xobjects-some-resources2.pdf:1", kFormResources},
    {"pdf-qpdf/form-xobjects-some-resources2-out.pdf:1", kFormResources},
};

const std::set<std::string> kNamed = {
    "pdf-pdfjs/text_clip_cff_cid.pdf", "pdf-pdfjs/two_pages.pdf",        "pdf-pdfjs/images_1bit_grayscale.pdf",
    "pdf-pdfjs/issue6006.pdf",         "pdf-pdfjs/issue8111.pdf",        "pdf-qpdf/inline-images.pdf",
    "pdf-qpdf/nested-form-xobjects.pdf", "pdf-qpdf/large-inline-image.pdf"};

// Damaged content: what came before the fault is still reported. (Two more,
// split-content-stream-errors.pdf and ContentStreamCycleType3insideType3.pdf,
// draw only text before their faults: they are held to the frame and time
// rules alone until text is shown.)
const std::set<std::string> kDamaged = {"pdf-qpdf/content-stream-errors.pdf", "pdf-qpdf/damaged-inline-image.pdf",
                                        "pdf-qpdf/eof-in-inline-image.pdf",   "pdf-qpdf/bad-content.pdf",
                                        "pdf-pdfjs/operator_list_cycle.pdf"};

// The files of the lists above, interpreted in every run.
std::vector<std::string> ListedFiles() {
  std::vector<std::string> files(kNamed.begin(), kNamed.end());
  files.insert(files.end(), kDamaged.begin(), kDamaged.end());
  for (const auto& [where, why] : kDiffers) files.push_back(where);
  return files;
}

TEST(ContentCorpus, EveryPageInterpretedAndCountedAsMutoolTracesIt) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(ListedFiles());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const bool peer = testsupport::RunTool("timeout 20 mutool -v") == 0 || testsupport::RunTool("timeout 20 mutool") == 1;
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures, unlisted;
  std::set<std::string> listedSeen;
  int compared = 0, agreed = 0, opened = 0;
  std::map<std::string, int> damagedPaints;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const std::string name = NameOf(files[i]);
      // The share of agreeing pages is taken over the sample alone: the
      // listed files, added to it, would tilt it.
      const bool counted = testsupport::InCorpusRun(files[i]);
      const FileRun ours = Interpret(files[i]);
      if (!ours.opened) continue;
      const Traced theirs = peer ? Trace(files[i]) : Traced{};
      std::lock_guard<std::mutex> lock(m);
      ++opened;
      int paints = 0;
      for (size_t p = 0; p < ours.pages.size(); ++p) {
        const PageRun& page = ours.pages[p];
        const std::string where = name + ":" + std::to_string(p + 1);
        paints += page.counts.fills + page.counts.strokes + page.counts.images;
        if (page.seconds > kSecondsPerPage) failures.push_back(where + " took " + std::to_string(page.seconds) + " s");
        if (!page.framed) failures.push_back(where + ": page frame not completed");
        const bool named = kNamed.count(name) > 0;
        if (theirs.pages.size() != ours.pages.size() || (!named && (theirs.skip || page.annots))) continue;
        compared += counted;
        const Counts& t = theirs.pages[p];
        if (page.counts == t) {
          agreed += counted;
          continue;
        }
        if (kDiffers.count(where)) {
          listedSeen.insert(where);
          continue;
        }
        unlisted.push_back(where + ": ours " + Text(page.counts) + ", mutool " + Text(t));
      }
      if (kDamaged.count(name)) damagedPaints[name] = paints;
    }
  };
  std::vector<std::thread> pool;
  const unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  for (const std::string& f : failures) ADD_FAILURE() << f;
  for (const std::string& u : unlisted) ADD_FAILURE() << "differs from mutool: " << u;
  for (const auto& [name, paints] : damagedPaints)
    EXPECT_GT(paints, 0) << name << ": nothing reported before the fault";
  // A total of the whole corpus: a sample holds a share of it.
  if (testsupport::WholeCorpus()) {
    EXPECT_GT(opened, 500);
  }
  if (peer) {
    EXPECT_GE(agreed, compared * 95 / 100) << agreed << " of " << compared << " pages agree";
    for (const auto& [where, why] : kDiffers)
      EXPECT_TRUE(listedSeen.count(where)) << where << " is listed but agrees now or was not compared (" << why << ")";
  }
  std::printf("%d files opened, %d of %d pages agree with mutool\n", opened, agreed, compared);
}

}  // namespace
