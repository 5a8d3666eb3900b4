// The main window's sources page: the list of source files, how files get
// into it (open dialog, drops), its order and the preview of a source.
#include <QAction>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "app/excel_preview.h"
#include "app/file_catcher.h"
#include "app/main_window.h"
#include "app/document_preview.h"
#include "app/metafile_preview.h"
#include "app/source_list.h"
#include "app/source_preview.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/paths.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

const char16_t* const kInfoRows[] = {u"Author",    u"Producer", u"Creator", u"Creat. date",
                                     u"Mod. date", u"Title",    u"Keywords"};
constexpr int kInfoRowCount = 7;

// Once a source is previewed, the list and the preview share the panel's
// height one to two; the list is at least 160 high, which is its height on
// the window's designed size.
constexpr int kFilesMinimumHeight = 160;
constexpr int kFilesStretch = 1;
constexpr int kPreviewStretch = 2;

}  // namespace

void TForm2::BuildSourceWidgets() {
  auto* column = static_cast<QVBoxLayout*>(sourcesPanel_->layout());

  sourcesToolbar_ = new QToolBar(sourcesPanel_);
  sourcesToolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const char16_t* const buttons[] = {u"Add...", u"Remove", u"Up", u"Down"};
  for (int i = 0; i < 4; ++i) {
    QAction* action = sourcesToolbar_->addAction(QString());
    // Tool buttons would drop the "..." of "Add..." from the plain text.
    translations_.Add(buttons[i], [action](const QString& t) {
      action->setText(t);
      action->setIconText(t);
    });
    connect(action, &QAction::triggered, this,
            [this, i] { Guarded([&] { ButtonBarItem1ElementClick(i); }); });
  }
  sourcesToolbar_->hide();
  column->addWidget(sourcesToolbar_);

  filesGroup_ = new QGroupBox(sourcesPanel_);
  translations_.Add(u"Files", [this](const QString& t) { filesGroup_->setTitle(t); });
  auto* filesLayout = new QVBoxLayout(filesGroup_);
  filesLayout->setContentsMargins(2, 2, 2, 2);
  sourceList_ = new SourceList(config_.Windows10Style, filesGroup_);
  filesLayout->addWidget(sourceList_);
  column->addWidget(filesGroup_, kFilesStretch);
  connect(sourceList_, &SourceList::AddRequested, this,
          [this] { Guarded([&] { ButtonBarItem1ElementClick(0); }); });
  connect(sourceList_, &SourceList::SourceSelected, this,
          [this](int index) { Guarded([&] { PreviewSource(index); }); });
  connect(this, &TForm2::AddFilesRequested, this,
          [this] { Guarded([&] { ButtonBarItem1ElementClick(0); }); });

  sourcePreviewGroup_ = new QGroupBox(sourcesPanel_);
  translations_.Add(u"Preview", [this](const QString& t) { sourcePreviewGroup_->setTitle(t); });
  auto* previewLayout = new QVBoxLayout(sourcePreviewGroup_);
  previewLayout->setContentsMargins(2, 2, 2, 2);
  sourcePreview_ = new SourcePreview(sourcePreviewGroup_);
  sourcePreview_->Register({u".wmf", u".emf"}, std::make_unique<MetafilePreview>());
  sourcePreview_->Register({u".doc", u".docx", u".txt"}, std::make_unique<DocumentPreview>());
  auto excel = std::make_unique<ExcelPreview>(programFolder_);
  excelPreview_ = excel.get();
  sourcePreview_->Register({u".xls", u".xlsx", u".xlsm"}, std::move(excel));
  previewLayout->addWidget(sourcePreview_);
  sourcePreviewGroup_->hide();
  column->addWidget(sourcePreviewGroup_, kPreviewStretch);

  // The document information grid takes the info text's place after the
  // first source.
  infoGrid_ = new QTableWidget(kInfoRowCount, 2, infoPage_);
  infoGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  infoGrid_->verticalHeader()->hide();
  infoGrid_->horizontalHeader()->setStretchLastSection(true);
  for (int c = 0; c < 2; ++c) {
    infoGrid_->setHorizontalHeaderItem(c, new QTableWidgetItem);
    translations_.Add(c == 0 ? u"Property" : u"Value", [this, c](const QString& t) {
      infoGrid_->horizontalHeaderItem(c)->setText(t);
    });
  }
  for (int row = 0; row < kInfoRowCount; ++row) {
    infoGrid_->setItem(row, 0, new QTableWidgetItem);
    infoGrid_->setItem(row, 1, new QTableWidgetItem);
    translations_.Add(kInfoRows[row], [this, row](const QString& t) { infoGrid_->item(row, 0)->setText(t); });
  }
  infoGrid_->hide();
  auto* infoLayout = static_cast<QVBoxLayout*>(infoPage_->layout());
  infoLayout->insertWidget(infoLayout->indexOf(infoText_) + 1, infoGrid_);
}

bool TForm2::IsSupportedSource(const std::u16string& path) const {
  const std::u16string pattern = u"*" + rtl::Lower(rtl::ExtractFileExt(path)) + u";";
  return config_.SourceFileFilter.find(pattern) != std::u16string::npos;
}

bool TForm2::SourcesAdded() const { return sourceList_->SourcesAdded(); }

std::vector<std::u16string> TForm2::SourceFiles() const { return sourceList_->SourcePaths(); }

void TForm2::AddSourceFile(const std::u16string& path) {
  if (!IsSupportedSource(path)) {
    prompts_.ShowMessage(TranslateText(u"File %s is not a supported type", path));
    return;
  }
  if (!sourceList_->SourcesAdded()) {
    sourceList_->RemovePlaceholder();
    infoGrid_->show();
    infoText_->hide();
  }
  sourceList_->AddSource(path);
}

void TForm2::ButtonBarItem1ElementClick(int index) {
  switch (index) {
    case 0: AddFilesFromDialog(); break;
    case 1: RemoveSelectedSource(); break;
    case 2: MoveSelectedSource(-1); break;
    case 3: MoveSelectedSource(1); break;
    default: break;
  }
}

void TForm2::AddFilesFromDialog() {
  std::vector<std::u16string> files;
  if (prompts_.ChooseOpenFiles(openDialogFilter_, true, files)) {
    for (const auto& file : files) AddSourceFile(file);
    SelectLastSource();
  }
  UpdateStatusBar();
}

void TForm2::RemoveSelectedSource() {
  sourceList_->RemoveSource(sourceList_->SelectedSource());
  sourcePreviewGroup_->hide();
  SetStatusText(TranslateText(u"No file selected"));
  UpdateStatusBar();
}

void TForm2::MoveSelectedSource(int step) {
  const int from = sourceList_->SelectedSource();
  // The first source stays first and the last stays last: nothing moves
  // above the list's hidden first item.
  if (from >= 0) sourceList_->MoveSource(from, from + step);
  UpdateStatusBar();
}

void TForm2::SelectLastSource() {
  const int last = sourceList_->SourceCount() - 1;
  if (last < 0) return;
  sourceList_->SelectSource(last);
  PreviewSource(last);
}

void TForm2::PreviewSource(int index) {
  QListWidgetItem* item = sourceList_->SourceItem(index);
  if (item == nullptr) return;
  const std::u16string path = item->data(SourceList::DescriptionRole).toString().toStdU16String();
  if (rtl::Lower(rtl::ExtractFileExt(path)) == u".pdf") currentSourceFile_ = path;
  SourceInfo info;
  std::exception_ptr failure;
  try {
    sourcePreview_->Show(path, info);
  } catch (...) {
    // The failure is reported once the page shows this source.
    failure = std::current_exception();
  }
  ShowSourceInfo(info);
  sourcesToolbar_->show();
  filesGroup_->setMinimumHeight(kFilesMinimumHeight);
  sourcePreviewGroup_->show();
  sourceList_->viewport()->update();
  SetStatusText(TranslateText(u"Selected file:") + u" " + rtl::ExtractFileName(path));
  if (failure) std::rethrow_exception(failure);
}

void TForm2::ShowSourceInfo(const SourceInfo& info) {
  const std::u16string* values[kInfoRowCount] = {&info.Author,       &info.Producer, &info.Creator,
                                                 &info.CreationDate, &info.ModDate,  &info.Title,
                                                 &info.Keywords};
  for (int row = 0; row < kInfoRowCount; ++row) infoGrid_->item(row, 1)->setText(Q(*values[row]));
}

// ---------------------------------------------------------------- drops

void TForm2::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && TFileCatcher::HasFiles(*event)) event->acceptProposedAction();
}

void TForm2::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && TFileCatcher::HasFiles(*event)) event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent* event) {
  if (!acceptDrops()) return;
  Guarded([&] { WMDropFiles(event); });
}

void TForm2::WMDropFiles(QDropEvent* event) {
  event->acceptProposedAction();
  const TFileCatcher catcher(*event);
  // Unsupported files are reported one by one; the others still come in.
  for (int i = 0; i < catcher.FileCount(); ++i) AddSourceFile(catcher.GetFile(i));
  SelectLastSource();
  UpdateStatusBar();
}

}  // namespace app
