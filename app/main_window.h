#pragma once
// The main window: start-up, settings, preferences page, navigation, menus,
// status bar and the language of every text it shows.
#include <QMainWindow>
#include <chrono>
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
class QFrame;
class QGroupBox;
class QTableWidget;
class QToolBar;

namespace rtl {
class StringList;
}
namespace sys {
struct RunResult;
}
namespace pdfwriter {
class TgtPDFEngine;
}
namespace pdf {
class TgtPDFDocument;
class TgtPDFPrinter;
}

namespace app {

class Shell;
class StatusPanel;
class OperationPage;
class OperationPages;
class OutputFileChooser;
class SourceList;
class SourcePreview;
class ExcelPreview;
struct ExcelToPdfOptions;
struct PdfToWordOptions;
struct SourceInfo;
class TLogForm;
class TFormAbout;
class Tupdaterform;
class OperationDispatcher;
struct ImagesToPdfOptions;
struct PdfOperationOptions;
class OperationsPdfDocument;
class PdfPrintDocument;
class TgtPDFViewer;
struct PrintControls;
class WorkerRun;

// The print document and its viewer on the output-file page.
class PrintDocument {
 public:
  virtual ~PrintDocument();
  virtual bool Loaded() const = 0;
  // Loads the file into the document and its viewer and shows the print
  // controls; raises when the file cannot be loaded.
  virtual void Load(const std::u16string& file) = 0;
  // Resets the document and deactivates its viewer.
  virtual void Unload() = 0;
  virtual void ShowSelectedPrinter() = 0;
};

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
  // Points the update check elsewhere; takes effect when the window is first
  // shown.
  void SetUpdateUrl(std::u16string url) { updateUrl_ = std::move(url); }
  // What ends the program after an update was downloaded and handed on
  // (the application's quit by default).
  void SetQuitRequest(std::function<void()> quit) { quitRequest_ = std::move(quit); }
  // Help > "About": fills the about box and shows it modally.
  void ABout1Click();
  TFormAbout* AboutForm() const { return aboutForm_.get(); }
  Tupdaterform* UpdaterForm() const { return updaterForm_.get(); }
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
  // The translation of key with its first "%s" replaced by value.
  std::u16string TranslateText(const std::u16string& key, const std::u16string& value) const;
  void TranslateInterface(bool firstTime);
  TranslationRegistry& Translations() { return translations_; }

  void ShowPage(int index);
  // Selects a navigation item as the user would.
  void SelectNavigation(int index);
  void HidePages();
  void HideOperationPages();
  void ShowOperationPage_info();
  void ShowOperationPage_modification();
  void ShowOperationPage_print();
  void ShowOperationPage_Preferences();
  void ShowOperationPage_conversion(int index);
  void ShowOperationPage_formation(int index);
  void ShowOperationPage_security(int index);
  void ChooseComboAccordingToMenuItem(QAction* item);
  // The close-up of an operation combo, also run after every refill.
  void OperationComboCloseUp(QComboBox* combo);
  void RefillOperationCombos();
  // A file chosen on the output-file page.
  void ChooseOutputFile(const std::u16string& file);
  void LoadOutputFileFromOtherFolder();
  void UpdateStatusBar();
  void SetStatusText(const std::u16string& text);
  void SaveSettings();
  void ResetPreferences();
  void LanguageComboCloseUp();
  void ChooseOutputFolder();
  void OpenOutputFolder();

  // Runs a handler; an exception it raises is shown, not passed to Qt.
  void Guarded(const std::function<void()>& handler);

  // Runs the visible operation page over the sources (see OperationDispatcher).
  void btnConvertClick();
  // An action button: the Sign, Split and Watermark pages check their
  // fields first and start no run when a field is wrong.
  void ActionButtonClick(int tag);
  bool OperationBusy() const;
  TLogForm* LogForm() const { return logForm_.get(); }
  OperationDispatcher& Dispatcher() const { return *dispatcher_; }
  // The options of the images-to-PDF page as they stand.
  ImagesToPdfOptions ImagesToPdfPageOptions() const;
  ExcelToPdfOptions ExcelToPdfPageOptions() const;
  PdfToWordOptions PdfToWordPageOptions() const;
  // Whether the PDF to Word converter lay beside the program at start-up.
  bool PdfToWordAvailable() const { return !pdfToWordProgram_.empty(); }
  // How long one conversion may take before the converter is ended.
  void SetPdfToWordTimeLimit(std::chrono::milliseconds limit) { pdfToWordTimeLimit_ = limit; }
  // The PDF engine the conversions of pictures and documents draw into.
  pdfwriter::TgtPDFEngine& gtPDFEngine1() const { return *gtPDFEngine1_; }
  // Starts file with the arguments without a window and waits for its end
  // while the window stays alive; a start failure is shown.
  sys::RunResult ShellExecute_AndWait(const std::u16string& file, const std::vector<std::u16string>& arguments);
  // The password prompt for the PDF source being loaded; false on Cancel.
  // tries is the number of prompts of this load so far.
  bool gtPDFDocument2Password(std::u16string& password, int tries = 0);
  // Each page image's name through the output naming; Protect's are kept.
  void gtPDFDocument2Saving(std::u16string& name);
  // The same prompts for the previewed source and for the file being
  // loaded on the output-file page.
  bool gtPDFDocument1Password(std::u16string& password, int tries = 0);
  bool gtPDFDocument3Password(std::u16string& password, int tries = 0);
  // The preview, operations and output-file page documents.
  pdf::TgtPDFDocument& gtPDFDocument1() const { return *gtPDFDocument1_; }
  pdf::TgtPDFDocument& gtPDFDocument2() const { return *gtPDFDocument2_; }
  pdf::TgtPDFDocument& gtPDFDocument3() const { return *gtPDFDocument3_; }
  // The viewers of the source preview and of the output-file page.
  TgtPDFViewer* gtPDFViewer1() const { return gtPDFViewer1_; }
  TgtPDFViewer* gtPDFViewer2() const { return gtPDFViewer2_; }
  // The options of a PDF operation page as they stand.
  PdfOperationOptions PdfOperationPageOptions(int tag) const;
  const std::u16string& ProgramFolder() const { return programFolder_; }

  // The print page: its controls, and the printer bound to the output-file
  // page's document (made when first needed, since it asks the print
  // system for the selected printer).
  const PrintControls& PrintPageControls() const { return *printControls_; }
  pdf::TgtPDFPrinter& gtPDFPrinter1();
  // "Print": the page's settings onto the printer, then the document printed
  // off the window's thread; the printer's failures are raised.
  void Button12Click();
  // The "Pages:" choice applied to the page text; nothing without a document.
  void AdvComboBox2Change();
  void gtPDFViewer2PageChange();
  // "Setup...": the printer set-up dialog; accepting it shows the printer's
  // name again.
  void PrinterSetupClick();
  // True while a document is being printed.
  bool Printing() const { return printing_; }

  // The borrowed print document; null until one is given.
  void SetPrintDocument(PrintDocument* document) { printDocument_ = document; }
  OperationPages& Operations() const { return *operationPages_; }
  OperationPage* CurrentOperationPage() const { return currentOperationPage_; }
  // The file chosen on the output-file page; empty when none.
  const std::u16string& ChosenOutputFile() const { return chosenOutputFile_; }
  // True while the output-file page (modification or print) is shown.
  bool OutputFilePageShown() const;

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
  QAction* AddFilesAction() const { return addFilesAction_; }
  QAction* ModifyAction() const { return modifyAction_; }
  QAction* PrintAction() const { return printAction_; }
  QMenu* OperationMenu() const { return operationMenu_; }
  // The Operation menu entry of a page tag.
  QAction* OperationAction(int tag) const { return operationActions_[tag - 1]; }
  QAction* HelpAction() const { return helpAction_; }
  QAction* HomePageAction() const { return homePageAction_; }
  QAction* AboutAction() const { return aboutAction_; }
  QWidget* SourcesPanel() const { return sourcesPanel_; }
  QWidget* InfoPage() const { return infoPage_; }
  QLabel* InfoText() const { return infoText_; }
  QWidget* PrintPage() const { return printPage_; }
  QWidget* OperationComboPage() const { return comboPage_; }
  QComboBox* ConversionCombo() const { return conversionCombo_; }
  QComboBox* ModificationCombo() const { return modificationCombo_; }
  // Conversion, Modification and Security lists of the operations page.
  QListWidget* OperationList(int group) const { return operationLists_[group]; }
  OutputFileChooser* OutputChooser() const { return outputChooser_; }
  QPushButton* LoadOtherFileButton() const { return loadOtherButton_; }
  QLabel* OutputPageTitle() const { return outputPageTitle_; }
  QFrame* PreviewGroup() const { return previewGroup_; }
  QLabel* NoFileLabel() const { return noFileLabel_; }
  // Sources.
  // Adds one file at the end of the list; an unsupported one is reported.
  void AddSourceFile(const std::u16string& path);
  // True when "*" + the lower-case extension + ";" occurs in the filter.
  bool IsSupportedSource(const std::u16string& path) const;
  bool SourcesAdded() const;
  // The sources toolbar: 0 "Add...", 1 "Remove", 2 "Up", 3 "Down".
  void ButtonBarItem1ElementClick(int index);
  // Shows source i in the preview with its document information.
  void PreviewSource(int index);
  // The full paths of the sources in list order, as a run takes them.
  std::vector<std::u16string> SourceFiles() const;
  // The PDF source last previewed.
  const std::u16string& CurrentSourceFile() const { return currentSourceFile_; }
  // Where the preview providers of the document kinds are registered.
  SourcePreview& Preview() const { return *sourcePreview_; }
  // The sheet panel of Excel sources, with the preview's workbook.
  ExcelPreview& SheetPreview() const { return *excelPreview_; }
  SourceList* Sources() const { return sourceList_; }
  QToolBar* SourcesToolbar() const { return sourcesToolbar_; }
  QGroupBox* FilesGroup() const { return filesGroup_; }
  QGroupBox* SourcePreviewGroup() const { return sourcePreviewGroup_; }
  // The document information grid: rows Author, Producer, Creator, Creat.
  // date, Mod. date, Title, Keywords; columns property and value.
  QTableWidget* InfoGrid() const { return infoGrid_; }
  // The text of status panel 0, 1 or 2.
  QString StatusPanelText(int panel) const;
  int StatusPanelWidth(int panel) const;

 signals:
  // File > "Add File(s)...", after the sources page was selected.
  void AddFilesRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();

  void BuildWindow();
  void PlaceWindow();
  QWidget* BuildPreferencesPage(QWidget* parent);
  void BuildMenus();
  void BuildStatusBar();
  // The about box and the update window, made after the log window.
  void BuildUpdateMachinery();
  // The operations, output-file, sources panel and operation area.
  void BuildOperationWidgets(QWidget* sourcesPage, QWidget* operationsPage, QWidget* outputFilePage);
  void BuildOperationMenu();
  void BuildSourceWidgets();
  void AddFilesFromDialog();
  void RemoveSelectedSource();
  void MoveSelectedSource(int step);
  void SelectLastSource();
  void ShowSourceInfo(const SourceInfo& info);
  void WMDropFiles(QDropEvent* event);
  void BuildHelpMenu();
  void BuildRunMachinery();
  // The PDF documents, their viewers, the PDF preview and print document
  // and the PDF operations branch.
  void BuildPdfDocuments();
  // tries counts the prompts of this load: after the first, the password
  // typed was wrong, which is said before asking again.
  bool AskPdfPassword(const std::u16string& fileName, std::u16string& password, int tries);
  // The Change Metadata fields show the chosen file's document information.
  void ShowChosenFileMetadata();
  // A status message or progress of the operations document, from the run's
  // worker.
  void ShowOperationStatus(const std::u16string& text);
  void ApplyZoomType();
  void ApplyItemLook();
  void ShowNavigationPage(int stackIndex);
  void ShowComboPage(QComboBox* combo);
  void ShowListPage(int tag);
  void OperationListSelected(int group);
  void OperationMenuItemClicked(QAction* item, int tag);
  void ShowNoFileSelected();
  bool PrintDocumentLoaded() const;
  void UnloadPrintDocument();
  // The print page's controls below its title, and the printer's busy hook.
  void BuildPrintPage(QWidget* page);
  void InstallPrintBusyHook();
  void ShowPrinterName(const std::u16string& name);
  void OpenSite(const std::u16string& path);
  std::u16string OperationTitle(int tag) const;
  std::u16string RegistryKey() const;
  bool ReadSettings();
  void StartFailure(const std::u16string& message);

  ProductConfiguration config_;
  std::u16string programFolder_;
  // The prompts given, shown on the interface thread even when a run's
  // worker asks.
  UiThreadPrompts uiThreadPrompts_;
  Prompts& prompts_;
  Shell& shell_;
  // The document converter's password requests, asked through prompts_
  // (held untyped, so that this header needs no converter type).
  std::shared_ptr<void> passwordPrompt_;

  std::u16string applicationTitle_;
  std::u16string languageCode_ = u"en";
  int languageIndex_ = 0;
  std::vector<std::u16string> languageCodes_;
  LanguageTable languageTable_;
  std::u16string outputFolder_;
  std::u16string defaultOutputFolder_;
  bool overwriteAsk_ = true;
  std::unique_ptr<rtl::StringList> outputFileList_;
  // The page images Protect writes; filled while its run saves them.
  std::unique_ptr<rtl::StringList> tempFileList_;
  bool savingForProtect_ = false;
  bool startAborted_ = false;
  // Empty when the converter was missing at start-up.
  std::u16string pdfToWordProgram_;
  std::chrono::milliseconds pdfToWordTimeLimit_ = std::chrono::minutes(10);
  bool shown_ = false;
  std::u16string updateUrl_;
  std::u16string openDialogFilter_;
  std::u16string overwriteQuestionHead_;
  std::u16string overwriteQuestionTail_;
  FontChoice watermarkFont_;
  int navigationIndex_ = NavSources;
  TranslationRegistry translations_;

  // Stack of the navigation pages; the last one is blank.
  enum StackIndex { StackSources = 0, StackOperations, StackSettings, StackOutputFile, StackNone };
  bool modificationShown_ = false;
  std::unique_ptr<OperationPages> operationPages_;
  OperationPage* currentOperationPage_ = nullptr;
  PrintDocument* printDocument_ = nullptr;
  std::u16string chosenOutputFile_;
  // The file the output-file page is loading, or loaded last.
  std::u16string loadingOutputFile_;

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
  QAction* addFilesAction_ = nullptr;
  QAction* modifyAction_ = nullptr;
  QAction* printAction_ = nullptr;
  QMenu* operationMenu_ = nullptr;
  QAction* operationActions_[21] = {};
  QMenu* helpMenu_ = nullptr;
  QAction* helpAction_ = nullptr;
  QAction* homePageAction_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QWidget* sourcesPanel_ = nullptr;
  QWidget* operationArea_ = nullptr;
  QWidget* infoPage_ = nullptr;
  QLabel* infoText_ = nullptr;
  QWidget* printPage_ = nullptr;
  QWidget* comboPage_ = nullptr;
  QComboBox* conversionCombo_ = nullptr;
  QComboBox* modificationCombo_ = nullptr;
  QListWidget* operationLists_[3] = {};
  OutputFileChooser* outputChooser_ = nullptr;
  QPushButton* loadOtherButton_ = nullptr;
  QLabel* outputPageTitle_ = nullptr;
  QFrame* previewGroup_ = nullptr;
  QLabel* noFileLabel_ = nullptr;
  StatusPanel* statusPanels_[3] = {};

  std::u16string currentSourceFile_;
  SourceList* sourceList_ = nullptr;
  SourcePreview* sourcePreview_ = nullptr;
  ExcelPreview* excelPreview_ = nullptr;
  QToolBar* sourcesToolbar_ = nullptr;
  QGroupBox* filesGroup_ = nullptr;
  QGroupBox* sourcePreviewGroup_ = nullptr;
  QTableWidget* infoGrid_ = nullptr;

  std::unique_ptr<TLogForm> logForm_;
  std::unique_ptr<pdfwriter::TgtPDFEngine> gtPDFEngine1_;
  std::unique_ptr<OperationDispatcher> dispatcher_;
  std::unique_ptr<pdf::TgtPDFDocument> gtPDFDocument1_;
  std::unique_ptr<pdf::TgtPDFDocument> gtPDFDocument2_;
  std::unique_ptr<pdf::TgtPDFDocument> gtPDFDocument3_;
  std::unique_ptr<OperationsPdfDocument> operationsDocument_;
  std::unique_ptr<PdfPrintDocument> pdfPrintDocument_;
  std::unique_ptr<PrintControls> printControls_;
  std::unique_ptr<pdf::TgtPDFPrinter> gtPDFPrinter1_;
  std::unique_ptr<WorkerRun> printRun_;
  bool printing_ = false;
  TgtPDFViewer* gtPDFViewer1_ = nullptr;
  TgtPDFViewer* gtPDFViewer2_ = nullptr;
  std::unique_ptr<TFormAbout> aboutForm_;
  std::unique_ptr<Tupdaterform> updaterForm_;
  std::function<void()> quitRequest_;
};

}  // namespace app
