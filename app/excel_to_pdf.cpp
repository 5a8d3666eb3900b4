#include "app/excel_to_pdf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/excel_library.h"
#include "app/excel_library_abi.h"
#include "app/output_naming.h"
#include "app/run_context.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

namespace {

// The output file while the library writes it: removed again unless the
// export completed, so a failure never leaves a truncated PDF beside good ones.
class OutputFile {
 public:
  explicit OutputFile(const std::u16string& path) : path_(rtl::ToUtf8(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw rtl::FileCreateError(u"Cannot create file \"" + path + u"\".");
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) std::remove(path_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Descriptor() const { return fd_; }
  // Closes the file and keeps it; a failing close (a full disk) raises.
  void Keep() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw rtl::WriteError(u"Cannot write file \"" + rtl::FromUtf8(path_) + u"\".");
    kept_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

std::u16string WithoutPdfExtension(const std::u16string& name) {
  if (rtl::Lower(rtl::ExtractFileExt(name)) == u".pdf") return name.substr(0, name.size() - 4);
  return name;
}

}  // namespace

bool ApplyExcelPrintOptions(ExcelWorkbook& workbook, const ExcelPrintOptions& options) {
  try {
    workbook.SetPrintGridLines(options.gridLines);
    workbook.SetShowFormulaText(options.formulaText);
    const std::uint32_t bits = workbook.PrintOptions();
    workbook.SetPrintOptions(options.overThenDown ? bits | QR_EXCEL_PRINT_LEFT_TO_RIGHT
                                                  : bits & ~QR_EXCEL_PRINT_LEFT_TO_RIGHT);
    workbook.SetLandscape(options.landscape);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

bool ExcelToPdfBranch::ProcessFile(const std::u16string& file, RunContext& run) {
  const std::u16string base = rtl::ChangeFileExt(rtl::ExtractFileName(file), u"");
  const std::u16string name = WithoutPdfExtension(run.ConfirmOutputName(run.Prefix() + base + u".pdf", false));

  const qr_excel_table& library = LoadExcelLibrary(programFolder_);
  // Freed in reverse: the export borrows the workbook, and it is gone
  // before the output file is closed or removed.
  std::unique_ptr<ExcelWorkbook> workbook;
  std::optional<OutputFile> output;
  ExcelPdfExport exporter(library);
  exporter.SetAllowOverwritingFiles(true);
  workbook = std::make_unique<ExcelWorkbook>(library);
  exporter.SetWorkbook(*workbook);
  workbook->Open(file);

  output.emplace(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + name + u".pdf");
  exporter.BeginExport(output->Descriptor());
  if (options_.allSheets) {
    exporter.SetPageLayout(ExcelPdfExport::PageLayout::Outlines);
    ApplyExcelPrintOptions(*workbook, options_.print);
    exporter.ExportAllVisibleSheets(name);
  } else {
    const std::u16string range = NormalizePageRange(options_.sheetRange);
    const int count = workbook->SheetCount();
    for (int sheet = 1; sheet <= count; ++sheet) {
      if (!PageInRange(count, sheet, range)) continue;
      workbook->SetActiveSheet(sheet);
      exporter.SetPageLayout(ExcelPdfExport::PageLayout::None);
      ApplyExcelPrintOptions(*workbook, options_.print);
      exporter.ExportActiveSheet();
    }
  }
  exporter.EndExport();
  output->Keep();
  return true;
}

}  // namespace app
