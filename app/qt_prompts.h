#pragma once
// Prompts shown with Qt's standard dialogs, parented to the active window.
#include <QString>

#include "app/prompts.h"

namespace app {

class QtPrompts : public Prompts {
 public:
  void Message(PromptKind kind, const std::u16string& text) override;
  bool YesNo(PromptKind kind, const std::u16string& text) override;
  bool InputBox(const std::u16string& caption, const std::u16string& prompt,
                std::u16string& value) override;
  bool ChooseFolder(const std::u16string& title, std::u16string& folder) override;
  bool ChooseOpenFiles(const std::u16string& filter, bool multiple,
                       std::vector<std::u16string>& files) override;
  bool ChooseFont(FontChoice& font) override;
};

// "Name|*.a;*.b;|Other|*.C" -> "Name (*.a *.b);;Other (*.C *.c)". Linux file
// names are case-sensitive, so each pattern is offered in its lower- and
// upper-case forms too.
QString QtFileFilter(const std::u16string& filter);

}  // namespace app
