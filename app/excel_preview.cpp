#include "app/excel_preview.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/excel_library.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// The fixed row and column look like headers and cannot be selected.
QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(QPalette().button());
  return item;
}

// Sizes beyond any screen are cut, so a strange answer cannot upset the grid.
constexpr double kMaxCellPixels = 4096;

int Pixels(double units, double unitsPerPixel) {
  const double pixels = units / unitsPerPixel;
  if (!(pixels > 0)) return 0;
  return static_cast<int>(std::lround(std::min(pixels, kMaxCellPixels)));
}

}  // namespace

ExcelPreview::ExcelPreview(std::u16string programFolder) : programFolder_(std::move(programFolder)) {
  panel_ = new QWidget;
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  grid_ = new QTableWidget(panel_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid's own first row and column stand for the headers.
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  layout->addWidget(grid_, 1);
  tabs_ = new QTabBar(panel_);
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  layout->addWidget(tabs_);
  QObject::connect(tabs_, &QTabBar::currentChanged, panel_, [this](int index) {
    if (index >= 0) ShowSheetInGrid(index);
  });
}

// The panel belongs to the preview's widgets, which free it.
ExcelPreview::~ExcelPreview() = default;

void ExcelPreview::Load(const std::u16string& path, SourceInfo&) {
  // What the previous workbook showed must not stand for this one.
  {
    const QSignalBlocker blocker(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
  }
  ClearSheetGrid();
  grid_->setRowCount(0);
  grid_->setColumnCount(0);
  try {
    OpenExcelPreview(path);
  } catch (const std::exception&) {
    // Without the library, or with a workbook it cannot read, the panel
    // shows what it got; the run reports the failure in its log.
  }
}

void ExcelPreview::OpenExcelPreview(const std::u16string& path) {
  if (Xls == nullptr) Xls = std::make_unique<ExcelWorkbook>(LoadExcelLibrary(programFolder_));
  Xls->Open(path);
  FillSheetTabs();
  const int tab = Xls->ActiveSheet() - 1;
  {
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(tab);
  }
  ShowSheetInGrid(tab);
}

void ExcelPreview::FillSheetTabs() {
  const QSignalBlocker blocker(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  const int count = Xls->SheetCount();
  for (int sheet = 1; sheet <= count; ++sheet) tabs_->addTab(Q(Xls->SheetName(sheet)));
}

void ExcelPreview::ShowSheetInGrid(int tabIndex) {
  if (Xls == nullptr) return;
  try {
    const int count = Xls->SheetCount();
    Xls->SetActiveSheet(tabIndex >= 0 && tabIndex < count ? tabIndex + 1 : 1);
    ClearSheetGrid();
    const int rows = std::max(0, Xls->UsedRows());
    const int columns = std::max(0, Xls->UsedColumns());
    grid_->setRowCount(rows + 1);
    grid_->setColumnCount(columns + 1);
    for (int row = 1; row <= rows; ++row) {
      for (int column : Xls->RowCellColumns(row)) {
        // A cell the library counts outside the used range has no place.
        if (column < 1 || column > columns) continue;
        grid_->setItem(row, column, new QTableWidgetItem(Q(Xls->CellText(row, column))));
      }
    }
    for (int row = 1; row <= rows; ++row) grid_->setItem(row, 0, FixedItem(QString::number(row)));
    for (int column = 1; column <= columns; ++column) {
      grid_->setItem(0, column, FixedItem(Q(Xls->ColumnLetters(column))));
    }
    const double heightFactor = Xls->RowHeightFactor();
    for (int row = 1; row <= rows; ++row) grid_->setRowHeight(row, Pixels(Xls->RowHeight(row), heightFactor));
    const double widthFactor = Xls->ColumnWidthFactor();
    for (int column = 1; column <= columns; ++column) {
      grid_->setColumnWidth(column, Pixels(Xls->ColumnWidth(column), widthFactor));
    }
  } catch (const std::exception&) {
    // The grid stays as far as it got.
  }
}

void ExcelPreview::ClearSheetGrid() {
  for (int row = 0; row < grid_->rowCount(); ++row) {
    for (int column = 0; column < grid_->columnCount(); ++column) delete grid_->takeItem(row, column);
  }
}

void ExcelPreview::FreeWorkbook() { Xls.reset(); }

}  // namespace app
