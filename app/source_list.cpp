#include "app/source_list.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

#include "app/icons.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/paths.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

constexpr int kSourceItemHeight = 40;

// A source item: icon, caption and the full path below it. The flat look
// draws the path of the selected item in white on the selection colour.
class SourceItemDelegate : public QStyledItemDelegate {
 public:
  SourceItemDelegate(bool windows10Style, QObject* parent)
      : QStyledItemDelegate(parent), windows10Style_(windows10Style) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(SourceList::DescriptionRole).isValid())
      return QStyledItemDelegate::sizeHint(option, index);
    return QSize(option.rect.width(), kSourceItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant description = index.data(SourceList::DescriptionRole);
    if (!description.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    if (selected) painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(r.left(), r.top() + (r.height() - 32) / 2, 32, 32));
    const QRect text = r.adjusted(38, 2, 0, -2);
    QFont captionFont = option.font;
    captionFont.setBold(true);
    painter->setFont(captionFont);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    painter->drawText(
        top, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
        QFontMetrics(captionFont).elidedText(index.data().toString(), Qt::ElideRight, top.width()));
    painter->setFont(option.font);
    QColor pathColor = palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    if (windows10Style_) pathColor = selected ? QColor(Qt::white) : palette.color(QPalette::WindowText);
    painter->setPen(pathColor);
    const QRect bottom(text.left(), top.bottom() + 1, text.width(), text.height() - top.height());
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(description.toString(), Qt::ElideMiddle, bottom.width()));
    painter->restore();
  }

 private:
  bool windows10Style_;
};

}  // namespace

SourceList::SourceList(bool windows10Style, QWidget* parent)
    : QListWidget(parent), windows10Style_(windows10Style) {
  setItemDelegate(new SourceItemDelegate(windows10Style, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(32, 32));
  if (windows10Style) setFrameShape(QFrame::NoFrame);

  // The flat look puts the add-files picture beside the text and button in
  // an item 120 high; otherwise text and button stand alone.
  placeholder_ = new QWidget(this);
  placeholderText_ = new QLabel(placeholder_);
  placeholderText_->setAlignment(Qt::AlignCenter);
  placeholderText_->setWordWrap(true);
  placeholderButton_ = new QPushButton(placeholder_);
  connect(placeholderButton_, &QPushButton::clicked, this, &SourceList::AddRequested);
  auto* texts = new QVBoxLayout;
  texts->addStretch(1);
  texts->addWidget(placeholderText_);
  texts->addWidget(placeholderButton_, 0, Qt::AlignHCenter);
  texts->addStretch(1);
  auto* row = new QHBoxLayout(placeholder_);
  row->setContentsMargins(4, 4, 4, 4);
  if (windows10Style) {
    auto* picture = new QLabel(placeholder_);
    picture->setPixmap(AddFilesPicture());
    picture->setFixedSize(80, 80);
    row->addWidget(picture, 0, Qt::AlignVCenter);
  }
  row->addLayout(texts, 1);

  auto* item = new QListWidgetItem(this);
  item->setFlags(Qt::ItemIsEnabled);
  item->setSizeHint(QSize(0, windows10Style ? 120 : 80));
  setItemWidget(item, placeholder_);
  auto* hidden = new QListWidgetItem(this);
  hidden->setFlags(Qt::NoItemFlags);
  hidden->setHidden(true);

  connect(this, &QListWidget::itemSelectionChanged, this, &SourceList::SelectionChanged);
}

void SourceList::SetPlaceholderTexts(const QString& text, const QString& button) {
  if (placeholder_ == nullptr) return;
  placeholderText_->setText(text);
  placeholderButton_->setText(button);
  placeholderButton_->setMinimumWidth(0);
  placeholderButton_->setMaximumWidth(QWIDGETSIZE_MAX);
  if (windows10Style_) {
    placeholderButton_->setFixedWidth(
        static_cast<int>(std::lround(placeholderButton_->sizeHint().width() * 1.25)));
  }
}

void SourceList::RemovePlaceholder() {
  if (placeholder_ == nullptr) return;
  const QSignalBlocker block(this);
  // The view deletes the widget later; until then it must not be drawn.
  placeholder_->hide();
  removeItemWidget(item(0));
  delete takeItem(0);
  placeholder_ = nullptr;
  placeholderText_ = nullptr;
  placeholderButton_ = nullptr;
}

void SourceList::AddSource(const std::u16string& path) {
  auto* source = new QListWidgetItem(Q(rtl::ExtractFileName(path)));
  source->setData(DescriptionRole, Q(path));
  const int icon = SourceIconIndex(rtl::Lower(rtl::ExtractFileExt(path)));
  source->setData(IconIndexRole, icon);
  source->setIcon(SourceIcon(icon));
  source->setToolTip(Q(path));
  source->setSizeHint(QSize(0, kSourceItemHeight));
  addItem(source);
}

int SourceList::SourceCount() const { return count() - 1 - (placeholder_ != nullptr ? 1 : 0); }

QListWidgetItem* SourceList::SourceItem(int index) const {
  if (index < 0 || index >= SourceCount()) return nullptr;
  return item(count() - SourceCount() + index);
}

std::vector<std::u16string> SourceList::SourcePaths() const {
  std::vector<std::u16string> paths;
  for (int i = 0; i < SourceCount(); ++i) {
    paths.push_back(SourceItem(i)->data(DescriptionRole).toString().toStdU16String());
  }
  return paths;
}

int SourceList::SelectedSource() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return -1;
  const int index = row(selected.front()) - (count() - SourceCount());
  return index >= 0 ? index : -1;
}

void SourceList::SelectSource(int index) {
  QListWidgetItem* source = SourceItem(index);
  if (source == nullptr) return;
  const QSignalBlocker block(this);
  setCurrentItem(source);
  source->setSelected(true);
  scrollToItem(source);
}

void SourceList::RemoveSource(int index) {
  QListWidgetItem* source = SourceItem(index);
  if (source == nullptr) return;
  // Removing moves the current item on; that is no choice of the user's.
  const QSignalBlocker block(this);
  delete takeItem(row(source));
  clearSelection();
  setCurrentItem(nullptr);
}

void SourceList::MoveSource(int from, int to) {
  QListWidgetItem* source = SourceItem(from);
  if (source == nullptr || to < 0 || to >= SourceCount() || to == from) return;
  const int first = count() - SourceCount();
  {
    const QSignalBlocker block(this);
    takeItem(first + from);
    insertItem(first + to, source);
  }
  SelectSource(to);
}

void SourceList::SelectionChanged() {
  const int index = SelectedSource();
  if (index >= 0) emit SourceSelected(index);
}

}  // namespace app
