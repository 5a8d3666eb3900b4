#pragma once
// The main window: start-up, settings, preferences page, navigation, menus,
// status bar and the language of every text it shows.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "app/product_config.h"
#include "app/prompts.h"
#include "app/translations.h"

class QAction;
class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace rtl {
class StringList;
}

namespace app {

class Shell;
class StatusPanel;

// A 0x00BBGGRR colour as Qt's colour.
QColor FromColorRef(std::uint32_t color);

class TForm2 : public QMainWindow {
  Q_OBJECT

 public:
  // Runs FormCreate. The prompts and the shell are borrowed and must outlive
  // the window; programFolder holds the language table.
  TForm2(const ProductConfiguration& config, std::u16string programFolder, Prompts& prompts,
         Shell& shell, QWidget* parent = nullptr);
  ~TForm2() override;

  // Navigation items and pages.
  enum NavigationIndex { NavSources = 0, NavOperations, NavPreferences, NavPrint, NavExit };

  const ProductConfiguration& Config() const { return config_; }
  bool StartAborted() const { return startAborted_; }
  const std::u16string& LanguageCode() const { return languageCode_; }
  int LanguageIndex() const { return languageIndex_; }
  const std::u16string& OutputFolder() const { return outputFolder_; }
  const std::u16string& DefaultOutputFolder() const { return defaultOutputFolder_; }
  bool OverwriteAsk() const { return overwriteAsk_; }
  const std::u16string& UpdateUrl() const { return updateUrl_; }
  const std::u16string& OpenDialogFilter() const { return openDialogFilter_; }
  const std::u16string& OverwriteQuestionHead() const { return overwriteQuestionHead_; }
  const std::u16string& OverwriteQuestionTail() const { return overwriteQuestionTail_; }
  const FontChoice& WatermarkFont() const { return watermarkFont_; }
  rtl::StringList* OutputFileList() const { return outputFileList_.get(); }
  const LanguageTable& Languages() const { return languageTable_; }
  // The output file prefix chosen on the preferences page.
  std::u16string OutputFilePrefix() const;
  bool OpenOutputFolderAutomatically() const;

  std::u16string TranslateText(const std::u16string& key) const;
  void TranslateInterface(bool firstTime);
  TranslationRegistry& Translations() { return translations_; }

  void ShowPage(int index);
  void HidePages();
  void HideOperationPages();
  void ShowOperationPage_Preferences();
  void UpdateStatusBar();
  void SetStatusText(const std::u16string& text);
  void SaveSettings();
  void ResetPreferences();
  void LanguageComboCloseUp();
  void ChooseOutputFolder();
  void OpenOutputFolder();

  // Runs a handler; an exception it raises is shown, not passed to Qt.
  void Guarded(const std::function<void()>& handler);

  // Widgets, for the later pages and for tests.
  QListWidget* NavigationList() const { return navigation_; }
  QStackedWidget* Pages() const { return pages_; }
  QWidget* PreferencesPage() const { return preferencesPage_; }
  QLineEdit* OutputFolderEdit() const { return outputFolderEdit_; }
  QToolButton* ChooseFolderButton() const { return chooseFolderButton_; }
  QToolButton* OpenFolderButton() const { return openFolderButton_; }
  QComboBox* PrefixCombo() const { return prefixCombo_; }
  QCheckBox* OverwriteCheck() const { return overwriteCheck_; }
  QCheckBox* OpenFolderCheck() const { return openFolderCheck_; }
  QComboBox* LanguageCombo() const { return languageCombo_; }
  QComboBox* ZoomCombo() const { return zoomCombo_; }
  QComboBox* UnitsCombo() const { return unitsCombo_; }
  QPushButton* ResetButton() const { return resetButton_; }
  QMenu* FileMenu() const { return fileMenu_; }
  QMenu* PreferencesMenu() const { return preferencesMenu_; }
  QAction* ExitAction() const { return exitAction_; }
  QAction* ConfigureAction() const { return configureAction_; }
  QAction* ResetAction() const { return resetAction_; }
  // The text of status panel 0, 1 or 2.
  QString StatusPanelText(int panel) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();

  void BuildWindow();
  QWidget* BuildPreferencesPage(QWidget* parent);
  void BuildMenus();
  void BuildStatusBar();
  std::u16string RegistryKey() const;
  bool ReadSettings();
  void StartFailure(const std::u16string& message);

  ProductConfiguration config_;
  std::u16string programFolder_;
  Prompts& prompts_;
  Shell& shell_;

  std::u16string applicationTitle_;
  std::u16string languageCode_ = u"en";
  int languageIndex_ = 0;
  std::vector<std::u16string> languageCodes_;
  LanguageTable languageTable_;
  std::u16string outputFolder_;
  std::u16string defaultOutputFolder_;
  bool overwriteAsk_ = true;
  std::unique_ptr<rtl::StringList> outputFileList_;
  bool startAborted_ = false;
  bool shown_ = false;
  std::u16string updateUrl_;
  std::u16string openDialogFilter_;
  std::u16string overwriteQuestionHead_;
  std::u16string overwriteQuestionTail_;
  FontChoice watermarkFont_;
  int navigationIndex_ = NavSources;
  TranslationRegistry translations_;

  QListWidget* navigation_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* preferencesPage_ = nullptr;
  QLabel* preferencesText_ = nullptr;
  QLineEdit* outputFolderEdit_ = nullptr;
  QToolButton* chooseFolderButton_ = nullptr;
  QToolButton* openFolderButton_ = nullptr;
  QComboBox* prefixCombo_ = nullptr;
  QCheckBox* overwriteCheck_ = nullptr;
  QCheckBox* openFolderCheck_ = nullptr;
  QComboBox* languageCombo_ = nullptr;
  QComboBox* zoomCombo_ = nullptr;
  QComboBox* unitsCombo_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* preferencesMenu_ = nullptr;
  QAction* exitAction_ = nullptr;
  QAction* configureAction_ = nullptr;
  QAction* resetAction_ = nullptr;
  StatusPanel* statusPanels_[3] = {};
};

}  // namespace app
