/* The contract between the program and the outside Excel library: a shared
 * object FlexCelDyn.so in the program's folder that exports one C function,
 * qr_excel_library, returning a table of C functions. The program checks the
 * table's version and size and that no entry is null before it uses it.
 *
 * Every function that can fail returns 0 on success; on failure it returns
 * another value and writes a NUL-terminated UTF-8 message into error (which
 * may then be shown to the user). Texts go in as NUL-terminated UTF-8; texts
 * come out through a sink the caller gives, called once with the whole text
 * (not NUL-terminated), valid only during the call.
 *
 * Sheets, rows and columns are numbered from 1. Row heights and column widths
 * are in the library's own units; dividing by the matching factor (units per
 * pixel) gives screen pixels.
 *
 * The program never calls one workbook or export object from two threads at
 * once, but different objects may be used on different threads. */
#ifndef QUIRELLE_APP_EXCEL_LIBRARY_ABI_H
#define QUIRELLE_APP_EXCEL_LIBRARY_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QR_EXCEL_ABI_VERSION 1u
#define QR_EXCEL_ENTRY_POINT "qr_excel_library"

typedef struct qr_excel_workbook qr_excel_workbook;
typedef struct qr_excel_export qr_excel_export;

typedef struct qr_excel_error {
  char message[512];
} qr_excel_error;

typedef void (*qr_excel_sink)(void* context, const char* utf8, uint32_t length);

/* Page layouts of the export. */
#define QR_EXCEL_LAYOUT_NONE 0
#define QR_EXCEL_LAYOUT_OUTLINES 1
/* Print-option bit 0: pages are printed left to right first ("over, then down"). */
#define QR_EXCEL_PRINT_LEFT_TO_RIGHT 1u

typedef struct qr_excel_table {
  uint32_t version;    /* QR_EXCEL_ABI_VERSION */
  uint32_t tableSize;  /* sizeof(qr_excel_table) as the library was built */

  /* Workbooks. */
  qr_excel_workbook* (*workbook_new)(qr_excel_error* error);
  void (*workbook_free)(qr_excel_workbook* workbook);
  int (*workbook_open)(qr_excel_workbook* workbook, const char* path, qr_excel_error* error);
  int (*sheet_count)(qr_excel_workbook* workbook, int32_t* count, qr_excel_error* error);
  int (*sheet_name)(qr_excel_workbook* workbook, int32_t sheet, qr_excel_sink sink, void* context,
                    qr_excel_error* error);
  int (*active_sheet)(qr_excel_workbook* workbook, int32_t* sheet, qr_excel_error* error);
  int (*set_active_sheet)(qr_excel_workbook* workbook, int32_t sheet, qr_excel_error* error);
  /* Of the active sheet. */
  int (*used_rows)(qr_excel_workbook* workbook, int32_t* rows, qr_excel_error* error);
  int (*used_columns)(qr_excel_workbook* workbook, int32_t* columns, qr_excel_error* error);
  /* The used cells of a row, by their index 1..count in the row. */
  int (*row_cell_count)(qr_excel_workbook* workbook, int32_t row, int32_t* count, qr_excel_error* error);
  int (*row_cell_column)(qr_excel_workbook* workbook, int32_t row, int32_t index, int32_t* column,
                         qr_excel_error* error);
  int (*cell_text)(qr_excel_workbook* workbook, int32_t row, int32_t column, qr_excel_sink sink, void* context,
                   qr_excel_error* error);
  int (*row_height)(qr_excel_workbook* workbook, int32_t row, double* units, qr_excel_error* error);
  int (*column_width)(qr_excel_workbook* workbook, int32_t column, double* units, qr_excel_error* error);
  int (*row_height_factor)(qr_excel_workbook* workbook, double* unitsPerPixel, qr_excel_error* error);
  int (*column_width_factor)(qr_excel_workbook* workbook, double* unitsPerPixel, qr_excel_error* error);
  int (*column_letters)(int32_t column, qr_excel_sink sink, void* context, qr_excel_error* error);
  /* Print options of the active sheet. */
  int (*set_print_grid_lines)(qr_excel_workbook* workbook, int on, qr_excel_error* error);
  int (*set_show_formula_text)(qr_excel_workbook* workbook, int on, qr_excel_error* error);
  int (*print_options)(qr_excel_workbook* workbook, uint32_t* bits, qr_excel_error* error);
  int (*set_print_options)(qr_excel_workbook* workbook, uint32_t bits, qr_excel_error* error);
  int (*set_landscape)(qr_excel_workbook* workbook, int on, qr_excel_error* error);

  /* PDF export. The export borrows its workbook; the caller frees both,
   * the export first. It writes to the file descriptor it was begun on and
   * never closes it. */
  qr_excel_export* (*export_new)(qr_excel_error* error);
  void (*export_free)(qr_excel_export* exporter);
  int (*export_allow_overwriting)(qr_excel_export* exporter, int on, qr_excel_error* error);
  int (*export_set_workbook)(qr_excel_export* exporter, qr_excel_workbook* workbook, qr_excel_error* error);
  int (*export_begin)(qr_excel_export* exporter, int fileDescriptor, qr_excel_error* error);
  int (*export_set_page_layout)(qr_excel_export* exporter, int layout, qr_excel_error* error);
  int (*export_all_visible_sheets)(qr_excel_export* exporter, const char* bookmarkName, qr_excel_error* error);
  int (*export_active_sheet)(qr_excel_export* exporter, qr_excel_error* error);
  int (*export_end)(qr_excel_export* exporter, qr_excel_error* error);
} qr_excel_table;

/* The one function the library exports. */
typedef const qr_excel_table* (*qr_excel_library_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
