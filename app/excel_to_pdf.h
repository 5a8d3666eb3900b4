#pragma once
// Excel to PDF: each workbook is exported by the outside Excel library into
// one PDF file in the output folder.
#include <string>

#include "app/operation_branch.h"

namespace app {

class ExcelWorkbook;

// The print options of the Excel to PDF page.
struct ExcelPrintOptions {
  bool gridLines = false;
  bool overThenDown = false;
  bool formulaText = false;
  bool landscape = false;
};

struct ExcelToPdfOptions {
  // False: only the sheets of sheetRange (as typed).
  bool allSheets = true;
  std::u16string sheetRange;
  ExcelPrintOptions print;
};

// Sets the four options on the workbook's active sheet: "Print over, then
// down" sets print-option bit 0 and clears it otherwise, keeping the other
// bits. False when the workbook refused one of them.
bool ApplyExcelPrintOptions(ExcelWorkbook& workbook, const ExcelPrintOptions& options);

class ExcelToPdfBranch : public OperationBranch {
 public:
  // The library is looked for in programFolder.
  ExcelToPdfBranch(std::u16string programFolder, ExcelToPdfOptions options)
      : programFolder_(std::move(programFolder)), options_(std::move(options)) {}
  bool Framed() const override { return true; }
  // Writes OutputFolder/<prefix><base name>.pdf; a failure raises and leaves
  // no output file behind.
  bool ProcessFile(const std::u16string& file, RunContext& run) override;

 private:
  std::u16string programFolder_;
  ExcelToPdfOptions options_;
};

}  // namespace app
