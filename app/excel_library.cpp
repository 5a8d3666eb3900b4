#include "app/excel_library.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "app/excel_library_abi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

const char16_t kExcelLibraryMissing[] = u"The Excel library (FlexCelDyn.so) is not installed beside the program.";

namespace {

const char16_t kLibraryFile[] = u"FlexCelDyn.so";

// A table from an older or damaged build is not used at all: calling through
// a missing entry would crash the program.
bool Complete(const qr_excel_table& t) {
  if (t.version != QR_EXCEL_ABI_VERSION || t.tableSize < sizeof(qr_excel_table)) return false;
  const void* entries[] = {
      reinterpret_cast<const void*>(t.workbook_new),
      reinterpret_cast<const void*>(t.workbook_free),
      reinterpret_cast<const void*>(t.workbook_open),
      reinterpret_cast<const void*>(t.sheet_count),
      reinterpret_cast<const void*>(t.sheet_name),
      reinterpret_cast<const void*>(t.active_sheet),
      reinterpret_cast<const void*>(t.set_active_sheet),
      reinterpret_cast<const void*>(t.used_rows),
      reinterpret_cast<const void*>(t.used_columns),
      reinterpret_cast<const void*>(t.row_cell_count),
      reinterpret_cast<const void*>(t.row_cell_column),
      reinterpret_cast<const void*>(t.cell_text),
      reinterpret_cast<const void*>(t.row_height),
      reinterpret_cast<const void*>(t.column_width),
      reinterpret_cast<const void*>(t.row_height_factor),
      reinterpret_cast<const void*>(t.column_width_factor),
      reinterpret_cast<const void*>(t.column_letters),
      reinterpret_cast<const void*>(t.set_print_grid_lines),
      reinterpret_cast<const void*>(t.set_show_formula_text),
      reinterpret_cast<const void*>(t.print_options),
      reinterpret_cast<const void*>(t.set_print_options),
      reinterpret_cast<const void*>(t.set_landscape),
      reinterpret_cast<const void*>(t.export_new),
      reinterpret_cast<const void*>(t.export_free),
      reinterpret_cast<const void*>(t.export_allow_overwriting),
      reinterpret_cast<const void*>(t.export_set_workbook),
      reinterpret_cast<const void*>(t.export_begin),
      reinterpret_cast<const void*>(t.export_set_page_layout),
      reinterpret_cast<const void*>(t.export_all_visible_sheets),
      reinterpret_cast<const void*>(t.export_active_sheet),
      reinterpret_cast<const void*>(t.export_end),
  };
  for (const void* entry : entries) {
    if (entry == nullptr) return false;
  }
  return true;
}

// What the library wrote, or a fixed text when it wrote nothing.
[[noreturn]] void Raise(const qr_excel_error& error) {
  const char* end = static_cast<const char*>(std::memchr(error.message, 0, sizeof error.message));
  const size_t length = end != nullptr ? static_cast<size_t>(end - error.message) : sizeof error.message;
  if (length == 0) throw rtl::Exception(u"The Excel library failed.");
  throw rtl::Exception(rtl::FromUtf8(std::string_view(error.message, length)));
}

// Calls a table entry that reports through its last argument.
template <typename F, typename... Args>
void Check(F* entry, Args... args) {
  qr_excel_error error{};
  if (entry(args..., &error) != 0) Raise(error);
}

void AppendText(void* context, const char* utf8, uint32_t length) {
  *static_cast<std::u16string*>(context) += rtl::FromUtf8(std::string_view(utf8, length));
}

template <typename F, typename... Args>
std::u16string Text(F* entry, Args... args) {
  std::u16string text;
  Check(entry, args..., &AppendText, static_cast<void*>(&text));
  return text;
}

// A factor that would turn sizes into nonsense counts as one unit a pixel.
double UsableFactor(double factor) { return std::isfinite(factor) && factor > 0 ? factor : 1; }

}  // namespace

const qr_excel_table& LoadExcelLibrary(const std::u16string& programFolder) {
  static std::mutex mutex;
  static std::map<std::u16string, const qr_excel_table*> loaded;
  std::lock_guard lock(mutex);
  const std::u16string path = rtl::IncludeTrailingPathDelimiter(programFolder) + kLibraryFile;
  if (auto it = loaded.find(path); it != loaded.end()) return *it->second;
  // Kept loaded for the program's life: objects of it may outlive any caller.
  void* handle = dlopen(rtl::ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw rtl::Exception(std::u16string(kExcelLibraryMissing));
  auto entry = reinterpret_cast<qr_excel_library_fn>(dlsym(handle, QR_EXCEL_ENTRY_POINT));
  const qr_excel_table* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || !Complete(*table)) {
    dlclose(handle);
    throw rtl::Exception(std::u16string(kExcelLibraryMissing));
  }
  loaded[path] = table;
  return *table;
}

// ---------------------------------------------------------------- workbook

ExcelWorkbook::ExcelWorkbook(const qr_excel_table& library) : library_(library) {
  qr_excel_error error{};
  handle_ = library_.workbook_new(&error);
  if (handle_ == nullptr) Raise(error);
}

ExcelWorkbook::~ExcelWorkbook() { library_.workbook_free(handle_); }

void ExcelWorkbook::Open(const std::u16string& path) {
  Check(library_.workbook_open, handle_, rtl::ToUtf8(path).c_str());
}

int ExcelWorkbook::SheetCount() {
  int32_t count = 0;
  Check(library_.sheet_count, handle_, &count);
  return count;
}

std::u16string ExcelWorkbook::SheetName(int sheet) { return Text(library_.sheet_name, handle_, int32_t{sheet}); }

int ExcelWorkbook::ActiveSheet() {
  int32_t sheet = 0;
  Check(library_.active_sheet, handle_, &sheet);
  return sheet;
}

void ExcelWorkbook::SetActiveSheet(int sheet) { Check(library_.set_active_sheet, handle_, int32_t{sheet}); }

int ExcelWorkbook::UsedRows() {
  int32_t rows = 0;
  Check(library_.used_rows, handle_, &rows);
  return rows;
}

int ExcelWorkbook::UsedColumns() {
  int32_t columns = 0;
  Check(library_.used_columns, handle_, &columns);
  return columns;
}

std::vector<int> ExcelWorkbook::RowCellColumns(int row) {
  int32_t count = 0;
  Check(library_.row_cell_count, handle_, int32_t{row}, &count);
  std::vector<int> columns;
  for (int32_t i = 1; i <= count; ++i) {
    int32_t column = 0;
    Check(library_.row_cell_column, handle_, int32_t{row}, i, &column);
    columns.push_back(column);
  }
  return columns;
}

std::u16string ExcelWorkbook::CellText(int row, int column) {
  return Text(library_.cell_text, handle_, int32_t{row}, int32_t{column});
}

double ExcelWorkbook::RowHeight(int row) {
  double units = 0;
  Check(library_.row_height, handle_, int32_t{row}, &units);
  return units;
}

double ExcelWorkbook::ColumnWidth(int column) {
  double units = 0;
  Check(library_.column_width, handle_, int32_t{column}, &units);
  return units;
}

double ExcelWorkbook::RowHeightFactor() {
  double factor = 0;
  Check(library_.row_height_factor, handle_, &factor);
  return UsableFactor(factor);
}

double ExcelWorkbook::ColumnWidthFactor() {
  double factor = 0;
  Check(library_.column_width_factor, handle_, &factor);
  return UsableFactor(factor);
}

std::u16string ExcelWorkbook::ColumnLetters(int column) { return Text(library_.column_letters, int32_t{column}); }

void ExcelWorkbook::SetPrintGridLines(bool on) { Check(library_.set_print_grid_lines, handle_, int{on}); }

void ExcelWorkbook::SetShowFormulaText(bool on) { Check(library_.set_show_formula_text, handle_, int{on}); }

std::uint32_t ExcelWorkbook::PrintOptions() {
  uint32_t bits = 0;
  Check(library_.print_options, handle_, &bits);
  return bits;
}

void ExcelWorkbook::SetPrintOptions(std::uint32_t bits) { Check(library_.set_print_options, handle_, bits); }

void ExcelWorkbook::SetLandscape(bool on) { Check(library_.set_landscape, handle_, int{on}); }

// ---------------------------------------------------------------- export

ExcelPdfExport::ExcelPdfExport(const qr_excel_table& library) : library_(library) {
  qr_excel_error error{};
  handle_ = library_.export_new(&error);
  if (handle_ == nullptr) Raise(error);
}

ExcelPdfExport::~ExcelPdfExport() { library_.export_free(handle_); }

void ExcelPdfExport::SetAllowOverwritingFiles(bool on) {
  Check(library_.export_allow_overwriting, handle_, int{on});
}

void ExcelPdfExport::SetWorkbook(ExcelWorkbook& workbook) {
  Check(library_.export_set_workbook, handle_, workbook.Handle());
}

void ExcelPdfExport::BeginExport(int fileDescriptor) { Check(library_.export_begin, handle_, fileDescriptor); }

void ExcelPdfExport::SetPageLayout(PageLayout layout) {
  Check(library_.export_set_page_layout, handle_,
        int{layout == PageLayout::Outlines ? QR_EXCEL_LAYOUT_OUTLINES : QR_EXCEL_LAYOUT_NONE});
}

void ExcelPdfExport::ExportAllVisibleSheets(const std::u16string& bookmarkName) {
  Check(library_.export_all_visible_sheets, handle_, rtl::ToUtf8(bookmarkName).c_str());
}

void ExcelPdfExport::ExportActiveSheet() { Check(library_.export_active_sheet, handle_); }

void ExcelPdfExport::EndExport() { Check(library_.export_end, handle_); }

}  // namespace app
