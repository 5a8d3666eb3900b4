#pragma once
// The print settings page beside the output-file page's preview, and the
// printer set-up dialog that stands in for the desktop's own.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/printers.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace app {

class TranslationRegistry;

// The entries of the "Pages:" combo.
enum PrintPageChoice : int { PrintAllPages = 0, PrintCurrentView = 1, PrintCustomRange = 2 };
// The entries of the "Fit:" combo.
enum PrintFitChoice : int { FitToPaper = 0, FitToPrintArea = 1 };

struct PrintControls {
  // The page's first label: the help text after start-up, "Printer:" after
  // a language change.
  QLabel* printerLabel = nullptr;
  // Everything below stays hidden until a PDF is chosen.
  QWidget* group = nullptr;
  QLabel* printerName = nullptr;
  QPushButton* setup = nullptr;
  QLabel* copiesLabel = nullptr;
  QSpinBox* copies = nullptr;
  QLabel* fitLabel = nullptr;
  QComboBox* fit = nullptr;
  QLabel* pagesLabel = nullptr;
  QComboBox* pageChoice = nullptr;
  QLineEdit* pages = nullptr;
  QLabel* example = nullptr;
  QPushButton* print = nullptr;
};

// Builds the controls into page (whose layout is a QVBoxLayout) and
// registers their texts.
PrintControls BuildPrintControls(QWidget* page, TranslationRegistry& translations);

// The help text the page's first label shows after start-up.
std::u16string PrintPageHelpText(const std::function<std::u16string(const std::u16string&)>& translate);

// The printer a print goes to: the one chosen last while it is still
// installed, else the default one, or the first when none is marked default
// (selected in place of a chosen one that has gone, so that the name shown
// and the job agree), else none (empty).
std::u16string CurrentPrinter();

// Printer, paper, bin, two-sided printing, orientation and colour over the
// installed printers and the selected printer's device mode. Accepting it
// selects the printer (when another one was chosen) and writes the choices
// into the device mode; Cancel changes nothing.
class PrinterSetupDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Print Setup";
  // Lists the printers and starts on `current` (or the first one).
  PrinterSetupDialog(const std::u16string& current, QWidget* parent = nullptr);

  QComboBox* Printer() const { return printer_; }
  QComboBox* Paper() const { return paper_; }
  QComboBox* Bin() const { return bin_; }
  QComboBox* Duplex() const { return duplex_; }
  QComboBox* Orientation() const { return orientation_; }
  QComboBox* Color() const { return color_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

  // Writes the choices (see above); false when the printer has gone.
  bool Apply();

 private:
  // Fills the printer's choices, from the device mode when the printer is
  // the selected one, else from its defaults.
  void ShowPrinter(const std::u16string& name);

  std::optional<print::PrinterCapabilities> caps_;
  QComboBox* printer_ = nullptr;
  QComboBox* paper_ = nullptr;
  QComboBox* bin_ = nullptr;
  QComboBox* duplex_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QComboBox* color_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace app
