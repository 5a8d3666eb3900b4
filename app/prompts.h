#pragma once
// Every modal interaction of the program goes through one Prompts object, so
// the window runs unchanged under tests with a scripted one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

enum class PromptKind { Information, Warning, Error, Confirmation };

// A font as the font dialog edits it. Colour is 0x00BBGGRR.
struct FontChoice {
  std::u16string Name = u"Arial";
  int Size = 12;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint32_t Color = 0;
  bool operator==(const FontChoice&) const = default;
};

class Prompts {
 public:
  virtual ~Prompts();

  // A box with an OK button.
  virtual void Message(PromptKind kind, const std::u16string& text) = 0;
  // A box with Yes and No; true for Yes.
  virtual bool YesNo(PromptKind kind, const std::u16string& text) = 0;
  // A one-line input box; value holds the default and, on OK, the answer.
  virtual bool InputBox(const std::u16string& caption, const std::u16string& prompt,
                        std::u16string& value) = 0;
  // The same for a password: what is typed is not shown.
  virtual bool PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                           std::u16string& value) = 0;
  // A folder chooser; folder holds the starting folder and, on OK, the choice.
  virtual bool ChooseFolder(const std::u16string& title, std::u16string& folder) = 0;
  // An open-file dialog. The filter is "Name|*.a;*.b|Name2|*.c" pairs.
  virtual bool ChooseOpenFiles(const std::u16string& filter, bool multiple,
                               std::vector<std::u16string>& files) = 0;
  // A font dialog on font; true (and font changed) on OK.
  virtual bool ChooseFont(FontChoice& font) = 0;

  void ShowMessage(const std::u16string& text) { Message(PromptKind::Information, text); }
};

// Shows the prompts of another Prompts object on the user-interface thread,
// whichever thread asks; the asker waits for the answer. onUiThread runs a
// function there and returns when it has run (raising what it raised).
class UiThreadPrompts : public Prompts {
 public:
  using Runner = std::function<void(const std::function<void()>&)>;
  // inner is borrowed.
  UiThreadPrompts(Prompts& inner, Runner onUiThread) : inner_(inner), onUiThread_(std::move(onUiThread)) {}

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
  Prompts& inner_;
  Runner onUiThread_;
};

}  // namespace app
