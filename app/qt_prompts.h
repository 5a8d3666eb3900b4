#pragma once
// Prompts shown with Qt's standard dialogs, parented to the window on top.
#include <QString>

#include "app/prompts.h"

class QWidget;

namespace app {

class QtPrompts : public Prompts {
 public:
  // title captions the message boxes and questions: the program's title,
  // not the executable's name.
  explicit QtPrompts(std::u16string title) : title_(std::move(title)) {}

  void Message(PromptKind kind, const std::u16string& text) override;
  bool YesNo(PromptKind kind, const std::u16string& text) override;
  bool InputBox(const std::u16string& caption, const std::u16string& prompt,
                std::u16string& value) override;
  bool PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                   std::u16string& value) override;
  bool ChooseFolder(const std::u16string& title, std::u16string& folder) override;
  bool ChooseOpenFiles(const std::u16string& filter, bool multiple,
                       std::vector<std::u16string>& files) override;
  bool ChooseFont(FontChoice& font) override;

 private:
  std::u16string title_;
};

// The window a prompt belongs on: an open modal dialog, else a shown window
// that stays on top of the others (the process log during a run), else the
// active window. A box parented elsewhere would open behind such a window.
QWidget* TopmostWindow();

// "Name|*.a;*.b;|Other|*.C" -> "Name (*.a *.b);;Other (*.C *.c)". Linux file
// names are case-sensitive, so each pattern is offered in its lower- and
// upper-case forms too.
QString QtFileFilter(const std::u16string& filter);

}  // namespace app
