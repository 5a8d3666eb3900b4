#include "tests/app/app_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <memory>

#include "app/program.h"
#include "app/worker_run.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace apptest {

std::unique_ptr<app::TForm2> StartWindow(const app::ProductConfiguration& config,
                                         const std::filesystem::path& programFolder, ScriptedPrompts& prompts,
                                         app::Shell& shell, const std::filesystem::path& out) {
  auto w = std::make_unique<app::TForm2>(config, rtl::FromUtf8(programFolder.string()), prompts, shell);
  EXPECT_FALSE(w->StartAborted());
  w->show();
  prompts.answers.push_back(rtl::FromUtf8(out.string()));
  w->ChooseOutputFolder();
  w->OpenFolderCheck()->setChecked(false);
  return w;
}

namespace {

const char* KindName(app::PromptKind kind) {
  switch (kind) {
    case app::PromptKind::Warning: return "warning";
    case app::PromptKind::Error: return "error";
    case app::PromptKind::Confirmation: return "confirmation";
    case app::PromptKind::Information: break;
  }
  return "information";
}

template <class T>
bool Take(const Answer& answer, T& out) {
  if (std::holds_alternative<Cancel>(answer)) return false;
  if (const T* value = std::get_if<T>(&answer)) {
    out = *value;
    return true;
  }
  ADD_FAILURE() << "queued answer has the wrong type";
  return false;
}

// One Qt application for the whole test process, made the way the program
// makes it. A comma-decimal locale in the environment shows whether the
// numeric locale is put back.
class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (locale_t probe = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
      freelocale(probe);
      setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    application_ = app::CreateApplication(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[9] = "test_app";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void ScriptedPrompts::Record(std::string kind, std::u16string text) {
  if (!app::OnUiThread()) ADD_FAILURE() << "a prompt was shown off the window's thread";
  shown.push_back({std::move(kind), std::move(text)});
}

Answer ScriptedPrompts::Next() {
  if (answers.empty()) {
    ADD_FAILURE() << "a prompt was shown with no answer queued";
    return Cancel{};
  }
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptedPrompts::Message(app::PromptKind kind, const std::u16string& text) {
  Record(KindName(kind), text);
}

bool ScriptedPrompts::YesNo(app::PromptKind kind, const std::u16string& text) {
  Record(KindName(kind), text);
  bool yes = false;
  return Take(Next(), yes) && yes;
}

bool ScriptedPrompts::InputBox(const std::u16string& caption, const std::u16string& prompt,
                               std::u16string& value) {
  Record("input", caption + u"|" + prompt);
  return Take(Next(), value);
}

bool ScriptedPrompts::PasswordBox(const std::u16string& caption, const std::u16string& prompt,
                                  std::u16string& value) {
  Record("password", caption + u"|" + prompt);
  return Take(Next(), value);
}

bool ScriptedPrompts::ChooseFolder(const std::u16string& title, std::u16string& folder) {
  Record("folder", title);
  return Take(Next(), folder);
}

bool ScriptedPrompts::ChooseOpenFiles(const std::u16string& filter, bool,
                                      std::vector<std::u16string>& files) {
  Record("open", filter);
  return Take(Next(), files);
}

bool ScriptedPrompts::ChooseFont(app::FontChoice& font) {
  Record("font", font.Name);
  return Take(Next(), font);
}

bool RecordingShell::Open(const std::u16string& target, const std::u16string& verb) {
  if (!failWith.empty()) throw rtl::Exception(failWith);
  opened.emplace_back(target, verb);
  return true;
}

std::string Encrypted(const std::filesystem::path& folder, const std::string& plainBytes) {
  const std::filesystem::path plain = folder / "plain.pdf", locked = folder / "locked.tmp";
  testsupport::WriteFile(plain, plainBytes);
  testsupport::RunProgram({"qpdf", "--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--",
                           plain.string(), locked.string()},
                          60);
  std::string bytes = testsupport::ReadFile(locked);
  std::filesystem::remove(plain);
  std::filesystem::remove(locked);
  return bytes;
}

std::filesystem::path FreshHome() {
  std::filesystem::path home = testsupport::MakeTempDir("home");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  return home;
}

}  // namespace apptest
