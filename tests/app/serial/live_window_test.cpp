// The window during a run and as the user shapes it: it keeps answering and
// painting while pictures are converted, asks its questions above the
// process log, comes back usable after a failing run, resizes and
// maximises, and names its main operation in words a user understands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/dispatcher.h"
#include "app/images_to_pdf.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/qt_prompts.h"
#include "app/source_list.h"
#include "app/worker_run.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/system/settings.h"
#include "tests/app/app_test_support.h"
#include "tests/app/failing_engine.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string Quoted(const fs::path& p) {
  std::string q = "'";
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int PageCount(const fs::path& pdf) {
  std::string out;
  if (FILE* p = popen(("timeout 60 qpdf --show-npages " + Quoted(pdf) + " 2>&1").c_str(), "r")) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return std::atoi(out.c_str());
}

// A picture with some detail, so that its page costs real work.
void SavePicture(const fs::path& path, int width, int height, uint32_t seed) {
  graphics::Bitmap pixels(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.SetPixel(x, y, ((x * 7 + y * 13) ^ (seed * 2654435761u)) & 0xFFFFFF);
  }
  graphics::JpegImage jpeg;
  jpeg.SetCompressionQuality(90);
  jpeg.Assign(pixels);
  jpeg.SaveToFile(path.string());
}

using apptest::FailingEngine;

// Counts the paint events a widget gets while a run is busy.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(const app::TForm2& window) : window_(window) {}
  int whileBusy = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && window_.OperationBusy()) ++whileBusy;
    return false;
  }

 private:
  const app::TForm2& window_;
};

class LiveWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    app::SetPauseTimeScale(0);
    // The output folder as a earlier session left it, so that no chooser is
    // needed.
    sys::SettingsStore store;
    EXPECT_TRUE(store.OpenKey(u"\\Software\\quirelle", true));
    store.WriteString(u"outdir", U16(out_));
    store.CloseKey();
  }

  std::unique_ptr<app::TForm2> Start(app::Prompts& prompts) {
    auto w = std::make_unique<app::TForm2>(config_, U16(programFolder_), prompts, shell_);
    EXPECT_FALSE(w->StartAborted());
    w->show();
    w->OpenFolderCheck()->setChecked(false);
    return w;
  }
  // The images page of the shipped configuration, with pictures as sources.
  static void AddPictures(app::TForm2& w, const std::vector<fs::path>& pictures) {
    for (const fs::path& p : pictures) w.AddSourceFile(U16(p));
    ASSERT_EQ(w.Operations().Page(app::TagRudidoDoVud)->isVisible(), true);
  }
  static QString LogText(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText(); }

  fs::path home_, programFolder_, out_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(LiveWindowTest, WindowAnswersAndPaintsWhileFiftyPicturesAreConverted) {
  std::vector<fs::path> pictures;
  // Pictures large enough that the run lasts a while on a fast machine too.
  for (int i = 0; i < 50; ++i) {
    pictures.push_back(files_ / ("p" + std::to_string(i) + ".jpg"));
    if (i == 0)
      SavePicture(pictures.back(), 1280, 960, 1);
    else
      fs::copy_file(pictures.front(), pictures.back());
  }
  auto w = Start(prompts_);
  AddPictures(*w, pictures);
  PaintCounter paints(*w);
  w->installEventFilter(&paints);

  // Once the run is under way, a timer posted on the window's thread
  // measures how long it waits to fire; it posts the next one while the run
  // lasts and asks the window to repaint.
  std::vector<qint64> delays;
  QElapsedTimer clock;
  std::function<void()> probe = [&] {
    if (!w->OperationBusy()) return;
    clock.start();
    QTimer::singleShot(1, Qt::PreciseTimer, w.get(), [&] {
      if (!w->OperationBusy()) return;
      delays.push_back(clock.elapsed());
      w->update();
      probe();
    });
  };
  QTimer::singleShot(0, w.get(), probe);
  w->btnConvertClick();

  EXPECT_TRUE(LogText(*w).endsWith(" - Successfully complete.")) << LogText(*w).toStdString();
  EXPECT_EQ(PageCount(out_ / "new_converted.pdf"), 50);
  ASSERT_GE(delays.size(), 3u) << "the timers did not fire while the run went on";
  std::sort(delays.begin(), delays.end());
  EXPECT_LE(delays[delays.size() / 2], 100) << "median wait of " << delays.size() << " timers";
  EXPECT_GT(paints.whileBusy, 0);
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(LiveWindowTest, OverwriteQuestionOpensOverTheLogAndTheRunGoesOnWithTheAnswer) {
  SavePicture(files_ / "a.jpg", 40, 30, 1);
  SavePicture(files_ / "b.jpg", 30, 40, 2);
  testsupport::WriteFile(out_ / "new_converted.pdf", "earlier");
  app::QtPrompts prompts(config_.ProductTitle);
  auto w = Start(prompts);
  ASSERT_TRUE(w->OverwriteAsk());
  AddPictures(*w, {files_ / "a.jpg", files_ / "b.jpg"});

  struct Seen {
    QWidget* parent = nullptr;
    QString title, text;
    bool busy = false, logShown = false, outputWritten = true;
  };
  std::vector<Seen> questions;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    questions.push_back({box->parentWidget(), box->windowTitle(), box->text(), w->OperationBusy(),
                         w->LogForm()->isVisible(), fs::exists(out_ / "new_converted (2).pdf")});
    box->button(QMessageBox::No)->click();
  });
  answerer.start(20);
  w->btnConvertClick();
  answerer.stop();

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].parent, w->LogForm());
  EXPECT_EQ(questions[0].title, "Quirelle");
  EXPECT_EQ(questions[0].text, "The following file already exists:\r\nnew_converted.pdf\r\nRewrite this file?");
  EXPECT_TRUE(questions[0].busy);
  EXPECT_TRUE(questions[0].logShown);
  EXPECT_FALSE(questions[0].outputWritten) << "the run did not wait for the answer";
  // No: the run goes on under the next free name.
  EXPECT_EQ(testsupport::ReadFile(out_ / "new_converted.pdf"), "earlier");
  EXPECT_EQ(PageCount(out_ / "new_converted (2).pdf"), 2);
  EXPECT_TRUE(LogText(*w).endsWith(" - Successfully complete.")) << LogText(*w).toStdString();
  EXPECT_EQ(w->LogForm()->windowTitle(), "Process Log - Quirelle");
}

TEST_F(LiveWindowTest, RunThatFailsMidWayLeavesTheWindowUsable) {
  for (int i = 0; i < 3; ++i) SavePicture(files_ / ("p" + std::to_string(i) + ".jpg"), 20, 10, i);
  const struct {
    const char* name;
    bool abort;  // the branch is aborted instead of the engine failing
    const char* redLine;
  } cases[] = {
      {"engine fails on the second page", false, "Error: cannot process. p1.jpg: disk full"},
      {"run aborted", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingEngine engine;
    auto w = Start(prompts_);
    if (w->OverwriteAsk()) w->OverwriteCheck()->click();
    AddPictures(*w, {files_ / "p0.jpg", files_ / "p1.jpg", files_ / "p2.jpg"});
    const bool abort = c.abort;
    w->Dispatcher().SetBranch(app::BranchKind::RudidoDoVud, [&engine, abort](int) -> std::unique_ptr<app::OperationBranch> {
      struct Aborting : app::OperationBranch {
        bool Framed() const override { return false; }
        void Run(const std::vector<std::u16string>&, app::RunContext&) override { throw rtl::Abort(); }
      };
      if (abort) return std::make_unique<Aborting>();
      return std::make_unique<app::ImagesToPdfBranch>(engine, app::ImagesToPdfOptions{});
    });
    w->Operations().Page(app::TagRudidoDoVud)->ActionButton()->click();

    EXPECT_FALSE(w->OperationBusy());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->LogForm()->CloseButton()->isEnabled());
    EXPECT_TRUE(prompts_.shown.empty());
    if (c.redLine != nullptr) {
      EXPECT_TRUE(LogText(*w).contains(c.redLine)) << LogText(*w).toStdString();
      EXPECT_TRUE(LogText(*w).endsWith(" - Process finished with errors."));
      EXPECT_EQ(w->LogForm()->StatusPanel()->text(), "  Process finished with errors.Check out the log.");
      EXPECT_FALSE(fs::exists(out_ / "new_converted.pdf"));
    }
    // The log closes, and the next run works.
    EXPECT_TRUE(w->LogForm()->close());
    engine.fail = false;
    w->Dispatcher().SetBranch(app::BranchKind::RudidoDoVud, [&engine](int) {
      return std::make_unique<app::ImagesToPdfBranch>(engine, app::ImagesToPdfOptions{});
    });
    w->Operations().Page(app::TagRudidoDoVud)->ActionButton()->click();
    EXPECT_TRUE(LogText(*w).endsWith(" - Successfully complete.")) << LogText(*w).toStdString();
    EXPECT_EQ(PageCount(out_ / "new_converted.pdf"), 3);
    fs::remove(out_ / "new_converted.pdf");
  }
}

// Rows of the list that are shown whole.
int VisibleRows(const QListWidget& list) {
  int rows = 0;
  for (int i = 0; i < list.count(); ++i) {
    const QListWidgetItem* item = list.item(i);
    if (!item->isHidden() && list.viewport()->rect().contains(list.visualItemRect(item))) ++rows;
  }
  return rows;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST_F(LiveWindowTest, WindowMaximisesAndItsListShowsMoreRowsWhenTaller) {
  auto w = Start(prompts_);
  Settle();
  // It starts at its designed size, the menu bar on top of the client area.
  EXPECT_EQ(w->size(), QSize(806, 534 + w->menuBar()->height()));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

  for (int i = 0; i < 30; ++i) {
    const fs::path p = files_ / ("s" + std::to_string(i) + ".jpg");
    SavePicture(p, 8, 8, i);
    w->AddSourceFile(U16(p));
  }
  w->PreviewSource(29);
  Settle();
  const int rows = VisibleRows(*w->Sources());
  const int panelWidth = w->SourcesPanel()->width();
  EXPECT_EQ(w->FilesGroup()->height(), 160);

  w->resize(1200, 1000);
  Settle();
  EXPECT_GT(VisibleRows(*w->Sources()), rows + 3);
  EXPECT_GT(w->SourcesPanel()->width(), panelWidth);
  EXPECT_GT(w->SourcePreviewGroup()->height(), 400);

  w->showMaximized();
  Settle();
  EXPECT_TRUE(w->isMaximized());
  w->showNormal();
  Settle();
  EXPECT_FALSE(w->isMaximized());
}

// Every text the window and the log show: captions, items, menus, titles.
QStringList ShownTexts(const app::TForm2& w) {
  QStringList texts;
  for (QWidget* widget : QApplication::allWidgets()) {
    // Menus are windows of their own, kept by the menu bar.
    const QWidget* owner = qobject_cast<QMenu*>(widget) != nullptr && widget->parentWidget() != nullptr
                               ? widget->parentWidget()->window()
                               : widget->window();
    if (owner != &w && owner != w.LogForm()) continue;
    texts << widget->windowTitle() << widget->toolTip() << widget->statusTip();
    for (QAction* action : widget->actions()) texts << action->text() << action->toolTip();
    if (auto* l = qobject_cast<QLabel*>(widget)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) texts << b->text();
    if (auto* m = qobject_cast<QMenu*>(widget)) texts << m->title();
    if (auto* g = qobject_cast<QGroupBox*>(widget)) texts << g->title();
    if (auto* e = qobject_cast<QLineEdit*>(widget)) texts << e->text() << e->placeholderText();
    if (auto* t = qobject_cast<QTextEdit*>(widget)) texts << t->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    }
    if (auto* l = qobject_cast<QListWidget*>(widget)) {
      for (int i = 0; i < l->count(); ++i) texts << l->item(i)->text();
    }
    if (auto* t = qobject_cast<QTableWidget*>(widget)) {
      for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
          if (t->item(r, c) != nullptr) texts << t->item(r, c)->text();
        }
      }
    }
  }
  for (int panel = 0; panel < 3; ++panel) texts << w.StatusPanelText(panel);
  return texts;
}

TEST_F(LiveWindowTest, MainOperationIsCalledImagesToPdfEverywhere) {
  SavePicture(files_ / "a.jpg", 20, 10, 1);
  auto w = Start(prompts_);
  QStringList texts = ShownTexts(*w);
  // Every way to the page: the combo, the menu entry, the operations list
  // of the configuration with lists, each with its status text.
  w->OperationAction(app::TagRudidoDoVud)->trigger();
  texts << ShownTexts(*w);
  AddPictures(*w, {files_ / "a.jpg"});
  w->btnConvertClick();
  texts << ShownTexts(*w);

  config_.SingleOperationMode = false;
  config_.ModificationPageMode = false;
  auto lists = Start(prompts_);
  lists->OperationAction(app::TagRudidoDoVud)->trigger();
  texts << ShownTexts(*lists);

  EXPECT_EQ(texts.filter("rudido", Qt::CaseInsensitive), QStringList{});
  EXPECT_EQ(lists->StatusPanelText(2), "Convert image file(s) to PDF document(s)");
  EXPECT_EQ(lists->Operations().Page(app::TagRudidoDoVud)->Title(), "Images to PDF");
  EXPECT_EQ(lists->OperationAction(app::TagRudidoDoVud)->text(), "Images to PDF");
  EXPECT_TRUE(texts.contains("Images to PDF"));
}

TEST(QtPrompts, BoxesBelongOnAWindowThatStaysOnTop) {
  QWidget main;
  main.show();
  QWidget log(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  log.show();
  QApplication::processEvents();
  // The desktop may keep the main window active while the log is shown.
  main.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &main);
  EXPECT_EQ(app::TopmostWindow(), &log);
  log.hide();
  EXPECT_EQ(app::TopmostWindow(), &main);
}

TEST(WorkerRun, LeavingTheEventLoopsRefusesQuestionsInsteadOfHanging) {
  // The application ends its loops while the work still has a question to
  // ask: the run ends without it, and a question posted meanwhile is never
  // run.
  app::WorkerRun run;
  bool asked = false;
  bool refused = false;
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  run.Run([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    try {
      run.Call([&] { asked = true; });
    } catch (const rtl::Abort&) {
      refused = true;
    }
  });
  EXPECT_TRUE(refused);
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked);
  // A new main loop lets the next loops run again.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();

  // Otherwise questions are answered and what they raise reaches the worker.
  bool answered = false;
  std::u16string error;
  run.Run([&] {
    run.Call([&] { answered = app::OnUiThread(); });
    try {
      run.Call([] { throw rtl::Exception(u"no answer"); });
    } catch (const rtl::Exception& e) {
      error = e.Message();
    }
  });
  EXPECT_TRUE(answered);
  EXPECT_EQ(error, u"no answer");
}

}  // namespace
