// Printers and jobs through a private CUPS daemon with a PDF queue writing
// into a file.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"
#include "print_tools.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace print;
using namespace printtest;

namespace {

class RealCups : public testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::PrivateCups::Installed()) GTEST_SKIP() << "cupsd is not installed";
    unsetenv("QUIRELLE_PRINT_TO_DIR");
    cups_ = std::make_unique<testsupport::PrivateCups>();
    ASSERT_TRUE(cups_->Running()) << cups_->Log();
    output_ = cups_->Root() / "out" / "job.pdf";
    ASSERT_TRUE(cups_->AddPdfQueue("Q", output_)) << cups_->Log();
  }
  void TearDown() override { cups_.reset(); }

  // The queue's output once it is complete (at most 20 s); false when none came.
  bool WaitForOutput() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      std::error_code ec;
      if (fs::file_size(output_, ec) > 0 && testsupport::RunTool("timeout 10 lpstat -o Q | grep -q .") != 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  std::unique_ptr<testsupport::PrivateCups> cups_;
  fs::path output_;
};

TEST_F(RealCups, ListsTheQueueAndReadsItsCapabilities) {
  const std::vector<PrinterInfo> printers = Printers();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, u"Q");
  EXPECT_TRUE(printers[0].isDefault);
  EXPECT_EQ(DefaultPrinter(), u"Q");

  const std::optional<PrinterCapabilities> caps = PrinterCaps(u"Q");
  ASSERT_TRUE(caps.has_value());
  EXPECT_NE(std::find(caps->paperNames.begin(), caps->paperNames.end(), u"iso_a4_210x297mm"), caps->paperNames.end());
  for (const std::u16string& name : caps->paperNames) EXPECT_LE(name.size(), 64u);
  EXPECT_TRUE(caps->duplex);
  // The PPD's imageable area leaves margins on the default paper.
  const Paper& p = caps->defaultPaper;
  EXPECT_GT(p.width, 0);
  EXPECT_GT(p.left + p.right + p.top + p.bottom, 0) << p.name;
  // A4's imageable area in the PPD is "18 36 577 806" points.
  const auto a4 = std::find_if(caps->papers.begin(), caps->papers.end(),
                               [](const Paper& x) { return x.name == "iso_a4_210x297mm"; });
  ASSERT_NE(a4, caps->papers.end());
  EXPECT_EQ(std::lround(a4->width * 72 / 2540.0), 595);
  EXPECT_EQ(std::lround(a4->length * 72 / 2540.0), 842);
  EXPECT_EQ(a4->left, 635);
  EXPECT_EQ(a4->bottom, 1270);
  EXPECT_EQ(a4->right, 635);
  EXPECT_EQ(a4->top, 1270);
  EXPECT_EQ(caps->dpi, 600);  // the PPD's default resolution
  EXPECT_FALSE(caps->color);  // the queue's default colour mode is monochrome
  EXPECT_TRUE(caps->landscape);
  EXPECT_TRUE(caps->bins.empty());  // the PPD has no input slots

  EXPECT_FALSE(PrinterCaps(u"q").has_value());
  EXPECT_TRUE(SelectPrinter(-1));
  EXPECT_EQ(SelectedPrinter(), u"Q");
  ASSERT_NE(PrinterDeviceMode(), nullptr);
}

TEST_F(RealCups, TwoPagesTwoCopiesLandAsFourA4Pages) {
  DeviceMode mode;
  mode.dmFields = DM_PAPERSIZE | DM_COPIES;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmCopies = 2;
  PrintJob job(u"Q", mode, u"Copies");
  gdi::HDC dc = job.BeginDoc();
  ASSERT_NE(dc, nullptr);
  gdi::FillRect(dc, gdi::Rect{100, 100, 400, 400}, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  job.NewPage();
  cairo_t* cr = job.PageCairo();
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 100, 100, 300, 300);
  cairo_fill(cr);
  ASSERT_TRUE(job.EndDoc()) << cups_->Log();
  EXPECT_FALSE(job.Cancelled());

  ASSERT_TRUE(WaitForOutput()) << cups_->Log();
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(output_)), 0);
  const std::string info = Capture("timeout 60 pdfinfo " + Q(output_));
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
  EXPECT_EQ(std::lround(w), 595);
  EXPECT_EQ(std::lround(h), 842);
}

TEST_F(RealCups, QueueRemovedBeforeTheJobEnds) {
  PrintJob job(u"Q", DeviceMode{}, u"Gone");
  job.BeginDoc();
  ASSERT_TRUE(cups_->RemoveQueue("Q"));
  EXPECT_FALSE(job.EndDoc());
  EXPECT_TRUE(job.Cancelled());
  EXPECT_TRUE(Printers().empty());
  EXPECT_THROW(PrintJob(u"Q", DeviceMode{}, u"t"), PrintError);
}

}  // namespace
