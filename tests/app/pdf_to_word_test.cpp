// PDF to Word against a stand-in converter (tests/app/pdftoword_stub) that
// records its arguments and input and answers by the source's name.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextEdit>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// The arguments the converter saw, in order.
std::vector<std::string> SplitArgs(const std::string& bytes) {
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    args.push_back(bytes.substr(start, end - start));
  }
  return args;
}

class PdfToWordTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    log_ = testsupport::MakeTempDir("stub") / "call";
    setenv("PDFTOWORD_STUB_LOG", log_.c_str(), 1);
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
    config_.SourceFileFilter = u"*.pdf;";
    app::SetPauseTimeScale(0);
  }

  void InstallConverter() {
    fs::copy_file(QUIRELLE_PDFTOWORD_STUB, programFolder_ / "PDFToWordX");
    fs::permissions(programFolder_ / "PDFToWordX", fs::perms::owner_all);
  }
  std::unique_ptr<app::TForm2> Start(bool ask = false) {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    w->OverwriteCheck()->setChecked(ask);
    return w;
  }
  // The converter answers by the name; the bytes do not matter to it.
  std::string Pdf(app::TForm2& w, const std::string& name) {
    testsupport::WriteFile(files_ / name, "%PDF-1.4\n");
    w.AddSourceFile(U16(files_ / name));
    return (files_ / name).string();
  }
  static void Run(app::TForm2& w) {
    w.SelectNavigation(app::TForm2::NavOperations);
    w.HideOperationPages();
    w.Operations().Page(app::TagPdfToWord)->show();
    w.btnConvertClick();
  }
  static QString Log(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText(); }
  std::vector<std::string> Args() const { return SplitArgs(testsupport::ReadFile(log_.string() + ".args")); }
  std::string Stdin() const { return testsupport::ReadFile(log_.string() + ".stdin"); }
  std::string Cmdline() const { return testsupport::ReadFile(log_.string() + ".cmdline"); }

  fs::path home_, programFolder_, out_, files_, log_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(PdfToWordTest, TheConverterGetsSevenArgumentsAndThePasswordOnItsInput) {
  const struct {
    int mode;  // 0 "Exact (frames)", 1 "Text flow"
    bool noGraphics, tables, password;
    const char* frames;
    const char* graphicsArg;
    const char* tablesArg;
    std::string input;
  } cases[] = {
      {0, true, false, true, "1", "1", "0", "se cret\n-x \"y\""},
      {1, false, true, false, "0", "0", "1", ""},
  };
  InstallConverter();
  for (const auto& c : cases) {
    fs::remove(out_ / "new_a.doc");
    auto w = Start();
    EXPECT_TRUE(w->PdfToWordAvailable());
    const std::string source = Pdf(*w, "a.pdf");
    app::PdfToWordControls& page = w->Operations().pdfToWord;
    page.range.only->setChecked(true);
    page.range.text->setText(QStringLiteral(" 2 - 3"));
    page.mode->setCurrentIndex(c.mode);
    page.noGraphics->setChecked(c.noGraphics);
    page.recognizeTables->setChecked(c.tables);
    page.password->setChecked(c.password);
    page.passwordText->setText(QStringLiteral("se cret\n-x \"y\""));
    Run(*w);

    const std::vector<std::string> expected = {source, "2-3", c.frames, c.graphicsArg, "0", c.tablesArg,
                                               (out_ / "new_a.doc").string()};
    EXPECT_EQ(Args(), expected) << c.mode;
    EXPECT_EQ(Stdin(), c.input);
    EXPECT_EQ(Cmdline().find("se cret"), std::string::npos);
    EXPECT_TRUE(Log(*w).contains(" Done.")) << Log(*w).toStdString();
    EXPECT_TRUE(Log(*w).endsWith("Successfully complete."));
    EXPECT_TRUE(fs::exists(out_ / "new_a.doc"));
  }
}

TEST_F(PdfToWordTest, EachResultCodeLogsItsOwnMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {"code0.pdf", "Conversion was failed."},
      {"code-1.pdf", "Source pdf file does not exist."},
      {"code-2.pdf", "Need a PDF User (Open) Password."},
      {"code-3.pdf", "Output directory is invalid."},
      {"code-4.pdf", "Destination directory does not exist."},
      {"code-5.pdf", "Resource file CRC error."},
      {"code-6.pdf", "Page Ranges have error."},
      {"code-7.pdf", "Destination file specifies an existing read-only file."},
      {"code-10.pdf", "The DLL file has been modified."},
      {"code42.pdf", "unknown"},
  };
  InstallConverter();
  auto w = Start();
  for (const auto& [name, message] : cases) Pdf(*w, name);
  Run(*w);
  const QString log = Log(*w);
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(log.count(QStringLiteral("Error: ") + message + "\n"), 1) << name;
  }
  EXPECT_EQ(log.count(" Done."), 0);
  EXPECT_TRUE(log.endsWith("Process finished with errors."));
  // A navy time stamp before the red line.
  const QTextDocument& doc = *w->LogForm()->LogEdit()->document();
  bool seen = false;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (!b.text().contains("Error: Need a PDF User (Open) Password.")) continue;
    std::vector<QTextFragment> pieces;
    for (auto it = b.begin(); !it.atEnd(); ++it) pieces.push_back(it.fragment());
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.back().charFormat().foreground().color(), QColor(0xFF, 0, 0));
    EXPECT_EQ(pieces[pieces.size() - 2].charFormat().foreground().color(), QColor(0, 0, 0x80));
    seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST_F(PdfToWordTest, AConverterThatBreaksCostsOneFile) {
  InstallConverter();
  auto w = Start();
  // Far above a sanitized stub's start on a busy machine, far below its one-minute sleep.
  w->SetPdfToWordTimeLimit(std::chrono::seconds(5));
  for (const char* name : {"crash.pdf", "abc.pdf", "sleep.pdf", "fail.pdf", "a.pdf"}) Pdf(*w, name);
  const auto began = std::chrono::steady_clock::now();
  Run(*w);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
  EXPECT_EQ(Log(*w).count("Error: Conversion was failed."), 4) << Log(*w).toStdString();
  EXPECT_EQ(Log(*w).count(" Done."), 1);
  EXPECT_TRUE(fs::exists(out_ / "new_a.doc"));
}

TEST_F(PdfToWordTest, AnExistingOutputIsAskedAboutBeforeTheCall) {
  InstallConverter();
  testsupport::WriteFile(out_ / "new_a.doc", "old");
  auto w = Start(true);
  Pdf(*w, "a.pdf");
  prompts_.answers.push_back(false);
  Run(*w);
  ASSERT_EQ(Args().size(), 7u);
  EXPECT_EQ(Args()[6], (out_ / "new_a (2).doc").string());
  EXPECT_EQ(testsupport::ReadFile(out_ / "new_a.doc"), "old");
}

TEST_F(PdfToWordTest, WithoutTheConverterEachFileFails) {
  // Not executable counts as absent.
  testsupport::WriteFile(programFolder_ / "PDFToWordX", "#!/bin/sh\necho 1\n");
  fs::permissions(programFolder_ / "PDFToWordX", fs::perms::owner_read | fs::perms::owner_write);
  auto w = Start();
  EXPECT_FALSE(w->PdfToWordAvailable());
  Pdf(*w, "a.pdf");
  Pdf(*w, "b.pdf");
  Run(*w);
  EXPECT_EQ(Log(*w).count("Error: Conversion was failed."), 2);
  EXPECT_TRUE(Log(*w).endsWith("Process finished with errors."));
}

TEST_F(PdfToWordTest, AnAwkwardSourcePathArrivesAsOneArgument) {
  InstallConverter();
  auto w = Start();
  const std::string source = Pdf(*w, "-r \"quoted\" 'x' Übersicht; $(false).pdf");
  Run(*w);
  ASSERT_EQ(Args().size(), 7u);
  EXPECT_EQ(Args()[0], source);
  EXPECT_EQ(Args()[1], "");
  EXPECT_TRUE(Log(*w).contains(" Done.")) << Log(*w).toStdString();
}

}  // namespace
