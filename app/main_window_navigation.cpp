// The main window's navigation: the navigation pages, the operations lists,
// the operation combos, the output-file page and the menus that lead there.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/icons.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/output_file_chooser.h"
#include "app/print_page.h"
#include "app/shell.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/numbers.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

constexpr int kPanelWidth = 250;
// The output-file page's preview: a line without a file, at least this high
// with one.
constexpr int kPreviewEmptyHeight = 30;
constexpr int kPreviewFileHeight = 360;

// The operations lists: captions and the page tag of each entry.
struct ListEntries {
  const char16_t* caption;
  std::vector<std::pair<const char16_t*, int>> entries;
};
const ListEntries kOperationLists[3] = {
    {u"Conversion",
     {{u"PDF to Images", TagPdfToImages},
      {u"Images to PDF", TagRudidoDoVud},
      {u"Extract Content", TagExtractContent},
      {u"Excel to PDF", TagExcelToPdf},
      {u"PDF to Word", TagPdfToWord},
      {u"Word to PDF", TagWordToPdf}}},
    {u"Modification",
     {{u"Split PDF", TagSplitMerge},
      {u"Rotate Pages", TagRotatePages},
      {u"Crop Pages", TagCropPages},
      {u"Extract Pages", TagExtractPages},
      {u"Remove Pages", TagRemovePages},
      {u"Watermark", TagWatermark}}},
    {u"Security",
     {{u"Encrypt", TagEncrypt},
      {u"Decrypt", TagDecrypt},
      {u"Change Metadata", TagChangeMetadata},
      {u"Sign", TagSign},
      {u"Protect", TagProtect}}},
};

QLabel* SectionLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 2);
  label->setFont(font);
  return label;
}

// How a navigation page shares its width out when the window grows: a third
// to the panel, the rest to the operation area.
constexpr int kPanelStretch = 1;
constexpr int kAreaStretch = 2;

// A navigation page: a panel on the left, at least its designed width, the
// operation area (moved in when the page is shown) on the right.
QVBoxLayout* SplitPage(QWidget* page, QWidget** panel) {
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  *panel = new QWidget(page);
  (*panel)->setMinimumWidth(kPanelWidth);
  row->addWidget(*panel, kPanelStretch);
  auto* column = new QVBoxLayout(*panel);
  column->setContentsMargins(8, 8, 8, 8);
  return column;
}

}  // namespace

PrintDocument::~PrintDocument() = default;

// ---------------------------------------------------------------- building

void TForm2::BuildOperationWidgets(QWidget* sourcesPage, QWidget* operationsPage, QWidget* outputFilePage) {
  SplitPage(sourcesPage, &sourcesPanel_);

  // The operations page: one section with three lists.
  QWidget* panel = nullptr;
  QVBoxLayout* column = SplitPage(operationsPage, &panel);
  QLabel* section = SectionLabel(panel);
  translations_.Add(config_.OperationsCaption, [section](const QString& t) { section->setText(t); });
  column->addWidget(section);
  for (int group = 0; group < 3; ++group) {
    const ListEntries& list = kOperationLists[group];
    QLabel* caption = new QLabel(panel);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    translations_.Add(list.caption, [caption](const QString& t) { caption->setText(t); });
    column->addWidget(caption);
    auto* items = new QListWidget(panel);
    items->setFrameShape(QFrame::NoFrame);
    items->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& [key, tag] : list.entries) {
      auto* item = new QListWidgetItem(Q(key), items);
      translations_.Add(key, [item](const QString& t) { item->setText(t); });
    }
    items->setFixedHeight(items->sizeHintForRow(0) * items->count() + 4);
    connect(items, &QListWidget::itemSelectionChanged, this,
            [this, group] { Guarded([&] { OperationListSelected(group); }); });
    operationLists_[group] = items;
    column->addWidget(items);
  }
  column->addStretch(1);

  // The output-file page of the modification and print items.
  column = SplitPage(outputFilePage, &panel);
  outputPageTitle_ = SectionLabel(panel);
  column->addWidget(outputPageTitle_);
  outputChooser_ = new OutputFileChooser(panel);
  outputChooser_->SetFolder([this] { return outputFolder_; });
  translations_.Add(u"Choose from output files", [this](const QString& t) {
    if (chosenOutputFile_.empty()) outputChooser_->SetCaption(t);
  });
  connect(outputChooser_, &QComboBox::activated, this,
          [this](int index) { Guarded([&] { ChooseOutputFile(outputChooser_->FileAt(index)); }); });
  column->addWidget(outputChooser_);
  loadOtherButton_ = new QPushButton(panel);
  translations_.Add(u"Load PDF from another directory...",
                    [this](const QString& t) { loadOtherButton_->setText(t); });
  connect(loadOtherButton_, &QPushButton::clicked, this,
          [this] { Guarded([&] { LoadOutputFileFromOtherFolder(); }); });
  column->addWidget(loadOtherButton_);
  previewGroup_ = new QFrame(panel);
  previewGroup_->setFrameShape(QFrame::StyledPanel);
  previewGroup_->setFixedHeight(kPreviewEmptyHeight);
  auto* previewLayout = new QVBoxLayout(previewGroup_);
  previewLayout->setContentsMargins(4, 2, 4, 2);
  noFileLabel_ = new QLabel(previewGroup_);
  translations_.Add(u"No file selected", [this](const QString& t) { noFileLabel_->setText(t); });
  previewLayout->addWidget(noFileLabel_);
  previewLayout->addStretch(1);
  // Shown with a file, the preview shares the height below it with the space
  // under it, so it grows beyond its designed height on a taller window.
  column->addWidget(previewGroup_, 1);
  column->addStretch(1);

  // The operation area: the combo page above one operation, info or print page.
  operationArea_ = new QWidget(sourcesPage);
  static_cast<QBoxLayout*>(sourcesPage->layout())->addWidget(operationArea_, kAreaStretch);
  auto* area = new QVBoxLayout(operationArea_);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);

  comboPage_ = new QWidget(operationArea_);
  auto* comboLayout = new QVBoxLayout(comboPage_);
  comboLayout->setContentsMargins(8, 8, 8, 0);
  QLabel* comboTitle = SectionLabel(comboPage_);
  translations_.Add(config_.OperationsCaption, [comboTitle](const QString& t) { comboTitle->setText(t); });
  comboLayout->addWidget(comboTitle);
  conversionCombo_ = new QComboBox(comboPage_);
  modificationCombo_ = new QComboBox(comboPage_);
  for (QComboBox* combo : {conversionCombo_, modificationCombo_}) {
    // "activated" is the user's choice, like a close-up.
    connect(combo, &QComboBox::activated, this,
            [this, combo] { Guarded([&] { OperationComboCloseUp(combo); }); });
    comboLayout->addWidget(combo);
  }
  area->addWidget(comboPage_);

  infoPage_ = new QWidget(operationArea_);
  auto* infoLayout = new QVBoxLayout(infoPage_);
  QLabel* infoTitle = SectionLabel(infoPage_);
  translations_.Add(u"Info", [infoTitle](const QString& t) { infoTitle->setText(t); });
  infoLayout->addWidget(infoTitle);
  infoText_ = new QLabel(infoPage_);
  infoText_->setWordWrap(true);
  infoLayout->addWidget(infoText_);
  infoLayout->addStretch(1);
  area->addWidget(infoPage_);

  printPage_ = new QWidget(operationArea_);
  auto* printLayout = new QVBoxLayout(printPage_);
  QLabel* printTitle = SectionLabel(printPage_);
  translations_.Add(u"Settings", [printTitle](const QString& t) { printTitle->setText(t); });
  printLayout->addWidget(printTitle);
  BuildPrintPage(printPage_);
  printLayout->addStretch(1);
  area->addWidget(printPage_);

  operationPages_ = std::make_unique<OperationPages>(
      operationArea_, translations_, [this](const std::u16string& key) { return TranslateText(key); },
      prompts_, watermarkFont_, [this](const std::function<void()>& handler) { Guarded(handler); },
      config_.Windows10Style, config_.GroupColor);
  for (OperationPage* page : operationPages_->All()) area->addWidget(page);
  area->addStretch(1);
  HideOperationPages();
}

void TForm2::BuildOperationMenu() {
  operationMenu_ = menuBar()->addMenu(QString());
  translations_.Add(config_.OperationsCaption, [this](const QString& t) { operationMenu_->setTitle(t); });
  for (int tag = 1; tag <= kOperationCount; ++tag) {
    QAction* action = operationMenu_->addAction(QString());
    operationActions_[tag - 1] = action;
    // The entry reads as its page's title, which the combo lookup relies on.
    translations_.Add(operationPages_->Page(tag)->TitleText().keys.front(),
                      [this, action, tag](const QString&) { action->setText(Q(OperationTitle(tag))); });
    connect(action, &QAction::triggered, this,
            [this, action, tag] { Guarded([&] { OperationMenuItemClicked(action, tag); }); });
  }
}

void TForm2::BuildHelpMenu() {
  helpMenu_ = menuBar()->addMenu(QString());
  translations_.Add(u"Help", [this](const QString& t) { helpMenu_->setTitle(t); });
  helpAction_ = helpMenu_->addAction(QString());
  translations_.Add(u"Help", [this](const QString& t) { helpAction_->setText(t); });
  connect(helpAction_, &QAction::triggered, this,
          [this] { Guarded([&] { OpenSite(config_.HelpPagePath); }); });
  homePageAction_ = helpMenu_->addAction(QString());
  translations_.Add(u"Home Page", [this](const QString& t) { homePageAction_->setText(t); });
  connect(homePageAction_, &QAction::triggered, this, [this] { Guarded([&] { OpenSite(u""); }); });
  aboutAction_ = helpMenu_->addAction(QString());
  translations_.Add(u"About", [this](const QString& t) { aboutAction_->setText(t); });
}

void TForm2::ApplyItemLook() {
  if (!config_.Windows10Style) return;
  navigation_->item(NavSources)->setIcon(DownloadMarkIcon());
  navigation_->item(NavOperations)->setIcon(EditIcon());
  // The other items keep their captions in line with the two above.
  QPixmap blank(24, 24);
  blank.fill(Qt::transparent);
  for (int i = NavPreferences; i <= NavExit; ++i) navigation_->item(i)->setIcon(QIcon(blank));
  navigation_->setIconSize(QSize(24, 24));
  navigation_->setStyleSheet(navigation_->styleSheet() +
                             QStringLiteral(" QListWidget { border-right: 1px solid #c8c8c8; }"));
}

std::u16string TForm2::OperationTitle(int tag) const {
  return operationPages_->Page(tag)->TitleText().Translate(
      [this](const std::u16string& key) { return TranslateText(key); });
}

void TForm2::OpenSite(const std::u16string& path) {
  const std::u16string address = SiteAddress(config_, path);
  // A build without a web site has nothing to open.
  if (address.empty()) return;
  shell_.Open(address, u"OPEN");
}

// ---------------------------------------------------------------- navigation

void TForm2::SelectNavigation(int index) {
  {
    const QSignalBlocker block(navigation_);
    navigation_->setCurrentRow(index);
  }
  ShowPage(index);
}

void TForm2::ShowPage(int index) {
  if (index == NavExit) {
    // The pages stay as they are, so a refused close leaves a usable window
    // with the previous item selected again.
    const int previous = navigationIndex_;
    if (!close()) {
      const QSignalBlocker block(navigation_);
      navigation_->setCurrentRow(previous);
    }
    return;
  }
  if (index < NavSources || index > NavPrint) return;
  HidePages();
  if (index <= NavPreferences && PrintDocumentLoaded()) UnloadPrintDocument();
  switch (index) {
    case NavSources:
      ShowNavigationPage(StackSources);
      ShowOperationPage_info();
      SetStatusText(TranslateText(config_.SingleOperationMode ? u"Conversion" : u"Sources"));
      break;
    case NavOperations:
      if (config_.ModificationPageMode) {
        ShowNavigationPage(StackOutputFile);
        modificationShown_ = true;
        ShowOperationPage_modification();
        ShowNoFileSelected();
        outputPageTitle_->setText(Q(TranslateText(u"Modification")));
        SetStatusText(TranslateText(u"Modification"));
      } else {
        ShowNavigationPage(StackOperations);
        HideOperationPages();
        if (currentOperationPage_ != nullptr) currentOperationPage_->show();
        SetStatusText(TranslateText(config_.OperationsCaption));
      }
      break;
    case NavPreferences:
      ShowNavigationPage(StackSettings);
      ShowOperationPage_Preferences();
      SetStatusText(TranslateText(u"Preferences"));
      break;
    case NavPrint:
      if (printDocument_ != nullptr) printDocument_->ShowSelectedPrinter();
      ShowNavigationPage(StackOutputFile);
      ShowOperationPage_print();
      SetStatusText(TranslateText(u"No file selected"));
      ShowNoFileSelected();
      outputPageTitle_->setText(Q(TranslateText(u"Print")));
      break;
  }
  navigationIndex_ = index;
  UpdateStatusBar();
}

bool TForm2::OutputFilePageShown() const { return pages_->currentIndex() == StackOutputFile; }

void TForm2::HidePages() {
  pages_->setCurrentIndex(StackNone);
  modificationShown_ = false;
}

void TForm2::ShowNavigationPage(int stackIndex) {
  QWidget* page = pages_->widget(stackIndex);
  pages_->setCurrentIndex(stackIndex);
  if (stackIndex != StackSettings && operationArea_->parentWidget() != page) {
    static_cast<QBoxLayout*>(page->layout())->addWidget(operationArea_, kAreaStretch);
    // A widget moved to another parent is hidden until shown again.
    operationArea_->show();
  }
}

void TForm2::HideOperationPages() {
  for (OperationPage* page : operationPages_->All()) page->hide();
  infoPage_->hide();
  preferencesPage_->hide();
  printPage_->hide();
  comboPage_->hide();
}

void TForm2::ShowOperationPage_info() {
  HideOperationPages();
  if (config_.SingleOperationMode) {
    ShowComboPage(conversionCombo_);
  } else {
    infoPage_->show();
  }
}

void TForm2::ShowOperationPage_modification() { ShowComboPage(modificationCombo_); }

void TForm2::ShowOperationPage_print() {
  HideOperationPages();
  printPage_->show();
}

void TForm2::ShowOperationPage_Preferences() {
  HideOperationPages();
  preferencesPage_->show();
}

void TForm2::ShowOperationPage_conversion(int index) {
  const auto& entries = kOperationLists[0].entries;
  if (index >= 0 && index < static_cast<int>(entries.size())) ShowListPage(entries[index].second);
}

void TForm2::ShowOperationPage_formation(int index) {
  const auto& entries = kOperationLists[1].entries;
  if (index >= 0 && index < static_cast<int>(entries.size())) ShowListPage(entries[index].second);
}

void TForm2::ShowOperationPage_security(int index) {
  const auto& entries = kOperationLists[2].entries;
  if (index >= 0 && index < static_cast<int>(entries.size())) ShowListPage(entries[index].second);
}

void TForm2::ShowListPage(int tag) {
  OperationPage* page = operationPages_->Page(tag);
  HideOperationPages();
  page->show();
  currentOperationPage_ = page;
  SetStatusText(
      page->DescriptionText().Translate([this](const std::u16string& key) { return TranslateText(key); }));
}

void TForm2::OperationListSelected(int group) {
  QListWidget* list = operationLists_[group];
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return;
  // One selection across the three lists.
  for (QListWidget* other : operationLists_) {
    if (other == list) continue;
    const QSignalBlocker block(other);
    other->clearSelection();
  }
  const int row = list->row(selected.front());
  if (group == 0) ShowOperationPage_conversion(row);
  if (group == 1) ShowOperationPage_formation(row);
  if (group == 2) ShowOperationPage_security(row);
}

// ---------------------------------------------------------------- combos

void TForm2::RefillOperationCombos() {
  const std::pair<QComboBox*, std::uint32_t> combos[] = {
      {conversionCombo_, config_.ConversionOperationSet},
      {modificationCombo_, config_.ModificationOperationSet}};
  for (const auto& [combo, set] : combos) {
    {
      const QSignalBlocker block(combo);
      const int index = combo->currentIndex() < 0 ? 0 : combo->currentIndex();
      combo->clear();
      for (int tag : kPageCreationOrder) {
        if ((set >> (tag - 1)) & 1u) combo->addItem(Q(OperationTitle(tag)), tag);
      }
      combo->setCurrentIndex(index < combo->count() ? index : (combo->count() > 0 ? 0 : -1));
    }
    OperationComboCloseUp(combo);
  }
}

void TForm2::OperationComboCloseUp(QComboBox* combo) {
  // Each combo acts only where it is offered: the conversion combo on the
  // sources page of the single-operation mode, the modification combo on
  // the output-file page of the modification item. Elsewhere a refill would
  // put an operation on a page that does not offer it.
  const int shown = pages_->currentIndex();
  const bool offered = combo == conversionCombo_ ? shown == StackSources && config_.SingleOperationMode
                                                 : shown == StackOutputFile && modificationShown_;
  if (!offered) return;
  ShowComboPage(combo);
}

void TForm2::ShowComboPage(QComboBox* combo) {
  HideOperationPages();
  const bool conversion = combo == conversionCombo_;
  if ((config_.SingleOperationMode && conversionCombo_->count() > 1) ||
      (config_.ModificationPageMode && OutputFilePageShown())) {
    conversionCombo_->setVisible(conversion);
    modificationCombo_->setVisible(!conversion);
    comboPage_->show();
  }
  if (OperationPage* page = operationPages_->Page(combo->currentData().toInt())) page->show();
}

void TForm2::ChooseComboAccordingToMenuItem(QAction* item) {
  const int index = conversionCombo_->findText(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return;
  {
    const QSignalBlocker block(conversionCombo_);
    conversionCombo_->setCurrentIndex(index);
  }
  // The combo's page is shown on the sources page only.
  if (pages_->currentIndex() != StackSources) {
    SelectNavigation(NavSources);
  } else {
    OperationComboCloseUp(conversionCombo_);
  }
}

// ---------------------------------------------------------------- menus

void TForm2::OperationMenuItemClicked(QAction* item, int tag) {
  if (tag == TagSplitPdf || tag == TagMergePdf) return;
  if (config_.SingleOperationMode) {
    ChooseComboAccordingToMenuItem(item);
    return;
  }
  // No list offers Extract Images; its entry opens the fourth conversion
  // entry. HTML to PDF has no entry at all.
  const int wanted = tag == TagExtractImages ? TagExcelToPdf : tag;
  for (int group = 0; group < 3; ++group) {
    const auto& entries = kOperationLists[group].entries;
    for (size_t row = 0; row < entries.size(); ++row) {
      if (entries[row].second != wanted) continue;
      SelectNavigation(NavOperations);
      {
        const QSignalBlocker block(operationLists_[group]);
        operationLists_[group]->setCurrentRow(static_cast<int>(row));
      }
      OperationListSelected(group);
      return;
    }
  }
}

// ---------------------------------------------------------------- output file

void TForm2::ShowNoFileSelected() {
  previewGroup_->setFixedHeight(kPreviewEmptyHeight);
  previewGroup_->show();
  noFileLabel_->show();
}

bool TForm2::PrintDocumentLoaded() const {
  // Without a print document a chosen file stands for the loaded one.
  return printDocument_ != nullptr ? printDocument_->Loaded() : !chosenOutputFile_.empty();
}

void TForm2::UnloadPrintDocument() {
  if (printDocument_ != nullptr) printDocument_->Unload();
  printControls_->group->hide();
  previewGroup_->hide();
  printPage_->setEnabled(false);
  chosenOutputFile_.clear();
  outputChooser_->SetCaption(QStringLiteral("Please choose the PDF File"));
}

void TForm2::ChooseOutputFile(const std::u16string& file) {
  if (file.empty()) return;
  // A file that cannot be loaded raises here and changes nothing, unless
  // the document loaded before is gone with it.
  if (printDocument_ != nullptr) {
    loadingOutputFile_ = file;  // named by the password prompt
    try {
      printDocument_->Load(file);
    } catch (...) {
      if (!printDocument_->Loaded() && !chosenOutputFile_.empty()) {
        UnloadPrintDocument();
        ShowNoFileSelected();
      }
      throw;
    }
  }
  chosenOutputFile_ = file;
  outputChooser_->SetCaption(Q(file));
  printPage_->setEnabled(true);
  printControls_->group->show();
  if (gtPDFDocument3_->IsLoaded()) {
    printControls_->pages->setText(Q(u"1-" + rtl::IntToStr(gtPDFDocument3_->PageCount())));
    AdvComboBox2Change();
    ShowChosenFileMetadata();
  }
  previewGroup_->setMinimumHeight(kPreviewFileHeight);
  previewGroup_->setMaximumHeight(QWIDGETSIZE_MAX);
  previewGroup_->show();
  noFileLabel_->hide();
  SetStatusText(TranslateText(u"Selected file:") + u" " + file);
}

void TForm2::LoadOutputFileFromOtherFolder() {
  std::vector<std::u16string> files;
  if (!prompts_.ChooseOpenFiles(u"PDF Files|*.PDF", false, files) || files.empty()) return;
  ChooseOutputFile(files.front());
}

}  // namespace app
