// The print page: the printer's name and set-up, copies, fit and pages of
// the document chosen on the output-file page, and printing it.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/pdf_viewer.h"
#include "app/print_page.h"
#include "app/worker_run.h"
#include "pdf/components/pdf_document.h"
#include "pdf/components/pdf_printer.h"
#include "platform/rtl/numbers.h"

namespace app {

void TForm2::BuildPrintPage(QWidget* page) {
  printControls_ = std::make_unique<PrintControls>(BuildPrintControls(page, translations_));
  const PrintControls& c = *printControls_;
  connect(c.setup, &QPushButton::clicked, this, [this] { Guarded([&] { PrinterSetupClick(); }); });
  connect(c.print, &QPushButton::clicked, this, [this] { Guarded([&] { Button12Click(); }); });
  connect(c.pageChoice, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { AdvComboBox2Change(); }); });
  printRun_ = std::make_unique<WorkerRun>();
}

void TForm2::InstallPrintBusyHook() {
  pdf::TgtPrintBusyHook hook;
  // The printer calls these from the thread that prints; the window is
  // changed on its own thread.
  hook.Begin = [this](pdf::TgtCustomPDFDocument* document) {
    if (document != gtPDFDocument3_.get()) return false;
    try {
      printRun_->Call([this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setEnabled(false);
      });
    } catch (...) {
      return false;
    }
    return true;
  };
  hook.End = [this] {
    try {
      printRun_->Call([this] {
        setEnabled(true);
        QApplication::restoreOverrideCursor();
      });
    } catch (...) {
      // The window is made usable again when the print returns.
    }
  };
  pdf::SetPrintBusyHook(std::move(hook));
}

pdf::TgtPDFPrinter& TForm2::gtPDFPrinter1() {
  if (gtPDFPrinter1_ == nullptr) {
    gtPDFPrinter1_ = std::make_unique<pdf::TgtPDFPrinter>();
    gtPDFPrinter1_->SetProductName(config_.ProductTitle);
    gtPDFPrinter1_->SetPDFDocument(gtPDFDocument3_.get());
  }
  return *gtPDFPrinter1_;
}

void TForm2::ShowPrinterName(const std::u16string& name) {
  printControls_->printerName->setText(QString::fromStdU16String(name));
  // The printer reads what it will print on: the selection may have changed.
  if (gtPDFPrinter1_ != nullptr) gtPDFPrinter1_->UpdatePrinterCapabilities();
}

void TForm2::PrinterSetupClick() {
  // The printers may have changed since the page was shown.
  if (printDocument_ != nullptr) printDocument_->ShowSelectedPrinter();
  PrinterSetupDialog dialog(printControls_->printerName->text().toStdU16String(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.Apply();
  if (printDocument_ != nullptr) printDocument_->ShowSelectedPrinter();
}

void TForm2::AdvComboBox2Change() {
  if (!gtPDFDocument3_->IsLoaded()) return;
  const PrintControls& c = *printControls_;
  switch (c.pageChoice->currentIndex()) {
    case PrintAllPages:
      c.pages->setText(QString::fromStdU16String(u"1-" + rtl::IntToStr(gtPDFDocument3_->PageCount())));
      c.pages->setEnabled(false);
      break;
    case PrintCurrentView:
      c.pages->setText(QString::number(gtPDFViewer2_->CurrentPage()));
      c.pages->setEnabled(false);
      break;
    case PrintCustomRange: c.pages->setEnabled(true); break;
    default: break;
  }
}

void TForm2::gtPDFViewer2PageChange() { AdvComboBox2Change(); }

void TForm2::Button12Click() {
  const PrintControls& c = *printControls_;
  pdf::TgtPDFPrinter& printer = gtPDFPrinter1();
  // Assigned again so that the page bounds are those of the document loaded now.
  printer.SetPDFDocument(gtPDFDocument3_.get());
  printer.SetIgnoreHardMargin(false);
  printer.SetUseGDI(false);
  printer.SetAutoRotate(true);
  printer.Collate = true;
  printer.SetShowSetupDialog(false);
  printer.SetScaling(c.fit->currentIndex() == FitToPrintArea ? pdf::psFitPage : pdf::psNone);
  printer.Copies = c.copies->value();
  printer.Options = pdf::poSelection;
  printer.PrintRange = pdf::prSelection;
  printer.SetPages(c.pages->text().toStdU16String());

  // The document belongs to the printing thread until it is done: the
  // preview keeps its picture meanwhile, and the printer's busy hook keeps
  // the user out of the window.
  printing_ = true;
  gtPDFViewer2_->SetHeld(true);
  const bool wasEnabled = isEnabled();
  auto restore = [&] {
    printing_ = false;
    setEnabled(wasEnabled);
    gtPDFViewer2_->SetHeld(false);
  };
  try {
    printRun_->Run([&printer] { printer.PrintDoc(); });
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace app
