#include "app/log_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/shell.h"

namespace app {

namespace {
constexpr int kClientWidth = 545;
constexpr int kClientHeight = 373;
constexpr int kPanelHeight = 41;
}  // namespace

TLogForm::TLogForm(Shell& shell, std::function<bool()> busy, std::function<std::u16string()> outputFolder,
                   std::u16string programTitle)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      shell_(shell),
      busy_(std::move(busy)),
      outputFolder_(std::move(outputFolder)),
      programTitle_(std::move(programTitle)) {
  SetCaption(u"Process Log");
  setFixedSize(kClientWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  status_ = new QLabel(this);
  status_->setFixedHeight(kPanelHeight);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(status_);

  log_ = new QTextEdit(this);
  log_->setReadOnly(true);
  log_->setFont(QFont(QStringLiteral("Tahoma"), 8));
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(log_, 1);

  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(kPanelHeight);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch(1);
  closeButton_ = new QPushButton(QStringLiteral("Close"), bottom);
  openButton_ = new QPushButton(QStringLiteral("Open"), bottom);
  buttons->addWidget(closeButton_);
  buttons->addWidget(openButton_);
  layout->addWidget(bottom);
  // Nothing to close or open before the first run has ended.
  SetButtonsEnabled(false);

  connect(closeButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(openButton_, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TLogForm::Button1Click() { close(); }

void TLogForm::Button2Click() { shell_.Open(outputFolder_(), u"OPEN"); }

bool TLogForm::FormCloseQuery() const { return !busy_(); }

void TLogForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TLogForm::SetCaption(const std::u16string& caption) {
  setWindowTitle(QString::fromStdU16String(programTitle_.empty() ? caption : caption + u" - " + programTitle_));
}

void TLogForm::Clear() { log_->clear(); }

void TLogForm::Append(const std::u16string& text, const QColor& color, bool bold) {
  QString piece = QString::fromStdU16String(text);
  piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextCursor cursor(log_->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(color);
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  cursor.insertText(piece, format);
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void TLogForm::SetStatus(const std::u16string& text, const QColor& color) {
  status_->setText(QString::fromStdU16String(text));
  QPalette palette = status_->palette();
  palette.setColor(QPalette::WindowText, color);
  status_->setPalette(palette);
}

void TLogForm::SetButtonsEnabled(bool enabled) {
  closeButton_->setEnabled(enabled);
  openButton_->setEnabled(enabled);
}

void TLogForm::CenterOn(const QWidget* other) {
  const QRect frame = other->frameGeometry();
  move(frame.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace app
