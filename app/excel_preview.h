#pragma once
// The preview of Excel sources: a sheet panel (a grid of the cells and a tab
// set of the sheet names) fed by the outside Excel library.
#include <QWidget>
#include <memory>
#include <string>

#include "app/source_preview.h"

class QTabBar;
class QTableWidget;

namespace app {

class ExcelWorkbook;

class ExcelPreview : public PreviewProvider {
 public:
  // The library is looked for in programFolder.
  explicit ExcelPreview(std::u16string programFolder);
  ~ExcelPreview() override;

  QWidget* Widget() override { return panel_; }
  // Never raises: without the library the panel stays empty, and a failure
  // of the library leaves the grid as far as it got.
  void Load(const std::u16string& path, SourceInfo& info) override;

  // Opens the workbook (made on first use) and shows its active sheet.
  void OpenExcelPreview(const std::u16string& path);
  void FillSheetTabs();
  // Shows the sheet of a tab (sheet 1 for an index out of range).
  void ShowSheetInGrid(int tabIndex);
  void ClearSheetGrid();
  // Frees the workbook; the panel keeps what it shows.
  void FreeWorkbook();

  QTableWidget* Grid() const { return grid_; }
  QTabBar* Tabs() const { return tabs_; }
  bool HasWorkbook() const { return Xls != nullptr; }

 private:
  std::u16string programFolder_;
  std::unique_ptr<ExcelWorkbook> Xls;
  QWidget* panel_;
  QTableWidget* grid_;
  QTabBar* tabs_;
};

}  // namespace app
