// Excel to PDF and the Excel preview against a stand-in library
// (tests/app/excel_stub) that reads a workbook described in text, writes its
// PDF with cairo and records every call.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/dispatcher.h"
#include "app/excel_library.h"
#include "app/excel_preview.h"
#include "app/excel_to_pdf.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/source_list.h"
#include "app/source_preview.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string Quoted(const fs::path& p) {
  std::string q = "'";
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Three sheets; the second is active and has two rows of cells.
const char kBook[] =
    "sheet First\n"
    "cell 1 1 one\n"
    "sheet Second\n"
    "row 1 300\n"
    "row 2 310\n"
    "column 1 1000\n"
    "column 2 2560\n"
    "cell 1 1 Name\n"
    "cell 1 2 Price\n"
    "cell 2 1 Tea\n"
    "cell 2 2 =B1*2\n"
    "sheet Third\n"
    "cell 3 4 far\n"
    "active 2\n";

class ExcelTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    trace_ = testsupport::MakeTempDir("trace") / "calls.txt";
    setenv("EXCEL_STUB_TRACE", trace_.c_str(), 1);
    unsetenv("EXCEL_STUB_TABLE");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
    config_.SourceFileFilter = u"*.pdf;*.xls;*.xlsx;*.xlsm;";
    app::SetPauseTimeScale(0);
  }

  void InstallLibrary() { fs::copy_file(QUIRELLE_EXCEL_STUB, programFolder_ / "FlexCelDyn.so"); }

  std::unique_ptr<app::TForm2> Start() {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    return w;
  }
  std::u16string Book(app::TForm2& w, const std::string& name, const std::string& description = kBook) {
    testsupport::WriteFile(files_ / name, description);
    w.AddSourceFile(U16(files_ / name));
    return U16(files_ / name);
  }
  static void RunExcelPage(app::TForm2& w) {
    w.SelectNavigation(app::TForm2::NavOperations);
    w.HideOperationPages();
    w.Operations().Page(app::TagExcelToPdf)->show();
    w.btnConvertClick();
  }
  // The trace lines that start with one of the calls, in order.
  std::vector<std::string> Calls(const std::vector<std::string>& names) const {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFile(trace_));
    for (std::string line; std::getline(in, line);) {
      const std::string name = line.substr(0, line.find(' '));
      if (std::find(names.begin(), names.end(), name) != names.end()) lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> Calls(const std::string& name) const { return Calls(std::vector<std::string>{name}); }
  static QString Log(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText(); }
  std::vector<Shown> Boxes() const {
    std::vector<Shown> boxes;
    for (const Shown& s : prompts_.shown) {
      if (s.kind != "folder") boxes.push_back(s);
    }
    return boxes;
  }

  fs::path home_, programFolder_, out_, files_, trace_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

const std::vector<std::string> kExportCalls = {
    "export_new",      "export_allow_overwriting", "workbook_new",           "export_set_workbook",
    "workbook_open",   "export_begin",             "export_set_page_layout", "set_active_sheet",
    "set_print_options", "export_all_visible_sheets", "export_active_sheet", "export_end",
    "export_free",     "workbook_free"};

TEST_F(ExcelTest, EachSheetModeReachesTheLibraryInItsOrder) {
  const struct {
    const char* name;
    bool allSheets;
    const char16_t* range;
    bool options;          // all four check boxes on
    const char* bits;      // the print-option bits the sheets start with
    std::vector<std::string> expected;  // after workbook_open
  } cases[] = {
      {"all sheets, every option", true, u"", true, "4",
       {"export_begin", "export_set_page_layout outlines", "set_print_options 5",
        "export_all_visible_sheets new_book grid=1 formula=1 options=5 landscape=1", "export_end"}},
      {"sheet 2 of three, no option", false, u" 2", false, "5",
       {"export_begin", "set_active_sheet 2", "export_set_page_layout none", "set_print_options 4",
        "export_active_sheet 2 grid=0 formula=0 options=4 landscape=0", "export_end"}},
  };
  InstallLibrary();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(trace_);
    fs::remove(out_ / "new_book.pdf");
    auto w = Start();
    Book(*w, "book.xlsx", std::string(kBook) + "options " + c.bits + "\n");
    app::ExcelToPdfControls& page = w->Operations().excelToPdf;
    (c.allSheets ? page.sheets.all : page.sheets.only)->setChecked(true);
    page.sheets.text->setText(QString::fromStdU16String(c.range));
    for (QCheckBox* box : {page.gridLines, page.overThenDown, page.formulaText, page.landscape}) {
      box->setChecked(c.options);
    }
    RunExcelPage(*w);

    std::vector<std::string> expected = {"export_new", "export_allow_overwriting 1", "workbook_new",
                                         "export_set_workbook", "workbook_open " + (files_ / "book.xlsx").string()};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.insert(expected.end(), {"export_free", "workbook_free"});
    EXPECT_EQ(Calls(kExportCalls), expected);
    // Options were applied to the sheet being exported, in full.
    EXPECT_EQ(Calls({"set_print_grid_lines", "set_show_formula_text", "set_landscape"}),
              (std::vector<std::string>{std::string("set_print_grid_lines ") + (c.options ? "1" : "0"),
                                        std::string("set_show_formula_text ") + (c.options ? "1" : "0"),
                                        std::string("set_landscape ") + (c.options ? "1" : "0")}));
    EXPECT_TRUE(Log(*w).contains(" Done.")) << Log(*w).toStdString();
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete."));
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quoted(out_ / "new_book.pdf")), 0);
  }
}

TEST_F(ExcelTest, AnExportThatFailsHalfWayLeavesNoFileAndTheNextBookConverts) {
  InstallLibrary();
  auto w = Start();
  Book(*w, "broken.xlsx", std::string(kBook) + "fail export_active_sheet 2\n");
  Book(*w, "good.xlsx");
  w->Operations().excelToPdf.sheets.only->setChecked(true);
  w->Operations().excelToPdf.sheets.text->setText(QStringLiteral("1-3"));
  RunExcelPage(*w);

  const QString log = Log(*w);
  EXPECT_TRUE(log.contains("Error: cannot process. Stub failure in export_active_sheet")) << log.toStdString();
  EXPECT_FALSE(fs::exists(out_ / "new_broken.pdf"));
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Quoted(out_ / "new_good.pdf")), 0);
  EXPECT_TRUE(log.endsWith("Process finished with errors."));
  // Both objects of the failed book were freed as well.
  EXPECT_EQ(Calls("workbook_free").size(), 2u);
  EXPECT_EQ(Calls("export_free").size(), 2u);
}

TEST_F(ExcelTest, WithoutTheLibraryEachBookFailsAndThePanelStaysEmpty) {
  auto w = Start();
  Book(*w, "a.xls");
  Book(*w, "b.xlsm");
  w->PreviewSource(0);
  EXPECT_EQ(w->SheetPreview().Grid()->rowCount(), 0);
  EXPECT_EQ(w->SheetPreview().Tabs()->count(), 0);
  EXPECT_EQ(w->Preview().currentWidget(), w->SheetPreview().Widget());
  EXPECT_TRUE(Boxes().empty());

  RunExcelPage(*w);
  const QString line = QStringLiteral(
      "Error: cannot process. The Excel library (FlexCelDyn.so) is not installed beside the program.");
  EXPECT_EQ(Log(*w).count(line), 2) << Log(*w).toStdString();
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors."));
  EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(ExcelTest, ALibraryWithAnotherTableIsRefused) {
  InstallLibrary();
  for (const char* kind : {"old", "short", "hole"}) {
    setenv("EXCEL_STUB_TABLE", kind, 1);
    try {
      app::LoadExcelLibrary(U16(programFolder_));
      ADD_FAILURE() << kind << " was taken";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), app::kExcelLibraryMissing) << kind;
    }
  }
  // The right table is still taken afterwards.
  unsetenv("EXCEL_STUB_TABLE");
  EXPECT_NO_THROW(app::LoadExcelLibrary(U16(programFolder_)));
}

TEST_F(ExcelTest, PrintOptionsReportAWorkbookThatRaises) {
  InstallLibrary();
  testsupport::WriteFile(files_ / "book.xlsx", std::string(kBook) + "fail print_options\n");
  app::ExcelWorkbook book(app::LoadExcelLibrary(U16(programFolder_)));
  book.Open(U16(files_ / "book.xlsx"));
  EXPECT_FALSE(app::ApplyExcelPrintOptions(book, {}));
  EXPECT_TRUE(app::ApplyExcelPrintOptions(book, {}));
}

// The cells of the grid, row by row, "|" between columns.
std::vector<std::string> GridText(const QTableWidget& grid) {
  std::vector<std::string> rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < grid.columnCount(); ++c) {
      if (c > 0) line += "|";
      if (const QTableWidgetItem* item = grid.item(r, c)) line += item->text().toStdString();
    }
    rows.push_back(line);
  }
  return rows;
}

TEST_F(ExcelTest, ThePreviewShowsTheActiveSheetAndATabClickAnother) {
  InstallLibrary();
  {
    auto w = Start();
    Book(*w, "book.xlsx");
    w->PreviewSource(0);
    app::ExcelPreview& preview = w->SheetPreview();
    EXPECT_EQ(w->Preview().currentWidget(), preview.Widget());
    QTabBar& tabs = *preview.Tabs();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), "First");
    EXPECT_EQ(tabs.tabText(2), "Third");
    EXPECT_EQ(tabs.currentIndex(), 1);
    const QTableWidget& grid = *preview.Grid();
    EXPECT_EQ(GridText(grid), (std::vector<std::string>{"|A|B", "1|Name|Price", "2|Tea|=B1*2"}));
    // Units through the library's factors (15 and 36 a pixel), rounded.
    EXPECT_EQ(grid.rowHeight(1), 20);
    EXPECT_EQ(grid.rowHeight(2), 21);
    EXPECT_EQ(grid.columnWidth(1), 28);
    EXPECT_EQ(grid.columnWidth(2), 71);

    tabs.setCurrentIndex(2);
    EXPECT_EQ(GridText(grid), (std::vector<std::string>{"|A|B|C|D", "1||||", "2||||", "3||||far"}));
    // An index with no sheet shows sheet 1.
    preview.ShowSheetInGrid(7);
    EXPECT_EQ(GridText(grid), (std::vector<std::string>{"|A", "1|one"}));
    EXPECT_TRUE(Boxes().empty());
    // One workbook serves every preview.
    w->PreviewSource(0);
    EXPECT_EQ(Calls("workbook_new").size(), 1u);
    EXPECT_TRUE(Calls("workbook_free").empty());
  }
  // Freed with the window.
  EXPECT_EQ(Calls("workbook_free").size(), 1u);
}

TEST_F(ExcelTest, ALibraryFailureInThePreviewLeavesAPartialGrid) {
  InstallLibrary();
  auto w = Start();
  Book(*w, "book.xlsx", std::string(kBook) + "fail cell_text 3\n");
  Book(*w, "other.xlsx", "sheet Only\ncell 1 1 x\nfail sheet_name\n");
  w->PreviewSource(0);
  const QTableWidget& grid = *w->SheetPreview().Grid();
  EXPECT_EQ(GridText(grid), (std::vector<std::string>{"||", "|Name|Price", "||"}));
  // A book whose tabs cannot be filled shows nothing of the one before.
  w->PreviewSource(1);
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
