#include "app/password_prompt.h"

#include "app/prompts.h"

namespace app {

InputBoxPasswordPrompt::InputBoxPasswordPrompt(Prompts& prompts, std::u16string promptText)
    : prompts_(prompts), promptText_(std::move(promptText)), replaced_(framework::InstallPasswordPrompt(this)) {}

InputBoxPasswordPrompt::~InputBoxPasswordPrompt() { framework::InstallPasswordPrompt(replaced_); }

std::optional<std::u16string> InputBoxPasswordPrompt::Ask(const std::u16string& caption) {
  std::u16string value;
  if (!prompts_.InputBox(caption, promptText_, value)) return std::nullopt;
  return value;
}

}  // namespace app
