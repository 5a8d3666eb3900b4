#include "app/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

QMessageBox::Icon IconOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Warning: return QMessageBox::Warning;
    case PromptKind::Error: return QMessageBox::Critical;
    case PromptKind::Confirmation: return QMessageBox::Question;
    case PromptKind::Information: break;
  }
  return QMessageBox::Information;
}

}  // namespace

QWidget* TopmostWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
    if (window->isVisible() && !window->isMinimized() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      return window;
    }
  }
  return QApplication::activeWindow();
}

QString QtFileFilter(const std::u16string& filter) {
  const QStringList parts = Q(filter).split(u'|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      for (const QString& form : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()}) {
        if (!form.isEmpty() && !patterns.contains(form)) patterns << form;
      }
    }
    entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

void QtPrompts::Message(PromptKind kind, const std::u16string& text) {
  QMessageBox box(IconOf(kind), Q(title_), Q(text), QMessageBox::Ok, TopmostWindow());
  box.exec();
}

bool QtPrompts::YesNo(PromptKind kind, const std::u16string& text) {
  QMessageBox box(IconOf(kind), Q(title_), Q(text), QMessageBox::Yes | QMessageBox::No, TopmostWindow());
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

namespace {

bool AskText(const std::u16string& caption, const std::u16string& prompt, QLineEdit::EchoMode echo,
             std::u16string& value) {
  bool ok = false;
  QString answer = QInputDialog::getText(TopmostWindow(), Q(caption), Q(prompt), echo, Q(value), &ok);
  if (ok) value = answer.toStdU16String();
  return ok;
}

}  // namespace

bool QtPrompts::InputBox(const std::u16string& caption, const std::u16string& prompt,
                         std::u16string& value) {
  return AskText(caption, prompt, QLineEdit::Normal, value);
}

bool QtPrompts::PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                            std::u16string& value) {
  return AskText(caption, prompt, QLineEdit::Password, value);
}

bool QtPrompts::ChooseFolder(const std::u16string& title, std::u16string& folder) {
  QString chosen = QFileDialog::getExistingDirectory(TopmostWindow(), Q(title), Q(folder));
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdU16String();
  return true;
}

bool QtPrompts::ChooseOpenFiles(const std::u16string& filter, bool multiple,
                                std::vector<std::u16string>& files) {
  QStringList chosen;
  if (multiple) {
    chosen = QFileDialog::getOpenFileNames(TopmostWindow(), QString(), QString(), QtFileFilter(filter));
  } else {
    QString one = QFileDialog::getOpenFileName(TopmostWindow(), QString(), QString(), QtFileFilter(filter));
    if (!one.isEmpty()) chosen << one;
  }
  if (chosen.isEmpty()) return false;
  files.clear();
  for (const QString& f : chosen) files.push_back(f.toStdU16String());
  return true;
}

bool QtPrompts::ChooseFont(FontChoice& font) {
  QFont initial(Q(font.Name), font.Size);
  initial.setBold(font.Bold);
  initial.setItalic(font.Italic);
  initial.setUnderline(font.Underline);
  initial.setStrikeOut(font.StrikeOut);
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, initial, TopmostWindow());
  if (!ok) return false;
  font.Name = chosen.family().toStdU16String();
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
  font.Bold = chosen.bold();
  font.Italic = chosen.italic();
  font.Underline = chosen.underline();
  font.StrikeOut = chosen.strikeOut();
  return true;
}

}  // namespace app
