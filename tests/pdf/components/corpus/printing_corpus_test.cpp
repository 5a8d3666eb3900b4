// Corpus files printed whole through the file printer on the EMF+ road,
// fitted to A4 from the sheet's corner: one job per file with every page,
// each job page (the part the page fills) against the peers' pictures of
// the source page scaled to the same size, within the render class.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf/components/pdf_document.h"
#include "pdf/components/pdf_printer.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/printing/print_fixture.h"
#include "tests/support/render_harness.h"

namespace fs = std::filesystem;
using namespace printfixture;

namespace {

// The file printer's A4 at 300 dpi: the printable area in device pixels.
constexpr int kDpi = 300, kPW = 2330, kPH = 3358;
// Job pages are judged at this resolution.
constexpr int kJudgeDpi = 150;

int32_t R(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

testsupport::Ppm Crop(const testsupport::Ppm& p, int w, int h) {
  testsupport::Ppm out;
  out.width = std::min(w, p.width);
  out.height = std::min(h, p.height);
  for (int y = 0; y < out.height; ++y) out.rgb.append(p.rgb, static_cast<size_t>(y) * p.width * 3, out.width * 3);
  return out;
}

// mutool's picture of the page fitted into w x h pixels.
testsupport::Ppm MutoolScaled(const fs::path& pdf, int page, int w, int h, const fs::path& dir) {
  const fs::path out = dir / "mutool.ppm";
  fs::remove(out);
  testsupport::Ppm ppm;
  if (testsupport::RunProgram({"mutool", "draw", "-q", "-w", std::to_string(w), "-h", std::to_string(h), "-o",
                               out.string(), pdf.string(), std::to_string(page)},
                              120)
              .code == 0 &&
      fs::exists(out))
    testsupport::ParsePpm(testsupport::ReadFile(out), ppm);
  return ppm;
}

class PrintingCorpus : public FilePrinterTest, public testing::WithParamInterface<const char*> {};

TEST_P(PrintingCorpus, EveryPageWithinTheRenderClass) {
  const fs::path source = testsupport::CorpusDir() / GetParam();
  if (!fs::exists(source)) GTEST_SKIP() << "no corpus";
  const std::string before = testsupport::ReadFile(source);
  pdf::TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(rtl::FromUtf8(source.string()), u""));
  pdf::TgtPDFPrinter printer;
  printer.SetShowSetupDialog(false);
  printer.SetScaling(pdf::psFitPage);
  printer.SetCenter(false);
  printer.SetPDFDocument(&doc);
  printer.PrintDoc();
  const std::vector<fs::path> jobs = Jobs(jobs_);
  ASSERT_EQ(jobs.size(), 1u);
  const int pages = doc.PageCount();
  ASSERT_EQ(PageCount(jobs[0]), pages);
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    // The page's printed size, as the printer fits it.
    const pdf::TgtPageSize size = doc.GetPageSize(page, pdf::muPixels);
    int32_t w = R(kDpi / 96.0 * size.Width), h = R(kDpi / 96.0 * size.Height);
    const double f = std::min(static_cast<double>(kPH) / h, static_cast<double>(kPW) / w);
    w = R(w * f);
    h = R(h * f);
    const int jw = R(w * kJudgeDpi / static_cast<double>(kDpi)), jh = R(h * kJudgeDpi / static_cast<double>(kDpi));
    const testsupport::Ppm job = Render(jobs[0], page, kJudgeDpi);
    const testsupport::Ppm peer = Render(source, page, 0, jw, jh);
    ASSERT_FALSE(job.Empty());
    ASSERT_FALSE(peer.Empty());
    testsupport::PageComparison c;
    c.pdftoppm = peer;
    c.mutool = MutoolScaled(source, page, jw, jh, dir_);
    c.peersRendered = !c.mutool.Empty();
    c.ours = Crop(job, peer.width, peer.height);
    c.P = testsupport::PageDiff(c.mutool, c.pdftoppm);
    const testsupport::PageDiffResult a = testsupport::PageDiff(c.ours, c.pdftoppm);
    const testsupport::PageDiffResult b = testsupport::PageDiff(Crop(job, c.mutool.width, c.mutool.height), c.mutool);
    c.O = (a.S > b.S || (a.S == b.S && a.W >= b.W)) ? a : b;
    // Text reaches the job as glyph outlines, so the approximations' class.
    EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::B))
        << "O " << c.O.S << "/" << c.O.W << ", P " << c.P.S << "/" << c.P.W;
  }
  EXPECT_EQ(testsupport::ReadFile(source), before);
}

INSTANTIATE_TEST_SUITE_P(Files, PrintingCorpus,
                         testing::Values("pdf-pdfjs/tracemonkey.pdf", "pdf-pdfjs/two_pages.pdf",
                                         "pdf-pdfjs/sizes.pdf", "pdf-qpdf/11-pages.pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
