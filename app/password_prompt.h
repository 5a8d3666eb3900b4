#pragma once
// The document converter's password requests, asked through the window's
// prompts.
#include <optional>
#include <string>

#include "docs/framework/converter.h"

namespace app {

class Prompts;

// The converter's password request shown as the program's input box: the
// caption names the file, an empty answer is a password like any other,
// Cancel gives up the file.
class InputBoxPasswordPrompt : public framework::PasswordPrompt {
 public:
  // prompts is borrowed; installed while this object lives.
  InputBoxPasswordPrompt(Prompts& prompts, std::u16string promptText);
  ~InputBoxPasswordPrompt() override;
  InputBoxPasswordPrompt(const InputBoxPasswordPrompt&) = delete;
  InputBoxPasswordPrompt& operator=(const InputBoxPasswordPrompt&) = delete;
  std::optional<std::u16string> Ask(const std::u16string& caption) override;

 private:
  Prompts& prompts_;
  std::u16string promptText_;
  framework::PasswordPrompt* replaced_;
};

}  // namespace app
