#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/rtl/unicode.h"
#include "platform/system/settings.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Cancel;
using apptest::Shown;

const std::u16string kKey = u"\\Software\\quirelle";
const char kGermanTable[] =
    "2\nEnglish\nDeutsch\nen\nde\n"
    "Exit\nBeenden\nPreferences\nEinstellungen\nFit page\nSeite einpassen\n"
    "Are you sure you want to exit?\nWirklich beenden?\n";

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }
QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
  }

  // The shipped product without a web site, so no update check starts.
  static app::ProductConfiguration Config() {
    app::ProductConfiguration config = app::ShippedConfiguration();
    config.WebSiteHost.clear();
    return config;
  }
  std::unique_ptr<app::TForm2> Start() {
    return std::make_unique<app::TForm2>(Config(), U16(programFolder_), prompts_, shell_);
  }
  void WriteTable(const std::string& text) { testsupport::WriteFile(programFolder_ / "transl.dt", text); }
  fs::path DefaultFolder() const { return home_ / "Documents" / "Quirelle"; }

  static void Store(const std::u16string& name, const std::u16string& value) {
    sys::SettingsStore store;
    ASSERT_TRUE(store.OpenKey(kKey, true));
    store.WriteString(name, value);
    ASSERT_TRUE(store.CloseKey());
  }
  static std::u16string Stored(const std::u16string& name) {
    sys::SettingsStore store;
    if (!store.OpenKey(kKey, false)) return u"<no key>";
    return store.ValueExists(name) ? store.ReadString(name) : u"<none>";
  }
  static QStringList NavigationTexts(const app::TForm2& w) {
    QStringList texts;
    for (int i = 0; i < w.NavigationList()->count(); ++i) texts << w.NavigationList()->item(i)->text();
    return texts;
  }
  // Answers the exit question and closes; true when the window closed.
  bool CloseAnswering(app::TForm2& w, bool yes) {
    prompts_.answers.push_back(yes);
    return w.close();
  }

  fs::path home_;
  fs::path programFolder_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

const Shown kExitQuestion{"confirmation", u"Are you sure you want to exit?"};

TEST_F(MainWindowTest, FirstStartMakesKeyAndDefaultFolder) {
  auto w = Start();
  ASSERT_FALSE(w->StartAborted());
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_TRUE(sys::SettingsStore().KeyExists(kKey));
  EXPECT_EQ(Stored(u"lang"), u"<none>");  // written only at close
  EXPECT_TRUE(fs::is_directory(DefaultFolder()));
  EXPECT_EQ(w->OutputFolderEdit()->text(), Q(DefaultFolder()));
  EXPECT_EQ(w->OutputFolder(), U16(DefaultFolder()));
  EXPECT_EQ(w->LanguageIndex(), 0);
  EXPECT_EQ(w->LanguageCode(), u"en");
  EXPECT_EQ(w->LanguageCombo()->count(), 0);  // no language file
  EXPECT_EQ(w->windowTitle(), "Quirelle 4.4");
  EXPECT_EQ(NavigationTexts(*w),
            (QStringList{"Conversion", "Modification", "Preferences", "Print", "Exit"}));
  EXPECT_EQ(w->UpdateUrl(), u"");
  EXPECT_EQ(w->OpenDialogFilter(), u"All|*.jpg;*.jpeg;*.bmp;*.png;*.wmf;*.emf;");
  EXPECT_EQ(w->OverwriteQuestionHead(), u"The following file already exists:");
  EXPECT_EQ(w->OutputFilePrefix(), u"new_");
  EXPECT_TRUE(w->OverwriteAsk());
  EXPECT_TRUE(w->OpenOutputFolderAutomatically());
  EXPECT_EQ(w->ZoomCombo()->currentText(), "Fit width");
  EXPECT_EQ(w->UnitsCombo()->currentText(), "Pixels");
  EXPECT_EQ(w->WatermarkFont().Name, u"Arial");
  EXPECT_TRUE(w->WatermarkFont().Italic);
  EXPECT_EQ(w->NavigationList()->currentRow(), 0);
}

TEST_F(MainWindowTest, NavigationFollowsTheConfiguration) {
  app::ProductConfiguration config = Config();
  config.SingleOperationMode = false;
  config.ModificationPageMode = false;
  config.HidePrintPage = true;
  app::TForm2 w(config, U16(programFolder_), prompts_, shell_);
  EXPECT_EQ(NavigationTexts(w), (QStringList{"Sources", "Tools", "Preferences", "Print", "Exit"}));
  EXPECT_TRUE(w.NavigationList()->item(3)->isHidden());
  EXPECT_FALSE(w.NavigationList()->item(1)->isHidden());
  w.NavigationList()->setCurrentRow(1);
  EXPECT_EQ(w.StatusPanelText(2), "Tools");
}

TEST_F(MainWindowTest, StatusBarCountsFilesOfTheOutputFolder) {
  testsupport::WriteFile(DefaultFolder() / "a.pdf", "x");
  testsupport::WriteFile(DefaultFolder() / "b.pdf", "x");
  fs::create_directories(DefaultFolder() / "sub");
  auto w = Start();
  w->show();
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 0");
  EXPECT_EQ(w->StatusPanelText(1), "Output files: 2");
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");
}

TEST_F(MainWindowTest, StoredValuesAreUsedAsTheyAre) {
  WriteTable(kGermanTable);
  const fs::path missing = home_ / "gone" / "out";
  Store(u"outdir", U16(missing));
  struct Case {
    const char16_t* lang;
    int index;
    const char* exitCaption;
  } cases[] = {{u"de", 1, "Beenden"}, {u"xx", 0, "Exit"}, {u"", 0, "Exit"}, {u"en", 0, "Exit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.lang));
    Store(u"lang", c.lang);
    auto w = Start();
    ASSERT_FALSE(w->StartAborted());
    EXPECT_EQ(w->LanguageIndex(), c.index);
    EXPECT_EQ(w->LanguageCombo()->currentIndex(), c.index);
    EXPECT_EQ(w->NavigationList()->item(4)->text(), c.exitCaption);
    EXPECT_EQ(w->OutputFolderEdit()->text(), Q(missing));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_directory(DefaultFolder()));  // only the default is made
  }
}

TEST_F(MainWindowTest, CloseAsksAndSavesOnlyOnYes) {
  auto w = Start();
  w->show();
  prompts_.answers.push_back(u"/chosen/folder");
  w->ChooseFolderButton()->click();

  EXPECT_FALSE(CloseAnswering(*w, false));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Stored(u"lang"), u"<none>");
  EXPECT_EQ(Stored(u"outdir"), u"<none>");

  EXPECT_TRUE(CloseAnswering(*w, true));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Stored(u"lang"), u"en");
  EXPECT_EQ(Stored(u"outdir"), u"/chosen/folder");
  EXPECT_EQ(prompts_.shown,
            (std::vector<Shown>{{"folder", u"Select output directory"}, kExitQuestion, kExitQuestion}));
}

TEST_F(MainWindowTest, KeyRemovedWhileRunningWritesNothing) {
  auto w = Start();
  w->show();
  const std::string file = sys::SettingsStore().FilePath();
  ASSERT_TRUE(fs::remove(file));
  EXPECT_TRUE(CloseAnswering(*w, true));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(prompts_.shown, std::vector<Shown>{kExitQuestion});
}

TEST_F(MainWindowTest, ResetRestoresDefaultsAndTheDefaultFolderIsSaved) {
  const std::function<void(app::TForm2&)> resets[] = {
      [](app::TForm2& w) { w.ResetButton()->click(); },
      [](app::TForm2& w) { w.ResetAction()->trigger(); },
  };
  for (const auto& reset : resets) {
    Store(u"outdir", u"/stored/elsewhere");
    auto w = Start();
    w->show();
    EXPECT_EQ(w->OutputFolder(), u"/stored/elsewhere");
    w->PrefixCombo()->setCurrentIndex(3);
    w->OverwriteCheck()->click();
    w->OpenFolderCheck()->click();
    w->ZoomCombo()->setCurrentIndex(2);
    w->UnitsCombo()->setCurrentIndex(3);
    ASSERT_FALSE(w->OverwriteAsk());
    ASSERT_FALSE(w->OpenOutputFolderAutomatically());

    reset(*w);
    EXPECT_EQ(w->OutputFolder(), U16(DefaultFolder()));
    EXPECT_EQ(w->OutputFolderEdit()->text(), Q(DefaultFolder()));
    EXPECT_EQ(w->OutputFilePrefix(), u"new_");
    EXPECT_TRUE(w->OverwriteAsk());
    EXPECT_TRUE(w->OverwriteCheck()->isChecked());
    EXPECT_TRUE(w->OpenOutputFolderAutomatically());
    EXPECT_EQ(w->ZoomCombo()->currentIndex(), 0);
    EXPECT_EQ(w->UnitsCombo()->currentIndex(), 0);

    EXPECT_TRUE(CloseAnswering(*w, true));
    EXPECT_EQ(Stored(u"outdir"), U16(DefaultFolder()));
  }
}

TEST_F(MainWindowTest, FolderChooserAndOpenButton) {
  auto w = Start();
  prompts_.answers.push_back(Cancel{});
  w->ChooseFolderButton()->click();
  EXPECT_EQ(w->OutputFolder(), U16(DefaultFolder()));

  prompts_.answers.push_back(u"/picked");
  w->ChooseFolderButton()->click();
  EXPECT_EQ(w->OutputFolder(), u"/picked");
  EXPECT_EQ(w->OutputFolderEdit()->text(), "/picked");

  w->OpenFolderButton()->click();
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0], (std::pair<std::u16string, std::u16string>{u"/picked", u"explore"}));
}

TEST_F(MainWindowTest, ExceptionInAHandlerIsShownAndTheWindowGoesOn) {
  auto w = Start();
  shell_.failWith = u"no desktop";
  w->OpenFolderButton()->click();
  EXPECT_EQ(prompts_.shown, std::vector<Shown>({{"error", u"no desktop"}}));
  EXPECT_FALSE(w->StartAborted());
}

TEST_F(MainWindowTest, ChoosingALanguageRetranslatesAndIsSaved) {
  WriteTable(kGermanTable);
  auto w = Start();
  w->show();
  ASSERT_EQ(w->LanguageCombo()->count(), 2);
  EXPECT_EQ(w->LanguageCombo()->itemText(1), "Deutsch");
  w->ZoomCombo()->setCurrentIndex(1);

  w->LanguageCombo()->setCurrentIndex(1);
  emit w->LanguageCombo()->activated(1);
  EXPECT_EQ(w->LanguageCode(), u"de");
  EXPECT_EQ(w->LanguageIndex(), 1);
  EXPECT_EQ(NavigationTexts(*w),
            (QStringList{"Conversion", "Modification", "Einstellungen", "Print", "Beenden"}));
  EXPECT_EQ(w->ExitAction()->text(), "Beenden");
  EXPECT_EQ(w->ZoomCombo()->currentIndex(), 1);
  EXPECT_EQ(w->ZoomCombo()->currentText(), "Seite einpassen");
  EXPECT_EQ(w->ZoomCombo()->itemText(0), "Fit width");
  EXPECT_EQ(w->windowTitle(), "Quirelle 4.4");

  EXPECT_TRUE(CloseAnswering(*w, true));
  EXPECT_EQ(prompts_.shown, std::vector<Shown>({{"confirmation", u"Wirklich beenden?"}}));
  EXPECT_EQ(Stored(u"lang"), u"de");
}

TEST_F(MainWindowTest, NavigationAndMenus) {
  auto w = Start();
  w->show();
  w->ConfigureAction()->trigger();
  EXPECT_EQ(w->Pages()->currentIndex(), 2);
  EXPECT_TRUE(w->PreferencesPage()->isVisible());
  EXPECT_EQ(w->NavigationList()->currentRow(), 2);
  EXPECT_EQ(w->StatusPanelText(2), "Preferences");

  // Exit in the list asks; No leaves the window as it was.
  prompts_.answers.push_back(false);
  w->NavigationList()->setCurrentRow(4);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->NavigationList()->currentRow(), 2);
  EXPECT_TRUE(w->PreferencesPage()->isVisible());

  w->NavigationList()->setCurrentRow(0);
  EXPECT_EQ(w->StatusPanelText(2), "Conversion");

  prompts_.answers.push_back(true);
  w->ExitAction()->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(prompts_.shown, std::vector<Shown>({kExitQuestion, kExitQuestion}));
}

}  // namespace
