#pragma once
// The outside Excel library seen from the program: workbooks and their PDF
// export. The library is FlexCelDyn.so in the program's folder (see
// excel_library_abi.h), loaded the first time one of these objects is made.
// Every call that the library refuses raises an rtl::Exception with its
// message; a missing, unloadable or mismatched library raises
// kExcelLibraryMissing when the first object is made.
//
// The library runs inside the program, so a fault in it can end the program;
// that is the price of its call sequence of many small calls.
#include <cstdint>
#include <string>
#include <vector>

struct qr_excel_table;
struct qr_excel_workbook;
struct qr_excel_export;

namespace app {

extern const char16_t kExcelLibraryMissing[];

// The library's table, loaded from programFolder once per folder (a failed
// load is tried again next time). Raises kExcelLibraryMissing.
const qr_excel_table& LoadExcelLibrary(const std::u16string& programFolder);

class ExcelWorkbook {
 public:
  explicit ExcelWorkbook(const qr_excel_table& library);
  ~ExcelWorkbook();
  ExcelWorkbook(const ExcelWorkbook&) = delete;
  ExcelWorkbook& operator=(const ExcelWorkbook&) = delete;

  void Open(const std::u16string& path);
  int SheetCount();
  std::u16string SheetName(int sheet);
  int ActiveSheet();
  void SetActiveSheet(int sheet);
  // Of the active sheet.
  int UsedRows();
  int UsedColumns();
  // The columns of the used cells of a row, in the library's order.
  std::vector<int> RowCellColumns(int row);
  std::u16string CellText(int row, int column);
  double RowHeight(int row);
  double ColumnWidth(int column);
  double RowHeightFactor();
  double ColumnWidthFactor();
  std::u16string ColumnLetters(int column);
  void SetPrintGridLines(bool on);
  void SetShowFormulaText(bool on);
  std::uint32_t PrintOptions();
  void SetPrintOptions(std::uint32_t bits);
  void SetLandscape(bool on);

  qr_excel_workbook* Handle() const { return handle_; }

 private:
  const qr_excel_table& library_;
  qr_excel_workbook* handle_;
};

class ExcelPdfExport {
 public:
  enum class PageLayout { None, Outlines };

  explicit ExcelPdfExport(const qr_excel_table& library);
  ~ExcelPdfExport();
  ExcelPdfExport(const ExcelPdfExport&) = delete;
  ExcelPdfExport& operator=(const ExcelPdfExport&) = delete;

  void SetAllowOverwritingFiles(bool on);
  // Borrowed: the workbook must outlive the export's use of it.
  void SetWorkbook(ExcelWorkbook& workbook);
  // The export writes into the open file and leaves it open.
  void BeginExport(int fileDescriptor);
  void SetPageLayout(PageLayout layout);
  void ExportAllVisibleSheets(const std::u16string& bookmarkName);
  void ExportActiveSheet();
  void EndExport();

 private:
  const qr_excel_table& library_;
  qr_excel_export* handle_;
};

}  // namespace app
