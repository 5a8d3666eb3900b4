#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/dispatcher.h"
#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/run_context.h"
#include "app/worker_run.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "platform/system/process.h"
#include "tests/app/app_test_support.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// A branch whose work per file is given by the test; it records the files.
class TestBranch : public app::OperationBranch {
 public:
  bool framed = true;
  std::vector<std::u16string> seen;
  std::function<void(const std::u16string&, app::RunContext&)> work;
  bool Framed() const override { return framed; }
  bool ProcessFile(const std::u16string& file, app::RunContext& run) override {
    seen.push_back(file);
    if (work) work(file, run);
    return true;
  }
  void Run(const std::vector<std::u16string>& files, app::RunContext& run) override {
    for (const auto& f : files) ProcessFile(f, run);
  }
};

// One stretch of the log in one format.
struct Piece {
  QString text;
  QColor color;
  bool bold;
};

std::vector<Piece> Pieces(const app::TLogForm& log) {
  std::vector<Piece> pieces;
  for (QTextBlock b = log.LogEdit()->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      pieces.push_back({f.text(), f.charFormat().foreground().color(), f.charFormat().fontWeight() == QFont::Bold});
    }
  }
  return pieces;
}

// The piece that holds text; fails the test when there is none.
Piece Find(const app::TLogForm& log, const QString& text) {
  for (const Piece& p : Pieces(log)) {
    if (p.text.contains(text)) return p;
  }
  ADD_FAILURE() << "not in the log: " << text.toStdString();
  return {};
}

QString LogText(const app::TLogForm& log) { return log.LogEdit()->toPlainText(); }

const QColor kRed(0xFF, 0, 0), kGreen(0, 0x80, 0), kBlue(0, 0, 0xFF), kNavy(0, 0, 0x80);

// A one-page PDF with an information dictionary naming its producer.
std::string MinimalPdf() {
  const std::string content = "0 0 1 rg 10 10 50 50 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Producer (QuirelleTest) >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string Quoted(const fs::path& p) {
  std::string q = "'";
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class RunTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
    config_.SourceFileFilter = u"*.pdf;*.docx;*.jpg;*.xlsx;*.htm;";
    app::SetPauseTimeScale(0);
  }

  std::unique_ptr<app::TForm2> Start() {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    return w;
  }
  static void ShowOperation(app::TForm2& w, int tag) {
    w.SelectNavigation(app::TForm2::NavOperations);
    w.HideOperationPages();
    w.Operations().Page(tag)->show();
  }
  std::u16string Source(app::TForm2& w, const std::string& name, const std::string& bytes = "x") {
    testsupport::WriteFile(files_ / name, bytes);
    w.AddSourceFile(U16(files_ / name));
    return U16(files_ / name);
  }
  // Registers a test branch for a kind; the window keeps working with it.
  TestBranch& Use(app::TForm2& w, app::BranchKind kind) {
    auto branch = std::make_shared<TestBranch>();
    branches_.push_back(branch);
    w.Dispatcher().SetBranch(kind, [branch](int) {
      // The dispatcher owns what the factory gives; hand it a forwarder.
      struct Forward : app::OperationBranch {
        std::shared_ptr<TestBranch> to;
        bool Framed() const override { return to->Framed(); }
        bool ProcessFile(const std::u16string& f, app::RunContext& r) override { return to->ProcessFile(f, r); }
        void Run(const std::vector<std::u16string>& f, app::RunContext& r) override { to->Run(f, r); }
      };
      auto forward = std::make_unique<Forward>();
      forward->to = branch;
      return forward;
    });
    return *branch;
  }
  // Installs gs beside the program.
  void InstallGhostscript() { fs::create_symlink("/usr/bin/gs", programFolder_ / "gs"); }
  std::vector<Shown> Boxes() const {
    std::vector<Shown> boxes;
    for (const Shown& s : prompts_.shown) {
      if (s.kind != "folder") boxes.push_back(s);
    }
    return boxes;
  }

  fs::path home_, programFolder_, out_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
  std::vector<std::shared_ptr<TestBranch>> branches_;
};

TEST_F(RunTest, EachPageKeepsOnlyTheSourcesItCanTake) {
  using D = app::OperationDispatcher;
  const struct {
    const char16_t* ext;
    std::vector<int> takenBy;
  } cases[] = {
      {u".pdf", {app::TagRotatePages, app::TagPdfToWord, app::TagMergePdf, app::TagPdfToImages}},
      {u".docx", {app::TagWordToPdf}},
      {u".rtf", {app::TagWordToPdf}},
      {u".xlsm", {app::TagExcelToPdf}},
      {u".htm", {app::TagHtmlToPdf}},
      {u".jpg", {app::TagRudidoDoVud}},
      {u"", {app::TagRudidoDoVud}},
  };
  for (const auto& c : cases) {
    for (int tag = 1; tag <= app::kOperationCount; ++tag) {
      const bool listed = std::find(c.takenBy.begin(), c.takenBy.end(), tag) != c.takenBy.end();
      if (listed) {
        EXPECT_TRUE(D::Accepts(tag, c.ext)) << rtl::ToUtf8(c.ext) << " tag " << tag;
      }
    }
    if (std::u16string(c.ext) != u".pdf") {
      EXPECT_FALSE(D::Accepts(app::TagRotatePages, c.ext)) << rtl::ToUtf8(c.ext);
    }
  }
  for (int tag : {app::TagRudidoDoVud, app::TagWordToPdf, app::TagHtmlToPdf, app::TagExcelToPdf}) {
    EXPECT_FALSE(D::Accepts(tag, u".pdf")) << tag;
  }
}

TEST_F(RunTest, RunWithoutFittingInputEndsBeforeItBegins) {
  {
    auto w = Start();
    Source(*w, "a.pdf");
    ShowOperation(*w, app::TagRudidoDoVud);
    TestBranch& branch = Use(*w, app::BranchKind::RudidoDoVud);
    w->btnConvertClick();
    EXPECT_EQ(Boxes(), (std::vector<Shown>{
                           {"information", u"You did not added any files. Cannot start conversion."}}));
    EXPECT_TRUE(branch.seen.empty());
    EXPECT_FALSE(w->LogForm()->isVisible());
    EXPECT_EQ(w->NavigationList()->currentRow(), app::TForm2::NavSources);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->OperationBusy());
    EXPECT_TRUE(w->LogForm()->CloseButton()->isEnabled());
  }
  prompts_.shown.clear();
  config_.ModificationPageMode = true;
  auto w = Start();
  // A file the output-file page's document can load.
  testsupport::WriteFile(out_ / "done.pdf", pagefixture::MakePdf(pagefixture::OnePage("/MediaBox [0 0 10 10]")));
  w->SelectNavigation(app::TForm2::NavOperations);
  w->ChooseOutputFile(U16(out_ / "done.pdf"));
  fs::remove(out_ / "done.pdf");
  w->btnConvertClick();
  EXPECT_EQ(Boxes(), (std::vector<Shown>{
                         {"warning", u"Choose PDF from the combo. It contains a list of processed files."}}));
  EXPECT_FALSE(w->LogForm()->isVisible());
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(RunTest, CountsEverySourceButProcessesOnlyTheFittingOnes) {
  auto w = Start();
  const std::u16string pdf = Source(*w, "a.PDF");
  Source(*w, "b.docx");
  Source(*w, "c.jpg");
  ShowOperation(*w, app::TagRotatePages);
  TestBranch& branch = Use(*w, app::BranchKind::PdfOperations);
  w->btnConvertClick();
  EXPECT_EQ(branch.seen, std::vector<std::u16string>{pdf});
  const QString log = LogText(*w->LogForm());
  EXPECT_TRUE(log.startsWith("Starting the process.\nInput files: 3\nOutput directory: " +
                             QString::fromStdString(out_.string()) + "\n\n"))
      << log.toStdString();
  EXPECT_EQ(Find(*w->LogForm(), "Input files: 3").color, kBlue);
  EXPECT_TRUE(log.contains("Loading file a.PDF\n")) << log.toStdString();
}

TEST_F(RunTest, FramedFailureIsLoggedAndTheRunGoesOn) {
  auto w = Start();
  Source(*w, "a.pdf");
  Source(*w, "b.pdf");
  Source(*w, "c.pdf");
  ShowOperation(*w, app::TagEncrypt);
  TestBranch& branch = Use(*w, app::BranchKind::PdfOperations);
  struct CountingDocument : app::OperationsDocument {
    int resets = 0;
    void Reset() override { ++resets; }
  } document;
  w->Dispatcher().SetOperationsDocument(&document);
  bool logClosedDuringRun = false;
  bool windowClosedDuringRun = false;
  bool workOnUiThread = false;
  branch.work = [&](const std::u16string& file, app::RunContext&) {
    workOnUiThread = workOnUiThread || app::OnUiThread();
    // Meanwhile, on the window's thread, neither window can be closed, nor a
    // second run started.
    QMetaObject::invokeMethod(
        w.get(),
        [&] {
          logClosedDuringRun = logClosedDuringRun || w->LogForm()->close();
          w->close();
          windowClosedDuringRun = windowClosedDuringRun || !w->isVisible() || w->isEnabled();
          w->btnConvertClick();
        },
        Qt::BlockingQueuedConnection);
    if (file.ends_with(u"b.pdf")) throw rtl::ReadError(u"broken file");
  };
  w->btnConvertClick();
  EXPECT_EQ(branch.seen.size(), 3u);
  EXPECT_FALSE(workOnUiThread);
  EXPECT_FALSE(logClosedDuringRun);
  EXPECT_FALSE(windowClosedDuringRun);
  EXPECT_TRUE(w->isVisible());

  const app::TLogForm& log = *w->LogForm();
  const QString text = LogText(log);
  EXPECT_EQ(text.count(" Done."), 2) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(
      "Loading file a\\.pdf\\n Done\\.\\n\\n.* - Loading file b\\.pdf\\nError: cannot process\\. broken file\\n\\n")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(" - Process finished with errors.")) << text.toStdString();
  EXPECT_EQ(Find(log, "Starting the process.").color, kBlue);
  EXPECT_EQ(Find(log, " Done.").color, kGreen);
  const Piece error = Find(log, "Error: cannot process. broken file");
  EXPECT_EQ(error.color, kRed);
  EXPECT_FALSE(error.bold);
  const Piece last = Find(log, "Process finished with errors.");
  EXPECT_EQ(last.color, kRed);
  EXPECT_TRUE(last.bold);
  EXPECT_FALSE(Find(log, "Loading file a.pdf").bold);
  // Time stamps: navy, the time only, no zone.
  int stamps = 0;
  for (const Piece& p : Pieces(log)) {
    if (p.color != kNavy) continue;
    ++stamps;
    EXPECT_TRUE(p.text.contains(QRegularExpression("^[0-9]{1,2}[:.][0-9]{2}[:.][0-9]{2}( ?[AaPp]\\.?[Mm]\\.?)? - $")))
        << p.text.toStdString();
  }
  EXPECT_EQ(stamps, 4);

  EXPECT_EQ(log.StatusPanel()->text(), "  Process finished with errors.Check out the log.");
  EXPECT_EQ(log.StatusPanel()->palette().color(QPalette::WindowText), kRed);
  EXPECT_TRUE(log.isVisible());
  EXPECT_TRUE(log.CloseButton()->isEnabled());
  EXPECT_TRUE(log.OpenButton()->isEnabled());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->OperationBusy());
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_EQ(document.resets, 1);

  w->LogForm()->OpenButton()->click();
  EXPECT_EQ(shell_.opened, (std::vector<std::pair<std::u16string, std::u16string>>{{U16(out_), u"OPEN"}}));
  w->LogForm()->CloseButton()->click();
  EXPECT_FALSE(w->LogForm()->isVisible());
}

TEST_F(RunTest, LogLinesShowWhileTheRunGoesOn) {
  auto w = Start();
  Source(*w, "a.pdf");
  Source(*w, "b.pdf");
  ShowOperation(*w, app::TagRotatePages);
  TestBranch& branch = Use(*w, app::BranchKind::PdfOperations);
  // The work on b waits until the window shows its "Loading file" line and
  // the failure of a, and sees the busy state all along.
  std::vector<QString> shownBeforeWorkEnded;
  std::vector<bool> busyMeanwhile;
  branch.work = [&](const std::u16string& file, app::RunContext& run) {
    if (file.ends_with(u"a.pdf")) {
      run.Fail(u"a went wrong\r\n");
      return;
    }
    const QString wanted = "Loading file b.pdf";
    for (int i = 0; i < 1000; ++i) {
      QString text;
      bool busy = false;
      QMetaObject::invokeMethod(
          w.get(),
          [&] {
            text = LogText(*w->LogForm());
            busy = w->OperationBusy() && !w->isEnabled() && !w->LogForm()->CloseButton()->isEnabled() &&
                   w->LogForm()->StatusPanel()->text() == "  Operation in progress. Please wait...";
          },
          Qt::BlockingQueuedConnection);
      busyMeanwhile.push_back(busy);
      if (text.contains(wanted)) {
        shownBeforeWorkEnded.push_back(text);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  w->btnConvertClick();
  ASSERT_EQ(shownBeforeWorkEnded.size(), 1u) << "the line did not show while the run went on";
  EXPECT_TRUE(shownBeforeWorkEnded[0].contains("a went wrong\n")) << shownBeforeWorkEnded[0].toStdString();
  EXPECT_FALSE(shownBeforeWorkEnded[0].contains("Process finished"));
  EXPECT_EQ(std::count(busyMeanwhile.begin(), busyMeanwhile.end(), false), 0);
  EXPECT_EQ(Find(*w->LogForm(), "a went wrong").color, kRed);
  EXPECT_TRUE(LogText(*w->LogForm()).endsWith("Process finished with errors."));
  EXPECT_FALSE(w->OperationBusy());
}

TEST_F(RunTest, SuccessReportsAndOpensTheOutputFolderWhenAsked) {
  for (bool openFolder : {false, true}) {
    shell_.opened.clear();
    auto w = Start();
    w->OpenFolderCheck()->setChecked(openFolder);
    Source(*w, "a.docx");
    ShowOperation(*w, app::TagWordToPdf);
    Use(*w, app::BranchKind::WordToPdf);
    w->btnConvertClick();
    const app::TLogForm& log = *w->LogForm();
    EXPECT_TRUE(LogText(log).endsWith(" - Successfully complete."));
    const Piece last = Find(log, "Successfully complete.");
    EXPECT_EQ(last.color, kGreen);
    EXPECT_TRUE(last.bold);
    EXPECT_EQ(log.StatusPanel()->text(), "  Successfully complete.");
    EXPECT_EQ(log.isVisible(), !openFolder);
    EXPECT_EQ(shell_.opened.size(), openFolder ? 1u : 0u);
    if (openFolder) {
      EXPECT_EQ(shell_.opened.front(), (std::pair<std::u16string, std::u16string>{U16(out_), u"OPEN"}));
    }
    EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(RunTest, MissingBranchesFailHonestly) {
  // Framed: one red line per file. Unframed: one red line, and the run
  // still ends with the window usable.
  const struct {
    int tag;
    const char* source;
    int redLines;
  } cases[] = {{app::TagRotatePages, "a.pdf", 2}, {app::TagRudidoDoVud, "a.jpg", 1}, {app::TagMergePdf, "a.pdf", 1}};
  for (const auto& c : cases) {
    auto w = Start();
    Source(*w, c.source);
    Source(*w, std::string("b") + (c.source + 1));
    ShowOperation(*w, c.tag);
    w->Dispatcher().SetBranch(w->Dispatcher().KindOf(*w->Operations().Page(c.tag)), {});
    w->btnConvertClick();
    const QString text = LogText(*w->LogForm());
    EXPECT_EQ(text.count("Error: cannot process. This operation is not available in this version."), c.redLines)
        << text.toStdString();
    EXPECT_EQ(text.count(" Done."), 0);
    EXPECT_TRUE(text.endsWith("Process finished with errors.")) << c.tag;
    EXPECT_TRUE(w->isEnabled()) << c.tag;
    EXPECT_FALSE(w->OperationBusy());
  }
}

TEST_F(RunTest, FieldChecksRefuseToStartARun) {
  auto w = Start();
  Source(*w, "a.pdf");
  app::OperationPages& pages = w->Operations();
  testsupport::WriteFile(files_ / "id.pfx", "x");
  struct Case {
    int tag;
    std::function<void()> setUp;
    const char16_t* message;  // null: the run starts
  };
  const Case cases[] = {
      {app::TagSign, [&] { pages.sign.pfxFile->setText(""); }, u"PFX File does not exist. Please choose PFX file."},
      {app::TagSign, [&] { pages.sign.pfxFile->setText(QString::fromStdString((files_ / "no.pfx").string())); },
       u"PFX File does not exist. Please choose PFX file."},
      {app::TagSign, [&] { pages.sign.pfxFile->setText(QString::fromStdString((files_ / "id.pfx").string())); },
       nullptr},
      {app::TagSplitPdf,
       [&] {
         pages.splitPdf.points->setChecked(true);
         pages.splitPdf.pointsText->setText("2;5");
       },
       u"Invalid format: only numbers, comma characters and spaces are allowed."},
      {app::TagSplitMerge,
       [&] {
         pages.splitMerge.points->setChecked(true);
         pages.splitMerge.pointsText->setText("   ");
       },
       u"Invalid format: only numbers, comma characters and spaces are allowed."},
      {app::TagSplitMerge, [&] { pages.splitMerge.pointsText->setText("2, 5,9"); }, nullptr},
      {app::TagSplitPdf, [&] { pages.splitPdf.equalParts->setChecked(true); }, nullptr},
      {app::TagWatermark,
       [&] {
         pages.watermark.type->setCurrentIndex(0);
         pages.watermark.text->setText("  ");
       },
       u"Please enter the text for watermark."},
      {app::TagWatermark,
       [&] {
         pages.watermark.type->setCurrentIndex(1);
         pages.watermark.text->setText("");
       },
       u"Please specify the image file."},
      {app::TagEncrypt, [&] {}, u"Please enter a user password or an owner password."},
      {app::TagEncrypt, [&] { pages.encrypt.ownerPassword->setText("o"); }, nullptr},
      {app::TagChangeMetadata, [&] { pages.metadata.created->setText("2024-02-30"); },
       u"The date in the field \"Creat. date\" cannot be read. Type it as 2024-01-31 or 2024-01-31 13:45, or as "
       u"your system writes short dates."},
      {app::TagChangeMetadata,
       [&] {
         pages.metadata.created->setText("2024-02-29");
         pages.metadata.modified->setText("yesterday");
       },
       u"The date in the field \"Mod. date\" cannot be read. Type it as 2024-01-31 or 2024-01-31 13:45, or as "
       u"your system writes short dates."},
      {app::TagChangeMetadata, [&] { pages.metadata.modified->setText(""); }, nullptr},
  };
  for (const Case& c : cases) {
    prompts_.shown.clear();
    w->LogForm()->hide();
    ShowOperation(*w, c.tag);
    c.setUp();
    pages.Page(c.tag)->ActionButton()->click();
    if (c.message != nullptr) {
      EXPECT_EQ(Boxes(), (std::vector<Shown>{{"information", c.message}})) << c.tag;
      EXPECT_FALSE(w->LogForm()->isVisible()) << c.tag;
    } else {
      EXPECT_TRUE(LogText(*w->LogForm()).startsWith("Starting the process.")) << c.tag;
      EXPECT_TRUE(w->LogForm()->isVisible()) << c.tag;
    }
  }
}

TEST_F(RunTest, OutputNamesAvoidExistingFilesUnlessRewriteIsConfirmed) {
  auto w = Start();
  testsupport::WriteFile(out_ / "new_a.pdf", "x");
  testsupport::WriteFile(out_ / "new_a (2).pdf", "x");
  testsupport::WriteFile(out_ / "photo", "x");
  const struct {
    bool ask;
    const char16_t* name;
    std::vector<apptest::Answer> answers;
    const char16_t* result;
    int questions;
  } cases[] = {
      {true, u"new_a.pdf", {false}, u"new_a (3).pdf", 1},
      {true, u"new_a.pdf", {true}, u"new_a.pdf", 1},
      {true, u"photo", {false}, u"photo (2)", 1},
      {true, u"fresh.pdf", {}, u"fresh.pdf", 0},
      {false, u"new_a.pdf", {}, u"new_a.pdf", 0},
  };
  w->OutputFileList()->Clear();
  for (const auto& c : cases) {
    if (w->OverwriteAsk() != c.ask) w->OverwriteCheck()->click();
    prompts_.shown.clear();
    prompts_.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(w->Dispatcher().ConfirmOutputName(c.name, true), c.result) << rtl::ToUtf8(c.name);
    EXPECT_EQ(static_cast<int>(prompts_.shown.size()), c.questions) << rtl::ToUtf8(c.name);
  }
  EXPECT_EQ(w->OutputFileList()->CommaText(), u"\"new_a (3).pdf\",new_a.pdf,\"photo (2)\",fresh.pdf,new_a.pdf");

  // The question names the file between the two translated texts; an
  // unrecorded name stays off the list.
  w->OverwriteCheck()->click();
  prompts_.shown.clear();
  prompts_.answers.push_back(false);
  w->Dispatcher().ConfirmOutputName(u"photo", false);
  EXPECT_EQ(prompts_.shown,
            (std::vector<Shown>{{"warning", u"The following file already exists:\r\nphoto\r\nRewrite this file?"}}));
  EXPECT_EQ(w->OutputFileList()->Count(), 5);
}

TEST_F(RunTest, GhostscriptPassRewritesRecordedOutputsOnly) {
  const std::string good = "new_\"a%d.pdf";  // a quote and a page-number format
  const std::string bad = "new_b.pdf";
  const std::string pdf = MinimalPdf();
  struct Case {
    bool gs;
    bool record;
    bool optimizes;
  };
  for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    fs::remove_all(programFolder_ / "gs");
    if (c.gs) InstallGhostscript();
    auto w = Start();
    Source(*w, "a.pdf");
    ShowOperation(*w, app::TagRotatePages);
    TestBranch& branch = Use(*w, app::BranchKind::PdfOperations);
    branch.work = [&](const std::u16string&, app::RunContext& run) {
      testsupport::WriteFile(out_ / good, pdf);
      testsupport::WriteFile(out_ / bad, "not a PDF at all");
      run.ConfirmOutputName(rtl::FromUtf8(good), c.record);
      run.ConfirmOutputName(rtl::FromUtf8(bad), c.record);
    };
    if (w->OverwriteAsk()) w->OverwriteCheck()->click();
    w->btnConvertClick();
    const QString text = LogText(*w->LogForm());
    EXPECT_EQ(text.contains(" - Final optimization of PDF files..."), c.optimizes) << text.toStdString();
    EXPECT_FALSE(fs::exists(out_ / "optimized_pdf_files_qr"));
    EXPECT_EQ(testsupport::ReadFile(out_ / bad), "not a PDF at all");
    const std::string info = Capture("pdfinfo " + Quoted(out_ / good) + " 2>&1");
    EXPECT_EQ(info.find("QuirelleTest") == std::string::npos, c.optimizes) << info;
    if (c.optimizes) {
      EXPECT_NE(Capture("qpdf --check " + Quoted(out_ / good) + " 2>&1").find("No syntax or stream encoding errors"),
                std::string::npos);
    } else {
      EXPECT_EQ(testsupport::ReadFile(out_ / good), pdf);
    }
    // gs failing on one file is not an error of the run.
    EXPECT_TRUE(text.endsWith("Successfully complete.")) << text.toStdString();
  }
}

TEST_F(RunTest, PasswordPromptNamesTheSourceBeingLoaded) {
  auto w = Start();
  w->Dispatcher().SetCurrentSourceFile(u"/docs/locked.pdf");
  prompts_.answers.push_back(std::u16string(u"secret"));
  std::u16string password;
  EXPECT_TRUE(w->gtPDFDocument2Password(password));
  EXPECT_EQ(password, u"secret");
  EXPECT_EQ(prompts_.shown.back(),
            (Shown{"password", u"Enter the password|The PDF file locked.pdf is encrypted. Please enter the password:"}));
  prompts_.answers.push_back(apptest::Cancel{});
  password.clear();
  EXPECT_FALSE(w->gtPDFDocument2Password(password));
  EXPECT_TRUE(password.empty());

  // Asked by a run's worker, the prompt comes on the window's thread (the
  // scripted prompts check) and the worker gets the answer.
  Source(*w, "open.pdf");
  Source(*w, "locked.pdf");
  ShowOperation(*w, app::TagDecrypt);
  TestBranch& branch = Use(*w, app::BranchKind::PdfOperations);
  std::vector<std::u16string> passwords;
  branch.work = [&](const std::u16string& file, app::RunContext& run) {
    if (!file.ends_with(u"locked.pdf")) return;
    run.SetCurrentSourceFile(file);
    std::u16string typed;
    if (w->gtPDFDocument2Password(typed)) passwords.push_back(typed);
  };
  prompts_.shown.clear();
  prompts_.answers.push_back(std::u16string(u"from the worker"));
  w->btnConvertClick();
  EXPECT_EQ(passwords, std::vector<std::u16string>{u"from the worker"});
  EXPECT_EQ(prompts_.shown,
            (std::vector<Shown>{
                {"password", u"Enter the password|The PDF file locked.pdf is encrypted. Please enter the password:"}}));
  EXPECT_TRUE(LogText(*w->LogForm()).endsWith("Successfully complete."));
}

TEST_F(RunTest, HiddenStartFailureShowsTheSystemText) {
  auto w = Start();
  const sys::RunResult result = w->ShellExecute_AndWait(U16(programFolder_ / "missing"), {});
  EXPECT_FALSE(result.started);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].kind, "error");
  EXPECT_EQ(rtl::ToUtf8(Boxes()[0].text), std::strerror(ENOENT));
}

}  // namespace
