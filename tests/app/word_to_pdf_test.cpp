// Word to PDF in the real window: text and DOCX sources through the
// document converter, the page range, the road an ".rtf" name takes, bad
// sources, and the converter's password request through the window's
// prompts. qpdf, pdfinfo and pdftotext judge the files.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_pages.h"
#include "app/password_prompt.h"
#include "app/pause.h"
#include "app/source_list.h"
#include "app/source_preview.h"
#include "app/run_context.h"
#include "app/word_to_pdf.h"
#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/docs/readers/doc_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace word_to_pdf_test {

namespace fs = std::filesystem;
using testsupport::RunProgram;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// A DOCX of three pages, "Alpha page one" ... "Gamma page three", each
// after a page break, as python-docx writes it.
void MakeThreePageDocx(const fs::path& file) {
  const std::string script =
      "import docx, sys\n"
      "d = docx.Document()\n"
      "for i, w in enumerate(['Alpha page one', 'Beta page two', 'Gamma page three']):\n"
      "    if i: d.add_page_break()\n"
      "    d.add_paragraph(w)\n"
      "d.save(sys.argv[1])\n";
  const testsupport::ProgramRun run =
      RunProgram({"/usr/bin/python3", "-c", script, file.string()}, 60, testsupport::Stderr::Merge);
  ASSERT_EQ(run.code, 0) << run.out;
}

int PageCount(const fs::path& pdf) {
  const std::string info = RunProgram({"pdfinfo", pdf.string()}, 60).out;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

bool QpdfClean(const fs::path& pdf) { return RunProgram({"qpdf", "--check", pdf.string()}, 60).code == 0; }

std::string Text(const fs::path& pdf) { return RunProgram({"pdftotext", pdf.string(), "-"}, 60).out; }

class WordToPdfTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { readers::RegisterDocumentClasses(); }
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
    config_.ConversionOperationSet |= 1u << (app::TagWordToPdf - 1);
    config_.SourceFileFilter = u"*.doc;*.docx;*.txt;*.rtf;";
    app::SetPauseTimeScale(0);
  }

  // One run of the Word to PDF page over the sources; range empty for all
  // pages.
  std::unique_ptr<app::TForm2> Run(const std::vector<fs::path>& sources, const std::u16string& range = u"",
                                   const std::function<void()>& beforeRun = {}) {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    for (const fs::path& s : sources) w->AddSourceFile(U16(s));
    if (beforeRun) beforeRun();
    w->SelectNavigation(app::TForm2::NavOperations);
    w->HideOperationPages();
    const app::PageRangeControls& c = w->Operations().wordToPdf;
    (range.empty() ? c.all : c.only)->setChecked(true);
    c.text->setText(QString::fromStdU16String(range));
    w->Operations().Page(app::TagWordToPdf)->show();
    w->btnConvertClick();
    return w;
  }
  static std::string Log(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText().toStdString(); }

  fs::path home_, programFolder_, out_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(WordToPdfTest, TextAndDocxConvertWithTheirPages) {
  testsupport::WriteFile(files_ / "memo.txt", "Quarterly memo\r\nsecond line\r\n");
  MakeThreePageDocx(files_ / "three.docx");
  {
    auto w = Run({files_ / "memo.txt", files_ / "three.docx"});
    EXPECT_EQ(Log(*w).find("Error"), std::string::npos) << Log(*w);
    const fs::path memo = out_ / "new_memo.pdf", three = out_ / "new_three.pdf";
    ASSERT_TRUE(fs::exists(memo) && fs::exists(three)) << Log(*w);
    EXPECT_TRUE(QpdfClean(memo));
    EXPECT_TRUE(QpdfClean(three));
    EXPECT_NE(Text(memo).find("Quarterly memo"), std::string::npos);
    const std::string text = Text(three);
    for (const char* word : {"Alpha page one", "Beta page two", "Gamma page three"})
      EXPECT_NE(text.find(word), std::string::npos) << word;
    EXPECT_EQ(PageCount(three), 3);
  }
  fs::remove_all(out_);
  fs::create_directories(out_);
  // Page 2 alone: the DOCX gives one page; a text file has one page only.
  auto w = Run({files_ / "memo.txt", files_ / "three.docx"}, u" 2 ");
  const std::string log = Log(*w);
  EXPECT_NE(log.find("Error: cannot process. Invalid page range"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(out_ / "new_memo.pdf"));
  ASSERT_TRUE(fs::exists(out_ / "new_three.pdf")) << log;
  EXPECT_EQ(PageCount(out_ / "new_three.pdf"), 1);
  EXPECT_NE(Text(out_ / "new_three.pdf").find("Beta page two"), std::string::npos);
  EXPECT_NE(log.find("Process finished with errors."), std::string::npos);
}

TEST_F(WordToPdfTest, OnlyALowerCaseRtfNameLeavesTheConverterRoad) {
  const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Notes in rich text\\par}";
  testsupport::WriteFile(files_ / "Notes.RTF", rtf);
  testsupport::WriteFile(files_ / "notes.rtf", rtf);
  auto w = Run({files_ / "Notes.RTF", files_ / "notes.rtf"});
  const std::string log = Log(*w);
  ASSERT_TRUE(fs::exists(out_ / "new_Notes.pdf")) << log;
  EXPECT_NE(Text(out_ / "new_Notes.pdf").find("Notes in rich text"), std::string::npos);
  EXPECT_FALSE(fs::exists(out_ / "new_notes.pdf"));
  EXPECT_NE(log.find("Loading file notes.rtf\n") , std::string::npos) << log;
  EXPECT_NE(log.find("Error: cannot process. This operation is not available in this version."), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Done."), log.rfind("Done.")) << "one file done only:\n" << log;
}

TEST_F(WordToPdfTest, ABadSourceIsOneRedLineAndTheNextStillConverts) {
  MakeThreePageDocx(files_ / "whole.docx");
  const std::string docx = testsupport::ReadFile(files_ / "whole.docx");
  testsupport::WriteFile(files_ / "truncated.docx", docx.substr(0, docx.size() / 2));
  testsupport::WriteFile(files_ / "zero-length.docx", "");
  doctest::Doc encrypted;
  encrypted.pieces = {{u"secret text\r", true}};
  encrypted.flags = 0x0300;
  testsupport::WriteFile(files_ / "encrypted.doc", doctest::MakeDoc(encrypted));
  // A DOC whose compound-file header points its directory outside the file.
  doctest::Doc plain;
  plain.pieces = {{u"plain text\r", true}};
  std::string fuzzed = doctest::MakeDoc(plain);
  for (size_t i = 0; i < 4; ++i) fuzzed[48 + i] = '\x7F';
  testsupport::WriteFile(files_ / "fuzzed.doc", fuzzed);
  testsupport::WriteFile(files_ / "after.txt", "still converted\n");
  testsupport::WriteFile(files_ / "gone.docx", docx);

  const std::vector<std::string> bad = {"truncated.docx", "zero-length.docx", "encrypted.doc", "fuzzed.doc",
                                        "gone.docx"};
  std::vector<fs::path> sources;
  for (const std::string& b : bad) sources.push_back(files_ / b);
  sources.push_back(files_ / "after.txt");
  // A source removed after it was listed.
  auto w = Run(sources, u"", [&] { fs::remove(files_ / "gone.docx"); });
  const std::string log = Log(*w);
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    const size_t at = log.find("Loading file " + b);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t next = log.find("Loading file", at + 1);
    const std::string part = log.substr(at, next - at);
    EXPECT_NE(part.find("Error: cannot process. "), std::string::npos) << part;
    EXPECT_EQ(part.find("Done."), std::string::npos) << part;
    EXPECT_FALSE(fs::exists(out_ / ("new_" + fs::path(b).stem().string() + ".pdf")));
  }
  EXPECT_NE(log.find("Encrypted Word documents are not supported"), std::string::npos) << log;
  EXPECT_NE(log.find("File does not exist."), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(out_ / "new_after.pdf")) << log;
  // Nothing else is left in the folder: no temporary or partial file.
  size_t outputs = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out_)) ++outputs;
  EXPECT_EQ(outputs, 1u);
  EXPECT_NE(log.find("Process finished with errors."), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(files_ / "whole.docx"), docx);
}

TEST_F(WordToPdfTest, SelectingADocxPreviewsItsFirstPage) {
  MakeThreePageDocx(files_ / "three.docx");
  auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
  w->AddSourceFile(U16(files_ / "three.docx"));
  w->Sources()->setCurrentItem(w->Sources()->SourceItem(0));
  QWidget* shown = w->Preview().currentWidget();
  ASSERT_NE(shown, w->Preview().NoPreviewItem());
  ASSERT_NE(shown, w->Preview().PictureBox());
  auto* box = shown->findChild<app::ScaledPicture*>();
  ASSERT_NE(box, nullptr);
  const QImage page = box->Image();
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.height(), page.width());
  // Text is drawn: some pixels are dark.
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20);
  bool countShown = false;
  for (QLabel* label : shown->findChildren<QLabel*>()) countShown |= label->text() == "1 / 3";
  EXPECT_TRUE(countShown);
}

// A run context that keeps the red lines; the output folder is given.
class RecordingRun : public app::RunContext {
 public:
  explicit RecordingRun(fs::path folder) : folder_(U16(folder)) {}
  void Log(const std::u16string&, app::LogColor, bool) override {}
  void LogTimeStamp() override {}
  void Fail(const std::u16string& text) override { failures.push_back(text); }
  std::u16string ConfirmOutputName(const std::u16string& name, bool) override { return name; }
  const std::u16string& OutputFolder() const override { return folder_; }
  const std::u16string& Prefix() const override { return prefix_; }
  std::u16string Translate(const std::u16string& key) const override { return key; }
  void SetCurrentSourceFile(const std::u16string&) override {}
  std::vector<std::u16string> failures;

 private:
  std::u16string folder_, prefix_ = u"new_";
};

// A source that asks for its password until it hears "secret".
class LockedDocument : public framework::TgtBaseDocument {
 public:
  void LoadFromFile(const std::u16string&, const std::u16string& Password) override {
    std::u16string password = Password;
    for (int32_t attempt = 1; password != u"secret"; ++attempt) {
      if (!OnNeedPassword) return;
      framework::TgtNeedPasswordEventArgs args(framework::doOpen, attempt);
      OnNeedPassword(this, args);
      if (args.Cancel) return;
      password = args.Password;
    }
    FIsLoaded = true;
  }
  int32_t GetPageCount() override { return FIsLoaded ? 1 : 0; }
  framework::TgtPage* GetPage(int32_t) override { return nullptr; }
  void Assign(framework::TgtBaseDocument&, const std::u16string&) override {}
};

TEST_F(WordToPdfTest, ACancelledPasswordWritesNothingAndFails) {
  framework::XDOCFramework().RegisterDocument(framework::DocumentClassOf<LockedDocument>(), u".locked", u"Locked");
  testsupport::WriteFile(files_ / "in.locked", "x");
  auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
  // The window's prompt asks through its input box, the caption naming the
  // file; Cancel ends the file with an error and no output.
  prompts_.shown.clear();
  prompts_.answers.push_back(apptest::Cancel{});
  RecordingRun run(out_);
  app::WordToPdfBranch branch(u"");
  try {
    branch.ProcessFile(U16(files_ / "in.locked"), run);
    ADD_FAILURE() << "a cancelled password converted";
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find(u"password"), std::u16string::npos);
  }
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].kind, "input");
  EXPECT_EQ(prompts_.shown[0].text.substr(0, 15), u"Password for - ");
  EXPECT_NE(prompts_.shown[0].text.find(U16(files_ / "in.locked")), std::u16string::npos);
  EXPECT_TRUE(fs::is_empty(out_));
  w.reset();
  EXPECT_EQ(framework::InstalledPasswordPrompt(), nullptr);
}

}  // namespace word_to_pdf_test
