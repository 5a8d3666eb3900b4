#include "app/main_window.h"

#include "app/about_form.h"
#include "app/update_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "app/dispatcher.h"
#include "app/excel_preview.h"
#include "app/pdf_to_word.h"
#include "app/pdf_operations.h"
#include "app/pdf_viewer.h"
#include "app/print_page.h"
#include "app/worker_run.h"
#include "pdf/components/pdf_printer.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/base_doc.h"
#include "app/log_form.h"
#include "app/operation_pages.h"
#include "app/shell.h"
#include "app/source_list.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "platform/system/folders.h"
#include "platform/system/settings.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Texts keep their CR LF line breaks; Qt's labels want a bare LF.
QString LabelText(const std::u16string& s) {
  QString text = Q(s);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

constexpr int kClientWidth = 806;
constexpr int kClientHeight = 534;

int CountFiles(const std::u16string& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return 0;
  std::error_code ec;
  int count = 0;
  for (fs::directory_iterator it(rtl::ToUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) ++count;
  }
  return count;
}

const std::u16string kPrefixes[] = {u"", u"new_", u"edited_", u"modified_", u"altered_"};
constexpr int kDefaultPrefix = 1;

}  // namespace

QColor FromColorRef(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// One panel of the status bar, drawn on the configured colour in the bar's
// font; the first two are as wide as their text plus 20 pixels.
class StatusPanel : public QWidget {
 public:
  StatusPanel(QColor background, bool fitText, QWidget* parent)
      : QWidget(parent), background_(background), fitText_(fitText) {}

  const QString& Text() const { return text_; }
  void SetText(const QString& text) {
    text_ = text;
    if (fitText_) setFixedWidth(fontMetrics().horizontalAdvance(text_) + 20);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(3, 0, -3, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
  }

 private:
  QColor background_;
  bool fitText_;
  QString text_;
};

TForm2::TForm2(const ProductConfiguration& config, std::u16string programFolder, Prompts& prompts,
               Shell& shell, QWidget* parent)
    : QMainWindow(parent),
      config_(config),
      programFolder_(std::move(programFolder)),
      uiThreadPrompts_(prompts,
                       [this](const std::function<void()>& fn) {
                         if (dispatcher_ != nullptr) {
                           dispatcher_->CallOnUiThread(fn);
                         } else {
                           fn();
                         }
                       }),
      prompts_(uiThreadPrompts_),
      shell_(shell) {
  BuildWindow();
  try {
    FormCreate();
  } catch (...) {
    // A start that broke half-way must not run.
    startAborted_ = true;
    Guarded([] { throw; });
  }
  PlaceWindow();
}

TForm2::~TForm2() { FormDestroy(); }

// ---------------------------------------------------------------- building

void TForm2::BuildWindow() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  navigation_ = new QListWidget(central);
  navigation_->setFixedWidth(150);
  navigation_->setFrameShape(QFrame::NoFrame);
  navigation_->setStyleSheet(QStringLiteral("QListWidget::item { padding: 6px; }"));
  for (int i = 0; i <= NavExit; ++i) navigation_->addItem(QString());
  const std::u16string navigationKeys[] = {
      config_.SingleOperationMode ? u"Conversion" : u"Sources",
      config_.ModificationPageMode ? u"Modification" : config_.OperationsCaption,
      u"Preferences", u"Print", u"Exit"};
  for (int i = 0; i <= NavExit; ++i) {
    QListWidgetItem* item = navigation_->item(i);
    translations_.Add(navigationKeys[i], [item](const QString& t) { item->setText(t); });
  }
  connect(navigation_, &QListWidget::currentRowChanged, this,
          [this](int row) { Guarded([&] { ShowPage(row); }); });
  layout->addWidget(navigation_);

  // Sources, operations, settings, output file (modification and print);
  // the last one is blank and stands for "all pages hidden".
  pages_ = new QStackedWidget(central);
  auto* sourcesPage = new QWidget(pages_);
  auto* operationsPage = new QWidget(pages_);
  auto* outputFilePage = new QWidget(pages_);
  pages_->addWidget(sourcesPage);
  pages_->addWidget(operationsPage);
  auto* settingsPage = new QWidget(pages_);
  auto* settingsLayout = new QVBoxLayout(settingsPage);
  settingsLayout->setContentsMargins(0, 0, 0, 0);
  preferencesPage_ = BuildPreferencesPage(settingsPage);
  settingsLayout->addWidget(preferencesPage_);
  pages_->addWidget(settingsPage);
  pages_->addWidget(outputFilePage);
  pages_->addWidget(new QWidget(pages_));
  layout->addWidget(pages_, 1);
  setCentralWidget(central);
  BuildOperationWidgets(sourcesPage, operationsPage, outputFilePage);
  BuildSourceWidgets();

  BuildMenus();
  BuildStatusBar();
  BuildRunMachinery();
  BuildPdfDocuments();
  BuildUpdateMachinery();
}

void TForm2::PlaceWindow() {
  // The client area (page area and status bar) starts at its designed size,
  // under the menu bar as its translated entries make it; the layouts
  // stretch with the window.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - rect().center());
  }
}

QWidget* TForm2::BuildPreferencesPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);

  auto* title = new QLabel(page);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 2);
  title->setFont(titleFont);
  translations_.Add(u"Info", [title](const QString& t) { title->setText(t); });
  layout->addWidget(title);

  preferencesText_ = new QLabel(page);
  preferencesText_->setWordWrap(true);
  layout->addWidget(preferencesText_);

  resetButton_ = new QPushButton(page);
  translations_.Add(u"Reset", [this](const QString& t) { resetButton_->setText(t); });
  connect(resetButton_, &QPushButton::clicked, this, [this] { Guarded([&] { ResetPreferences(); }); });
  layout->addWidget(resetButton_, 0, Qt::AlignLeft);

  auto* group = new QFrame(page);
  group->setObjectName(QStringLiteral("group"));
  if (config_.Windows10Style) {
    group->setStyleSheet(QStringLiteral("QFrame#group { background-color: %1; border: 1px solid white; }")
                             .arg(FromColorRef(config_.GroupColor).name()));
  } else {
    group->setFrameShape(QFrame::StyledPanel);
  }
  auto* grid = new QGridLayout(group);
  auto label = [&](const char16_t* key, int row) {
    auto* l = new QLabel(group);
    translations_.Add(key, [l](const QString& t) { l->setText(t); });
    grid->addWidget(l, row, 0);
  };
  auto combo = [&](std::vector<std::u16string> keys, int row) {
    auto* c = new QComboBox(group);
    for (size_t i = 0; i < keys.size(); ++i) c->addItem(QString());
    translations_.AddCombo(c, std::move(keys));
    grid->addWidget(c, row, 1, 1, 3);
    return c;
  };

  label(u"Output directory:", 0);
  outputFolderEdit_ = new QLineEdit(group);
  outputFolderEdit_->setReadOnly(true);
  grid->addWidget(outputFolderEdit_, 0, 1);
  chooseFolderButton_ = new QToolButton(group);
  chooseFolderButton_->setText(QStringLiteral("..."));
  connect(chooseFolderButton_, &QToolButton::clicked, this,
          [this] { Guarded([&] { ChooseOutputFolder(); }); });
  grid->addWidget(chooseFolderButton_, 0, 2);
  openFolderButton_ = new QToolButton(group);
  openFolderButton_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  connect(openFolderButton_, &QToolButton::clicked, this,
          [this] { Guarded([&] { OpenOutputFolder(); }); });
  grid->addWidget(openFolderButton_, 0, 3);

  label(u"Output file prefix:", 1);
  prefixCombo_ = new QComboBox(group);
  for (const auto& p : kPrefixes) prefixCombo_->addItem(Q(p));
  prefixCombo_->setCurrentIndex(kDefaultPrefix);
  grid->addWidget(prefixCombo_, 1, 1, 1, 3);

  overwriteCheck_ = new QCheckBox(group);
  overwriteCheck_->setChecked(true);
  translations_.Add(u"Ask before overwriting an existing file",
                    [this](const QString& t) { overwriteCheck_->setText(t); });
  connect(overwriteCheck_, &QCheckBox::clicked, this,
          [this] { Guarded([&] { overwriteAsk_ = overwriteCheck_->isChecked(); }); });
  grid->addWidget(overwriteCheck_, 2, 0, 1, 4);

  openFolderCheck_ = new QCheckBox(group);
  openFolderCheck_->setChecked(true);
  translations_.Add(u"Open the output folder automatically if the operation is successful",
                    [this](const QString& t) { openFolderCheck_->setText(t); });
  grid->addWidget(openFolderCheck_, 3, 0, 1, 4);

  label(u"Language:", 4);
  languageCombo_ = new QComboBox(group);
  // "activated" fires only for the user's choice, like a close-up.
  connect(languageCombo_, &QComboBox::activated, this,
          [this] { Guarded([&] { LanguageComboCloseUp(); }); });
  grid->addWidget(languageCombo_, 4, 1, 1, 3);

  label(u"Preview fit mode:", 5);
  zoomCombo_ = combo({u"Fit width", u"Fit page", u"Original size"}, 5);
  zoomCombo_->setCurrentIndex(0);
  label(u"Page units:", 6);
  unitsCombo_ = combo({u"Pixels", u"Points", u"Inches", u"Millimeters"}, 6);
  unitsCombo_->setCurrentIndex(0);
  grid->setColumnStretch(1, 1);

  layout->addWidget(group);
  layout->addStretch(1);
  return page;
}

void TForm2::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
  translations_.Add(u"File", [this](const QString& t) { fileMenu_->setTitle(t); });
  addFilesAction_ = fileMenu_->addAction(QString());
  translations_.Add(u"Add File(s)...", [this](const QString& t) { addFilesAction_->setText(t); });
  connect(addFilesAction_, &QAction::triggered, this, [this] {
    Guarded([&] {
      SelectNavigation(NavSources);
      QCoreApplication::processEvents();
      emit AddFilesRequested();
    });
  });
  modifyAction_ = fileMenu_->addAction(QString());
  translations_.Add(u"Modify...", [this](const QString& t) { modifyAction_->setText(t); });
  connect(modifyAction_, &QAction::triggered, this,
          [this] { Guarded([&] { SelectNavigation(NavOperations); }); });
  printAction_ = fileMenu_->addAction(QString());
  translations_.Add(u"Print", [this](const QString& t) { printAction_->setText(t); });
  connect(printAction_, &QAction::triggered, this,
          [this] { Guarded([&] { SelectNavigation(NavPrint); }); });
  exitAction_ = fileMenu_->addAction(QString());
  translations_.Add(u"Exit", [this](const QString& t) { exitAction_->setText(t); });
  connect(exitAction_, &QAction::triggered, this, [this] { Guarded([&] { close(); }); });

  BuildOperationMenu();

  preferencesMenu_ = menuBar()->addMenu(QString());
  translations_.Add(u"Preferences", [this](const QString& t) { preferencesMenu_->setTitle(t); });
  configureAction_ = preferencesMenu_->addAction(QString());
  translations_.Add(u"Configure...", [this](const QString& t) { configureAction_->setText(t); });
  connect(configureAction_, &QAction::triggered, this,
          [this] { Guarded([&] { SelectNavigation(NavPreferences); }); });
  resetAction_ = preferencesMenu_->addAction(QString());
  translations_.Add(u"Reset", [this](const QString& t) { resetAction_->setText(t); });
  connect(resetAction_, &QAction::triggered, this, [this] { Guarded([&] { ResetPreferences(); }); });

  BuildHelpMenu();
}

void TForm2::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  const QColor color = FromColorRef(config_.StatusBarColor);
  for (int i = 0; i < 3; ++i) {
    statusPanels_[i] = new StatusPanel(color, i < 2, bar);
    bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
  }
}

// ---------------------------------------------------------------- life cycle

void TForm2::FormCreate() {
  applicationTitle_ = config_.ProductTitle;
  // Without the converter PDF to Word reports each file as failed.
  pdfToWordProgram_ = PdfToWordProgram(programFolder_);
  // PDF files saved by the operations name the program when their source
  // names no producer.
  pdf::SetNewInfoProducer(ProducerText(config_));

  for (int tag = 1; tag <= kOperationCount; ++tag) {
    operationActions_[tag - 1]->setVisible((config_.ConversionOperationSet >> (tag - 1)) & 1u);
  }
  ApplyItemLook();
  if (config_.HidePrintPage) {
    navigation_->item(NavPrint)->setHidden(true);
    printAction_->setVisible(false);
  }
  // The update page is read over HTTPS with certificate checks: what it
  // names is downloaded and opened.
  if (!config_.WebSiteHost.empty()) updateUrl_ = u"https://www." + config_.WebSiteHost + config_.UpdatePagePath;
  openDialogFilter_ = u"All|" + config_.SourceFileFilter;
  setAcceptDrops(true);

  currentOperationPage_ = operationPages_->Page(TagPdfToImages);
  // Whether the combo page shows is decided when the combos are filled.
  navigation_->item(NavOperations)->setHidden(config_.SingleOperationMode && !config_.ModificationPageMode);

  {
    const QSignalBlocker block(navigation_);
    navigation_->setCurrentRow(NavSources);
  }
  ShowPage(NavSources);

  languageTable_.LoadFromFile(rtl::IncludeTrailingPathDelimiter(programFolder_) + u"transl.dt");
  languageCodes_ = languageTable_.Codes();
  for (const auto& name : languageTable_.Names()) languageCombo_->addItem(Q(name));

  languageCode_ = u"en";
  languageIndex_ = 0;

  if (!ReadSettings()) {
    StartFailure(TranslateText(u"Make sure you have the rights to write to Registry.") + u" " +
                 TranslateText(u"Then restart the program."));
    return;
  }

  if (!languageCode_.empty()) {
    for (size_t i = 0; i < languageCodes_.size(); ++i) {
      if (languageCodes_[i] == languageCode_) {
        languageIndex_ = static_cast<int>(i);
        break;
      }
    }
  }
  languageCombo_->setCurrentIndex(languageIndex_ < languageCombo_->count() ? languageIndex_ : -1);

  // Without a documents folder the default would be "/Quirelle" at the root
  // of the file system; that is a failure, not a folder to make.
  const std::u16string documents = sys::SpecialFolder(sys::SpecialFolderId::Documents);
  defaultOutputFolder_ = documents + u"/" + config_.ProductTitle;
  if (documents.empty() || !rtl::ForceDirectories(defaultOutputFolder_)) {
    StartFailure(TranslateText(u"Could not create output directory:") + u"\r\n" +
                 defaultOutputFolder_);
    return;
  }
  // A folder read from the settings is used as it is, even when missing.
  if (outputFolder_.empty()) outputFolder_ = defaultOutputFolder_;
  outputFolderEdit_->setText(Q(outputFolder_));

  outputFileList_ = std::make_unique<rtl::StringList>();
  tempFileList_ = std::make_unique<rtl::StringList>();
  TranslateInterface(true);

  watermarkFont_ = FontChoice{};
  watermarkFont_.Name = u"Arial";
  watermarkFont_.Size = 12;
  watermarkFont_.Italic = true;
  watermarkFont_.Color = 0;
}

void TForm2::StartFailure(const std::u16string& message) {
  prompts_.ShowMessage(message);
  startAborted_ = true;
}

std::u16string TForm2::RegistryKey() const {
  return u"\\Software\\" + rtl::Lower(config_.ProductTitle);
}

bool TForm2::ReadSettings() {
  sys::SettingsStore store;
  const std::u16string key = RegistryKey();
  if (!store.KeyExists(key) && !store.CreateKey(key)) return false;
  if (!store.OpenKey(key, false)) return false;
  if (store.ValueExists(u"lang")) languageCode_ = store.ReadString(u"lang");
  if (store.ValueExists(u"outdir")) outputFolder_ = store.ReadString(u"outdir");
  store.CloseKey();
  return true;
}

void TForm2::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_ || startAborted_) return;
  shown_ = true;
  Guarded([&] { FormShow(); });
}

void TForm2::FormShow() {
  operationLists_[0]->setCurrentRow(0);
  ShowOperationPage_info();
  UpdateStatusBar();
  SetStatusText(TranslateText(u"No file selected"));
  if (!updateUrl_.empty()) updaterForm_->StartCheck(updateUrl_, config_.ProductVersion);
}

void TForm2::closeEvent(QCloseEvent* event) {
  // A disabled window still gets the window manager's close; a run or a
  // print must end first.
  if (OperationBusy() || printing_) {
    event->ignore();
    return;
  }
  bool canClose = false;
  Guarded([&] { canClose = FormCloseQuery(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  Guarded([&] { FormClose(); });
  event->accept();
}

bool TForm2::FormCloseQuery() {
  return prompts_.YesNo(PromptKind::Confirmation, TranslateText(u"Are you sure you want to exit?"));
}

void TForm2::FormClose() { SaveSettings(); }

void TForm2::SaveSettings() {
  sys::SettingsStore store;
  // The key is only opened here: a key removed meanwhile is not made again.
  if (!store.OpenKey(RegistryKey(), false)) return;
  store.WriteString(u"lang", languageCode_);
  store.WriteString(u"outdir", outputFolderEdit_->text().toStdU16String());
  store.CloseKey();
}

void TForm2::FormDestroy() {
  pdf::SetPrintBusyHook({});
  outputFileList_.reset();
  setAcceptDrops(false);
  if (excelPreview_ != nullptr) excelPreview_->FreeWorkbook();
}

void TForm2::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const rtl::Abort&) {
    // The silent abort reports nothing.
  } catch (const rtl::Exception& e) {
    prompts_.Message(PromptKind::Error, e.Message());
  } catch (const std::exception& e) {
    prompts_.Message(PromptKind::Error, rtl::FromUtf8(e.what()));
  } catch (...) {
    prompts_.Message(PromptKind::Error, u"Unknown error");
  }
}

// ---------------------------------------------------------------- language

std::u16string TForm2::TranslateText(const std::u16string& key) const {
  return languageTable_.Translate(key, languageIndex_);
}

std::u16string TForm2::TranslateText(const std::u16string& key, const std::u16string& value) const {
  std::u16string text = TranslateText(key);
  if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

void TForm2::TranslateInterface(bool firstTime) {
  setWindowTitle(Q(applicationTitle_ + u" " + config_.ProductVersion));
  // The help text goes with the first translation only; a language chosen
  // later turns the label into the printer's caption.
  printControls_->printerLabel->setText(
      firstTime ? LabelText(PrintPageHelpText([this](const std::u16string& key) { return TranslateText(key); }))
                : Q(TranslateText(u"Printer:")));
  preferencesText_->setText(LabelText(
      TranslateText(u"Configure the program on this page.  Set the PDF processing options and "
                    u"viewing preferences.") +
      u"\r\n\r\n" + TranslateText(u"To reset options to default values, click this button:")));
  infoText_->setText(LabelText(
      TranslateText(u"Add your source files (%s) on this page.", config_.SourceFileFilter) + u"\r\n\r\n" +
      TranslateText(u"If you want to modify or convert PDF document, then add PDF files. If you want "
                    u"to convert images to PDF, then add only images.") +
      u"\r\n\r\n" +
      TranslateText(u"When the source files are loaded, click at the \"Operations\" menu item to continue.")));
  translations_.Apply([this](const std::u16string& key) { return TranslateText(key); });
  // Only the placeholder, which goes with the first source, reads these.
  sourceList_->SetPlaceholderTexts(
      Q(TranslateText(u"Drag and drop Files Here")),
      Q(TranslateText(config_.Windows10Style ? u"Add Your Files..." : u"Or Select Files")));
  operationPages_->TranslateDependentTexts();
  overwriteQuestionHead_ = TranslateText(u"The following file already exists:");
  overwriteQuestionTail_ = TranslateText(u"Rewrite this file?");
  RefillOperationCombos();
}

void TForm2::LanguageComboCloseUp() {
  const int index = languageCombo_->currentIndex();
  if (index < 0 || index >= static_cast<int>(languageCodes_.size())) return;
  languageIndex_ = index;
  languageCode_ = languageCodes_[static_cast<size_t>(index)];
  TranslateInterface(false);
  UpdateStatusBar();
}

QString TForm2::StatusPanelText(int panel) const { return statusPanels_[panel]->Text(); }

int TForm2::StatusPanelWidth(int panel) const { return statusPanels_[panel]->width(); }

void TForm2::UpdateStatusBar() {
  statusPanels_[0]->SetText(Q(TranslateText(u"Input files:") + u" " +
                              rtl::AsciiToU16(std::to_string(sourceList_->SourceCount()))));
  statusPanels_[1]->SetText(Q(TranslateText(u"Output files:") + u" " +
                              rtl::AsciiToU16(std::to_string(CountFiles(outputFolder_)))));
}

void TForm2::SetStatusText(const std::u16string& text) { statusPanels_[2]->SetText(Q(text)); }

// ---------------------------------------------------------------- preferences

std::u16string TForm2::OutputFilePrefix() const { return prefixCombo_->currentText().toStdU16String(); }

bool TForm2::OpenOutputFolderAutomatically() const { return openFolderCheck_->isChecked(); }

void TForm2::ResetPreferences() {
  outputFolder_ = defaultOutputFolder_;
  outputFolderEdit_->setText(Q(outputFolder_));
  prefixCombo_->setCurrentIndex(kDefaultPrefix);
  overwriteAsk_ = true;
  overwriteCheck_->setChecked(true);
  openFolderCheck_->setChecked(true);
  zoomCombo_->setCurrentIndex(0);
  unitsCombo_->setCurrentIndex(0);
}

void TForm2::ChooseOutputFolder() {
  std::u16string folder = outputFolder_;
  if (!prompts_.ChooseFolder(TranslateText(u"Select output directory"), folder)) return;
  outputFolder_ = folder;
  outputFolderEdit_->setText(Q(outputFolder_));
}

void TForm2::OpenOutputFolder() { shell_.Open(outputFolder_, u"explore"); }

}  // namespace app
