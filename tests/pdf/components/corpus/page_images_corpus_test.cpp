// Corpus pages written by SaveAsImage as 96-dpi bitmaps: no page takes more
// than 10 s (more under the sanitizers), and each stays within its class
// against mutool and pdftoppm at 96 dpi. A sample of pages whose classes are
// settled, then every page of the pdf.js files qpdf passes cleanly, in
// shards. The count per class is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/page_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
constexpr double kSecondsPerPage = 30;
#else
constexpr double kSecondsPerPage = 10;
#endif

TEST(PageImagesCorpus, SampleFilesStayWithinTheirClasses) {
  const fs::path dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  using testsupport::PageClass;
  // The render tests' classes: text of embedded fonts and plain images are
  // class A, substituted faces class B.
  const struct {
    const char* name;
    std::vector<int> pages;
    PageClass cls;
  } files[] = {
      {"tracemonkey.pdf", {1, 3, 4, 14}, PageClass::A},
      {"vertical.pdf", {1}, PageClass::A},
      {"two_pages.pdf", {1, 2}, PageClass::A},
      {"colorkeymask.pdf", {1}, PageClass::A},
      {"images_1bit_grayscale.pdf", {1}, PageClass::A},
      {"issue5280.pdf", {1}, PageClass::A},
      {"issue16263.pdf", {1}, PageClass::A},
      {"ArabicCIDTrueType.pdf", {1}, PageClass::A},
      {"basicapi.pdf", {1}, PageClass::B},
      // Glyphs named "uniXXXX" in /Differences; ink annotations whose
      // appearance boxes lie in page coordinates; a damaged TrueType
      // program drawn in its name's installed face.
      {"issue13107_reduced.pdf", {1}, PageClass::A},
      {"inks.pdf", {1}, PageClass::A},
      {"bug1050040.pdf", {1}, PageClass::B},
  };
  std::map<std::string, int> within, outside;
  std::vector<std::string> failures;
  for (const auto& f : files) {
    const fs::path file = dir / "pdf-pdfjs" / f.name;
    const fs::path out = testsupport::MakeTempDir("images");
    pdf::TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(rtl::FromUtf8(file.string()), u"")) << f.name;
    std::u16string range;
    for (int p : f.pages) range += (range.empty() ? u"" : u",") + rtl::FromUtf8(std::to_string(p));
    const auto start = std::chrono::steady_clock::now();
    doc.SaveAsImage(range, pdf::itBitmap, rtl::FromUtf8(out.string()), u"", nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kSecondsPerPage * static_cast<double>(f.pages.size())) << f.name;
    const std::string base = fs::path(f.name).stem().string();
    const char* cls = f.cls == PageClass::A ? "A" : "B";
    for (int p : f.pages) {
      testsupport::PageComparison c;
      const fs::path bmp = out / (base + "_Page_" + std::to_string(p) + ".bmp");
      c.ours = testsupport::PpmOfBitmap(raster::Bitmap(rtl::FromUtf8(bmp.string())));
      c.mutool = testsupport::RenderPeerPage(file, p, testsupport::Renderer::Mutool, 96);
      c.pdftoppm = testsupport::RenderPeerPage(file, p, testsupport::Renderer::Pdftoppm, 96);
      c.P = testsupport::PageDiff(c.mutool, c.pdftoppm);
      const testsupport::PageDiffResult a = testsupport::PageDiff(c.ours, c.mutool),
                                        b = testsupport::PageDiff(c.ours, c.pdftoppm);
      c.O = (a.S > b.S || (a.S == b.S && a.W >= b.W)) ? a : b;
      if (testsupport::MeetsBar(c, f.cls)) {
        ++within[cls];
      } else {
        ++outside[cls];
        failures.push_back(std::string(f.name) + ":" + std::to_string(p) + " S " + std::to_string(c.O.S) + " W " +
                           std::to_string(c.O.W) + " (peers S " + std::to_string(c.P.S) + " W " +
                           std::to_string(c.P.W) + ")");
      }
    }
    fs::remove_all(out);
  }
  for (const char* cls : {"A", "B"})
    std::printf("class %s: %d pages within, %d outside\n", cls, within[cls], outside[cls]);
  for (const std::string& s : failures) ADD_FAILURE() << s;
}

// The pages of the whole set that stay outside class B, and why: features
// the README leaves out, and pages where a peer fails or draws another
// area, so that ours can only be held against the other.
const std::map<std::string, const char*> kOutside = {
    {"colorspace_cos.pdf:1", "a calculator (Type 4) function"},
    {"colorspace_sin.pdf:1", "a calculator (Type 4) function"},
    {"postscript_type4_many_outputs.pdf:1", "a calculator (Type 4) function"},
    {"stamps.pdf:1", "a calculator (Type 4) tint transform"},
    {"annotation-square-circle-without-appearance.pdf:1", "annotations without an appearance stream"},
    {"bug1538111.pdf:1", "annotations without an appearance stream"},
    {"issue12504.pdf:1", "annotations without an appearance stream"},
    {"issue20062.pdf:1", "annotations without an appearance stream"},
    {"pr12564.pdf:1", "annotations without an appearance stream"},
    {"issue11279.pdf:1", "the SoftLight blend mode"},
    {"issue11144_reduced.pdf:1", "optional-content visibility"},
    {"issue19176.pdf:1", "a page user unit of 72"},
    {"issue4575.pdf:1", "mutool refuses the page; pdftoppm floors glyph rows that ours rounds"},
    {"issue6342.pdf:1", "a garbage form that mutool refuses and pdftoppm reads otherwise"},
    {"issue6413.pdf:1", "a crop box: pdftoppm draws the media box, and mutool's CMYK colours differ from ours"},
    {"ContentStreamCycleType3insideType3.pdf:1", "mutool times out; ours strokes text with a thinner pen than pdftoppm"},
};

constexpr int kShards = 8;

class PageImagesWholeSet : public testing::TestWithParam<int> {};

TEST_P(PageImagesWholeSet, EveryPageOfTheCleanPdfjsFilesStaysWithinItsClass) {
  const fs::path dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "pdf-pdfjs"))
    if (e.path().extension() == ".pdf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> named;
  for (const auto& [where, why] : kOutside) named.push_back(where);
  files = testsupport::CorpusRun(files, named);
  std::map<std::string, int> counts;
  for (size_t i = static_cast<size_t>(GetParam()); i < files.size(); i += kShards) {
    const fs::path& file = files[i];
    if (testsupport::QpdfCheckOnce(file).code != 0) continue;
    const std::string name = file.filename().string();
    pdf::TgtPDFDocument doc;
    const fs::path out = testsupport::MakeTempDir("images");
    pdf::TgtImageProperties props;
    props.xDPI = props.yDPI = 96;
    int pages = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
      // A file that needs a password stays closed.
      if (!doc.LoadFromFile(rtl::FromUtf8(file.string()), u"")) {
        ++counts["files refused"];
        fs::remove_all(out);
        continue;
      }
      pages = doc.PageCount();
      doc.SaveAsImage(u"", pdf::itBitmap, rtl::FromUtf8(out.string()), u"", &props);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      fs::remove_all(out);
      continue;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kSecondsPerPage * std::max(pages, 1)) << name;
    const bool leftOut = testsupport::LeftOutOfRenderBars(file);
    for (int p = 1; p <= pages; ++p) {
      const std::string where = name + ":" + std::to_string(p);
      const fs::path bmp = out / (file.stem().string() + "_Page_" + std::to_string(p) + ".bmp");
      if (!fs::exists(bmp)) {
        ADD_FAILURE() << where << ": no picture";
        continue;
      }
      const testsupport::PageComparison c = testsupport::ComparePicture(
          testsupport::PpmOfBitmap(raster::Bitmap(rtl::FromUtf8(bmp.string()))), file, p, 96, {});
      const bool inA = testsupport::MeetsBar(c, testsupport::PageClass::A),
                 inB = inA || testsupport::MeetsBar(c, testsupport::PageClass::B);
      ++counts[std::string(leftOut ? "left out, " : "") + (inA ? "A" : inB ? "B" : "outside")];
      if (inB || leftOut) continue;
      const auto known = kOutside.find(where);
      if (known != kOutside.end()) {
        std::printf("%s outside: %s\n", where.c_str(), known->second);
        continue;
      }
      ADD_FAILURE() << where << " outside class B: S " << c.O.S << " W " << c.O.W << " (peers S " << c.P.S << " W "
                    << c.P.W << ")";
    }
    fs::remove_all(out);
  }
  for (const auto& [what, n] : counts) std::printf("shard %d, %s: %d\n", GetParam(), what.c_str(), n);
}

INSTANTIATE_TEST_SUITE_P(Shards, PageImagesWholeSet, testing::Range(0, kShards));

}  // namespace
