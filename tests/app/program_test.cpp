#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/main_window.h"
#include "app/product_config.h"
#include "app/qt_prompts.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
  }
  // Runs the entry; a message loop that is entered by mistake is ended
  // after a while with 99. The while is long: on a loaded machine building
  // the window alone can take seconds, and a watchdog due at the same time
  // as the closing timer would overwrite its exit code.
  int Run() {
    QObject guard;
    QTimer::singleShot(60000, &guard, [] { QCoreApplication::exit(99); });
    app::ProductConfiguration config = app::ShippedConfiguration();
    config.WebSiteHost.clear();
    return app::RunProgram(config, rtl::FromUtf8(home_.string()), prompts_, shell_);
  }

  fs::path home_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(ProgramTest, StartFailuresEndTheProgramWithoutAMessageLoop) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& home)> arrange;
    std::function<std::u16string(const fs::path& home)> message;
  } cases[] = {
      {"settings folder is a file",
       [](const fs::path& home) {
         testsupport::WriteFile(home / "cfgfile", "x");
         setenv("XDG_CONFIG_HOME", (home / "cfgfile").c_str(), 1);
       },
       [](const fs::path&) {
         return std::u16string(
             u"Make sure you have the rights to write to Registry. Then restart the program.");
       }},
      {"output folder name taken by a file",
       [](const fs::path& home) { testsupport::WriteFile(home / "Documents" / "Quirelle", "x"); },
       [](const fs::path& home) {
         return u"Could not create output directory:\r\n" +
                rtl::FromUtf8((home / "Documents" / "Quirelle").string());
       }},
      // No documents folder at all: the default must not become /Quirelle.
      {"no documents folder",
       [](const fs::path& home) {
         testsupport::WriteFile(home / "docfile", "x");
         setenv("XDG_DOCUMENTS_DIR", (home / "docfile" / "Docs").c_str(), 1);
       },
       [](const fs::path&) { return std::u16string(u"Could not create output directory:\r\n/Quirelle"); }},
  };
  const bool rootFolderExisted = fs::exists("/Quirelle");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    prompts_.shown.clear();
    c.arrange(home_);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(prompts_.shown, std::vector<Shown>({{"information", c.message(home_)}}));
  }
  EXPECT_EQ(fs::exists("/Quirelle"), rootFolderExisted);
}

TEST_F(ProgramTest, RegistryFailureStopsBeforeTheOutputFolderIsMade) {
  testsupport::WriteFile(home_ / "cfgfile", "x");
  setenv("XDG_CONFIG_HOME", (home_ / "cfgfile").c_str(), 1);
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(fs::exists(home_ / "Documents" / "Quirelle"));
}

TEST_F(ProgramTest, RunsTheMessageLoopUntilTheWindowCloses) {
  QObject guard;
  QTimer::singleShot(50, &guard, [this] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* form = qobject_cast<app::TForm2*>(w); form && form->isVisible()) {
        prompts_.answers.push_back(true);
        form->close();
      }
    }
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(prompts_.shown, std::vector<Shown>({{"confirmation", u"Are you sure you want to exit?"}}));
}

TEST(Application, NumbersKeepTheDotUnderACommaLocale) {
  // The test environment asks for de_DE.UTF-8 when the system has it.
  const char* collate = std::setlocale(LC_COLLATE, nullptr);
  if (!collate || std::string(collate) != "de_DE.UTF-8") GTEST_SKIP() << "no de_DE.UTF-8 locale";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
}

TEST(ProductConfiguration, SiteAddressAndColours) {
  app::ProductConfiguration config = app::ShippedConfiguration();
  EXPECT_EQ(app::SiteAddress(config, config.UpdatePagePath),
            u"http://www.tarnwick.example/download/version-quirelle.html");
  config.WebSiteHost.clear();
  EXPECT_EQ(app::SiteAddress(config, config.UpdatePagePath), u"");

  EXPECT_EQ(app::FromColorRef(config.GroupColor).name(), "#e8eff7");
  EXPECT_EQ(app::FromColorRef(config.StatusBarColor).name(), "#f5f6f7");
  EXPECT_EQ(app::FromColorRef(0x0000FF).name(), "#ff0000");
}

TEST(QtPrompts, FileFiltersBecomeQtFiltersOfBothCases) {
  EXPECT_EQ(app::QtFileFilter(u"All|*.jpg;*.png;"), "All (*.jpg *.JPG *.png *.PNG)");
  EXPECT_EQ(app::QtFileFilter(u"PDF Files|*.PDF"), "PDF Files (*.PDF *.pdf)");
  EXPECT_EQ(app::QtFileFilter(u"A|*.a|B|*.b"), "A (*.a *.A);;B (*.b *.B)");
}

// The password box hides what is typed; the plain input box does not.
TEST(QtPrompts, PasswordBoxHidesTheTypedText) {
  app::QtPrompts prompts(u"Quirelle");
  for (const bool password : {true, false}) {
    QLineEdit::EchoMode echo = QLineEdit::NoEcho;
    QString label;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      echo = box->textEchoMode();
      label = box->labelText();
      box->setTextValue("typed");
      box->accept();
    });
    answerer.start(10);
    std::u16string value;
    const bool ok = password ? prompts.PasswordBox(u"Enter the password", u"The PDF file a.pdf is encrypted.", value)
                             : prompts.InputBox(u"Name", u"The PDF file a.pdf is encrypted.", value);
    answerer.stop();
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, u"typed");
    EXPECT_EQ(label, "The PDF file a.pdf is encrypted.");
    EXPECT_EQ(echo, password ? QLineEdit::Password : QLineEdit::Normal);
  }
}

}  // namespace
