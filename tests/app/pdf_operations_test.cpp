// The PDF operations of the modification page, run in the real window: the
// file is chosen on the output-file page, the page's controls are set and
// its button clicked. pdfinfo, pdftotext, pdfimages, qpdf and pdfsig judge
// the files; every source must come out of a run byte for byte unchanged.
// Also the PDF preview and the password prompts of the three documents.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/pdf_dates.h"
#include "app/pdf_operations.h"
#include "app/pdf_viewer.h"
#include "docs/readers/document_classes.h"
#include "pdf/components/pdf_document.h"
#include "platform/graphics/bitmap.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/pdf/interactive/signer_pki.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/pagediff.h"
#include "tests/support/render_harness.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;
using testsupport::RunProgram;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// n pages of 200 x 100 points (or the media box given), page k showing "Page k" in Helvetica; a
// non-zero rotations[k - 1] becomes the page's /Rotate. extra goes into the
// trailer-named catalog's document (an /Info object is added for it).
std::string Pages(int n, const std::vector<int>& rotations = {}, const std::string& info = "",
                  const std::string& mediaBox = "0 0 200 100") {
  std::string kids;
  for (int k = 0; k < n; ++k) kids += std::to_string(4 + 2 * k) + " 0 R ";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (int k = 1; k <= n; ++k) {
    const int rotate = k <= static_cast<int>(rotations.size()) ? rotations[k - 1] : 0;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Contents " +
                      std::to_string(5 + 2 * (k - 1)) + " 0 R /Resources << /Font << /F1 3 0 R >> >>" +
                      (rotate ? " /Rotate " + std::to_string(rotate) : "") + " >>");
    objects.push_back(pagefixture::Stream("", "BT /F1 14 Tf 20 40 Td (Page " + std::to_string(k) + ") Tj ET"));
  }
  std::string pdf = pagefixture::MakePdf(objects);
  if (!info.empty()) {
    // An /Info dictionary appended as an update of its own.
    const size_t startxref = pdf.rfind("startxref\n") + 10;
    const std::string previous = pdf.substr(startxref, pdf.find('\n', startxref) - startxref);
    const int number = static_cast<int>(objects.size()) + 1;
    const size_t at = pdf.size();
    pdf += std::to_string(number) + " 0 obj\n" + info + "\nendobj\n";
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    const size_t xref = pdf.size();
    pdf += "xref\n" + std::to_string(number) + " 1\n" + entry + "trailer\n<< /Size " + std::to_string(number + 1) +
           " /Root 1 0 R /Info " + std::to_string(number) + " 0 R /Prev " + previous + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  }
  return pdf;
}

std::string Tool(const std::vector<std::string>& argv) { return RunProgram(argv, 60, testsupport::Stderr::Merge).out; }

// Each page's value of a "Page N <what>:" line of pdfinfo.
std::vector<std::string> PdfinfoPages(const fs::path& pdf, const std::string& what, int pages,
                                      const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"pdfinfo", "-f", "1", "-l", std::to_string(pages)};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(pdf.string());
  const QString out = QString::fromStdString(Tool(argv));
  std::vector<std::string> values;
  const QRegularExpression line("Page +[0-9]+ " + QString::fromStdString(what) + ": +([^\n]*)");
  for (auto it = line.globalMatch(out); it.hasNext();) values.push_back(it.next().captured(1).simplified().toStdString());
  return values;
}

int PageCount(const fs::path& pdf) {
  const QRegularExpression pages("Pages: +([0-9]+)");
  const auto m = pages.match(QString::fromStdString(Tool({"pdfinfo", pdf.string()})));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of each page, as pdftotext cuts it at form feeds.
std::vector<std::string> PageTexts(const fs::path& pdf) {
  const std::string text = Tool({"pdftotext", "-layout", pdf.string(), "-"});
  std::vector<std::string> pages;
  size_t at = 0;
  for (size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) {
    pages.push_back(QString::fromStdString(text.substr(at, ff - at)).simplified().toStdString());
  }
  return pages;
}

const QColor kRed(0xFF, 0, 0);

class PdfOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.ModificationPageMode = true;
    config_.SourceFileFilter += u"*.pdf;";
    app::SetPauseTimeScale(0);
  }

  void TearDown() override {
    for (const auto& [path, bytes] : sources_) EXPECT_EQ(testsupport::ReadFile(path), bytes) << path;
  }

  std::unique_ptr<app::TForm2> Start() {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    if (w->OverwriteAsk()) w->OverwriteCheck()->click();
    w->SelectNavigation(app::TForm2::NavOperations);
    return w;
  }

  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = files_ / name;
    testsupport::WriteFile(path, bytes);
    sources_[path] = bytes;
    return path;
  }

  static void ShowPage(app::TForm2& w, int tag) {
    QComboBox* combo = w.ModificationCombo();
    const int index = combo->findData(tag);
    ASSERT_GE(index, 0) << tag;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  // Chooses the file on the output-file page (which fills the metadata
  // fields from it) and clicks the page's button.
  static void Choose(app::TForm2& w, int tag, const fs::path& file) {
    ShowPage(w, tag);
    w.Guarded([&] { w.ChooseOutputFile(U16(file)); });
  }
  void RunOn(app::TForm2& w, int tag, const fs::path& file) {
    Choose(w, tag, file);
    w.Operations().Page(tag)->ActionButton()->click();
  }

  static QString Log(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText(); }
  static QColor ColorOf(const app::TForm2& w, const QString& text) {
    for (QTextBlock b = w.LogForm()->LogEdit()->document()->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(text)) return it.fragment().charFormat().foreground().color();
      }
    }
    return QColor();
  }
  static void Only(const app::PageRangeControls& range, const char16_t* text) {
    range.only->setChecked(true);
    range.text->setText(QString::fromStdU16String(text));
  }

  fs::path programFolder_, out_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
  std::map<fs::path, std::string> sources_;
};

TEST_F(PdfOperationsTest, RotateReplacesTheRotationOfTheRangePages) {
  const fs::path a = Source("a.pdf", Pages(3, {0, 90, 0}));
  auto w = Start();
  const struct {
    int angle;  // combo entry
    const char16_t* range;
    std::vector<std::string> rotations;
  } cases[] = {
      {0, u"1-2", {"90", "90", "0"}},     // page 2 was at 90 already and stays there
      {1, u" 3 ", {"0", "90", "180"}},    // blanks are dropped
      {2, nullptr, {"270", "270", "270"}},  // all pages
  };
  for (const auto& c : cases) {
    app::RotateControls& page = w->Operations().rotatePages;
    page.angle->setCurrentIndex(c.angle);
    if (c.range) {
      Only(page.range, c.range);
    } else {
      page.range.all->setChecked(true);
    }
    RunOn(*w, app::TagRotatePages, a);
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
    EXPECT_TRUE(Log(*w).contains("Loading file " + QString::fromStdString(a.string()) + "\n"));
    EXPECT_TRUE(Log(*w).contains(" - Processing file... Done.\n")) << Log(*w).toStdString();
    EXPECT_EQ(PdfinfoPages(out_ / "new_a.pdf", "rot", 3), c.rotations) << c.angle;
  }
  EXPECT_EQ(w->OutputFileList()->Count(), 0);  // not recorded for the Ghostscript pass
}

TEST_F(PdfOperationsTest, CropStoresTheBoxInThePageUnits) {
  const fs::path a = Source("a.pdf", Pages(3, {}, "", "0 0 300 300"));
  auto w = Start();
  const struct {
    int units;
    int x, y, width, height;
    std::string box;
  } cases[] = {
      {1, 10, 20, 100, 50, "10.00 20.00 110.00 70.00"},  // points; Y counts from the bottom
      {0, 96, 96, 96, 96, "72.00 72.00 144.00 144.00"},  // pixels at 96 per inch
      {2, 1, 0, 1, 1, "72.00 0.00 144.00 72.00"},        // inches
  };
  for (const auto& c : cases) {
    w->UnitsCombo()->setCurrentIndex(c.units);
    app::CropControls& page = w->Operations().cropPages;
    page.x->setValue(c.x);
    page.y->setValue(c.y);
    page.width->setValue(c.width);
    page.height->setValue(c.height);
    Only(page.range, u"1-2");
    RunOn(*w, app::TagCropPages, a);
    EXPECT_EQ(PdfinfoPages(out_ / "new_a.pdf", "CropBox", 3, {"-box"}),
              (std::vector<std::string>{c.box, c.box, "0.00 0.00 300.00 300.00"}))
        << c.units;
  }
}

TEST_F(PdfOperationsTest, ExtractPagesWritesAFilePerPageOrOneMergedFile) {
  const fs::path a = Source("a.pdf", Pages(3));
  auto w = Start();
  app::ExtractPagesControls& page = w->Operations().extractPages;
  RunOn(*w, app::TagExtractPages, a);
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
  std::vector<std::u16string> recorded;
  for (int i = 0; i < w->OutputFileList()->Count(); ++i) recorded.push_back((*w->OutputFileList())[i]);
  EXPECT_EQ(recorded, (std::vector<std::u16string>{u"new_a_1.pdf", u"new_a_2.pdf", u"new_a_3.pdf"}));
  for (int p = 1; p <= 3; ++p) {
    const fs::path one = out_ / ("new_a_" + std::to_string(p) + ".pdf");
    EXPECT_EQ(PageTexts(one), std::vector<std::string>{"Page " + std::to_string(p)}) << one;
  }
  EXPECT_FALSE(fs::exists(out_ / "new_a.pdf"));
  // A new file names the program by its product title and version.
  const std::string info = Tool({"timeout", "20", "pdfinfo", (out_ / "new_a_1.pdf").string()});
  EXPECT_NE(info.find("Producer:        Quirelle 4.4\n"), std::string::npos) << info;

  Only(page.range, u"2-3");
  page.mergeIntoOne->setChecked(true);
  RunOn(*w, app::TagExtractPages, a);
  EXPECT_EQ(PageTexts(out_ / "new_a.pdf"), (std::vector<std::string>{"Page 2", "Page 3"}));
  EXPECT_EQ(w->OutputFileList()->Count(), 1);

  // Without merging, the range picks the pages written one by one.
  fs::remove(out_ / "new_a_1.pdf");
  fs::remove(out_ / "new_a_2.pdf");
  page.mergeIntoOne->setChecked(false);
  Only(page.range, u"2");
  RunOn(*w, app::TagExtractPages, a);
  EXPECT_FALSE(fs::exists(out_ / "new_a_1.pdf"));
  EXPECT_EQ(PageTexts(out_ / "new_a_2.pdf"), std::vector<std::string>{"Page 2"});
}

// A range of blanks the page's text keeps (a pasted tab) takes no page: no
// file of no pages, nor a run that writes nothing and calls it success.
TEST_F(PdfOperationsTest, ExtractPagesRefusesARangeThatTakesNoPage) {
  const fs::path a = Source("a.pdf", Pages(3));
  auto w = Start();
  app::ExtractPagesControls& page = w->Operations().extractPages;
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "one file per page");
    Only(page.range, u"\t");
    page.mergeIntoOne->setChecked(merged);
    RunOn(*w, app::TagExtractPages, a);
    const QString line = "Error: cannot process. Invalid page range ()";
    EXPECT_TRUE(Log(*w).contains(line)) << Log(*w).toStdString();
    EXPECT_EQ(ColorOf(*w, line), kRed);
    EXPECT_TRUE(Log(*w).endsWith("Process finished with errors.")) << Log(*w).toStdString();
    EXPECT_EQ(w->OutputFileList()->Count(), 0);
    EXPECT_TRUE(fs::is_empty(out_)) << fs::directory_iterator(out_)->path();
  }
}

TEST_F(PdfOperationsTest, RemovePagesReadsLastAsThePageCount) {
  const fs::path a = Source("a.pdf", Pages(5));
  auto w = Start();
  w->Operations().removePages.pages->setText("1, LaSt");
  RunOn(*w, app::TagRemovePages, a);
  EXPECT_EQ(PageTexts(out_ / "new_a.pdf"), (std::vector<std::string>{"Page 2", "Page 3", "Page 4"}));
}

// The range parser reads an empty text as every page; removing pages, that
// would write a file without any. Neither an empty text nor a range that
// covers every page writes anything.
TEST_F(PdfOperationsTest, RemovePagesNeverWritesADocumentWithoutPages) {
  const fs::path a = Source("a.pdf", Pages(5));
  auto w = Start();
  const struct {
    const char* typed;
    QString line;
  } cases[] = {
      {"", "Error: cannot process. Invalid page range ()"},
      {"   ", "Error: cannot process. Invalid page range ()"},
      {"\t", "Error: cannot process. Invalid page range ()"},
      {"1-last", "Error: cannot process. Invalid page range (1-5)"},
      {"5, 1-4, 2", "Error: cannot process. Invalid page range (5,1-4,2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    w->Operations().removePages.pages->setText(c.typed);
    RunOn(*w, app::TagRemovePages, a);
    const QString log = Log(*w);
    EXPECT_TRUE(log.contains(c.line)) << log.toStdString();
    EXPECT_EQ(ColorOf(*w, c.line), kRed);
    EXPECT_TRUE(log.endsWith("Process finished with errors.")) << log.toStdString();
    EXPECT_FALSE(fs::exists(out_ / "new_a.pdf"));
  }
  // Every page but one is removed as asked.
  w->Operations().removePages.pages->setText("2-last");
  RunOn(*w, app::TagRemovePages, a);
  EXPECT_EQ(PageTexts(out_ / "new_a.pdf"), std::vector<std::string>{"Page 1"});
}

TEST_F(PdfOperationsTest, WatermarksLandOnTheRangePagesOnly) {
  const fs::path a = Source("a.pdf", Pages(3));
  auto w = Start();
  app::WatermarkControls& page = w->Operations().watermark;
  page.text->setText("  Confidential  ");
  page.pages->setText("2, 3");
  page.position->setCurrentIndex(5);  // Center
  RunOn(*w, app::TagWatermark, a);
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
  const std::vector<std::string> texts = PageTexts(out_ / "new_a.pdf");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].find("Confidential"), std::string::npos);
  EXPECT_NE(texts[1].find("Confidential"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("Confidential"), std::string::npos) << texts[2];

  const fs::path picture = files_ / "mark.bmp";
  graphics::Bitmap red(16, 8, graphics::pf24bit);
  red.Fill(0x0000FF);
  red.SaveToFile(picture.string());
  page.type->setCurrentIndex(1);
  page.text->setText(QString::fromStdString(picture.string()));
  page.width->setValue(16);
  page.height->setValue(8);
  page.pages->setText("2");
  RunOn(*w, app::TagWatermark, a);
  const QString images = QString::fromStdString(Tool({"pdfimages", "-list", (out_ / "new_a.pdf").string()}));
  const QRegularExpression row("\n +([0-9]+) +[0-9]+ +image +16 +8 ");
  std::vector<int> onPages;
  for (auto it = row.globalMatch(images); it.hasNext();) onPages.push_back(it.next().captured(1).toInt());
  EXPECT_EQ(onPages, std::vector<int>{2}) << images.toStdString();
}

TEST_F(PdfOperationsTest, EncryptAndMetadataReachTheFile) {
  const fs::path a = Source("a.pdf", Pages(1));
  auto w = Start();
  app::EncryptControls& encrypt = w->Operations().encrypt;
  EXPECT_EQ(encrypt.ownerPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(encrypt.userPassword->echoMode(), QLineEdit::Password);
  encrypt.ownerPassword->setText("owner");
  encrypt.userPassword->setText("user");
  encrypt.permissions->item(2)->setCheckState(Qt::Checked);  // "Copy" only
  RunOn(*w, app::TagEncrypt, a);
  const std::string shown = Tool({"qpdf", "--show-encryption", "--password=user", (out_ / "new_a.pdf").string()});
  EXPECT_NE(shown.find("R = 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = -3888"), std::string::npos) << shown;

  Choose(*w, app::TagChangeMetadata, a);
  app::MetadataControls& m = w->Operations().metadata;
  m.title->setText("The title");
  m.author->setText("An author");
  m.subject->setText("A subject");
  m.keywords->setText("one, two");
  m.creator->setText("A creator");
  m.created->setText("D:20240102030405");
  w->Operations().Page(app::TagChangeMetadata)->ActionButton()->click();
  const std::string infoOut = Tool({"pdfinfo", "-rawdates", (out_ / "new_a.pdf").string()});
  for (const char* line : {"Title:           The title", "Author:          An author", "Subject:         A subject",
                           "Keywords:        one, two", "Creator:         A creator",
                           "CreationDate:    D:20240102030405"}) {
    EXPECT_NE(infoOut.find(line), std::string::npos) << line << "\n" << infoOut;
  }
}

// "+HH'mm'" of the local zone on that day.
std::string LocalZone(QDate date) {
  const int offset = QDateTime(date, QTime(0, 0)).offsetFromUtc();
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                std::abs(offset) % 3600 / 60);
  return zone;
}

TEST(MetadataDates, TypedDatesBecomePdfDatesWithTheirZone) {
  const QLocale locale = QLocale::system();  // the tests' locale, German where it is installed
  const QString shortDate = locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat);
  const QString shortDateTime = locale.toString(QDateTime(QDate(2024, 1, 2), QTime(13, 45)), QLocale::ShortFormat);
  const std::string local = LocalZone(QDate(2024, 1, 2));
  const struct {
    QString typed;
    std::optional<std::string> pdf;  // nothing: refused
  } cases[] = {
      {"2024-01-02", "D:20240102000000" + local},
      {" 2024-01-02T13:45 ", "D:20240102134500" + local},
      {"2024-01-02 13:45:10+05:30", "D:20240102134510+05'30'"},
      {"2024-01-02T13:45:10.250-08:00", "D:20240102134510-08'00'"},
      {"2024-01-02T13:45:10Z", "D:20240102134510+00'00'"},
      {shortDate, "D:20240102000000" + local},
      {shortDateTime, "D:20240102134500" + local},
      {"D:20240102134510-0800", "D:20240102134510-08'00'"},
      {"D:2024", "D:20240101000000" + LocalZone(QDate(2024, 1, 1))},
      {"", ""},
      {"   ", ""},
      {"2024-13-02", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2024-01-02 25:00", std::nullopt},
      {"D:20240002", std::nullopt},
      {"2024-01-02T00:00+99:00", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::u16string> pdf = app::PdfDateFromTyped(c.typed, locale);
    ASSERT_EQ(pdf.has_value(), c.pdf.has_value()) << c.typed.toStdString();
    if (pdf) {
      EXPECT_EQ(rtl::ToUtf8(*pdf), *c.pdf) << c.typed.toStdString();
    }
  }
  // A stored date shows as a text that reads back to the same date.
  for (const std::u16string stored : {u"D:20210304050607-08'00'", u"D:20210304050607Z", u"D:19991231235959"}) {
    const QString shown = app::TypedFromPdfDate(stored);
    const std::optional<std::u16string> again = app::PdfDateFromTyped(shown, locale);
    ASSERT_TRUE(again.has_value()) << shown.toStdString();
    EXPECT_EQ(again->substr(0, 16), stored.substr(0, 16)) << shown.toStdString();
  }
  EXPECT_EQ(app::TypedFromPdfDate(u"D:20210304050607-08'00'"), "2021-03-04 05:06:07-08:00");
  EXPECT_EQ(app::TypedFromPdfDate(u"not a date"), "not a date");
}

// The fields show the chosen file's information; dates typed the way people
// write them reach the file as PDF dates, and a blank date leaves its key out.
TEST_F(PdfOperationsTest, ProtectRebuildsThePagesAsPicturesUnderEncryption) {
  readers::RegisterDocumentClasses();
  config_.ModificationOperationSet |= 1u << (app::TagProtect - 1);
  const fs::path a = Source("a.pdf", Pages(2));
  auto w = Start();
  RunOn(*w, app::TagProtect, a);
  const fs::path out = out_ / "new_a.pdf";
  ASSERT_TRUE(fs::exists(out)) << Log(*w).toStdString();
  EXPECT_FALSE(fs::exists(out_ / "quirelle_tmp"));
  // Opens without a password; 128-bit, no permission at all.
  EXPECT_EQ(RunProgram({"pdfinfo", out.string()}, 60).code, 0);
  const std::string shown = Tool({"qpdf", "--show-encryption", out.string()});
  EXPECT_NE(shown.find("R = 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = -3904"), std::string::npos) << shown;
  EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
  // Only pictures: no font, one image on each page.
  const std::string fonts = Tool({"pdffonts", out.string()});
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 2) << fonts;
  const std::string images = Tool({"pdfimages", "-list", out.string()});
  std::vector<int> imagePages;
  std::istringstream rows(images);
  for (std::string row; std::getline(rows, row);) {
    if (row.find(" image ") != std::string::npos) imagePages.push_back(std::stoi(row));
  }
  EXPECT_EQ(imagePages, (std::vector<int>{1, 2})) << images;

  // A conversion that cannot write its file: a red line, no output, and the
  // folder still goes.
  fs::remove(out);
  fs::create_directories(out_ / "quirelle_tmp" / "out.pdf");
  w->LogForm()->LogEdit()->clear();
  RunOn(*w, app::TagProtect, a);
  EXPECT_TRUE(Log(*w).contains("Error: cannot process.")) << Log(*w).toStdString();
  EXPECT_FALSE(Log(*w).contains("Done.")) << Log(*w).toStdString();
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out_ / "quirelle_tmp"));
}

TEST_F(PdfOperationsTest, MetadataDatesReachTheFileAsPdfDates) {
  const fs::path a = Source("a.pdf", Pages(1, {}, "<< /Title (Old title) /CreationDate (D:20210304050607-08'00') "
                                                  "/ModDate (D:20220101000000Z) >>"));
  auto w = Start();
  Choose(*w, app::TagChangeMetadata, a);
  app::MetadataControls& m = w->Operations().metadata;
  EXPECT_EQ(m.title->text(), "Old title");
  EXPECT_EQ(m.author->text(), "");
  EXPECT_EQ(m.created->text(), "2021-03-04 05:06:07-08:00");
  EXPECT_EQ(m.modified->text(), "2022-01-01 00:00:00+00:00");
  // Unchanged, the dates stay the file's.
  w->Operations().Page(app::TagChangeMetadata)->ActionButton()->click();
  std::string info = Tool({"pdfinfo", "-rawdates", (out_ / "new_a.pdf").string()});
  EXPECT_NE(info.find("CreationDate:    D:20210304050607-08'00'"), std::string::npos) << info;
  EXPECT_NE(info.find("ModDate:         D:20220101000000+00'00'"), std::string::npos) << info;

  m.created->setText("2024-01-02");
  m.modified->setText("");
  w->Operations().Page(app::TagChangeMetadata)->ActionButton()->click();
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
  info = Tool({"pdfinfo", "-rawdates", (out_ / "new_a.pdf").string()});
  EXPECT_NE(info.find("CreationDate:    D:20240102000000" + LocalZone(QDate(2024, 1, 2))), std::string::npos) << info;
  EXPECT_EQ(info.find("ModDate:"), std::string::npos) << info;
  info = Tool({"pdfinfo", "-isodates", (out_ / "new_a.pdf").string()});
  EXPECT_NE(info.find("CreationDate:    2024-01-02T00:00:00"), std::string::npos) << info;

  // A date that cannot be read is refused, naming its field; nothing runs.
  fs::remove(out_ / "new_a.pdf");
  prompts_.shown.clear();
  m.modified->setText("2024-01-32");
  w->Operations().Page(app::TagChangeMetadata)->ActionButton()->click();
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{{"information", u"The date in the field \"Mod. date\" cannot be read. "
                                                                u"Type it as 2024-01-31 or 2024-01-31 13:45, or as "
                                                                u"your system writes short dates."}}));
  EXPECT_FALSE(fs::exists(out_ / "new_a.pdf"));
}

TEST_F(PdfOperationsTest, SignAddsADetachedSignatureWithTheTypedTexts) {
  const fs::path a = Source("a.pdf", Pages(2));
  auto w = Start();
  app::SignControls& page = w->Operations().sign;
  // The "..." beside the file chooses it through the prompts.
  prompts_.answers.push_back(std::vector<std::u16string>{U16(signerpki::Pki::Get().dir / "s.p12")});
  page.pfxChooser->click();
  EXPECT_EQ(prompts_.shown.back(), (Shown{"open", u"PFX Files|*.pfx;*.p12"}));
  page.password->setText("pw");
  page.name->setText("Jo Signer");
  page.reason->setText("Approval");
  page.location->setText("Z\u00FCrich \u0416");  // the last has no Windows-1252 byte
  RunOn(*w, app::TagSign, a);
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
  const fs::path signedFile = out_ / "new_a.pdf";
  const std::string sig = Tool({"pdfsig", "-nocert", signedFile.string()});
  EXPECT_NE(sig.find("Signature Type: adbe.pkcs7.detached"), std::string::npos) << sig;
  EXPECT_NE(sig.find("Hash Algorithm: SHA-256"), std::string::npos) << sig;
  EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
  const std::string json = Tool({"qpdf", "--json", signedFile.string()});
  EXPECT_NE(json.find("\"/Name\": \"u:Jo Signer\""), std::string::npos) << json.substr(0, 4000);
  EXPECT_NE(json.find("\"/Reason\": \"u:Approval\""), std::string::npos) << json.substr(0, 4000);
  const size_t location = json.find("\"/Location\"");
  EXPECT_NE(json.find("\"/Location\": \"u:Z\u00FCrich ?\""), std::string::npos)
      << (location == std::string::npos ? "none" : json.substr(location, 60));
}

// Locked with the user password "user", the owner password "owner".
using apptest::Encrypted;

// Each bad file runs before a good one of 7 pages, from the source list.
TEST_F(PdfOperationsTest, BadInputGivesRedLinesAndTheRunGoesOn) {
  config_.ModificationPageMode = false;
  const std::string encrypted = Encrypted(testsupport::MakeTempDir("lock"), Pages(1));
  ASSERT_FALSE(encrypted.empty());
  const fs::path good = Source("good.pdf", Pages(7));
  const struct {
    std::string name, bytes;
    const char16_t* range;
    std::vector<apptest::Answer> answers;
    QString line;
    int lines;  // the good file fails too on a range it cannot have
  } cases[] = {
      {"r.pdf", Pages(5), u"1,x", {}, "Error: cannot process. Invalid page range (x)", 2},
      {"n.pdf", Pages(5), u"7", {}, "Error: cannot process. Invalid page number (7)", 1},
      {"d.pdf", "%PDF-1.4\nnot a document", nullptr, {}, "Error: cannot load.", 1},
      {"e.pdf", encrypted, nullptr, {std::u16string(u"wrong"), apptest::Cancel{}}, "Error: cannot load.", 1},
      {"gone.pdf", "", nullptr, {}, "File does not exist. Skipping.", 1},  // removed after it was added
  };
  for (const auto& c : cases) {
    const fs::path file = c.bytes.empty() ? files_ / c.name : Source(c.name, c.bytes);
    fs::remove(out_ / "new_good.pdf");
    prompts_.shown.clear();
    auto w = Start();
    w->HideOperationPages();
    w->Operations().Page(app::TagRotatePages)->show();
    if (c.range) Only(w->Operations().rotatePages.range, c.range);
    w->AddSourceFile(U16(file));
    w->AddSourceFile(U16(good));
    for (const auto& answer : c.answers) prompts_.answers.push_back(answer);
    w->btnConvertClick();
    const QString log = Log(*w);
    EXPECT_EQ(log.count(c.line), c.lines) << c.name << "\n" << log.toStdString();
    EXPECT_EQ(ColorOf(*w, c.line), kRed) << c.name;
    EXPECT_TRUE(log.endsWith("Process finished with errors.")) << c.name;
    EXPECT_FALSE(fs::exists(out_ / ("new_" + c.name))) << c.name;
    EXPECT_EQ(fs::exists(out_ / "new_good.pdf"), c.lines == 1) << c.name;
    EXPECT_TRUE(prompts_.answers.empty()) << c.name;
    const Shown asked{"password", u"Enter the password|The PDF file e.pdf is encrypted. Please enter the password:"};
    EXPECT_EQ(std::count(prompts_.shown.begin(), prompts_.shown.end(), asked),
              static_cast<long>(c.answers.size()))
        << c.name;
  }
}

// With the empty prefix the save name is the source itself; the document
// never writes over the file it reads.
TEST_F(PdfOperationsTest, SavingOverTheSourceIsRefusedAndTheSourceStays) {
  auto w = Start();
  const fs::path a = out_ / "a.pdf";
  testsupport::WriteFile(a, Pages(2));
  sources_[a] = Pages(2);
  w->PrefixCombo()->setCurrentIndex(w->PrefixCombo()->findText(""));
  ASSERT_EQ(w->OutputFilePrefix(), u"");
  RunOn(*w, app::TagRotatePages, a);
  const QString line = "Error: cannot process. Could not create file";
  EXPECT_TRUE(Log(*w).contains(line)) << Log(*w).toStdString();
  EXPECT_EQ(ColorOf(*w, line), kRed);
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors."));
}

TEST_F(PdfOperationsTest, PreviewShowsTheFirstPageAndTheDocumentInformation) {
  config_.ModificationPageMode = false;
  const fs::path a = Source("a.pdf", Pages(2, {}, "<< /Title (A title) /Author (Someone) /Keywords (k1 k2) "
                                                  "/Producer (Maker) /Creator (Tool) /CreationDate (D:2024) >>"));
  auto w = Start();
  w->SelectNavigation(app::TForm2::NavSources);
  w->AddSourceFile(U16(a));
  prompts_.shown.clear();
  w->PreviewSource(0);
  EXPECT_TRUE(prompts_.shown.empty());
  std::vector<QString> values;
  for (int row = 0; row < w->InfoGrid()->rowCount(); ++row) values.push_back(w->InfoGrid()->item(row, 1)->text());
  ASSERT_EQ(values.size(), 7u);
  EXPECT_FALSE(values[3].isEmpty());  // the creation date, as the document's information reads it
  values[3].clear();
  EXPECT_EQ(values, (std::vector<QString>{"Someone", "Maker", "Tool", "", "", "A title", "k1 k2"}));

  app::TgtPDFViewer* viewer = w->gtPDFViewer1();
  ASSERT_TRUE(viewer->Active());
  EXPECT_EQ(viewer->CurrentPage(), 1);
  ASSERT_FALSE(viewer->Image().isNull());
  // "Original size" is the screen's 96 dpi; page 1 matches mutool's.
  w->ZoomCombo()->setCurrentIndex(2);
  EXPECT_EQ(viewer->Dpi(), 96);
  const QImage shown = viewer->Image().convertToFormat(QImage::Format_RGB888);
  testsupport::Ppm ours;
  ours.width = shown.width();
  ours.height = shown.height();
  for (int y = 0; y < shown.height(); ++y) ours.rgb.append(reinterpret_cast<const char*>(shown.constScanLine(y)), shown.width() * 3);
  const testsupport::Ppm peer = testsupport::RenderPeerPage(a, 1, testsupport::Renderer::Mutool, 96);
  const testsupport::PageDiffResult diff = testsupport::PageDiff(ours, peer);
  ASSERT_TRUE(diff.comparable) << ours.width << "x" << ours.height << " vs " << peer.width << "x" << peer.height;
  EXPECT_GE(diff.S, 0.985);
  EXPECT_GE(diff.W, 0.90);
  viewer->SetCurrentPage(2);
  EXPECT_EQ(viewer->CurrentPage(), 2);

  // A PDF that cannot be read shows the failure; the list stays.
  w->AddSourceFile(U16(Source("bad.pdf", "%PDF-1.4\nnothing here")));
  prompts_.shown.clear();
  w->Guarded([&] { w->PreviewSource(1); });
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].kind, "error");
  EXPECT_FALSE(viewer->Active());
  EXPECT_EQ(w->SourceFiles().size(), 2u);
}

// A pdf.js file whose cross-reference offset points nowhere (qpdf: "xref not
// found"): the preview rebuilds the table as the operations do and shows the
// page mutool shows.
TEST_F(PdfOperationsTest, PreviewShowsADamagedFileAsItsPeersDo) {
  const fs::path damaged = testsupport::CorpusDir() / "pdf-pdfjs" / "issue10438_reduced.pdf";
  if (!fs::exists(damaged)) GTEST_SKIP() << "no corpus";
  config_.ModificationPageMode = false;
  auto w = Start();
  w->SelectNavigation(app::TForm2::NavSources);
  w->ZoomCombo()->setCurrentIndex(2);  // 96 dpi
  w->AddSourceFile(U16(damaged));
  prompts_.shown.clear();
  w->Guarded([&] { w->PreviewSource(0); });
  EXPECT_TRUE(prompts_.shown.empty());
  ASSERT_TRUE(w->gtPDFViewer1()->Active());
  const QImage shown = w->gtPDFViewer1()->Image().convertToFormat(QImage::Format_RGB888);
  testsupport::Ppm ours;
  ours.width = shown.width();
  ours.height = shown.height();
  for (int y = 0; y < shown.height(); ++y) ours.rgb.append(reinterpret_cast<const char*>(shown.constScanLine(y)), shown.width() * 3);
  const testsupport::PageDiffResult diff =
      testsupport::PageDiff(ours, testsupport::RenderPeerPage(damaged, 1, testsupport::Renderer::Mutool, 96));
  ASSERT_TRUE(diff.comparable);
  EXPECT_GE(diff.S, 0.985);
  EXPECT_GE(diff.W, 0.90);
}

TEST_F(PdfOperationsTest, EncryptedFilesAskForTheirPassword) {
  const fs::path locked = Source("locked.pdf", Encrypted(testsupport::MakeTempDir("lock"), Pages(1)));

  // The preview names the source; the right password shows it.
  config_.ModificationPageMode = false;
  {
    auto w = Start();
    w->SelectNavigation(app::TForm2::NavSources);
    w->AddSourceFile(U16(locked));
    prompts_.shown.clear();
    prompts_.answers.push_back(std::u16string(u"user"));
    w->Guarded([&] { w->PreviewSource(0); });
    EXPECT_EQ(prompts_.shown,
              (std::vector<Shown>{{"password", u"Enter the password|The PDF file locked.pdf is encrypted. Please enter the password:"}}));
    EXPECT_TRUE(w->gtPDFViewer1()->Active());
    // Cancel gives up without a message.
    prompts_.shown.clear();
    prompts_.answers.push_back(apptest::Cancel{});
    w->Guarded([&] { w->PreviewSource(0); });
    EXPECT_EQ(prompts_.shown.size(), 1u);
    EXPECT_FALSE(w->gtPDFViewer1()->Active());
    EXPECT_EQ(w->SourceFiles().size(), 1u);  // the list stays
  }
  // The output-file page's prompt names its file too; a wrong password is
  // said to be wrong before the prompt comes again.
  prompts_.shown.clear();
  config_.ModificationPageMode = true;
  auto w = Start();
  prompts_.shown.clear();
  prompts_.answers.push_back(apptest::Cancel{});
  ShowPage(*w, app::TagRotatePages);
  w->Guarded([&] { w->ChooseOutputFile(U16(locked)); });
  const Shown asked{"password", u"Enter the password|The PDF file locked.pdf is encrypted. Please enter the password:"};
  EXPECT_EQ(prompts_.shown, std::vector<Shown>{asked});
  EXPECT_TRUE(w->ChosenOutputFile().empty());
  prompts_.shown.clear();
  prompts_.answers.push_back(std::u16string(u"wrong"));
  prompts_.answers.push_back(std::u16string(u"user"));
  w->Guarded([&] { w->ChooseOutputFile(U16(locked)); });
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{asked, {"warning", u"The password is not correct."}, asked}));
  EXPECT_EQ(w->ChosenOutputFile(), U16(locked));
  EXPECT_TRUE(w->gtPDFViewer2()->Active());
  // Back to Sources unloads it.
  w->SelectNavigation(app::TForm2::NavSources);
  EXPECT_FALSE(w->gtPDFDocument3().IsLoaded());
  EXPECT_FALSE(w->gtPDFViewer2()->Active());
}

TEST(SplitRanges, EqualPartsAndSplitPoints) {
  using Ranges = std::vector<std::u16string>;
  const struct {
    int pages;
    int parts;                // used when points is null
    const char16_t* points;
    Ranges ranges;
  } cases[] = {
      {10, 3, nullptr, {u"1-3", u"4-6", u"7-10"}},
      {10, 4, nullptr, {u"1-2", u"3-4", u"5-6", u"7-10"}},  // 2.5 rounds to 2
      {14, 4, nullptr, {u"1-4", u"5-8", u"9-12", u"13-14"}},  // 3.5 rounds to 4
      {3, 10, nullptr, {u"1-3"}},                           // a size of 0: the walk still ends
      {7, 1, nullptr, {u"1-7"}},
      {12, 0, u"4, 7, 12", {u"1-3", u"4-6", u"7-11", u"12-12"}},
      {12, 0, u"1, 5", {u"1-4", u"5-12"}},                  // 1 starts nothing
      {12, 0, u"5,40", {u"1-4", u"5-12"}},                  // beyond the end: never met
      {12, 0, u"11", {u"1-10", u"11-12"}},
      {1, 0, u"1", {}},                                      // one page: no part
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.points ? app::SplitAtPoints(c.pages, c.points) : app::SplitEqualParts(c.pages, c.parts), c.ranges)
        << c.pages << " " << c.parts << " " << (c.points ? rtl::ToUtf8(c.points) : "");
  }
}

// The Split pages, Merge and Decrypt run from the source list.
class PdfSplitMergeTest : public PdfOperationsTest {
 protected:
  std::unique_ptr<app::TForm2> StartOn(int tag, const std::vector<fs::path>& files) {
    config_.ModificationPageMode = false;
    auto w = Start();
    w->HideOperationPages();
    w->Operations().Page(tag)->show();
    for (const fs::path& f : files) w->AddSourceFile(U16(f));
    return w;
  }
  static std::vector<std::u16string> Recorded(app::TForm2& w) {
    std::vector<std::u16string> recorded;
    for (int i = 0; i < w.OutputFileList()->Count(); ++i) recorded.push_back((*w.OutputFileList())[i]);
    return recorded;
  }
};

TEST_F(PdfSplitMergeTest, SplitWritesEachPartAsARecordedFile) {
  const fs::path a = Source("a.pdf", Pages(10));
  {
    // With gs beside the program the recorded parts go through its pass.
    fs::create_symlink("/usr/bin/gs", programFolder_ / "gs");
    auto w = StartOn(app::TagSplitPdf, {a});
    app::SplitControls& page = w->Operations().splitPdf;
    page.equalParts->setChecked(true);
    page.parts->setValue(3);
    w->Operations().Page(app::TagSplitPdf)->ActionButton()->click();
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
    EXPECT_EQ(Recorded(*w), (std::vector<std::u16string>{u"new_a_1-3.pdf", u"new_a_4-6.pdf", u"new_a_7-10.pdf"}));
    const std::vector<std::vector<int>> parts = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}};
    const char* names[] = {"new_a_1-3.pdf", "new_a_4-6.pdf", "new_a_7-10.pdf"};
    for (size_t i = 0; i < parts.size(); ++i) {
      std::vector<std::string> texts;
      for (int p : parts[i]) texts.push_back("Page " + std::to_string(p));
      EXPECT_EQ(PageCount(out_ / names[i]), static_cast<int>(texts.size())) << names[i];
      EXPECT_EQ(PageTexts(out_ / names[i]), texts) << names[i];
      // Only a part gs rewrote cleanly replaces ours.
      EXPECT_NE(Tool({"pdfinfo", (out_ / names[i]).string()}).find("Ghostscript"), std::string::npos) << names[i];
    }
    EXPECT_TRUE(Log(*w).contains(" - Final optimization of PDF files...")) << Log(*w).toStdString();
    fs::remove(programFolder_ / "gs");
  }
  // The Split/Merge page reads its own controls; bad points never run.
  auto w = StartOn(app::TagSplitMerge, {a});
  app::SplitControls& page = w->Operations().splitMerge;
  page.points->setChecked(true);
  page.pointsText->setText("4;7");
  prompts_.shown.clear();
  w->Operations().Page(app::TagSplitMerge)->ActionButton()->click();
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_NE(prompts_.shown[0].text.find(u"Invalid format: only numbers, comma characters and spaces are allowed."),
            std::u16string::npos);
  EXPECT_TRUE(Log(*w).isEmpty()) << Log(*w).toStdString();
  page.pointsText->setText(" 9 ");
  w->Operations().Page(app::TagSplitMerge)->ActionButton()->click();
  EXPECT_EQ(Recorded(*w), (std::vector<std::u16string>{u"new_a_1-8.pdf", u"new_a_9-10.pdf"}));
  EXPECT_EQ(PageTexts(out_ / "new_a_9-10.pdf"), (std::vector<std::string>{"Page 9", "Page 10"}));
}

TEST_F(PdfSplitMergeTest, MergeJoinsTheListInOrder) {
  const fs::path a = Source("a.pdf", Pages(2)), b = Source("b.pdf", Pages(1)), c = Source("c.pdf", Pages(3));
  {
    auto w = StartOn(app::TagMergePdf, {c, a, b});
    w->Operations().Page(app::TagMergePdf)->ActionButton()->click();
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
    EXPECT_EQ(Recorded(*w), std::vector<std::u16string>{u"new_merged.pdf"});
    EXPECT_EQ(PageTexts(out_ / "new_merged.pdf"),
              (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 1", "Page 2", "Page 1"}));
  }
  // A damaged file in the list: a red line, the run ends with errors.
  const fs::path bad = Source("bad.pdf", "%PDF-1.4\nnot a document");
  auto w = StartOn(app::TagSplitMerge, {a, bad});
  w->Operations().splitMerge.merge->setChecked(true);
  w->Operations().Page(app::TagSplitMerge)->ActionButton()->click();
  const QString log = Log(*w);
  EXPECT_TRUE(log.contains("Error: cannot process. Invalid PDF Document")) << log.toStdString();
  EXPECT_EQ(ColorOf(*w, "Error: cannot process."), kRed);
  EXPECT_TRUE(log.endsWith("Process finished with errors.")) << log.toStdString();
}

TEST_F(PdfSplitMergeTest, DecryptWritesAnUnencryptedCopy) {
  const fs::path a = Source("a.pdf", Encrypted(testsupport::MakeTempDir("lock"), Pages(2)));
  {
    auto w = StartOn(app::TagDecrypt, {a});
    prompts_.answers.push_back(std::u16string(u"user"));
    w->Operations().Page(app::TagDecrypt)->ActionButton()->click();
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
    const std::string shown = Tool({"qpdf", "--show-encryption", (out_ / "new_a.pdf").string()});
    EXPECT_NE(shown.find("File is not encrypted"), std::string::npos) << shown;
    EXPECT_EQ(PageTexts(out_ / "new_a.pdf"), (std::vector<std::string>{"Page 1", "Page 2"}));
    EXPECT_TRUE(Recorded(*w).empty());
  }
  fs::remove(out_ / "new_a.pdf");
  auto w = StartOn(app::TagDecrypt, {a});
  prompts_.answers.push_back(apptest::Cancel{});
  w->Operations().Page(app::TagDecrypt)->ActionButton()->click();
  EXPECT_TRUE(Log(*w).contains("Error: cannot load.")) << Log(*w).toStdString();
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors."));
  EXPECT_FALSE(fs::exists(out_ / "new_a.pdf"));
}

testsupport::Ppm PpmOf(const raster::Bitmap& bitmap) {
  testsupport::Ppm p;
  p.width = bitmap.GetWidth();
  p.height = bitmap.GetHeight();
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const raster::Color c = bitmap.GetPixel(x, y);
      p.rgb += {static_cast<char>(c.GetR()), static_cast<char>(c.GetG()), static_cast<char>(c.GetB())};
    }
  }
  return p;
}

TEST_F(PdfSplitMergeTest, PdfToImagesNamesEachPageAfterTheSource) {
  const fs::path a = Source("a.pdf", Pages(2, {}, "", "0 0 612 792"));
  auto w = StartOn(app::TagPdfToImages, {a});
  app::PdfToImagesControls& page = w->Operations().pdfToImages;
  page.format->setCurrentIndex(0);  // JPEG, 24 bit
  page.quality->setValue(85);
  page.resolution->setValue(300);
  w->Operations().Page(app::TagPdfToImages)->ActionButton()->click();
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();
  EXPECT_TRUE(Recorded(*w).empty());
  for (int p : {1, 2}) {
    const fs::path file = out_ / ("a_Page_" + std::to_string(p) + ".jpeg");
    const raster::Bitmap ours(U16(file));
    EXPECT_EQ(ours.GetWidth(), 2550) << file;
    EXPECT_EQ(ours.GetHeight(), 3300) << file;
    testsupport::PageComparison c;
    const testsupport::Ppm peer = testsupport::RenderPeerPage(a, p, testsupport::Renderer::Pdftoppm, 300);
    c.O = testsupport::PageDiff(PpmOf(ours), peer);
    c.P = testsupport::PageDiff(testsupport::RenderPeerPage(a, p, testsupport::Renderer::Mutool, 300), peer);
    EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::B)) << file << " S " << c.O.S << " W " << c.O.W;
  }

  // A multi-page TIFF holds both pages.
  page.format->setCurrentIndex(4);
  page.resolution->setValue(72);
  w->Operations().Page(app::TagPdfToImages)->ActionButton()->click();
  const std::string info = Tool({"tiffinfo", (out_ / "a.tiff").string()});
  size_t directories = 0;
  for (size_t at = 0; (at = info.find("TIFF Directory at", at)) != std::string::npos; ++at) ++directories;
  EXPECT_EQ(directories, 2u) << info;

  // With the question on, No keeps the existing picture.
  w->OverwriteCheck()->click();
  ASSERT_TRUE(w->OverwriteAsk());
  page.format->setCurrentIndex(0);
  Only(page.range, u"1");
  prompts_.answers.push_back(false);
  w->Operations().Page(app::TagPdfToImages)->ActionButton()->click();
  EXPECT_TRUE(prompts_.answers.empty());
  EXPECT_TRUE(fs::exists(out_ / "a_Page_1 (2).jpeg"));
  EXPECT_FALSE(fs::exists(out_ / "a_Page_2 (2).jpeg"));
}

// Three pages of text; page 3 also draws a JPEG picture and a flate one.
std::string Report(const std::string& jpeg) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (int k = 1; k <= 3; ++k) {
    const std::string images = k == 3 ? " /XObject << /Im1 10 0 R /Im2 11 0 R >>" : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + std::to_string(3 + 2 * k) +
                      " 0 R /Resources << /Font << /F1 3 0 R >>" + images + " >> >>");
    const std::string draw = k == 3 ? " q 32 0 0 16 100 60 cm /Im1 Do Q q 8 0 0 8 150 60 cm /Im2 Do Q" : "";
    objects.push_back(pagefixture::Stream("", "BT /F1 14 Tf 20 40 Td (Page " + std::to_string(k) + ") Tj ET" + draw));
  }
  objects.push_back(pagefixture::Stream(
      "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter /DCTDecode",
      jpeg));
  objects.push_back(pagefixture::Stream(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
      std::string("\x00\xff\xff\x00", 4)));
  return pagefixture::MakePdf(objects);
}

TEST_F(PdfSplitMergeTest, ExtractContentWritesTheTextAndThePictures) {
  const fs::path picture = files_ / "red.jpg";
  const fs::path ppm = files_ / "red.ppm";
  std::string red = "P6\n16 8\n255\n";
  for (int i = 0; i < 16 * 8; ++i) red += std::string("\xff\x00\x00", 3);
  testsupport::WriteFile(ppm, red);
  Tool({"cjpeg", "-outfile", picture.string(), ppm.string()});
  const std::string jpeg = testsupport::ReadFile(picture);
  ASSERT_FALSE(jpeg.empty());
  const fs::path report = Source("report.pdf", Report(jpeg));
  auto w = StartOn(app::TagExtractContent, {report});
  w->Operations().extractContent.text->setChecked(true);
  w->Operations().extractContent.images->setChecked(true);
  w->Operations().Page(app::TagExtractContent)->ActionButton()->click();
  EXPECT_TRUE(Log(*w).endsWith("Successfully complete.")) << Log(*w).toStdString();

  // UTF-16LE without a byte-order mark, a "Page N" line before each page.
  const std::string text = testsupport::ReadFile(out_ / "report.txt");
  const std::u16string lines = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                                                  static_cast<qsizetype>(text.size() / 2))
                                   .toStdU16String();
  EXPECT_EQ(lines.rfind(u"Page 1\r\n", 0), 0u) << rtl::ToUtf8(lines);
  EXPECT_NE(lines.find(u"Page 3\r\n"), std::u16string::npos);
  EXPECT_FALSE(fs::exists(out_ / "new_report.txt"));

  // The JPEG data as it is in the file, the other picture as a bitmap.
  const fs::path peers = testsupport::MakeTempDir("pdfimages");
  Tool({"pdfimages", "-j", "-f", "3", "-l", "3", report.string(), (peers / "img").string()});
  EXPECT_EQ(testsupport::ReadFile(out_ / "new_report_3_1.jpg"), testsupport::ReadFile(peers / "img-000.jpg"));
  EXPECT_EQ(testsupport::ReadFile(out_ / "new_report_3_2.bmp").substr(0, 2), "BM");
  EXPECT_FALSE(fs::exists(out_ / "new_report_1_1.jpg"));
  EXPECT_EQ(w->OutputFileList()->Count(), 0);
}

// A picture that cannot be decoded between two that can: both of those are
// written, and the file ends in one red line naming the bad one.
TEST_F(PdfSplitMergeTest, ExtractImagesWritesTheOthersAndNamesTheBadOne) {
  const std::string gray = "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8";
  const fs::path three = Source(
      "three.pdf",
      pagefixture::MakePdf(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /XObject << /A 5 0 R "
           "/B 6 0 R /C 7 0 R >> >> >>",
           pagefixture::Stream("", "q 9 0 0 9 0 0 cm /A Do Q q 9 0 0 9 20 0 cm /B Do Q q 9 0 0 9 40 0 cm /C Do Q"),
           pagefixture::Stream(gray, std::string("\x00\xff\xff\x00", 4)),
           pagefixture::Stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 1 /Filter /JBIG2Decode",
                               std::string("\0\0\0\0\x33\0\0\0\0\0\0", 11)),
           pagefixture::Stream(gray, std::string("\xff\x00\x00\xff", 4))}));
  auto w = StartOn(app::TagExtractImages, {three});
  w->Operations().Page(app::TagExtractImages)->ActionButton()->click();
  EXPECT_TRUE(fs::exists(out_ / "new_three_1_1.bmp"));
  EXPECT_TRUE(fs::exists(out_ / "new_three_1_2.bmp"));
  EXPECT_EQ(ColorOf(*w, "page 1, image 2 (object 6): JBIG2 data holds no segment for page 1"), kRed)
      << Log(*w).toStdString();
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors.")) << Log(*w).toStdString();
}

TEST_F(PdfSplitMergeTest, BadRangesAndAMissingFolderGiveRedLines) {
  const fs::path a = Source("a.pdf", Pages(4));
  {
    auto w = StartOn(app::TagExtractImages, {a});
    Only(w->Operations().extractImages, u"1,x");
    w->Operations().Page(app::TagExtractImages)->ActionButton()->click();
    EXPECT_EQ(ColorOf(*w, "Invalid page range (x)"), kRed) << Log(*w).toStdString();
    EXPECT_TRUE(Log(*w).endsWith("Process finished with errors."));
  }
  auto w = StartOn(app::TagSplitPdf, {a});
  fs::remove_all(out_);
  w->Operations().Page(app::TagSplitPdf)->ActionButton()->click();
  EXPECT_EQ(ColorOf(*w, "Error: cannot process."), kRed) << Log(*w).toStdString();
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors.")) << Log(*w).toStdString();
}

}  // namespace
