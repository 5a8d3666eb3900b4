#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <filesystem>

#include "app/file_catcher.h"
#include "app/main_window.h"
#include "app/source_list.h"
#include "app/source_preview.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Cancel;
using apptest::Shown;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

enum InfoRow { Author, Producer, Creator, CreatDate, ModDate, Title, Keywords };

// A provider that fills every information row, or fails on demand.
class FakeProvider : public app::PreviewProvider {
 public:
  QLabel label;
  std::vector<std::u16string> loaded;
  bool fail = false;
  QWidget* Widget() override { return &label; }
  void Load(const std::u16string& path, app::SourceInfo& info) override {
    if (fail) throw rtl::ReadError(u"damaged document");
    loaded.push_back(path);
    info = {u"A", u"P", u"C", u"D:2020", u"D:2021", u"T", u"K"};
  }
};

class SourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
  }

  std::unique_ptr<app::TForm2> Start() {
    auto w = std::make_unique<app::TForm2>(config_, U16(programFolder_), prompts_, shell_);
    EXPECT_FALSE(w->StartAborted());
    w->show();
    return w;
  }
  // A small real picture (or any bytes) in the files folder.
  std::u16string Picture(const std::string& name, const char* format = "PNG") {
    const fs::path path = files_ / name;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return U16(path);
  }
  std::u16string File(const std::string& name, const std::string& bytes = "x") {
    testsupport::WriteFile(files_ / name, bytes);
    return U16(files_ / name);
  }
  static QString Info(const app::TForm2& w, int row) { return w.InfoGrid()->item(row, 1)->text(); }
  static void Drop(app::TForm2& w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    // Qt hands a drop only to the widget that took the drag.
    QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
  }
  static QUrl Url(const std::u16string& path) { return QUrl::fromLocalFile(QString::fromStdU16String(path)); }
  std::vector<Shown> Messages() const {
    std::vector<Shown> messages;
    for (const Shown& s : prompts_.shown) {
      if (s.kind == "information" || s.kind == "error") messages.push_back(s);
    }
    return messages;
  }

  fs::path home_, programFolder_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(SourcesTest, SupportedSourcesFollowTheFilterInLowerCase) {
  auto w = Start();
  const struct {
    const char16_t* path;
    bool supported;
  } cases[] = {
      {u"/p/picture.JPG", true}, {u"/p/a.jpeg", true}, {u"/p/a.Png", true},      {u"/p/scan.tif", false},
      {u"/p/a.jp", false},       {u"/p/noext", false}, {u"/p.png/noext", false}, {u"/p/a.png.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(w->IsSupportedSource(c.path), c.supported) << rtl::ToUtf8(c.path);
}

TEST_F(SourcesTest, FirstAddReplacesThePlaceholderAndItemsCarryTheirKind) {
  config_.SourceFileFilter = u"*.pdf;*.docx;*.txt;*.xlsm;*.htm;*.gif;*.jpg;";
  auto w = Start();
  ASSERT_NE(w->Sources()->Placeholder(), nullptr);
  EXPECT_EQ(w->Sources()->PlaceholderButton()->text(), "Add Your Files...");
  // The info page itself only shows without the single-operation combo.
  EXPECT_TRUE(w->InfoGrid()->isHidden());
  EXPECT_FALSE(w->InfoText()->isHidden());

  w->AddSourceFile(u"/p/scan.tif");
  EXPECT_EQ(Messages(), (std::vector<Shown>{{"information", u"File /p/scan.tif is not a supported type"}}));
  EXPECT_FALSE(w->SourcesAdded());
  EXPECT_NE(w->Sources()->Placeholder(), nullptr);

  const struct {
    const char16_t* path;
    int icon;
  } kinds[] = {{u"/p/a.PDF", 0},  {u"/p/b.docx", 2}, {u"/p/c.txt", 2},
               {u"/p/d.xlsm", 3}, {u"/p/e.htm", 4},  {u"/p/picture.JPG", 1}};
  for (const auto& k : kinds) w->AddSourceFile(k.path);
  EXPECT_TRUE(w->SourcesAdded());
  EXPECT_EQ(w->Sources()->Placeholder(), nullptr);
  EXPECT_FALSE(w->InfoGrid()->isHidden());
  EXPECT_TRUE(w->InfoText()->isHidden());
  // The hidden item comes first, then the sources.
  ASSERT_EQ(w->Sources()->count(), 7);
  EXPECT_TRUE(w->Sources()->item(0)->isHidden());
  std::vector<std::u16string> expected;
  for (int i = 0; i < 6; ++i) {
    const QListWidgetItem* item = w->Sources()->SourceItem(i);
    EXPECT_EQ(item->data(app::SourceList::IconIndexRole).toInt(), kinds[i].icon) << i;
    EXPECT_EQ(item->text().toStdU16String(),
              rtl::FromUtf8(fs::path(rtl::ToUtf8(kinds[i].path)).filename().string()));
    EXPECT_EQ(item->sizeHint().height(), 40);
    expected.push_back(kinds[i].path);
  }
  EXPECT_EQ(w->SourceFiles(), expected);
  EXPECT_EQ(w->InfoGrid()->horizontalHeaderItem(0)->text(), "Property");
  EXPECT_EQ(w->InfoGrid()->item(CreatDate, 0)->text(), "Creat. date");
}

TEST_F(SourcesTest, PlaceholderWithoutTheFlatLookOffersItsOwnButton) {
  config_.Windows10Style = false;
  auto w = Start();
  EXPECT_EQ(w->Sources()->PlaceholderButton()->text(), "Or Select Files");
  prompts_.answers.push_back(std::vector<std::u16string>{Picture("a.png")});
  w->Sources()->PlaceholderButton()->click();
  EXPECT_EQ(prompts_.shown.front(), (Shown{"open", u"All|*.jpg;*.jpeg;*.bmp;*.png;*.wmf;*.emf;"}));
  EXPECT_EQ(w->SourceFiles().size(), 1u);
}

TEST_F(SourcesTest, LanguageChangesReachThePlaceholderOnlyWhileItExists) {
  testsupport::WriteFile(programFolder_ / "transl.dt",
                         "2\nEnglish\nDeutsch\nen\nde\n"
                         "Drag and drop Files Here\nDateien hierher ziehen\n"
                         "Add Your Files...\nDateien hinzuf\xC3\xBCgen...\nProperty\nEigenschaft\n"
                         "Add...\nHinzuf\xC3\xBCgen...\n");
  auto w = Start();
  w->LanguageCombo()->setCurrentIndex(1);
  w->LanguageComboCloseUp();
  EXPECT_EQ(w->Sources()->PlaceholderButton()->text(), QString::fromUtf8("Dateien hinzuf\xC3\xBCgen..."));
  w->AddSourceFile(Picture("a.png"));
  w->LanguageCombo()->setCurrentIndex(0);
  w->LanguageComboCloseUp();
  w->LanguageCombo()->setCurrentIndex(1);
  w->LanguageComboCloseUp();
  EXPECT_EQ(w->InfoGrid()->horizontalHeaderItem(0)->text(), "Eigenschaft");
  EXPECT_EQ(w->SourcesToolbar()->actions()[0]->iconText(), QString::fromUtf8("Hinzuf\xC3\xBCgen..."));
}

TEST_F(SourcesTest, ToolbarAddsRemovesAndMoves) {
  auto w = Start();
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 0");
  const std::u16string a = Picture("a.png"), b = Picture("b.bmp", "BMP"), c = Picture("c.jpg", "JPEG");
  prompts_.answers.push_back(std::vector<std::u16string>{a, b, c});
  w->ButtonBarItem1ElementClick(0);
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{a, b, c}));
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 3");
  // The last one is selected and previewed.
  EXPECT_EQ(w->Sources()->SelectedSource(), 2);
  EXPECT_EQ(w->StatusPanelText(2), "Selected file: c.jpg");
  EXPECT_TRUE(w->SourcesToolbar()->isVisibleTo(w.get()));
  EXPECT_TRUE(w->SourcePreviewGroup()->isVisibleTo(w.get()));
  EXPECT_EQ(w->FilesGroup()->height(), 160);

  w->ButtonBarItem1ElementClick(3);  // Down on the last
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{a, b, c}));
  w->ButtonBarItem1ElementClick(2);
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{a, c, b}));
  EXPECT_EQ(w->Sources()->SelectedSource(), 1);
  w->ButtonBarItem1ElementClick(2);
  w->ButtonBarItem1ElementClick(2);  // Up on the first
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{c, a, b}));
  EXPECT_TRUE(w->Sources()->item(0)->isHidden());

  w->ButtonBarItem1ElementClick(1);
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{a, b}));
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 2");
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");
  EXPECT_FALSE(w->SourcePreviewGroup()->isVisibleTo(w.get()));
  EXPECT_EQ(w->Sources()->SelectedSource(), -1);

  // A cancelled dialog adds nothing and previews nothing.
  prompts_.answers.push_back(Cancel{});
  w->SourcesToolbar()->actions()[0]->trigger();
  EXPECT_EQ(w->SourceFiles().size(), 2u);
  EXPECT_EQ(w->StatusPanelText(2), "No file selected");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SourcesTest, UserSelectionPreviewsTheSource) {
  auto w = Start();
  w->AddSourceFile(Picture("a.png"));
  w->AddSourceFile(Picture("b.png"));
  w->Sources()->setCurrentItem(w->Sources()->SourceItem(0));
  EXPECT_EQ(w->StatusPanelText(2), "Selected file: a.png");
  EXPECT_EQ(w->Preview().currentWidget(), w->Preview().PictureBox());
}

TEST_F(SourcesTest, DropAddsLocalFilesInOrderAndReportsTheUnsupported) {
  auto w = Start();
  const std::u16string files[] = {Picture("1.png"), Picture("2.JPG", "JPEG"), File("3.tif"),
                                  Picture("4.bmp", "BMP"), Picture("5.png")};
  QList<QUrl> urls;
  for (const auto& f : files) urls << Url(f);
  urls.insert(2, QUrl(QStringLiteral("https://example.com/web.png")));
  Drop(*w, urls);
  EXPECT_EQ(w->SourceFiles(), (std::vector<std::u16string>{files[0], files[1], files[3], files[4]}));
  EXPECT_EQ(Messages(),
            (std::vector<Shown>{{"information", u"File " + files[2] + u" is not a supported type"}}));
  EXPECT_EQ(w->Sources()->SelectedSource(), 3);
  EXPECT_EQ(w->StatusPanelText(2), "Selected file: 5.png");
  EXPECT_EQ(w->StatusPanelText(0), "Input files: 4");
  EXPECT_EQ(w->Preview().currentWidget(), w->Preview().PictureBox());

  // A folder has no fitting extension.
  prompts_.shown.clear();
  const fs::path folder = testsupport::MakeTempDir("folder");
  Drop(*w, {QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(w->SourceFiles().size(), 4u);
}

TEST_F(SourcesTest, DragsAreAcceptedOnlyWithLocalFiles) {
  auto w = Start();
  const struct {
    QList<QUrl> urls;
    bool accepted;
  } cases[] = {{{QUrl(QStringLiteral("https://example.com/a.png"))}, false},
               {{QUrl(QStringLiteral("https://example.com/a.png")), Url(u"/p/a.png")}, true},
               {{}, false}};
  for (const auto& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::IgnoreAction);
    enter.ignore();
    QApplication::sendEvent(w.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted) << c.urls.size();
  }
  QMimeData data;
  data.setUrls({Url(u"/p/a.png"), QUrl(QStringLiteral("ftp://h/b.png")), Url(u"/p/c d.png")});
  QDropEvent drop(QPointF(7, 9), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  const app::TFileCatcher catcher(drop);
  ASSERT_EQ(catcher.FileCount(), 2);
  EXPECT_EQ(catcher.GetFile(1), u"/p/c d.png");
  EXPECT_EQ(catcher.DropPoint(), QPoint(7, 9));
}

TEST_F(SourcesTest, PictureFillsOnlyTheDateRows) {
  config_.SourceFileFilter += u"*.pdf;";
  auto w = Start();
  auto provider = std::make_unique<FakeProvider>();
  FakeProvider* pdf = provider.get();
  w->Preview().Register({u".pdf"}, std::move(provider));

  const std::u16string document = File("doc.PDF");
  const std::u16string picture = Picture("picture.JPG", "JPEG");
  const fs::path picturePath = rtl::ToUtf8(picture);
  struct timespec times[2] = {{1609459200, 0}, {1625097600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, picturePath.c_str(), times, 0), 0);
  w->AddSourceFile(document);
  w->AddSourceFile(picture);

  w->PreviewSource(0);
  EXPECT_EQ(pdf->loaded, std::vector<std::u16string>{document});
  EXPECT_EQ(w->CurrentSourceFile(), document);
  EXPECT_EQ(w->Preview().currentWidget(), &pdf->label);
  EXPECT_EQ(Info(*w, Title), "T");
  EXPECT_EQ(Info(*w, ModDate), "D:2021");

  w->PreviewSource(1);
  EXPECT_EQ(w->Preview().currentWidget(), w->Preview().PictureBox());
  EXPECT_FALSE(w->Preview().PictureBox()->pixmap().isNull());
  for (int row : {Author, Producer, Creator, Title, Keywords}) EXPECT_EQ(Info(*w, row), "") << row;
  EXPECT_EQ(Info(*w, ModDate).toStdU16String(), rtl::FileTimeToLocalText(1625097600));
  // The creation time is the file's birth, never the changed write time.
  rtl::FileUnixTimes t;
  ASSERT_TRUE(rtl::GetFileUnixTimes(picture, t));
  EXPECT_EQ(Info(*w, CreatDate).toStdU16String(), t.hasCreated ? rtl::FileTimeToLocalText(t.created) : u"");
  EXPECT_EQ(w->CurrentSourceFile(), document);
}

TEST_F(SourcesTest, KindsWithoutAPreviewShowTheNoPreviewItem) {
  auto w = Start();
  const struct {
    std::u16string path;
    bool dated;
  } cases[] = {
      {File("drawing.wmf"), true},       // no provider registered
      {File("broken.png", "xx"), true},  // Qt cannot read it; no message
  };
  for (const auto& c : cases) {
    w->AddSourceFile(c.path);
    w->PreviewSource(static_cast<int>(w->SourceFiles().size()) - 1);
    EXPECT_EQ(w->Preview().currentWidget(), w->Preview().NoPreviewItem()) << rtl::ToUtf8(c.path);
    EXPECT_NE(Info(*w, ModDate), "");
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SourcesTest, AProviderFailureIsReportedWithoutShowingStaleContent) {
  config_.SourceFileFilter += u"*.pdf;";
  auto w = Start();
  auto provider = std::make_unique<FakeProvider>();
  FakeProvider* pdf = provider.get();
  w->Preview().Register({u".pdf"}, std::move(provider));
  w->AddSourceFile(File("good.pdf"));
  w->AddSourceFile(File("bad.pdf"));
  w->PreviewSource(0);
  pdf->fail = true;
  w->Sources()->setCurrentItem(w->Sources()->SourceItem(1));
  EXPECT_EQ(Messages(), (std::vector<Shown>{{"error", u"damaged document"}}));
  EXPECT_EQ(w->Preview().currentWidget(), w->Preview().NoPreviewItem());
  EXPECT_EQ(Info(*w, Title), "");
  EXPECT_EQ(w->StatusPanelText(2), "Selected file: bad.pdf");
  EXPECT_EQ(w->SourceFiles().size(), 2u);
}

}  // namespace
