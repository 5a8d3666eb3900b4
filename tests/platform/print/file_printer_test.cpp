// Jobs on the file printer: pages drawn through the GDI context and through
// cairo, judged by qpdf, pdfinfo, pdftoppm and pdfimages.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/print/print_job.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "print_tools.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace print;
using namespace printtest;

namespace {

class FilePrinter : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("print");
    setenv("QUIRELLE_PRINT_TO_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUIRELLE_PRINT_TO_DIR");
    unsetenv("QUIRELLE_FILE_PRINTERS");
  }

  static DeviceMode A4() {
    DeviceMode m;
    m.dmFields = DM_PAPERSIZE;
    m.dmPaperSize = DMPAPER_A4;
    return m;
  }

  fs::path dir_;
};

// Pages per number in a `pdfimages -list` table (rows after the two header lines).
std::vector<int> ImagesPerPage(const std::string& list, int pages) {
  std::vector<int> count(pages + 1, 0);
  std::istringstream in(list);
  std::string line;
  for (int row = 0; std::getline(in, line); ++row) {
    int page = 0;
    if (row >= 2 && std::sscanf(line.c_str(), "%d", &page) == 1 && page >= 1 && page <= pages) ++count[page];
  }
  return count;
}

TEST_F(FilePrinter, TwoPageJobThroughGdiAndCairo) {
  const std::vector<PrinterInfo> printers = Printers();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, u"File");
  EXPECT_TRUE(printers[0].isDefault);

  PrintJob job(u"File", A4(), u"Quarterly report");
  gdi::HDC dc = job.BeginDoc();
  ASSERT_NE(dc, nullptr);
  // A4 at 300 dpi with a quarter inch all round.
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), 300);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 300);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZRES), 2330);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZRES), job.PageWidth());
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::VERTRES), 3358);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALHEIGHT), 3508);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALOFFSETY), 75);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::TECHNOLOGY), DT_RASPRINTER);
  gdi::Point offset;
  EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
  EXPECT_EQ(offset, (gdi::Point{75, 75}));

  // Page 1: a black inch square one inch from the printable corner.
  EXPECT_NE(gdi::FillRect(dc, gdi::Rect{300, 300, 600, 600}, static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH))), 0);
  job.NewPage();
  // Page 2: a red line with plain cairo calls, in device pixels of the printable area.
  cairo_t* cr = job.PageCairo();
  ASSERT_NE(cr, nullptr);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_set_line_width(cr, 12);
  cairo_move_to(cr, 300, 1200);
  cairo_line_to(cr, 1800, 1200);
  cairo_stroke(cr);
  ASSERT_TRUE(job.EndDoc());
  EXPECT_FALSE(job.Cancelled());

  const fs::path pdf = dir_ / "job-1.pdf";
  ASSERT_EQ(fs::path(job.OutputFile()), pdf);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(pdf)), 0);
  const std::string info = Capture("timeout 60 pdfinfo " + Q(pdf));
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Quarterly report\n"), std::string::npos) << info;
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
  EXPECT_EQ(std::lround(w), 595);
  EXPECT_EQ(std::lround(h), 842);

  // At 72 dpi the printable corner is at (18, 18): the square spans 90 to 162.
  const Raster p1 = Render(pdf, 1, 72);
  ASSERT_GT(p1.width, 0);
  EXPECT_TRUE(Dark(p1.At(90, 90)));
  EXPECT_TRUE(Dark(p1.At(161, 161)));
  EXPECT_TRUE(Light(p1.At(89, 100)));
  EXPECT_TRUE(Light(p1.At(100, 89)));
  EXPECT_TRUE(Light(p1.At(163, 163)));  // pdftoppm fills the pixel an image edge touches
  const Raster p2 = Render(pdf, 2, 72);
  ASSERT_GT(p2.width, 0);
  EXPECT_TRUE(Red(p2.At(200, 306)));  // (1200 + 75) / 300 * 72
  EXPECT_TRUE(Light(p2.At(100, 100)));  // nothing of page 1 left over

  const std::vector<int> images = ImagesPerPage(ImageList(pdf), 2);
  EXPECT_EQ(images[1], 1);
  EXPECT_EQ(images[2], 0);
}

// Cairo drawing lands above GDI drawing made before it and below GDI drawing
// made after it.
TEST_F(FilePrinter, DrawingOrderHoldsBetweenGdiAndCairo) {
  PrintJob job(u"File", A4(), u"Order");
  gdi::HDC dc = job.BeginDoc();
  gdi::HBRUSH black = static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH));
  gdi::FillRect(dc, gdi::Rect{0, 0, 600, 600}, black);
  cairo_t* cr = job.PageCairo();
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 300, 0, 600, 600);
  cairo_fill(cr);
  gdi::HBRUSH blue = gdi::CreateSolidBrush(0xFF0000);
  gdi::FillRect(dc, gdi::Rect{600, 0, 1200, 600}, blue);
  // Text through the layer too: a row of full blocks, 150 px high, below the band.
  gdi::LogFont lf;
  lf.lfHeight = -150;
  lf.SetFaceName(u"Arial");
  gdi::HFONT font = gdi::CreateFontIndirect(lf);
  gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  EXPECT_TRUE(gdi::TextOutW(dc, 0, 900, u"\u2588\u2588\u2588\u2588"));
  gdi::SelectObject(dc, oldFont);
  ASSERT_TRUE(job.EndDoc());
  gdi::DeleteObject(font);
  gdi::DeleteObject(blue);

  const Raster r = Render(job.OutputFile(), 1, 72);
  ASSERT_GT(r.width, 0);
  // x in 72 dpi: 18 + px * 72 / 300; y inside the band.
  EXPECT_TRUE(Dark(r.At(18 + 30, 50)));     // GDI only
  EXPECT_TRUE(Red(r.At(18 + 108, 50)));     // cairo over the earlier GDI square
  EXPECT_TRUE(Blue(r.At(18 + 180, 50)));    // later GDI over cairo
  EXPECT_TRUE(Blue(r.At(18 + 230, 50)));
  EXPECT_TRUE(Light(r.At(18 + 300, 50)));
  EXPECT_TRUE(Dark(r.At(18 + 30, 18 + 240)));  // inside the first block: y (900 + 100) * 72 / 300
}

TEST_F(FilePrinter, JobsAreNumberedAndAbortWritesNothing) {
  for (int i = 0; i < 2; ++i) {
    PrintJob job(u"File", A4(), u"n");
    job.BeginDoc();
    ASSERT_TRUE(job.EndDoc());
  }
  PrintJob aborted(u"File", A4(), u"a");
  aborted.BeginDoc();
  aborted.Abort();
  EXPECT_TRUE(aborted.Cancelled());
  EXPECT_FALSE(aborted.EndDoc());
  {
    PrintJob dropped(u"File", A4(), u"d");  // destroyed unfinished
    dropped.BeginDoc();
  }
  EXPECT_TRUE(fs::exists(dir_ / "job-1.pdf"));
  EXPECT_TRUE(fs::exists(dir_ / "job-2.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(FilePrinter, LandscapeExchangesTheSheet) {
  DeviceMode m = A4();
  m.dmFields |= DM_ORIENTATION;
  m.dmOrientation = DMORIENT_LANDSCAPE;
  PrintJob job(u"File", m, u"wide");
  gdi::HDC dc = job.BeginDoc();
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALWIDTH), 3508);
  EXPECT_EQ(gdi::GetDeviceCaps(dc, PHYSICALHEIGHT), 2480);
  ASSERT_TRUE(job.EndDoc());
  const std::string info = Capture("timeout 60 pdfinfo " + Q(job.OutputFile()));
  EXPECT_NE(info.find("Page size:       841.89 x 595.276 pts"), std::string::npos) << info;
}

TEST_F(FilePrinter, SelectionAndDeviceMode) {
  EXPECT_FALSE(SelectPrinter(-2));
  EXPECT_FALSE(SelectPrinter(1));
  EXPECT_FALSE(SelectPrinter(u"file"));  // case counts
  ASSERT_TRUE(SelectPrinter(-1));
  EXPECT_EQ(SelectedPrinter(), u"File");
  DeviceMode* mode = PrinterDeviceMode();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode->dmColor, DMCOLOR_COLOR);
  const PrinterCapabilities* caps = SelectedPrinterCaps();
  ASSERT_NE(caps, nullptr);
  EXPECT_TRUE(caps->duplex && caps->landscape && caps->color);
  ASSERT_EQ(caps->bins.size(), 2u);
  EXPECT_EQ(caps->bins[1].number, DMBIN_USER + 1);

  gdi::HDC info = CreatePrinterDC();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(gdi::GetDeviceCaps(info, gdi::LOGPIXELSY), 300);
  gdi::Point offset;
  EXPECT_EQ(Escape(info, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
  EXPECT_EQ(Escape(info, GETPRINTINGOFFSET, 0, nullptr, nullptr), -1);
  EXPECT_EQ(Escape(info, 9999, 0, nullptr, &offset), 0);
  gdi::DeleteDC(info);
  EXPECT_EQ(Escape(info, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);  // stale handle
}

// CUPS may list printers and mark none of them default: a job without a
// chosen printer then goes to the first one; only an empty list has none.
TEST_F(FilePrinter, WithoutADefaultTheFirstPrinterTakesTheJob) {
  const struct {
    const char* names;
    std::u16string printer;
  } cases[] = {{"Alpha,Beta", u"Alpha"}, {"Alpha,Beta*", u"Beta"}, {"", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    setenv("QUIRELLE_FILE_PRINTERS", c.names, 1);
    EXPECT_EQ(DefaultPrinter(), c.printer);
    EXPECT_EQ(SelectPrinter(-1), !c.printer.empty());
    if (c.printer.empty()) {
      EXPECT_THROW(PrintJob(u"", A4(), u"t"), PrintError);
      EXPECT_EQ(CreatePrinterDC(), nullptr);
      continue;
    }
    EXPECT_EQ(SelectedPrinter(), c.printer);
    PrintJob job(u"", A4(), u"t");
    job.BeginDoc();
    EXPECT_TRUE(job.EndDoc());
    EXPECT_TRUE(fs::exists(job.OutputFile()));
  }
}

}  // namespace
