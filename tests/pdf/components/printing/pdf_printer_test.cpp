// The PDF printer through the file printer: ranges, copies and collation,
// job titles, turning and scaling, the three drawing roads, the printer
// settings in the device mode, printer selection and bad input.
#include <gtest/gtest.h>

#include <functional>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/components/pdf_printer.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "print_fixture.h"

namespace fs = std::filesystem;
using namespace pdf;
using namespace printfixture;

namespace {

// What the main window's print page sets.
void PrintPageSettings(TgtPDFPrinter& p) {
  p.SetIgnoreHardMargin(false);
  p.SetUseGDI(false);
  p.SetAutoRotate(true);
  p.Collate = true;
  p.SetShowSetupDialog(false);
  p.SetScaling(psNone);
}

class PdfPrinter : public FilePrinterTest {
 protected:
  // A loaded document of the pages, read from a file of the test folder.
  std::unique_ptr<TgtPDFDocument> Open(const std::vector<FixturePage>& pages, const std::string& title = "",
                                       const std::string& name = "doc.pdf") {
    source_ = Write(name, MakeFile(pages, title));
    auto doc = std::make_unique<TgtPDFDocument>();
    EXPECT_TRUE(doc->LoadFromFile(rtl::FromUtf8(source_.string()), u""));
    return doc;
  }
  fs::path source_;
};

TEST_F(PdfPrinter, RangesCopiesAndCollation) {
  struct Case {
    const char* what;
    int pageCount;
    std::function<void(TgtPDFPrinter&)> set;
    std::vector<std::vector<int>> jobs;
  };
  const std::vector<Case> cases{
      {"selection, collated: a job per copy", 3,
       [](TgtPDFPrinter& p) {
         p.Copies = 2;
         p.PrintRange = prSelection;
         p.SetPages(u"1-2");
       },
       {{1, 2}, {1, 2}}},
      {"selection, not collated: each sheet repeated in one job", 3,
       [](TgtPDFPrinter& p) {
         p.Collate = false;
         p.Copies = 2;
         p.PrintRange = prSelection;
         p.SetPages(u"3,1,3");
       },
       {{3, 3, 1, 1, 3, 3}}},
      {"a reversed range prints its last page", 5,
       [](TgtPDFPrinter& p) {
         p.PrintRange = prPageNums;
         p.FromPage = 5;
         p.ToPage = 3;
       },
       {{3}}},
      {"all pages ignore From and To; no copies means one", 5,
       [](TgtPDFPrinter& p) {
         p.PrintRange = prAllPages;
         p.FromPage = p.ToPage = 2;
         p.Copies = 0;
       },
       {{1, 2, 3, 4, 5}}},
      {"a page range beyond the document is clamped", 3,
       [](TgtPDFPrinter& p) {
         p.Collate = false;
         p.PrintRange = prPageNums;
         p.FromPage = 2;
         p.ToPage = 9;
       },
       {{2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearJobs();
    std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(c.pageCount));
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetPDFDocument(doc.get());
    EXPECT_EQ(printer.MinPage, 1);
    EXPECT_EQ(printer.MaxPage, c.pageCount);
    c.set(printer);
    printer.PrintDoc();
    EXPECT_TRUE(printer.Printed);
    EXPECT_EQ(printer.Copies, 1);
    EXPECT_EQ(JobPages(jobs_), c.jobs);
  }
}

TEST_F(PdfPrinter, JobTitles) {
  struct Case {
    std::u16string title;
    std::string info;
    std::u16string product;
    std::string expected;  // "{file}" stands for the document's file name
  } cases[] = {
      {u"Set title", "Info title", u"Quirelle", "Set title"},
      {u"", "Info title", u"Quirelle", "Info title"},
      {u"", "", u"Quirelle", "Quirelle - {file}"},
      {u"", "", u"", "{file}"},
  };
  for (const Case& c : cases) {
    ClearJobs();
    std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(1), c.info);
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetTitle(c.title);
    printer.SetProductName(c.product);
    printer.SetPDFDocument(doc.get());
    printer.PrintDoc();
    std::string expected = c.expected;
    if (const size_t at = expected.find("{file}"); at != std::string::npos) expected.replace(at, 6, source_.string());
    const std::vector<fs::path> jobs = Jobs(jobs_);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(InfoField(jobs[0], "Title:"), expected);
  }
}

// A4 at 300 dpi on the file printer: printable 2330 x 3358 pixels from
// (75, 75); at 36 dpi the sheet is 298 x 421 pixels.
TEST_F(PdfPrinter, TurningAndScaling) {
  // The landscape page on portrait paper is turned: its top-left corner (red)
  // goes to the bottom-left of the printed picture, its black square (at the
  // left of the page's middle) to the lower half.
  {
    std::unique_ptr<TgtPDFDocument> doc = Open({{400, 300, 1}});
    doc->SetMeasurementUnit(muPoints);
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetPDFDocument(doc.get());
    printer.PrintDoc();
    EXPECT_EQ(doc->MeasurementUnit(), muPixels);
    // Printed size: the page turned, 300 x 400 pt at 300 dpi.
    EXPECT_EQ(printer.PageWidth(), 1250);
    EXPECT_EQ(printer.PageHeight(), 1667);
    const std::vector<fs::path> jobs = Jobs(jobs_);
    ASSERT_EQ(jobs.size(), 1u);
    const testsupport::Ppm p = Render(jobs[0], 1, 36);
    const Box red = Find(p, Red), black = Find(p, Dark);
    ASSERT_TRUE(red.Found() && black.Found());
    // Centred: the picture spans x 74..224, y 110..310 (rounded).
    EXPECT_NEAR(red.x0, 74, 2);
    EXPECT_NEAR(red.y1, 310, 2);
    EXPECT_NEAR(red.Width(), 15, 1);
    EXPECT_NEAR(black.x0, 74 + 60, 2);  // 120 pt below the page's top, turned
    EXPECT_NEAR(black.y1, 310 - 20, 2);       // x = 40 pt from the page's left
  }
  // A square page on portrait paper is not turned; psNone keeps 200 pt.
  ClearJobs();
  {
    std::unique_ptr<TgtPDFDocument> doc = Open({{200, 200, 1}});
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetPDFDocument(doc.get());
    printer.PrintDoc();
    EXPECT_EQ(printer.PageWidth(), 833);
    EXPECT_EQ(printer.PageHeight(), 833);
    const testsupport::Ppm p = Render(Jobs(jobs_).at(0), 1, 36);
    const Box red = Find(p, Red), black = Find(p, Dark);
    ASSERT_TRUE(red.Found() && black.Found());
    EXPECT_NEAR(red.Width(), 15, 1);
    EXPECT_NEAR(black.x0 - red.x0, 20, 1);  // upright
    EXPECT_LT(black.y0 - red.y0, 60);
  }
  // psFitPage enlarges the square page until its width fits the printable
  // width: 2330 px, so the 30 pt square is 2330 x 30 / 200 = 349.5 px.
  ClearJobs();
  {
    std::unique_ptr<TgtPDFDocument> doc = Open({{200, 200, 1}});
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetScaling(psFitPage);
    printer.SetPDFDocument(doc.get());
    printer.PrintDoc();
    EXPECT_EQ(printer.PageWidth(), 2330);
    EXPECT_EQ(printer.PageHeight(), 2330);
    const testsupport::Ppm p = Render(Jobs(jobs_).at(0), 1, 300);
    const Box red = Find(p, Red);
    ASSERT_TRUE(red.Found());
    EXPECT_NEAR(red.Width(), 350, 2);
    EXPECT_NEAR(red.x0, 75, 2);  // the printable area's left edge
  }
}

// The same pages on the EMF+, GDI and raster roads, side by side at 72 dpi.
TEST_F(PdfPrinter, RoadsAgree) {
  std::unique_ptr<TgtPDFDocument> doc = Open({{300, 400, 2}, {400, 300, 3}});
  std::vector<std::vector<testsupport::Ppm>> roads;
  for (int road = 0; road < 3; ++road) {
    ClearJobs();
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetScaling(psFitPage);
    printer.SetUseGDI(road == 1);
    printer.SetRenderingOptions(road == 2 ? roRasterize : 0);
    printer.SetPDFDocument(doc.get());
    printer.PrintDoc();
    const std::vector<fs::path> jobs = Jobs(jobs_);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(PageCount(jobs[0]), 2);
    roads.push_back({Render(jobs[0], 1, 72), Render(jobs[0], 2, 72)});
  }
  for (int page = 0; page < 2; ++page) {
    const Box red = Find(roads[0][page], Red);
    ASSERT_TRUE(red.Found());
    for (int road = 1; road < 3; ++road) {
      SCOPED_TRACE("page " + std::to_string(page + 1) + ", road " + std::to_string(road));
      const testsupport::PageDiffResult d = testsupport::PageDiff(roads[0][page], roads[road][page]);
      ASSERT_TRUE(d.comparable);
      EXPECT_GE(d.S, 0.985);
      EXPECT_GE(d.W, 0.90);
      const Box other = Find(roads[road][page], Red);
      EXPECT_NEAR(other.x0, red.x0, 2);
      EXPECT_NEAR(other.y0, red.y0, 2);
    }
  }
}

// A job draws each page once, so every road lets go of a printed page's
// drawing views (a colour space listed in the view only is gone after the
// job) and no other page's; annotation views handed out stay valid.
TEST_F(PdfPrinter, PrintedPagesLetGoOfTheirDrawingViews) {
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE("road " + std::to_string(road));
    ClearJobs();
    std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(2));
    TgtPDDocument* core = doc->PDDoc();
    ASSERT_NE(core, nullptr);
    std::vector<TgtPDPage*> pages;
    for (int n = 1; n <= 2; ++n) {
      TgtPDPage* page = core->GetPage(n);
      ASSERT_NE(page, nullptr);
      page->Dictionary()->Add("Resources", std::make_unique<TgtPDDictionary>(core->BaseDoc()));
      page->Resource()->AddColorSpace(nullptr);
      ASSERT_EQ(page->Resource()->ColorSpaceCount(), 1);
      pages.push_back(page);
    }
    TgtPDPageAnnots* annots = pages[0]->GetAnnots();
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetUseGDI(road == 1);
    printer.SetRenderingOptions(road == 2 ? roRasterize : 0);
    printer.SetPDFDocument(doc.get());
    printer.PrintRange = prSelection;
    printer.SetPages(u"1");
    printer.PrintDoc();
    EXPECT_EQ(JobPages(jobs_), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(pages[0]->Resource()->ColorSpaceCount(), 0);
    EXPECT_EQ(pages[1]->Resource()->ColorSpaceCount(), 1);
    EXPECT_EQ(pages[0]->GetAnnots(), annots);
  }
}

TEST_F(PdfPrinter, SettingsReachTheDeviceMode) {
  TgtPDFPrinter printer;
  print::DeviceMode* mode = print::PrinterDeviceMode();
  ASSERT_NE(mode, nullptr);
  TgtAdvancedPrinterSettings& s = *printer.AdvancedPrinterSettings();
  TgtPrinterCapabilities& caps = printer.PrinterCapabilities();
  EXPECT_EQ(caps.PaperNames().Count(), 2);
  EXPECT_TRUE(caps.Duplex() && caps.Landscape() && caps.Color());

  // A printer without landscape whose second bin is number 15.
  print::PrinterCapabilities narrow;
  narrow.paperNames = {std::u16string(70, u'p')};
  narrow.bins = {{u"Upper tray with a very long name", 7, "upper"}, {u"Lower", 15, "lower"}};
  caps.ReadCapabilities(narrow);
  EXPECT_EQ(caps.PaperNames()[0].size(), 64u);
  EXPECT_EQ(caps.BinNames()[0].size(), 24u);
  mode->dmFields = 0;
  s.SetOrientation(potLandScape);
  EXPECT_EQ(s.Orientation(), potPortrait);
  EXPECT_EQ(mode->dmFields & print::DM_ORIENTATION, 0u);
  s.SetOrientation(potPortrait);
  EXPECT_EQ(mode->dmFields & print::DM_ORIENTATION, print::DM_ORIENTATION);
  EXPECT_EQ(mode->dmOrientation, print::DMORIENT_PORTRAIT);

  s.SetBinIndex(1);
  EXPECT_EQ(s.BinIndex(), 15);
  EXPECT_EQ(mode->dmDefaultSource, 15);
  for (int bad : {-1, 2}) {
    s.SetBinIndex(bad);
    EXPECT_EQ(s.BinIndex(), 15) << bad;
    EXPECT_EQ(mode->dmDefaultSource, 15) << bad;
  }
  s.SetBinName(u"upper TRAY WITH A VERY L");  // the cut name, case ignored
  EXPECT_EQ(s.BinName(), u"upper TRAY WITH A VERY L");
  EXPECT_EQ(mode->dmDefaultSource, 7);
  s.SetBinName(u"Middle");
  EXPECT_EQ(s.BinName(), u"upper TRAY WITH A VERY L");

  // Paper sizes in tenths of a millimetre, only for the user size.
  caps.SetPaperSize(print::DMPAPER_A4);
  caps.SetPaperWidth(8.5);
  EXPECT_EQ(mode->dmPaperWidth, 0);
  caps.SetPaperSize(print::DMPAPER_USER);
  EXPECT_EQ(caps.PaperSize(), print::DMPAPER_USER);
  caps.SetPaperWidth(8.5);
  caps.SetPaperHeight(11);
  EXPECT_EQ(mode->dmPaperWidth, 2159);
  EXPECT_EQ(mode->dmPaperLength, 2794);

  // A settings object of the caller's own, without handlers: the duplex
  // mode reaches its field only, the colour nothing.
  TgtAdvancedPrinterSettings bare;
  mode->dmFields = 0;
  bare.SetDuplexPrintingMode(dpmHorizontal);
  bare.SetColor(cmMonochrome);
  EXPECT_EQ(bare.DuplexPrintingMode(), dpmHorizontal);
  EXPECT_EQ(bare.Color(), cmColor);
  EXPECT_EQ(mode->dmFields, 0u);

  // Back to the file printer, which can do everything: the settings become
  // the job's CUPS options.
  caps.UpdatePrinterCapabilities();
  mode->sources = {{7, "upper"}, {print::DMBIN_USER + 1, "tray-2"}};
  s.SetDuplexPrintingMode(dpmVertical);
  s.SetBinName(u"TRAY-2");
  s.SetColor(cmMonochrome);
  s.SetOrientation(potLandScape);
  s.SetPrintQuality(pqHigh);
  const auto options = print::CupsOptions(*mode);
  const auto has = [&](const std::string& key, const std::string& value) {
    return std::find(options.begin(), options.end(), std::make_pair(key, value)) != options.end();
  };
  EXPECT_TRUE(has("sides", "two-sided-long-edge"));
  EXPECT_TRUE(has("media-source", "tray-2"));
  EXPECT_TRUE(has("print-color-mode", "monochrome"));
  EXPECT_TRUE(has("orientation-requested", "4"));
  EXPECT_TRUE(has("print-quality", "5"));
}

TEST_F(PdfPrinter, SelectingPrinters) {
  TgtPDFPrinter printer;
  rtl::StringList& list = printer.GetInstalledPrinters();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], u"File");
  EXPECT_TRUE(printer.SelectPrinterByIndex(-1));
  EXPECT_EQ(printer.Device(), u"File");
  EXPECT_FALSE(printer.SelectPrinterByIndex(-2));
  EXPECT_FALSE(printer.SelectPrinterByIndex(1));
  EXPECT_FALSE(printer.SelectPrinterByName(u"file"));
  EXPECT_TRUE(printer.SelectPrinterByName(u"File"));
}

// Runs a callback right after the job has begun, and fails pages on demand.
class HookedPrinter : public TgtPDFPrinter {
 public:
  std::function<void(HookedPrinter&)> afterBegin;
  bool failPages = false;
  print::PrintJob* OpenJob() const { return Job(); }

  std::unique_ptr<rtl::MemoryStream> GetPageAsEMFPlusStream(int32_t PageNo) override {
    if (failPages) throw EPDFException(u"page failed");
    return TgtPDFPrinter::GetPageAsEMFPlusStream(PageNo);
  }

 protected:
  void BeginDoc() override {
    TgtPDFPrinter::BeginDoc();
    if (afterBegin) afterBegin(*this);
  }
};

TEST_F(PdfPrinter, BadInputAndFailures) {
  std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(3));
  const std::string before = testsupport::ReadFile(source_);
  HookedPrinter printer;
  PrintPageSettings(printer);
  printer.SetPDFDocument(doc.get());

  printer.SetPages(u"2,3");
  try {
    printer.SetPages(u"1,x");
    ADD_FAILURE() << "no error";
  } catch (const EInvalidPageError& e) {
    EXPECT_EQ(e.Message(), u"Invalid page range (x)");
  }
  EXPECT_EQ(printer.PageList(), (TgtPageNumbers{2, 3}));

  // Cancelled as the job begins: nothing printed, the job ended.
  printer.afterBegin = [](HookedPrinter& p) { p.OpenJob()->Abort(); };
  printer.PrintDoc();
  EXPECT_FALSE(printer.Printed);
  EXPECT_TRUE(Jobs(jobs_).empty());

  // A second job while one is open is refused; the open one still ends.
  bool refused = false;
  printer.afterBegin = [&](HookedPrinter& p) {
    p.afterBegin = nullptr;
    try {
      p.PrintDoc();
    } catch (const EPDFException&) {
      refused = true;
    }
  };
  printer.PrintDoc();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(printer.Printed);
  EXPECT_EQ(Jobs(jobs_).size(), 1u);

  // The busy hook brackets the pages, also when printing fails.
  int begun = 0, ended = 0;
  SetPrintBusyHook({[&](TgtCustomPDFDocument* d) { return ++begun, d == doc.get(); }, [&] { ++ended; }});
  printer.failPages = true;
  EXPECT_THROW(printer.PrintDoc(), EPDFException);
  EXPECT_FALSE(printer.Printed);
  printer.failPages = false;
  printer.PrintDoc();
  SetPrintBusyHook({});
  EXPECT_EQ(begun, 2);
  EXPECT_EQ(ended, 2);

  // A cancelled dialog prints nothing.
  struct Refuse : TgtPrintDialog {
    bool Execute(TgtPDFPrinter&) override { return false; }
  } refuse;
  const size_t count = Jobs(jobs_).size();
  printer.SetShowSetupDialog(true);
  printer.SetDialog(&refuse);
  printer.PrintDoc();
  EXPECT_FALSE(printer.Printed);
  EXPECT_EQ(Jobs(jobs_).size(), count);
  printer.SetDialog(nullptr);

  EXPECT_EQ(testsupport::ReadFile(source_), before);
}

TEST_F(PdfPrinter, NoPrinterAtAll) {
  std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(1));
  unsetenv("QUIRELLE_PRINT_TO_DIR");
  // No file printer, and a CUPS server that is not there.
  const char* old = std::getenv("CUPS_SERVER");
  const std::string saved = old ? old : "";
  setenv("CUPS_SERVER", (dir_ / "no-cups.sock").c_str(), 1);
  {
    TgtPDFPrinter printer;
    EXPECT_FALSE(printer.SelectPrinterByIndex(0));
    printer.SetShowSetupDialog(false);
    printer.SetPDFDocument(doc.get());
    // The selection of an earlier test is gone with its printer.
    try {
      printer.PrintDoc();
      ADD_FAILURE() << "no error";
    } catch (const print::PrintError& e) {
      EXPECT_EQ(e.Message(), u"No printer is available");
    }
    EXPECT_FALSE(printer.Printed);
  }
  if (old) setenv("CUPS_SERVER", saved.c_str(), 1);
  else unsetenv("CUPS_SERVER");
}

TEST_F(PdfPrinter, RotationAngleTurnsEveryPage) {
  std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(3));
  TgtPDFPrinter printer;
  printer.SetRotationAngle(raCW90);  // no document: nothing to turn
  printer.SetPDFDocument(doc.get());
  printer.SetRotationAngle(raCW90);
  for (int page = 1; page <= 3; ++page) {
    const TgtPageSize size = doc->GetPageSize(page, muPoints);
    EXPECT_EQ(size.Width, 400) << page;
    EXPECT_EQ(size.Height, 300) << page;
  }
}

}  // namespace

namespace {

// A caller's picture of w x h screen pixels, filled red.
graphics::Metafile RedPicture(int w, int h) {
  graphics::Metafile m;
  m.SetWidth(w);
  m.SetHeight(h);
  {
    gdi::MetafileCanvas canvas(m);
    canvas.Brush().SetColor(graphics::clRed);
    canvas.FillRect(gdi::Rect{0, 0, w, h});
  }
  return m;
}

// One sheet per copy; the picture fitted (or only reduced with psNone) and
// drawn from the sheet's corner. Widths at 36 dpi: 300 dpi pixels x 0.12.
TEST_F(PdfPrinter, CallersPicture) {
  std::unique_ptr<TgtPDFDocument> doc = Open(Numbered(1));
  struct Case {
    int w, h;
    TgtPDFPageScaling scaling;
    int copies;
    int width36;  // the red box's width at 36 dpi
  } cases[] = {
      {200, 100, psNone, 1, 75},      // 625 px: kept
      {200, 100, psFitPage, 2, 280},  // enlarged to the printable width
      {2000, 1000, psNone, 1, 280},   // larger than the paper: reduced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    ClearJobs();
    TgtPDFPrinter printer;
    PrintPageSettings(printer);
    printer.SetAutoRotate(false);
    printer.SetScaling(c.scaling);
    printer.SetPDFDocument(doc.get());
    printer.Copies = c.copies;
    const graphics::Metafile picture = RedPicture(c.w, c.h);
    printer.PrintDoc(&picture);
    EXPECT_EQ(printer.Copies, 1);
    const std::vector<fs::path> jobs = Jobs(jobs_);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(PageCount(jobs[0]), c.copies);
    const Box red = Find(Render(jobs[0], c.copies, 36), Red);
    ASSERT_TRUE(red.Found());
    EXPECT_NEAR(red.Width(), c.width36, 2);
    EXPECT_NEAR(red.x0, 9, 2);  // the printable area's corner: 75 px
  }
  TgtPDFPrinter printer;
  printer.SetShowSetupDialog(false);
  ClearJobs();
  printer.PrintDoc(nullptr);
  EXPECT_TRUE(Jobs(jobs_).empty());
}

}  // namespace
