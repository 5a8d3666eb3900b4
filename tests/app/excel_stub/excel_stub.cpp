// A stand-in for the outside Excel library (see app/excel_library_abi.h).
//
// A workbook file is a text description, one statement a line:
//   sheet NAME          starts a sheet
//   active N            the active sheet (default 1)
//   factors ROW COLUMN  units per pixel of heights and widths (default 15, 36)
//   options BITS        print-option bits every sheet starts with (default 0)
//   row R UNITS         height of a row of the last sheet
//   column C UNITS      width of a column of the last sheet
//   cell R C TEXT       a cell of the last sheet
//   fail CALL [N]       the Nth call (default 1st) of CALL, by its table name, fails
// Used rows and columns are the largest row and column holding a cell.
//
// Environment: EXCEL_STUB_TRACE names a file that gets one line per call;
// EXCEL_STUB_TABLE=old|short|hole hands out a table with a wrong version, a
// short size or a missing entry.
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/excel_library_abi.h"

namespace {

struct Sheet {
  std::string name;
  std::map<int, std::map<int, std::string>> cells;  // row, column
  std::map<int, double> heights, widths;
  bool gridLines = false, formulaText = false, landscape = false;
  uint32_t options = 0;
};

}  // namespace

struct qr_excel_workbook {
  std::vector<Sheet> sheets;
  int active = 1;
  double rowFactor = 15, columnFactor = 36;
  std::map<std::string, int> failAt;
  std::map<std::string, int> calls;
};

struct qr_excel_export {
  qr_excel_workbook* workbook = nullptr;
  int fd = -1;
  // cairo's output, written to the file at the end.
  std::string pdf;
  cairo_surface_t* surface = nullptr;
  int layout = -1;
};

namespace {

std::mutex traceMutex;

void Trace(const std::string& line) {
  const char* path = std::getenv("EXCEL_STUB_TRACE");
  if (path == nullptr) return;
  std::lock_guard lock(traceMutex);
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int Error(qr_excel_error* error, const std::string& message) {
  std::snprintf(error->message, sizeof error->message, "%s", message.c_str());
  return 1;
}

// Traces the call and tells whether the description makes it fail.
bool Failing(qr_excel_workbook* w, const std::string& call, const std::string& args) {
  Trace(call + (args.empty() ? "" : " " + args));
  if (w == nullptr) return false;
  const int n = ++w->calls[call];
  auto it = w->failAt.find(call);
  return it != w->failAt.end() && it->second == n;
}

int Fail(qr_excel_error* e, const std::string& call) { return Error(e, "Stub failure in " + call); }

Sheet* Active(qr_excel_workbook* w) {
  if (w->active < 1 || w->active > static_cast<int>(w->sheets.size())) return nullptr;
  return &w->sheets[static_cast<size_t>(w->active - 1)];
}

#define STUB_CALL(w, name, args)                        \
  do {                                                  \
    if (Failing(w, name, args)) return Fail(error, name); \
  } while (0)

qr_excel_workbook* WorkbookNew(qr_excel_error*) {
  Trace("workbook_new");
  return new qr_excel_workbook;
}
void WorkbookFree(qr_excel_workbook* w) {
  Trace("workbook_free");
  delete w;
}

int WorkbookOpen(qr_excel_workbook* w, const char* path, qr_excel_error* error) {
  STUB_CALL(nullptr, "workbook_open", path);
  std::ifstream in(path);
  if (!in) return Error(error, std::string("Cannot open ") + path);
  qr_excel_workbook fresh;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "sheet") {
      Sheet sheet;
      s >> std::ws;
      std::getline(s, sheet.name);
      fresh.sheets.push_back(sheet);
    } else if (word == "active") {
      s >> fresh.active;
    } else if (word == "factors") {
      s >> fresh.rowFactor >> fresh.columnFactor;
    } else if (word == "options") {
      uint32_t bits = 0;
      s >> bits;
      for (Sheet& sh : fresh.sheets) sh.options = bits;
    } else if (word == "fail") {
      std::string call;
      int n = 1;
      s >> call >> n;
      fresh.failAt[call] = n;
    } else if (!fresh.sheets.empty()) {
      Sheet& sheet = fresh.sheets.back();
      int r = 0, c = 0;
      double units = 0;
      if (word == "row" && (s >> r >> units)) sheet.heights[r] = units;
      if (word == "column" && (s >> c >> units)) sheet.widths[c] = units;
      if (word == "cell" && (s >> r >> c)) {
        s >> std::ws;
        std::getline(s, sheet.cells[r][c]);
      }
    } else if (!word.empty()) {
      return Error(error, "Not a workbook: " + line);
    }
  }
  *w = fresh;
  return 0;
}

int SheetCount(qr_excel_workbook* w, int32_t* count, qr_excel_error* error) {
  STUB_CALL(w, "sheet_count", "");
  *count = static_cast<int32_t>(w->sheets.size());
  return 0;
}

int SheetName(qr_excel_workbook* w, int32_t sheet, qr_excel_sink sink, void* context, qr_excel_error* error) {
  STUB_CALL(w, "sheet_name", std::to_string(sheet));
  if (sheet < 1 || sheet > static_cast<int>(w->sheets.size())) return Error(error, "No such sheet");
  const std::string& name = w->sheets[static_cast<size_t>(sheet - 1)].name;
  sink(context, name.data(), static_cast<uint32_t>(name.size()));
  return 0;
}

int ActiveSheet(qr_excel_workbook* w, int32_t* sheet, qr_excel_error* error) {
  STUB_CALL(w, "active_sheet", "");
  *sheet = w->active;
  return 0;
}

int SetActiveSheet(qr_excel_workbook* w, int32_t sheet, qr_excel_error* error) {
  STUB_CALL(w, "set_active_sheet", std::to_string(sheet));
  if (sheet < 1 || sheet > static_cast<int>(w->sheets.size())) return Error(error, "No such sheet");
  w->active = sheet;
  return 0;
}

int UsedRows(qr_excel_workbook* w, int32_t* rows, qr_excel_error* error) {
  STUB_CALL(w, "used_rows", "");
  const Sheet* s = Active(w);
  *rows = s == nullptr || s->cells.empty() ? 0 : s->cells.rbegin()->first;
  return 0;
}

int UsedColumns(qr_excel_workbook* w, int32_t* columns, qr_excel_error* error) {
  STUB_CALL(w, "used_columns", "");
  int most = 0;
  if (const Sheet* s = Active(w)) {
    for (const auto& [row, cells] : s->cells) most = std::max(most, cells.rbegin()->first);
  }
  *columns = most;
  return 0;
}

const std::map<int, std::string>* Row(qr_excel_workbook* w, int row) {
  const Sheet* s = Active(w);
  if (s == nullptr) return nullptr;
  auto it = s->cells.find(row);
  return it == s->cells.end() ? nullptr : &it->second;
}

int RowCellCount(qr_excel_workbook* w, int32_t row, int32_t* count, qr_excel_error* error) {
  STUB_CALL(w, "row_cell_count", std::to_string(row));
  const auto* cells = Row(w, row);
  *count = cells == nullptr ? 0 : static_cast<int32_t>(cells->size());
  return 0;
}

int RowCellColumn(qr_excel_workbook* w, int32_t row, int32_t index, int32_t* column, qr_excel_error* error) {
  STUB_CALL(w, "row_cell_column", std::to_string(row) + " " + std::to_string(index));
  const auto* cells = Row(w, row);
  if (cells == nullptr || index < 1 || index > static_cast<int>(cells->size())) return Error(error, "No such cell");
  auto it = cells->begin();
  std::advance(it, index - 1);
  *column = it->first;
  return 0;
}

int CellText(qr_excel_workbook* w, int32_t row, int32_t column, qr_excel_sink sink, void* context,
             qr_excel_error* error) {
  STUB_CALL(w, "cell_text", std::to_string(row) + " " + std::to_string(column));
  std::string text;
  if (const auto* cells = Row(w, row)) {
    if (auto it = cells->find(column); it != cells->end()) text = it->second;
  }
  sink(context, text.data(), static_cast<uint32_t>(text.size()));
  return 0;
}

int RowHeight(qr_excel_workbook* w, int32_t row, double* units, qr_excel_error* error) {
  STUB_CALL(w, "row_height", std::to_string(row));
  const Sheet* s = Active(w);
  auto it = s != nullptr ? s->heights.find(row) : std::map<int, double>::const_iterator{};
  *units = s != nullptr && it != s->heights.end() ? it->second : 255;
  return 0;
}

int ColumnWidth(qr_excel_workbook* w, int32_t column, double* units, qr_excel_error* error) {
  STUB_CALL(w, "column_width", std::to_string(column));
  const Sheet* s = Active(w);
  auto it = s != nullptr ? s->widths.find(column) : std::map<int, double>::const_iterator{};
  *units = s != nullptr && it != s->widths.end() ? it->second : 2340;
  return 0;
}

int RowHeightFactor(qr_excel_workbook* w, double* factor, qr_excel_error* error) {
  STUB_CALL(w, "row_height_factor", "");
  *factor = w->rowFactor;
  return 0;
}

int ColumnWidthFactor(qr_excel_workbook* w, double* factor, qr_excel_error* error) {
  STUB_CALL(w, "column_width_factor", "");
  *factor = w->columnFactor;
  return 0;
}

int ColumnLetters(int32_t column, qr_excel_sink sink, void* context, qr_excel_error* error) {
  STUB_CALL(nullptr, "column_letters", std::to_string(column));
  if (column < 1) return Error(error, "No such column");
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  sink(context, letters.data(), static_cast<uint32_t>(letters.size()));
  return 0;
}

// The print options are set on the active sheet.
#define STUB_SHEET_SETTER(Name, call, field)                                  \
  int Name(qr_excel_workbook* w, int on, qr_excel_error* error) {            \
    STUB_CALL(w, call, std::to_string(on));                                  \
    Sheet* s = Active(w);                                                    \
    if (s == nullptr) return Error(error, "No active sheet");                \
    s->field = on != 0;                                                      \
    return 0;                                                                \
  }
STUB_SHEET_SETTER(SetPrintGridLines, "set_print_grid_lines", gridLines)
STUB_SHEET_SETTER(SetShowFormulaText, "set_show_formula_text", formulaText)
STUB_SHEET_SETTER(SetLandscape, "set_landscape", landscape)

int PrintOptions(qr_excel_workbook* w, uint32_t* bits, qr_excel_error* error) {
  STUB_CALL(w, "print_options", "");
  Sheet* s = Active(w);
  if (s == nullptr) return Error(error, "No active sheet");
  *bits = s->options;
  return 0;
}

int SetPrintOptions(qr_excel_workbook* w, uint32_t bits, qr_excel_error* error) {
  STUB_CALL(w, "set_print_options", std::to_string(bits));
  Sheet* s = Active(w);
  if (s == nullptr) return Error(error, "No active sheet");
  s->options = bits;
  return 0;
}

// ---------------------------------------------------------------- export

qr_excel_export* ExportNew(qr_excel_error*) {
  Trace("export_new");
  return new qr_excel_export;
}

void ExportFree(qr_excel_export* x) {
  Trace("export_free");
  if (x->surface != nullptr) cairo_surface_destroy(x->surface);
  delete x;
}

int ExportAllowOverwriting(qr_excel_export* x, int on, qr_excel_error* error) {
  STUB_CALL(x->workbook, "export_allow_overwriting", std::to_string(on));
  return 0;
}

int ExportSetWorkbook(qr_excel_export* x, qr_excel_workbook* w, qr_excel_error* error) {
  STUB_CALL(w, "export_set_workbook", "");
  x->workbook = w;
  return 0;
}

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int ExportBegin(qr_excel_export* x, int fd, qr_excel_error* error) {
  STUB_CALL(x->workbook, "export_begin", "");
  if (x->workbook == nullptr) return Error(error, "No workbook");
  x->fd = fd;
  x->surface = cairo_pdf_surface_create_for_stream(Collect, &x->pdf, 595, 842);
  // What a real export has written by the time it may fail half-way.
  return WriteAll(fd, "%PDF-1.5\n") ? 0 : Error(error, "Cannot write");
}

int ExportSetPageLayout(qr_excel_export* x, int layout, qr_excel_error* error) {
  STUB_CALL(x->workbook, "export_set_page_layout", layout == QR_EXCEL_LAYOUT_OUTLINES ? "outlines" : "none");
  x->layout = layout;
  return 0;
}

// One page a sheet, its cells written down in rows.
void DrawSheet(qr_excel_export* x, const Sheet& s) {
  if (s.landscape) {
    cairo_pdf_surface_set_size(x->surface, 842, 595);
  } else {
    cairo_pdf_surface_set_size(x->surface, 595, 842);
  }
  cairo_t* cr = cairo_create(x->surface);
  cairo_set_font_size(cr, 10);
  double y = 40;
  for (const auto& [row, cells] : s.cells) {
    double xPos = 40;
    for (const auto& [column, text] : cells) {
      cairo_move_to(cr, xPos, y);
      cairo_show_text(cr, text.c_str());
      xPos += 80;
    }
    y += 14;
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
}

std::string Settings(const Sheet& s) {
  return "grid=" + std::to_string(s.gridLines) + " formula=" + std::to_string(s.formulaText) +
         " options=" + std::to_string(s.options) + " landscape=" + std::to_string(s.landscape);
}

int ExportAllVisibleSheets(qr_excel_export* x, const char* bookmark, qr_excel_error* error) {
  qr_excel_workbook* w = x->workbook;
  const Sheet* active = w != nullptr ? Active(w) : nullptr;
  STUB_CALL(w, "export_all_visible_sheets",
            std::string(bookmark) + (active != nullptr ? " " + Settings(*active) : std::string()));
  if (x->surface == nullptr) return Error(error, "Export not begun");
  for (const Sheet& s : w->sheets) DrawSheet(x, s);
  return 0;
}

int ExportActiveSheet(qr_excel_export* x, qr_excel_error* error) {
  qr_excel_workbook* w = x->workbook;
  const Sheet* active = w != nullptr ? Active(w) : nullptr;
  STUB_CALL(w, "export_active_sheet",
            active != nullptr ? std::to_string(w->active) + " " + Settings(*active) : std::string());
  if (x->surface == nullptr || active == nullptr) return Error(error, "Export not begun");
  DrawSheet(x, *active);
  return 0;
}

int ExportEnd(qr_excel_export* x, qr_excel_error* error) {
  STUB_CALL(x->workbook, "export_end", "");
  if (x->surface == nullptr) return Error(error, "Export not begun");
  cairo_surface_finish(x->surface);
  const cairo_status_t status = cairo_surface_status(x->surface);
  cairo_surface_destroy(x->surface);
  x->surface = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) return Error(error, "Cannot write");
  // The file is written again from its top, over the early header.
  if (::ftruncate(x->fd, 0) != 0 || ::lseek(x->fd, 0, SEEK_SET) != 0 || !WriteAll(x->fd, x->pdf)) {
    return Error(error, "Cannot write");
  }
  return 0;
}

const qr_excel_table kTable = {
    QR_EXCEL_ABI_VERSION, sizeof(qr_excel_table),
    WorkbookNew, WorkbookFree, WorkbookOpen, SheetCount, SheetName, ActiveSheet, SetActiveSheet,
    UsedRows, UsedColumns, RowCellCount, RowCellColumn, CellText, RowHeight, ColumnWidth,
    RowHeightFactor, ColumnWidthFactor, ColumnLetters, SetPrintGridLines, SetShowFormulaText,
    PrintOptions, SetPrintOptions, SetLandscape,
    ExportNew, ExportFree, ExportAllowOverwriting, ExportSetWorkbook, ExportBegin, ExportSetPageLayout,
    ExportAllVisibleSheets, ExportActiveSheet, ExportEnd,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qr_excel_table* qr_excel_library() {
  static qr_excel_table variant;
  const char* kind = std::getenv("EXCEL_STUB_TABLE");
  if (kind == nullptr) return &kTable;
  variant = kTable;
  if (std::strcmp(kind, "old") == 0) variant.version = QR_EXCEL_ABI_VERSION + 1;
  if (std::strcmp(kind, "short") == 0) variant.tableSize = offsetof(qr_excel_table, export_end);
  if (std::strcmp(kind, "hole") == 0) variant.export_active_sheet = nullptr;
  return &variant;
}
