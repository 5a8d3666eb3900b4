// Device modes as CUPS job options and as the job's paper; behaviour without
// any printer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/print/print_job.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "tests/support/test_support.h"

using namespace print;

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

DeviceMode WithSources() {
  DeviceMode m;
  m.sources = {{DMBIN_USER, "tray-1"}, {DMBIN_USER + 1, "tray-2"}};
  return m;
}

TEST(CupsOptions, EachSettingGivesItsOption) {
  struct Case {
    const char* what;
    uint32_t field;
    void (*set)(DeviceMode&);
    Options expected;
  };
  const Case cases[] = {
      {"landscape", DM_ORIENTATION, [](DeviceMode& m) { m.dmOrientation = DMORIENT_LANDSCAPE; },
       {{"orientation-requested", "4"}}},
      {"portrait", DM_ORIENTATION, [](DeviceMode& m) { m.dmOrientation = DMORIENT_PORTRAIT; },
       {{"orientation-requested", "3"}}},
      {"duplex vertical", DM_DUPLEX, [](DeviceMode& m) { m.dmDuplex = DMDUP_VERTICAL; },
       {{"sides", "two-sided-long-edge"}}},
      {"duplex horizontal", DM_DUPLEX, [](DeviceMode& m) { m.dmDuplex = DMDUP_HORIZONTAL; },
       {{"sides", "two-sided-short-edge"}}},
      {"simplex", DM_DUPLEX, [](DeviceMode& m) { m.dmDuplex = DMDUP_SIMPLEX; }, {{"sides", "one-sided"}}},
      {"bin 2", DM_DEFAULTSOURCE, [](DeviceMode& m) { m.dmDefaultSource = DMBIN_USER + 1; },
       {{"media-source", "tray-2"}}},
      {"unknown bin", DM_DEFAULTSOURCE, [](DeviceMode& m) { m.dmDefaultSource = 7; }, {}},
      {"monochrome", DM_COLOR, [](DeviceMode& m) { m.dmColor = DMCOLOR_MONOCHROME; },
       {{"print-color-mode", "monochrome"}}},
      {"colour", DM_COLOR, [](DeviceMode& m) { m.dmColor = DMCOLOR_COLOR; }, {{"print-color-mode", "color"}}},
      {"quality high", DM_PRINTQUALITY, [](DeviceMode& m) { m.dmPrintQuality = DMRES_HIGH; },
       {{"print-quality", "5"}}},
      {"quality medium", DM_PRINTQUALITY, [](DeviceMode& m) { m.dmPrintQuality = DMRES_MEDIUM; },
       {{"print-quality", "4"}}},
      {"quality draft", DM_PRINTQUALITY, [](DeviceMode& m) { m.dmPrintQuality = DMRES_DRAFT; },
       {{"print-quality", "3"}}},
      {"A4", DM_PAPERSIZE, [](DeviceMode& m) { m.dmPaperSize = DMPAPER_A4; }, {{"media", "iso_a4_210x297mm"}}},
      {"Letter", DM_PAPERSIZE, [](DeviceMode& m) { m.dmPaperSize = DMPAPER_LETTER; },
       {{"media", "na_letter_8.5x11in"}}},
      {"CUPS paper", DM_PAPERSIZE, [](DeviceMode& m) { m.media = "iso_a5_148x210mm"; },
       {{"media", "iso_a5_148x210mm"}}},
      {"user size", DM_PAPERSIZE,
       [](DeviceMode& m) {
         m.dmPaperSize = DMPAPER_USER;
         m.dmPaperWidth = 2159;
         m.dmPaperLength = 1000;
       },
       {{"media", "custom_215.9x100mm_215.9x100mm"}}},
      {"copies", DM_COPIES, [](DeviceMode& m) { m.dmCopies = 2; }, {{"copies", "2"}}},
      {"collate", DM_COLLATE, [](DeviceMode& m) { m.dmCollate = DMCOLLATE_TRUE; }, {{"collate", "true"}}},
  };
  for (const Case& c : cases) {
    DeviceMode m = WithSources();
    c.set(m);
    EXPECT_EQ(CupsOptions(m), Options{}) << c.what << ": no field bit, no option";
    m.dmFields = c.field;
    EXPECT_EQ(CupsOptions(m), c.expected) << c.what;
  }
}

TEST(CupsOptions, TogetherInOneFixedOrder) {
  DeviceMode m = WithSources();
  m.dmFields = DM_ORIENTATION | DM_DUPLEX | DM_DEFAULTSOURCE | DM_COLOR | DM_PRINTQUALITY | DM_PAPERSIZE;
  m.dmOrientation = DMORIENT_LANDSCAPE;
  m.dmDuplex = DMDUP_VERTICAL;
  m.dmDefaultSource = DMBIN_USER + 1;
  m.dmColor = DMCOLOR_MONOCHROME;
  m.dmPrintQuality = DMRES_HIGH;
  m.dmPaperSize = DMPAPER_A4;
  EXPECT_EQ(CupsOptions(m), (Options{{"media", "iso_a4_210x297mm"},
                                     {"media-source", "tray-2"},
                                     {"sides", "two-sided-long-edge"},
                                     {"orientation-requested", "4"},
                                     {"print-color-mode", "monochrome"},
                                     {"print-quality", "5"}}));
}

TEST(JobPaper, DeviceModeSizeElsePrinterDefault) {
  PrinterCapabilities caps;
  caps.defaultPaper = {"iso_a4_210x297mm", 21000, 29700, 100, 200, 300, 400};
  caps.papers = {caps.defaultPaper, {"na_letter_8.5x11in", 21590, 27940, 1, 2, 3, 4}};
  DeviceMode m;
  EXPECT_EQ(JobPaper(caps, m).name, "iso_a4_210x297mm");
  m.dmFields = DM_PAPERSIZE;
  m.dmPaperSize = DMPAPER_LETTER;
  EXPECT_EQ(JobPaper(caps, m).width, 21590);
  m.dmPaperSize = 0;
  m.media = "unknown_paper";  // not the printer's: its default
  EXPECT_EQ(JobPaper(caps, m).name, "iso_a4_210x297mm");
  m.dmPaperSize = DMPAPER_USER;
  m.dmPaperWidth = 1000;
  m.dmPaperLength = 1500;
  const Paper user = JobPaper(caps, m);
  EXPECT_EQ(user.width, 10000);
  EXPECT_EQ(user.length, 15000);
  m.dmPaperSize = DMPAPER_A4;
  m.dmFields |= DM_ORIENTATION;
  m.dmOrientation = DMORIENT_LANDSCAPE;
  const Paper wide = JobPaper(caps, m);
  EXPECT_EQ(wide.width, 29700);
  EXPECT_EQ(wide.length, 21000);
  EXPECT_EQ(wide.left + wide.right, 200 + 400);
}

// No CUPS server at all (its socket does not exist) and no file printer.
TEST(NoPrinter, EmptyListNoContextAndAnError) {
  unsetenv("QUIRELLE_PRINT_TO_DIR");
  const std::string socket = (testsupport::MakeTempDir("nocups") / "cups.sock").string();
  setenv("CUPS_SERVER", socket.c_str(), 1);
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(DefaultPrinter(), u"");
  EXPECT_FALSE(PrinterCaps(u"Q").has_value());
  EXPECT_FALSE(SelectPrinter(-1));
  EXPECT_FALSE(SelectPrinter(0));
  EXPECT_FALSE(SelectPrinter(u"Q"));
  EXPECT_EQ(CreatePrinterDC(), nullptr);
  try {
    PrintJob job(u"", DeviceMode{}, u"t");
    ADD_FAILURE() << "a job without a printer";
  } catch (const PrintError& e) {
    EXPECT_EQ(e.Message(), u"No printer is available");
  }
  EXPECT_THROW(PrintJob(u"Q", DeviceMode{}, u"t"), PrintError);
  unsetenv("CUPS_SERVER");
}

}  // namespace
