// The print page in the real window: the file is chosen on the output-file
// page, the controls are set and "Print" is clicked. Jobs go to the file
// printer (a folder of job-<n>.pdf files) unless a test says otherwise; page
// k of the fixture shows a black square at x = 40 k points, which tells
// each job page's source page in pdftoppm's picture of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/output_file_chooser.h"
#include "app/pdf_viewer.h"
#include "app/print_page.h"
#include "pdf/components/pdf_document.h"
#include "platform/print/printers.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/platform/print/print_tools.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;
using testsupport::RunProgram;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

constexpr int kPageWidth = 200;  // points; the pages are portrait, so never turned

// n pages of 200 x 300 points, page k with a 20-point black square at x = 40 k.
std::string SquarePages(int n) {
  std::string kids;
  for (int k = 0; k < n; ++k) kids += std::to_string(3 + 2 * k) + " 0 R ";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>"};
  for (int k = 1; k <= n; ++k) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " +
                      std::to_string(4 + 2 * (k - 1)) + " 0 R >>");
    objects.push_back(pagefixture::Stream("", "0 g " + std::to_string(40 * k) + " 140 20 20 re f"));
  }
  return pagefixture::MakePdf(objects);
}

int PdfPages(const fs::path& pdf) {
  const std::string out = RunProgram({"pdfinfo", pdf.string()}, 60).out;
  const size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// A job page as its picture shows it: the source page and the square's width
// in points (0 and 0 without a square).
struct JobPage {
  int page = 0;
  int squarePoints = 0;
  bool operator==(const JobPage&) const = default;
};

void PrintTo(const JobPage& p, std::ostream* os) { *os << "{" << p.page << ", " << p.squarePoints << "}"; }

// The pages of one job, read at 36 dpi (2 points a pixel). The page is
// centred on the paper, so at its own size the square's left edge lies
// (paper - 200) / 2 + 40 k points from the paper's left.
std::vector<JobPage> ReadJob(const fs::path& job) {
  std::vector<JobPage> pages;
  const int count = PdfPages(job);
  for (int p = 1; p <= count; ++p) {
    const printtest::Raster r = printtest::Render(job, p, 36);
    int left = r.width, right = -1;
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        if (!printtest::Dark(r.At(x, y))) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    JobPage page;
    if (right >= left) {
      const double paper = r.width * 2.0;
      page.page = static_cast<int>(std::lround((left * 2.0 - (paper - kPageWidth) / 2) / 40));
      page.squarePoints = (right - left + 1) * 2;
    }
    pages.push_back(page);
  }
  return pages;
}

// The job files of the file printer's folder in the order they were written.
std::vector<fs::path> Jobs(const fs::path& dir) {
  std::map<int, fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("job-", 0) == 0) jobs[std::atoi(name.c_str() + 4)] = entry.path();
  }
  std::vector<fs::path> list;
  for (const auto& [number, path] : jobs) list.push_back(path);
  return list;
}

class PrintPageTest : public testing::Test {
 protected:
  void SetUp() override {
    apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    files_ = testsupport::MakeTempDir("files");
    jobs_ = testsupport::MakeTempDir("jobs");
    setenv("QUIRELLE_PRINT_TO_DIR", jobs_.c_str(), 1);
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    three_ = Source("three.pdf", SquarePages(3));
  }
  void TearDown() override {
    unsetenv("QUIRELLE_PRINT_TO_DIR");
    unsetenv("QUIRELLE_FILE_PRINTERS");
    for (const auto& [path, bytes] : sources_) EXPECT_EQ(testsupport::ReadFile(path), bytes) << path;
  }

  // The window on the print page.
  std::unique_ptr<app::TForm2> Start() {
    auto w = std::make_unique<app::TForm2>(config_, U16(programFolder_), prompts_, shell_);
    EXPECT_FALSE(w->StartAborted());
    w->show();
    w->SelectNavigation(app::TForm2::NavPrint);
    return w;
  }

  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = files_ / name;
    testsupport::WriteFile(path, bytes);
    sources_[path] = bytes;
    return path;
  }

  static void Choose(app::TForm2& w, const fs::path& file) {
    w.Guarded([&] { w.ChooseOutputFile(U16(file)); });
  }
  static void SetPages(const app::PrintControls& c, int choice, const char* text = nullptr) {
    c.pageChoice->setCurrentIndex(choice);
    if (text != nullptr) c.pages->setText(QString::fromUtf8(text));
  }
  std::vector<JobPage> AllJobPages() const {
    std::vector<JobPage> pages;
    for (const fs::path& job : Jobs(jobs_)) {
      const std::vector<JobPage> some = ReadJob(job);
      pages.insert(pages.end(), some.begin(), some.end());
    }
    return pages;
  }

  fs::path programFolder_, files_, jobs_, three_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
  std::map<fs::path, std::string> sources_;
};

TEST_F(PrintPageTest, ControlsWaitForAFileAndTheLabelsFollowTheLanguage) {
  testsupport::WriteFile(programFolder_ / "transl.dt",
                         "2\nEnglish\nDeutsch\nen\nde\nPrinter:\nDrucker:\nAll\nAlle\nFit to print area\nDruckbereich\n");
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  EXPECT_EQ(c.printerLabel->text(),
            "You can print any PDF document from this page.\n\nChoose PDF from the combo. It contains a list of "
            "processed files.\n\nIf you want to load the different PDF, please click at combo, then select the "
            "integrated button \"Load PDF from another directory...\".");
  EXPECT_TRUE(w->PrintPage()->isVisible());
  EXPECT_FALSE(c.group->isVisible());
  EXPECT_EQ(c.printerName->text(), "File");
  EXPECT_EQ(c.copies->value(), 1);
  EXPECT_EQ(c.copies->minimum(), 1);
  EXPECT_EQ(c.example->text(), "Example: 1, 3, 6-9");
  EXPECT_EQ(c.setup->text(), "Setup...");
  EXPECT_EQ(c.print->text(), "Print");

  Choose(*w, three_);
  EXPECT_TRUE(c.group->isVisible());
  EXPECT_EQ(c.pages->text(), "1-3");
  EXPECT_FALSE(c.pages->isEnabled());

  // A language chosen later makes the help label the printer's caption; the
  // combos keep their choice.
  c.fit->setCurrentIndex(app::FitToPrintArea);
  w->LanguageCombo()->setCurrentIndex(1);
  emit w->LanguageCombo()->activated(1);
  EXPECT_EQ(c.printerLabel->text(), "Drucker:");
  EXPECT_EQ(c.fit->currentIndex(), app::FitToPrintArea);
  EXPECT_EQ(c.fit->currentText(), "Druckbereich");
  EXPECT_EQ(c.pageChoice->itemText(0), "Alle");
  EXPECT_EQ(c.pageChoice->itemText(2), "Custom Range");

  // Leaving Print for Sources unloads the document and hides the controls.
  w->SelectNavigation(app::TForm2::NavSources);
  EXPECT_FALSE(w->gtPDFDocument3().IsLoaded());
  EXPECT_EQ(w->OutputChooser()->Caption(), "Please choose the PDF File");
  w->SelectNavigation(app::TForm2::NavPrint);
  EXPECT_FALSE(c.group->isVisible());
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(PrintPageTest, PageChoiceFollowsTheViewer) {
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  // Without a document the choice changes nothing.
  SetPages(c, app::PrintCurrentView);
  EXPECT_EQ(c.pages->text(), "");
  Choose(*w, three_);
  EXPECT_EQ(c.pages->text(), "1");  // a new document starts on its first page

  w->gtPDFViewer2()->SetCurrentPage(3);
  EXPECT_EQ(c.pages->text(), "3");
  EXPECT_FALSE(c.pages->isEnabled());
  SetPages(c, app::PrintAllPages);
  EXPECT_EQ(c.pages->text(), "1-3");
  EXPECT_FALSE(c.pages->isEnabled());

  SetPages(c, app::PrintCustomRange, "2, 3");
  EXPECT_TRUE(c.pages->isEnabled());
  w->gtPDFViewer2()->SetCurrentPage(1);
  EXPECT_EQ(c.pages->text(), "2, 3");
  EXPECT_TRUE(c.pages->isEnabled());
  // Choosing a file again starts the range from all its pages.
  Choose(*w, three_);
  EXPECT_EQ(c.pages->text(), "1-3");
}

TEST_F(PrintPageTest, CopiesRangeAndFitReachTheJobs) {
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  Choose(*w, three_);
  SetPages(c, app::PrintCustomRange, "1-2");
  c.copies->setValue(2);
  c.print->click();
  EXPECT_TRUE(prompts_.shown.empty());
  // Collated: the range once, then again; "Fit to paper" keeps the page's size.
  EXPECT_EQ(AllJobPages(), (std::vector<JobPage>{{1, 20}, {2, 20}, {1, 20}, {2, 20}}));
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->Printing());

  // "Fit to print area" enlarges the page to the printable area.
  for (const fs::path& job : Jobs(jobs_)) fs::remove(job);
  c.copies->setValue(1);
  c.fit->setCurrentIndex(app::FitToPrintArea);
  SetPages(c, app::PrintCurrentView);
  c.print->click();
  const std::vector<JobPage> fitted = AllJobPages();
  ASSERT_EQ(fitted.size(), 1u);
  EXPECT_GT(fitted[0].squarePoints, 40);
}

TEST_F(PrintPageTest, SetupWritesTheDeviceModeAndTheJobFollowsIt) {
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  Choose(*w, three_);
  const auto answer = [](QDialogButtonBox::StandardButton button) {
    QTimer::singleShot(0, [button] {
      auto* dialog = qobject_cast<app::PrinterSetupDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Printer()->currentText(), "File");
      dialog->Paper()->setCurrentIndex(dialog->Paper()->findText("na_letter_8.5x11in"));
      dialog->Bin()->setCurrentIndex(1);
      dialog->Duplex()->setCurrentIndex(dialog->Duplex()->findData(print::DMDUP_VERTICAL));
      dialog->Orientation()->setCurrentIndex(dialog->Orientation()->findData(print::DMORIENT_LANDSCAPE));
      dialog->Color()->setCurrentIndex(dialog->Color()->findData(print::DMCOLOR_MONOCHROME));
      dialog->Buttons()->button(button)->click();
    });
  };
  // Cancel selects and writes nothing.
  answer(QDialogButtonBox::Cancel);
  c.setup->click();
  EXPECT_EQ(print::PrinterDeviceMode(), nullptr);

  answer(QDialogButtonBox::Ok);
  c.setup->click();
  const print::DeviceMode* mode = print::PrinterDeviceMode();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->media, "na_letter_8.5x11in");
  EXPECT_EQ(mode->dmPaperSize, print::DMPAPER_LETTER);
  EXPECT_EQ(mode->dmDefaultSource, print::DMBIN_USER + 1);
  EXPECT_EQ(mode->dmDuplex, print::DMDUP_VERTICAL);
  EXPECT_EQ(mode->dmOrientation, print::DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->dmColor, print::DMCOLOR_MONOCHROME);
  EXPECT_EQ(c.printerName->text(), "File");

  // The job is on landscape Letter paper.
  SetPages(c, app::PrintCustomRange, "2");
  c.print->click();
  EXPECT_TRUE(prompts_.shown.empty());
  const std::vector<fs::path> jobs = Jobs(jobs_);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string info = RunProgram({"pdfinfo", jobs[0].string()}, 60).out;
  EXPECT_NE(info.find("792 x 612 pts"), std::string::npos) << info;
}

TEST_F(PrintPageTest, BadInputIsShownAndNothingIsPrinted) {
  const fs::path damaged = Source("damaged.pdf", "%PDF-1.4\nnot a document");
  const fs::path locked = Source("locked.pdf", apptest::Encrypted(testsupport::MakeTempDir("lock"), SquarePages(1)));
  ASSERT_FALSE(sources_[locked].empty());
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();

  // A range the parser refuses.
  Choose(*w, three_);
  SetPages(c, app::PrintCustomRange, "1,x");
  c.print->click();
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{{"error", u"Invalid page range (x)"}}));
  EXPECT_TRUE(Jobs(jobs_).empty());

  // A damaged file is refused, and the document shown before is gone.
  prompts_.shown.clear();
  Choose(*w, damaged);
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].kind, "error");
  EXPECT_FALSE(c.group->isVisible());
  EXPECT_TRUE(w->ChosenOutputFile().empty());

  // An encrypted file asks for its password, naming the file; Cancel leaves
  // the page without a document.
  prompts_.shown.clear();
  prompts_.answers.push_back(apptest::Cancel{});
  Choose(*w, locked);
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{
                                {"password", u"Enter the password|The PDF file locked.pdf is encrypted. Please enter the password:"}}));
  EXPECT_FALSE(w->gtPDFDocument3().IsLoaded());
  EXPECT_FALSE(c.group->isVisible());
  EXPECT_TRUE(Jobs(jobs_).empty());
}

TEST_F(PrintPageTest, WithoutAPrinterTheLabelIsEmptyAndPrintSaysSo) {
  unsetenv("QUIRELLE_PRINT_TO_DIR");
  const std::string previous = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
  setenv("CUPS_SERVER", (testsupport::MakeTempDir("nocups") / "nobody.sock").c_str(), 1);
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  EXPECT_EQ(c.printerName->text(), "");
  Choose(*w, three_);
  c.print->click();
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{{"error", u"No printer is available"}}));
  EXPECT_TRUE(w->isEnabled());
  // Setup lists nothing and cannot be confirmed.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<app::PrinterSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Printer()->count(), 0);
    EXPECT_FALSE(dialog->Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    dialog->reject();
  });
  c.setup->click();
  EXPECT_EQ(c.printerName->text(), "");
  if (previous.empty()) {
    unsetenv("CUPS_SERVER");
  } else {
    setenv("CUPS_SERVER", previous.c_str(), 1);
  }
}

// Printers listed with none marked default: the first one is shown, set up
// and printed on.
TEST_F(PrintPageTest, WithoutADefaultPrinterTheFirstOneIsUsed) {
  setenv("QUIRELLE_FILE_PRINTERS", "Alpha,Beta", 1);
  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  EXPECT_EQ(c.printerName->text(), "Alpha");
  Choose(*w, three_);
  c.print->click();
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(print::SelectedPrinter(), u"Alpha");
  const std::vector<fs::path> jobs = Jobs(jobs_);
  ASSERT_EQ(jobs.size(), 1u);
  // A document without a title of its own gives the job the program's name.
  const std::string info = RunProgram({"timeout", "20", "pdfinfo", jobs[0].string()}, 60).out;
  EXPECT_NE(info.find("Title:           Quirelle - " + three_.string() + "\n"), std::string::npos) << info;
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<app::PrinterSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Printer()->currentText(), "Alpha");
    dialog->reject();
  });
  c.setup->click();
  EXPECT_EQ(c.printerName->text(), "Alpha");
}

// Through a private CUPS daemon whose PDF queue writes into a file.
TEST_F(PrintPageTest, PrintsThroughACupsQueue) {
  if (!testsupport::PrivateCups::Installed()) GTEST_SKIP() << "cupsd is not installed";
  unsetenv("QUIRELLE_PRINT_TO_DIR");
  testsupport::PrivateCups cups;
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const fs::path output = cups.Root() / "out" / "job.pdf";
  ASSERT_TRUE(cups.AddPdfQueue("Q", output)) << cups.Log();

  auto w = Start();
  const app::PrintControls& c = w->PrintPageControls();
  EXPECT_EQ(c.printerName->text(), "Q");
  Choose(*w, three_);
  SetPages(c, app::PrintCustomRange, "1-2");
  c.print->click();
  EXPECT_TRUE(prompts_.shown.empty());

  // The queue writes the file when its filters are done.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    if (fs::file_size(output, ec) > 0 && RunProgram({"lpstat", "-o", "Q"}, 10).out.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(fs::exists(output)) << cups.Log();
  EXPECT_EQ(PdfPages(output), 2);
  EXPECT_EQ(RunProgram({"qpdf", "--check", output.string()}, 60).code, 0);
}

}  // namespace
