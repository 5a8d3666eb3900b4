// A sample of corpus pages whose render classes are settled, written by
// SaveAsImage as 96-dpi bitmaps: no page takes more than 10 s (more under
// the sanitizers), and each stays within its class against mutool and
// pdftoppm at 96 dpi. The count per class is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/unicode.h"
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

}  // namespace
