#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <filesystem>

#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/output_file_chooser.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Cancel;
using apptest::Shown;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// A print document that records what the window asks of it.
class FakePrintDocument : public app::PrintDocument {
 public:
  bool loaded = false;
  bool failLoad = false;
  std::vector<std::u16string> calls;
  bool Loaded() const override { return loaded; }
  void Load(const std::u16string& file) override {
    if (failLoad) throw rtl::ReadError(u"damaged file");
    calls.push_back(u"load " + file);
    loaded = true;
  }
  void Unload() override {
    calls.push_back(u"unload");
    loaded = false;
  }
  void ShowSelectedPrinter() override { calls.push_back(u"printer"); }
};

class NavigationTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
  }

  // Starts and shows the window with config_.
  std::unique_ptr<app::TForm2> Start() {
    auto w = std::make_unique<app::TForm2>(config_, U16(programFolder_), prompts_, shell_);
    EXPECT_FALSE(w->StartAborted());
    w->show();
    return w;
  }
  // The configuration with the operations lists instead of the combos.
  void UseOperationLists() {
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
  }
  fs::path OutputFolder() const { return home_ / "Documents" / "Quirelle"; }

  // The operation pages on screen, by tag.
  static std::vector<int> VisiblePages(const app::TForm2& w) {
    std::vector<int> tags;
    for (const app::OperationPage* p : w.Operations().All()) {
      if (p->isVisible()) tags.push_back(p->Tag());
    }
    return tags;
  }
  static QStringList VisibleOperationMenu(const app::TForm2& w) {
    QStringList texts;
    for (QAction* a : w.OperationMenu()->actions()) {
      if (a->isVisible()) texts << a->text();
    }
    return texts;
  }

  fs::path home_;
  fs::path programFolder_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(NavigationTest, ShippedConfiguration) {
  auto w = Start();
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagRudidoDoVud});
  EXPECT_FALSE(w->OperationComboPage()->isVisible());  // a single conversion
  EXPECT_FALSE(w->InfoPage()->isVisible());
  EXPECT_EQ(Items(w->ConversionCombo()), QStringList{"Images to PDF"});
  EXPECT_EQ(Items(w->ModificationCombo()),
            (QStringList{"Watermark", "Rotate Pages", "Crop Pages", "Extract Pages", "Remove Pages",
                         "Encrypt", "Change Metadata", "Sign"}));
  EXPECT_EQ(VisibleOperationMenu(*w), QStringList{"Images to PDF"});
  EXPECT_EQ(w->OperationMenu()->title(), "Tools");
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");

  w->NavigationList()->setCurrentRow(1);
  EXPECT_TRUE(w->OutputFilePageShown());
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagWatermark});
  EXPECT_TRUE(w->OperationComboPage()->isVisible());
  EXPECT_TRUE(w->ModificationCombo()->isVisible());
  EXPECT_FALSE(w->ConversionCombo()->isVisible());
  EXPECT_EQ(w->StatusPanelText(2), "Modification");
  EXPECT_EQ(w->OutputPageTitle()->text(), "Modification");
  EXPECT_EQ(w->PreviewGroup()->height(), 30);
  EXPECT_TRUE(w->NoFileLabel()->isVisible());

  // Another modification chosen in the combo replaces the page.
  w->ModificationCombo()->setCurrentIndex(5);
  emit w->ModificationCombo()->activated(5);
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagEncrypt});

  w->NavigationList()->setCurrentRow(3);
  EXPECT_TRUE(w->OutputFilePageShown());
  EXPECT_TRUE(VisiblePages(*w).empty());
  EXPECT_TRUE(w->PrintPage()->isVisible());
  EXPECT_FALSE(w->OperationComboPage()->isVisible());
  EXPECT_EQ(w->OutputPageTitle()->text(), "Print");
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");

  w->NavigationList()->setCurrentRow(0);
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagRudidoDoVud});
  EXPECT_EQ(w->StatusPanelText(2), "Conversion");
}

TEST_F(NavigationTest, ConversionComboShowsWithMoreThanOneConversion) {
  const struct {
    std::uint32_t set;
    bool comboShown;
    int shownTag;
  } cases[] = {{0x2, false, app::TagRudidoDoVud},
               // Creation order puts Word to PDF (tag 6) first.
               {0x2 | 0x20, true, app::TagWordToPdf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    config_.ConversionOperationSet = c.set;
    auto w = Start();
    EXPECT_EQ(w->OperationComboPage()->isVisible(), c.comboShown);
    EXPECT_EQ(VisiblePages(*w), std::vector<int>{c.shownTag});
    // The Operation menu picks the combo entry of the same title.
    w->NavigationList()->setCurrentRow(2);
    w->OperationAction(app::TagRudidoDoVud)->trigger();
    EXPECT_EQ(w->NavigationList()->currentRow(), 0);
    EXPECT_EQ(w->ConversionCombo()->currentText(), "Images to PDF");
    EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagRudidoDoVud});
  }
}

TEST_F(NavigationTest, ItemsHiddenByTheConfiguration) {
  config_.HidePrintPage = true;
  config_.ModificationPageMode = false;
  auto w = Start();
  EXPECT_TRUE(w->NavigationList()->item(3)->isHidden());
  EXPECT_FALSE(w->PrintAction()->isVisible());
  // A single-operation build without the modification page has no second item.
  EXPECT_TRUE(w->NavigationList()->item(1)->isHidden());
}

TEST_F(NavigationTest, OperationsListsKeepOneSelectionAndRememberThePage) {
  UseOperationLists();
  auto w = Start();
  EXPECT_TRUE(w->InfoPage()->isVisible());
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");
  w->NavigationList()->setCurrentRow(1);
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagPdfToImages});
  EXPECT_EQ(w->StatusPanelText(2), "Tools");

  w->OperationList(2)->setCurrentRow(0);  // Encrypt
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagEncrypt});
  w->OperationList(1)->setCurrentRow(1);  // Rotate Pages
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagRotatePages});
  EXPECT_EQ(w->StatusPanelText(2), "Rotate pages in PDF file(s)");
  EXPECT_TRUE(w->OperationList(0)->selectedItems().isEmpty());
  EXPECT_TRUE(w->OperationList(2)->selectedItems().isEmpty());
  ASSERT_EQ(w->OperationList(1)->selectedItems().size(), 1);
  EXPECT_EQ(w->OperationList(1)->selectedItems()[0]->text(), "Rotate Pages");

  // Encrypt again, though it is still the current row of its list.
  w->OperationList(2)->item(0)->setSelected(true);
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagEncrypt});
  EXPECT_TRUE(w->OperationList(1)->selectedItems().isEmpty());

  w->NavigationList()->setCurrentRow(2);
  w->NavigationList()->setCurrentRow(1);
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagEncrypt});
  EXPECT_EQ(w->CurrentOperationPage()->Tag(), app::TagEncrypt);
}

TEST_F(NavigationTest, OperationMenuOutsideSingleOperationMode) {
  UseOperationLists();
  config_.ConversionOperationSet = 0x1FFFFF;
  auto w = Start();
  EXPECT_EQ(VisibleOperationMenu(*w).size(), app::kOperationCount);
  EXPECT_EQ(w->OperationAction(app::TagSplitMerge)->text(), "Merge/Split");
  // 0: the entry has no action.
  const struct {
    int tag;
    int shownTag;
  } cases[] = {{app::TagWatermark, app::TagWatermark},
               {app::TagSplitMerge, app::TagSplitMerge},
               {app::TagProtect, app::TagProtect},
               {app::TagExtractImages, app::TagExcelToPdf},
               {app::TagHtmlToPdf, 0},
               {app::TagSplitPdf, 0},
               {app::TagMergePdf, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    w->NavigationList()->setCurrentRow(2);
    w->OperationAction(c.tag)->trigger();
    if (c.shownTag != 0) {
      EXPECT_EQ(w->NavigationList()->currentRow(), 1);
      EXPECT_EQ(VisiblePages(*w), std::vector<int>{c.shownTag});
    } else {
      EXPECT_EQ(w->NavigationList()->currentRow(), 2);
      EXPECT_TRUE(w->PreferencesPage()->isVisible());
    }
  }
}

TEST_F(NavigationTest, FileAndHelpMenus) {
  config_.WebSiteHost = u"tarnwick.example";
  auto w = Start();
  int addFiles = 0;
  QObject::connect(w.get(), &app::TForm2::AddFilesRequested, [&] { ++addFiles; });
  w->ModifyAction()->trigger();
  EXPECT_EQ(w->NavigationList()->currentRow(), 1);
  w->PrintAction()->trigger();
  EXPECT_EQ(w->NavigationList()->currentRow(), 3);
  prompts_.answers.push_back(Cancel{});
  w->AddFilesAction()->trigger();
  EXPECT_EQ(w->NavigationList()->currentRow(), 0);
  EXPECT_EQ(addFiles, 1);
  EXPECT_EQ(prompts_.shown.back(), (Shown{"open", u"All|*.jpg;*.jpeg;*.bmp;*.png;*.wmf;*.emf;"}));

  w->HelpAction()->trigger();
  w->HomePageAction()->trigger();
  using Opened = std::pair<std::u16string, std::u16string>;
  EXPECT_EQ(shell_.opened,
            (std::vector<Opened>{{u"http://www.tarnwick.example/knowledgebase/images_to_pdf.htm", u"OPEN"},
                                 {u"http://www.tarnwick.example", u"OPEN"}}));
}

TEST_F(NavigationTest, ActionButtonsTitlesAndDescriptions) {
  auto w = Start();
  const struct {
    int tag;
    const char* title;
    const char* button;
  } cases[] = {{1, "PDF to Images", "Convert"},   {2, "Images to PDF", "Convert"},
               {3, "Extract Content", "Extract"}, {4, "Extract Images", "Extract"},
               {5, "PDF to Word", "Convert"},     {6, "Word to PDF", "Convert"},
               {7, "Merge/Split", "Split"},       {8, "Rotate Pages", "Rotate"},
               {9, "Crop Pages", "Crop"},         {10, "Extract Pages", "Extract"},
               {11, "Remove Pages", "Remove"},    {12, "Watermark", "Add"},
               {13, "Encrypt", "Encrypt"},        {14, "Decrypt", "Decrypt"},
               {15, "Change Metadata", "Set"},    {16, "Sign", "Sign"},
               {17, "Protect PDF", "Protect"},    {18, "Merge PDF", "Merge"},
               {19, "Split PDF", "Split"},        {20, "HTML to PDF", "Convert"},
               {21, "Excel to PDF", "Convert"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    app::OperationPage* page = w->Operations().Page(c.tag);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), c.title);
    EXPECT_EQ(page->ActionButton()->text(), c.button);
    int runs = 0;
    QObject::connect(page, &app::OperationPage::RunRequested, [&] { ++runs; });
    page->ActionButton()->click();
    EXPECT_EQ(runs, 1);
  }
  std::vector<int> order;
  for (const app::OperationPage* p : w->Operations().All()) order.push_back(p->Tag());
  EXPECT_EQ(order,
            (std::vector<int>{6, 5, 12, 7, 19, 8, 9, 10, 11, 13, 14, 17, 18, 20, 21, 15, 16, 1, 2, 3, 4}));

  // The composite description of Split/Merge reaches the status bar.
  UseOperationLists();
  auto lists = Start();
  lists->OperationList(1)->setCurrentRow(0);
  EXPECT_EQ(lists->StatusPanelText(2), "Merge PDF / Split PDF file onto several files");
}

TEST_F(NavigationTest, AnotherLanguageRebuildsCombosAndKeepsPositions) {
  config_.ConversionOperationSet = 0x2 | 0x1;
  testsupport::WriteFile(programFolder_ / "transl.dt",
                         "2\nEnglish\nDeutsch\nen\nde\n"
                         "Crop Pages\nSeiten zuschneiden\nImages to PDF\nBilder zu PDF\n"
                         "Example:\nBeispiel:\nFont\nSchrift\nSplit\nTeilen\n");
  auto w = Start();
  EXPECT_EQ(w->Operations().cropPages.range.example->text(), "Example: 1-3, 4");
  EXPECT_EQ(w->Operations().rotatePages.range.example->text(), "Example: 1-3, 4");
  EXPECT_EQ(w->Operations().removePages.example->text(), "Example: 1-3, 5, 10");
  EXPECT_EQ(w->Operations().splitPdf.example->text(), "Example: 4, 7, 12");
  EXPECT_EQ(w->Operations().wordToPdf.example->text(), "Example: 1-3, 8");
  w->ConversionCombo()->setCurrentIndex(1);
  w->ModificationCombo()->setCurrentIndex(2);

  w->LanguageCombo()->setCurrentIndex(1);
  emit w->LanguageCombo()->activated(1);
  EXPECT_EQ(Items(w->ConversionCombo()), (QStringList{"PDF to Images", "Bilder zu PDF"}));
  EXPECT_EQ(w->ConversionCombo()->currentIndex(), 1);
  EXPECT_EQ(w->ModificationCombo()->currentText(), "Seiten zuschneiden");
  EXPECT_EQ(w->ModificationCombo()->currentIndex(), 2);
  EXPECT_EQ(w->Operations().cropPages.range.example->text(), "Beispiel: 1-3, 4");
  EXPECT_EQ(w->Operations().watermark.chooser->text(), "Schrift");
  EXPECT_EQ(w->Operations().Page(app::TagSplitMerge)->ActionButton()->text(), "Teilen");
  EXPECT_EQ(w->OperationAction(app::TagRudidoDoVud)->text(), "Bilder zu PDF");
  EXPECT_TRUE(w->OperationComboPage()->isVisible());
  EXPECT_EQ(VisiblePages(*w), std::vector<int>{app::TagRudidoDoVud});
}

TEST_F(NavigationTest, RefillOutsideTheComboPagesLeavesThePageAlone) {
  testsupport::WriteFile(programFolder_ / "transl.dt", "2\nEnglish\nDeutsch\nen\nde\n");
  auto w = Start();
  w->NavigationList()->setCurrentRow(2);
  w->LanguageCombo()->setCurrentIndex(1);
  emit w->LanguageCombo()->activated(1);
  EXPECT_TRUE(w->PreferencesPage()->isVisible());
  EXPECT_TRUE(VisiblePages(*w).empty());
  w->NavigationList()->setCurrentRow(3);
  w->RefillOperationCombos();
  EXPECT_TRUE(w->PrintPage()->isVisible());
  EXPECT_TRUE(VisiblePages(*w).empty());
}

TEST_F(NavigationTest, PdfToImagesFormatRules) {
  auto w = Start();
  app::PdfToImagesControls& c = w->Operations().pdfToImages;
  const QStringList bmpDepths{"1 bit", "4 bit", "8 bit", "15 bit", "16 bit", "24 bit", "32 bit"};
  const struct {
    const char* format;
    bool quality;
    QStringList depths;
    bool resolution;
  } cases[] = {{"BMP", false, bmpDepths, true},
               {"JPEG", true, {"8 bit", "24 bit"}, true},
               {"EMF", false, {}, false},
               {"TIFF - Single Page", false, {}, true},
               {"TIFF - Multi Page", false, {}, true}};
  EXPECT_EQ(c.format->currentText(), "JPEG");
  EXPECT_EQ(c.colorDepth->currentText(), "24 bit");
  EXPECT_EQ(c.quality->value(), 85);
  EXPECT_EQ(c.resolution->value(), 300);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.format);
    c.colorDepth->setCurrentIndex(0);
    c.format->setCurrentText(k.format);
    EXPECT_EQ(c.quality->isEnabled(), k.quality);
    EXPECT_EQ(Items(c.colorDepth), k.depths);
    EXPECT_EQ(c.colorDepth->isEnabled(), !k.depths.isEmpty());
    EXPECT_EQ(c.colorDepth->currentText(), k.depths.isEmpty() ? "" : "24 bit");
    EXPECT_EQ(c.resolution->isEnabled(), k.resolution);
  }
}

TEST_F(NavigationTest, RangeSplitAndSlideshowRules) {
  auto w = Start();
  app::OperationPages& o = w->Operations();
  for (const app::PageRangeControls* r :
       {&o.pdfToImages.range, &o.extractContent.range, &o.extractImages, &o.pdfToWord.range, &o.wordToPdf,
        &o.excelToPdf.sheets, &o.rotatePages.range, &o.cropPages.range, &o.extractPages.range}) {
    EXPECT_TRUE(r->all->isChecked());
    EXPECT_FALSE(r->text->isEnabled());
    EXPECT_FALSE(r->example->isEnabled());
    r->only->setChecked(true);
    EXPECT_TRUE(r->text->isEnabled());
    EXPECT_TRUE(r->example->isEnabled());
    r->all->setChecked(true);
    EXPECT_FALSE(r->text->isEnabled());
  }
  EXPECT_EQ(o.excelToPdf.sheets.only->text(), "Process only sheets");
  EXPECT_FALSE(o.extractPages.mergeIntoOne->isEnabled());
  o.extractPages.range.only->setChecked(true);
  EXPECT_TRUE(o.extractPages.mergeIntoOne->isEnabled());

  for (app::SplitControls* s : {&o.splitPdf, &o.splitMerge}) {
    EXPECT_TRUE(s->parts->isEnabled());
    EXPECT_EQ(s->parts->value(), 2);
    EXPECT_FALSE(s->pointsText->isEnabled());
    EXPECT_FALSE(s->explanation->isEnabled());
    s->points->setChecked(true);
    EXPECT_FALSE(s->parts->isEnabled());
    EXPECT_TRUE(s->pointsText->isEnabled());
    EXPECT_TRUE(s->example->isEnabled());
  }
  QPushButton* splitMerge = o.Page(app::TagSplitMerge)->ActionButton();
  o.splitMerge.merge->setChecked(true);
  EXPECT_EQ(splitMerge->text(), "Merge");
  EXPECT_FALSE(o.splitMerge.pointsText->isEnabled());
  EXPECT_FALSE(o.splitMerge.parts->isEnabled());
  o.splitMerge.equalParts->setChecked(true);
  EXPECT_EQ(splitMerge->text(), "Split");

  app::RudidoDoVudControls& r = o.rudidoDoVud;
  EXPECT_EQ(r.colorDepth->currentText(), "24 bit");
  EXPECT_EQ(r.quality->value(), 100);
  EXPECT_EQ(r.duration->value(), 5);
  EXPECT_FALSE(r.duration->isEnabled());
  r.slideshow->setChecked(true);
  EXPECT_TRUE(r.duration->isEnabled());
  EXPECT_TRUE(r.durationLabel->isEnabled());

  EXPECT_FALSE(o.pdfToWord.passwordText->isEnabled());
  o.pdfToWord.password->setChecked(true);
  EXPECT_TRUE(o.pdfToWord.passwordText->isEnabled());
  EXPECT_TRUE(o.pdfToWord.recognizeTables->isChecked());
}

TEST_F(NavigationTest, WatermarkTypeAndPosition) {
  auto w = Start();
  app::WatermarkControls& c = w->Operations().watermark;
  EXPECT_EQ(c.chooser->text(), "Font");
  EXPECT_FALSE(c.writing->isHidden());
  EXPECT_TRUE(c.width->isHidden());
  c.text->setText("DRAFT");
  c.type->setCurrentIndex(1);
  EXPECT_EQ(c.chooser->text(), "...");
  EXPECT_EQ(c.text->text(), "");
  EXPECT_TRUE(c.writing->isHidden());
  EXPECT_FALSE(c.width->isHidden());
  EXPECT_FALSE(c.heightLabel->isHidden());
  c.text->setText("/pictures/logo.png");
  c.type->setCurrentIndex(0);
  EXPECT_EQ(c.text->text(), "DRAFT");
  c.type->setCurrentIndex(1);
  EXPECT_EQ(c.text->text(), "/pictures/logo.png");

  for (int i = 0; i < c.position->count(); ++i) {
    c.position->setCurrentIndex(i);
    EXPECT_EQ(c.x->isEnabled(), i == 0) << i;
    EXPECT_EQ(c.y->isEnabled(), i == 0) << i;
  }
}

TEST_F(NavigationTest, WatermarkChooserOpensFontOrPicture) {
  auto w = Start();
  app::WatermarkControls& c = w->Operations().watermark;
  app::FontChoice bold = w->WatermarkFont();
  bold.Name = u"Liberation Serif";
  bold.Bold = true;
  prompts_.answers = {Cancel{}, bold};
  c.chooser->click();
  EXPECT_EQ(w->WatermarkFont().Name, u"Arial");
  c.chooser->click();
  EXPECT_EQ(w->WatermarkFont(), bold);

  const fs::path picture = testsupport::MakeTempDir("pictures") / "logo.png";
  QImage image(37, 21, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
  const fs::path broken = picture.parent_path() / "broken.png";
  testsupport::WriteFile(broken, "not a picture");

  c.type->setCurrentIndex(1);
  prompts_.answers = {std::vector<std::u16string>{U16(broken)}, std::vector<std::u16string>{U16(picture)}};
  c.chooser->click();
  ASSERT_EQ(prompts_.shown.size(), 4u);
  EXPECT_EQ(prompts_.shown[2], (Shown{"open", u"All (*.jpg;*.bmp;*.png;*.gif)|*.jpg;*.bmp;*.png;*.gif"}));
  EXPECT_EQ(prompts_.shown[3].kind, "error");
  EXPECT_EQ(c.text->text(), "");
  EXPECT_EQ(c.width->value(), 100);
  c.chooser->click();
  EXPECT_EQ(c.text->text(), QString::fromStdString(picture.string()));
  EXPECT_EQ(c.width->value(), 37);
  EXPECT_EQ(c.height->value(), 21);
}

TEST_F(NavigationTest, OutputFileChooserAndLoading) {
  testsupport::WriteFile(OutputFolder() / "b.pdf", "x");
  testsupport::WriteFile(OutputFolder() / "A.PDF", "x");
  testsupport::WriteFile(OutputFolder() / "notes.txt", "x");
  fs::create_directories(OutputFolder() / "folder.pdf");
  FakePrintDocument document;
  auto w = Start();
  w->SetPrintDocument(&document);
  w->NavigationList()->setCurrentRow(1);
  app::OutputFileChooser* chooser = w->OutputChooser();
  EXPECT_EQ(chooser->Caption(), "Choose from output files");
  chooser->Refresh();
  EXPECT_EQ(Items(chooser), (QStringList{"A.PDF", "b.pdf"}));
  testsupport::WriteFile(OutputFolder() / "c.pdf", "x");
  chooser->Refresh();
  ASSERT_EQ(chooser->count(), 3);

  emit chooser->activated(1);
  const std::u16string chosen = U16(OutputFolder() / "b.pdf");
  EXPECT_EQ(w->ChosenOutputFile(), chosen);
  EXPECT_EQ(chooser->Caption(), QString::fromStdU16String(chosen));
  EXPECT_EQ(w->PreviewGroup()->height(), 360);
  EXPECT_FALSE(w->NoFileLabel()->isVisible());
  EXPECT_EQ(w->StatusPanelText(2), QString::fromStdU16String(u"Selected file: " + chosen));
  EXPECT_TRUE(w->PrintPage()->isEnabled());

  // A file that cannot be loaded changes nothing.
  document.failLoad = true;
  prompts_.answers = {std::vector<std::u16string>{u"/elsewhere/x.PDF"}};
  w->LoadOtherFileButton()->click();
  EXPECT_EQ(w->ChosenOutputFile(), chosen);
  document.failLoad = false;
  prompts_.answers = {std::vector<std::u16string>{u"/elsewhere/x.PDF"}};
  w->LoadOtherFileButton()->click();
  EXPECT_EQ(w->ChosenOutputFile(), u"/elsewhere/x.PDF");
  EXPECT_EQ(prompts_.shown,
            (std::vector<Shown>{
                {"open", u"PDF Files|*.PDF"}, {"error", u"damaged file"}, {"open", u"PDF Files|*.PDF"}}));

  // Leaving for Sources unloads the document.
  w->NavigationList()->setCurrentRow(0);
  EXPECT_EQ(document.calls,
            (std::vector<std::u16string>{u"load " + chosen, u"load /elsewhere/x.PDF", u"unload"}));
  EXPECT_EQ(w->ChosenOutputFile(), u"");
  EXPECT_EQ(chooser->Caption(), "Please choose the PDF File");
  EXPECT_FALSE(w->PrintPage()->isEnabled());
  w->NavigationList()->setCurrentRow(3);
  EXPECT_EQ(document.calls.back(), u"printer");
  EXPECT_EQ(w->PreviewGroup()->height(), 30);
}

TEST_F(NavigationTest, StatusPanelsFitTheirText) {
  auto w = Start();
  const QFontMetrics metrics(w->statusBar()->font());
  for (int panel : {0, 1}) {
    EXPECT_EQ(w->StatusPanelWidth(panel), metrics.horizontalAdvance(w->StatusPanelText(panel)) + 20);
  }
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 0");
}

}  // namespace
