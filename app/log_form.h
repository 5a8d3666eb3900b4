#pragma once
// The process log window: a status line, the coloured log of a run and the
// "Close" and "Open" buttons.
#include <QWidget>
#include <functional>
#include <string>

class QColor;
class QLabel;
class QPushButton;
class QTextEdit;

namespace app {

class Shell;

class TLogForm : public QWidget {
  Q_OBJECT

 public:
  // busy tells whether a run is in progress; outputFolder is what "Open"
  // opens; programTitle follows the caption in the title bar. The shell is
  // borrowed.
  TLogForm(Shell& shell, std::function<bool()> busy, std::function<std::u16string()> outputFolder,
           std::u16string programTitle);

  void Button1Click();  // "Close"
  void Button2Click();  // "Open"
  bool FormCloseQuery() const;

  // The caption, shown as "caption - program title".
  void SetCaption(const std::u16string& caption);
  void Clear();
  // Appends at the end in the colour and weight given; CR LF breaks lines.
  void Append(const std::u16string& text, const QColor& color, bool bold);
  void SetStatus(const std::u16string& text, const QColor& color);
  void SetButtonsEnabled(bool enabled);
  // Puts the window in the middle of another one.
  void CenterOn(const QWidget* other);

  QLabel* StatusPanel() const { return status_; }
  QTextEdit* LogEdit() const { return log_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QPushButton* OpenButton() const { return openButton_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Shell& shell_;
  std::function<bool()> busy_;
  std::function<std::u16string()> outputFolder_;
  std::u16string programTitle_;
  QLabel* status_ = nullptr;
  QTextEdit* log_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
};

}  // namespace app
