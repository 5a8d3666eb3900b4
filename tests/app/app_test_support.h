#pragma once
// Stand-ins for the user at the window's modal boxes and for the desktop
// shell, used by the window tests.
#include <QString>
#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/main_window.h"
#include "app/prompts.h"
#include "app/shell.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace apptest {

// An answer that cancels an input box, a chooser or the font dialog.
struct Cancel {};
using Answer = std::variant<bool, std::u16string, std::vector<std::u16string>, app::FontChoice, Cancel>;

struct Shown {
  // "information", "warning", "error", "confirmation", "input", "password", "folder", "open", "font"
  std::string kind;
  std::u16string text;
  bool operator==(const Shown&) const = default;
};

// Records every prompt with its exact text and answers from a queue; a
// prompt that needs an answer when none is queued, or that is shown off the
// window's thread, fails the test.
class ScriptedPrompts : public app::Prompts {
 public:
  std::deque<Answer> answers;
  std::vector<Shown> shown;

  void Message(app::PromptKind kind, const std::u16string& text) override;
  bool YesNo(app::PromptKind kind, const std::u16string& text) override;
  bool InputBox(const std::u16string& caption, const std::u16string& prompt,
                std::u16string& value) override;
  bool PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                   std::u16string& value) override;
  bool ChooseFolder(const std::u16string& title, std::u16string& folder) override;
  bool ChooseOpenFiles(const std::u16string& filter, bool multiple,
                       std::vector<std::u16string>& files) override;
  bool ChooseFont(app::FontChoice& font) override;

 private:
  void Record(std::string kind, std::u16string text);
  Answer Next();
};

class RecordingShell : public app::Shell {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> opened;  // target, verb
  // When set, Open raises an rtl::Exception with this message.
  std::u16string failWith;
  bool Open(const std::u16string& target, const std::u16string& verb) override;
};

// plainBytes encrypted by qpdf with RC4 128, user password "user" and owner
// password "owner"; folder holds the work files.
std::string Encrypted(const std::filesystem::path& folder, const std::string& plainBytes);

// The window as a user starts it: shown, the output folder picked through
// the prompts (out is queued as the answer), results not opened afterwards.
std::unique_ptr<app::TForm2> StartWindow(const app::ProductConfiguration& config,
                                         const std::filesystem::path& programFolder, ScriptedPrompts& prompts,
                                         app::Shell& shell, const std::filesystem::path& out);

// A new, empty home folder with its own settings folder and no documents-folder
// override, as a first start of the program sees it. Returns the home folder.
std::filesystem::path FreshHome();

}  // namespace apptest
