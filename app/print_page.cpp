#include "app/print_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/translations.h"
#include "platform/rtl/unicode.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// More copies than a device mode can carry make no sense.
constexpr int kMaxCopies = 999;

}  // namespace

PrintControls BuildPrintControls(QWidget* page, TranslationRegistry& translations) {
  PrintControls c;
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  c.printerLabel = new QLabel(page);
  c.printerLabel->setWordWrap(true);
  layout->addWidget(c.printerLabel);

  c.group = new QWidget(page);
  auto* grid = new QGridLayout(c.group);
  grid->setContentsMargins(0, 8, 0, 0);
  auto label = [&](const char16_t* key) {
    auto* l = new QLabel(c.group);
    translations.Add(key, [l](const QString& t) { l->setText(t); });
    return l;
  };
  auto combo = [&](std::vector<std::u16string> keys) {
    auto* box = new QComboBox(c.group);
    for (const std::u16string& key : keys) box->addItem(Q(key));
    translations.AddCombo(box, std::move(keys));
    box->setCurrentIndex(0);
    return box;
  };

  // The printer's name sits under the page's first label, which reads
  // "Printer:" once the language has been changed.
  c.printerName = new QLabel(c.group);
  c.setup = new QPushButton(c.group);
  translations.Add(u"Setup...", [b = c.setup](const QString& t) { b->setText(t); });
  grid->addWidget(c.printerName, 0, 0, 1, 2);
  grid->addWidget(c.setup, 0, 2);

  c.copiesLabel = label(u"Copies:");
  c.copies = new QSpinBox(c.group);
  c.copies->setRange(1, kMaxCopies);
  c.copies->setValue(1);
  grid->addWidget(c.copiesLabel, 1, 0);
  grid->addWidget(c.copies, 1, 1);

  c.fitLabel = label(u"Fit:");
  c.fit = combo({u"Fit to paper", u"Fit to print area"});
  grid->addWidget(c.fitLabel, 2, 0);
  grid->addWidget(c.fit, 2, 1, 1, 2);

  c.pagesLabel = label(u"Pages:");
  c.pageChoice = combo({u"All", u"Current View", u"Custom Range"});
  c.pages = new QLineEdit(c.group);
  c.pages->setEnabled(false);  // "All"
  grid->addWidget(c.pagesLabel, 3, 0);
  grid->addWidget(c.pageChoice, 3, 1);
  grid->addWidget(c.pages, 3, 2);
  c.example = new QLabel(c.group);
  translations.Add(u"Example:", [l = c.example](const QString& t) { l->setText(t + QStringLiteral(" 1, 3, 6-9")); });
  grid->addWidget(c.example, 4, 2);

  c.print = new QPushButton(c.group);
  translations.Add(u"Print", [b = c.print](const QString& t) { b->setText(t); });
  grid->addWidget(c.print, 5, 2);
  grid->setColumnStretch(2, 1);

  layout->addWidget(c.group);
  c.group->hide();
  return c;
}

std::u16string PrintPageHelpText(const std::function<std::u16string(const std::u16string&)>& translate) {
  return translate(u"You can print any PDF document from this page.") + u"\r\n\r\n" +
         translate(u"Choose PDF from the combo. It contains a list of processed files.") + u"\r\n\r\n" +
         translate(u"If you want to load the different PDF, please click at combo, then select the integrated "
                   u"button \"Load PDF from another directory...\".");
}

std::u16string CurrentPrinter() {
  const std::vector<print::PrinterInfo> printers = print::Printers();
  const std::u16string chosen = print::SelectedPrinter();
  for (const print::PrinterInfo& p : printers)
    if (!chosen.empty() && p.name == chosen) return chosen;
  // The default one, or the first when CUPS marks none: the printer the job
  // and the set-up dialog take too.
  const std::u16string fallback = print::DefaultOf(printers);
  // A job goes to the chosen printer while there is one; once it has gone
  // the default one takes its place, or the job would fail.
  if (!chosen.empty() && !fallback.empty() && !print::SelectPrinter(fallback)) return {};
  return fallback;
}

// ---------------------------------------------------------------- set-up dialog

PrinterSetupDialog::PrinterSetupDialog(const std::u16string& current, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  auto* form = new QFormLayout;
  printer_ = new QComboBox(this);
  paper_ = new QComboBox(this);
  bin_ = new QComboBox(this);
  duplex_ = new QComboBox(this);
  orientation_ = new QComboBox(this);
  color_ = new QComboBox(this);
  // The desktop's dialog speaks the desktop's language, not the program's.
  form->addRow(QStringLiteral("Printer:"), printer_);
  form->addRow(QStringLiteral("Paper:"), paper_);
  form->addRow(QStringLiteral("Source:"), bin_);
  form->addRow(QStringLiteral("Two-sided:"), duplex_);
  form->addRow(QStringLiteral("Orientation:"), orientation_);
  form->addRow(QStringLiteral("Colour:"), color_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons_);

  for (const print::PrinterInfo& p : print::Printers()) printer_->addItem(Q(p.name));
  const int at = printer_->findText(Q(current), Qt::MatchExactly | Qt::MatchCaseSensitive);
  printer_->setCurrentIndex(at >= 0 ? at : (printer_->count() > 0 ? 0 : -1));
  ShowPrinter(printer_->currentText().toStdU16String());
  connect(printer_, &QComboBox::currentTextChanged, this,
          [this](const QString& name) { ShowPrinter(name.toStdU16String()); });
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(printer_->count() > 0);
}

void PrinterSetupDialog::ShowPrinter(const std::u16string& name) {
  caps_ = name.empty() ? std::nullopt : print::PrinterCaps(name);
  for (QComboBox* box : {paper_, bin_, duplex_, orientation_, color_}) box->clear();
  if (!caps_) {
    for (QComboBox* box : {paper_, bin_, duplex_, orientation_, color_}) box->setEnabled(false);
    return;
  }
  // The selected printer starts from its device mode, another from its
  // defaults.
  const print::DeviceMode* mode = print::SelectedPrinter() == name ? print::PrinterDeviceMode() : nullptr;

  std::string media = caps_->defaultPaper.name;
  if (mode != nullptr && (mode->dmFields & print::DM_PAPERSIZE)) media = mode->media;
  for (const print::Paper& p : caps_->papers) paper_->addItem(QString::fromStdString(p.name));
  const int paper = paper_->findText(QString::fromStdString(media));
  paper_->setCurrentIndex(paper >= 0 ? paper : 0);

  for (const print::PrinterBin& b : caps_->bins) bin_->addItem(Q(b.name), b.number);
  if (mode != nullptr && (mode->dmFields & print::DM_DEFAULTSOURCE)) {
    const int bin = bin_->findData(mode->dmDefaultSource);
    if (bin >= 0) bin_->setCurrentIndex(bin);
  }

  duplex_->addItem(QStringLiteral("One-sided"), print::DMDUP_SIMPLEX);
  if (caps_->duplex) {
    duplex_->addItem(QStringLiteral("Two-sided, long edge"), print::DMDUP_VERTICAL);
    duplex_->addItem(QStringLiteral("Two-sided, short edge"), print::DMDUP_HORIZONTAL);
  }
  orientation_->addItem(QStringLiteral("Portrait"), print::DMORIENT_PORTRAIT);
  if (caps_->landscape) orientation_->addItem(QStringLiteral("Landscape"), print::DMORIENT_LANDSCAPE);
  color_->addItem(QStringLiteral("Colour"), print::DMCOLOR_COLOR);
  color_->addItem(QStringLiteral("Monochrome"), print::DMCOLOR_MONOCHROME);
  const auto pick = [](QComboBox* box, int value) {
    const int at = box->findData(value);
    if (at >= 0) box->setCurrentIndex(at);
  };
  const int defaultColor = caps_->color ? print::DMCOLOR_COLOR : print::DMCOLOR_MONOCHROME;
  pick(duplex_, mode != nullptr ? int{mode->dmDuplex} : int{print::DMDUP_SIMPLEX});
  pick(orientation_, mode != nullptr ? int{mode->dmOrientation} : int{print::DMORIENT_PORTRAIT});
  pick(color_, mode != nullptr ? int{mode->dmColor} : defaultColor);
  for (QComboBox* box : {paper_, bin_, duplex_, orientation_, color_}) box->setEnabled(box->count() > 1);
}

bool PrinterSetupDialog::Apply() {
  const std::u16string name = printer_->currentText().toStdU16String();
  if (name.empty() || !caps_) return false;
  // Choosing the selected printer again keeps what its device mode holds
  // beyond this dialog (copies and the like).
  if (print::SelectedPrinter() != name || print::PrinterDeviceMode() == nullptr) {
    if (!print::SelectPrinter(name)) return false;
  }
  print::DeviceMode& mode = *print::PrinterDeviceMode();
  if (paper_->currentIndex() >= 0) {
    mode.media = paper_->currentText().toStdString();
    mode.dmPaperSize = print::PaperSizeNumber(mode.media);
    mode.dmFields = (mode.dmFields | print::DM_PAPERSIZE) & ~(print::DM_PAPERWIDTH | print::DM_PAPERLENGTH);
  }
  if (bin_->currentIndex() >= 0) {
    mode.dmDefaultSource = static_cast<int16_t>(bin_->currentData().toInt());
    mode.dmFields |= print::DM_DEFAULTSOURCE;
  }
  mode.dmDuplex = static_cast<int16_t>(duplex_->currentData().toInt());
  mode.dmOrientation = static_cast<int16_t>(orientation_->currentData().toInt());
  mode.dmColor = static_cast<int16_t>(color_->currentData().toInt());
  mode.dmFields |= print::DM_DUPLEX | print::DM_ORIENTATION | print::DM_COLOR;
  return true;
}

}  // namespace app
