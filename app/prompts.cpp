#include "app/prompts.h"

namespace app {

Prompts::~Prompts() = default;

void UiThreadPrompts::Message(PromptKind kind, const std::u16string& text) {
  onUiThread_([&] { inner_.Message(kind, text); });
}

bool UiThreadPrompts::YesNo(PromptKind kind, const std::u16string& text) {
  bool yes = false;
  onUiThread_([&] { yes = inner_.YesNo(kind, text); });
  return yes;
}

bool UiThreadPrompts::InputBox(const std::u16string& caption, const std::u16string& prompt,
                               std::u16string& value) {
  bool ok = false;
  onUiThread_([&] { ok = inner_.InputBox(caption, prompt, value); });
  return ok;
}

bool UiThreadPrompts::PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                                  std::u16string& value) {
  bool ok = false;
  onUiThread_([&] { ok = inner_.PasswordBox(caption, prompt, value); });
  return ok;
}

bool UiThreadPrompts::ChooseFolder(const std::u16string& title, std::u16string& folder) {
  bool ok = false;
  onUiThread_([&] { ok = inner_.ChooseFolder(title, folder); });
  return ok;
}

bool UiThreadPrompts::ChooseOpenFiles(const std::u16string& filter, bool multiple,
                                      std::vector<std::u16string>& files) {
  bool ok = false;
  onUiThread_([&] { ok = inner_.ChooseOpenFiles(filter, multiple, files); });
  return ok;
}

bool UiThreadPrompts::ChooseFont(FontChoice& font) {
  bool ok = false;
  onUiThread_([&] { ok = inner_.ChooseFont(font); });
  return ok;
}

}  // namespace app
