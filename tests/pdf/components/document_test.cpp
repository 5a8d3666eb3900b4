#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"

namespace {

using namespace componenttest;
using pdf::TgtPDFDocument;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

class Recorder : public pdf::TgtLinkedControl {
 public:
  explicit Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void DocumentMessage(uint32_t Msg, pdf::TgtCustomPDFDocument*) override {
    log_.push_back(name_ + ":" + std::to_string(Msg));
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class FixedDialog : public pdf::TgtPDFBaseDlg {
 public:
  explicit FixedDialog(int result) : result_(result) {}
  int ShowModal() override {
    ++shown;
    sawDocument = PDFDoc() != nullptr;
    return result_;
  }
  int shown = 0;
  bool sawDocument = false;

 private:
  int result_;
};

class DocumentComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 pdftotext -v") != 0)
      GTEST_SKIP() << "no qpdf or poppler";
    dir = testsupport::MakeTempDir("doc");
    plain = ThreePages(dir);
    plainBytes = testsupport::ReadFile(plain);
    ASSERT_FALSE(plainBytes.empty());
    plainText = PdfText(plain);
    ASSERT_NE(plainText.find("Page number 3"), std::string::npos);
  }
  void ExpectSameText(const fs::path& out) {
    EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check " + Q(out)), 0) << out;
    EXPECT_EQ(PdfText(out), plainText) << out;
  }
  fs::path dir, plain;
  std::string plainBytes, plainText;
};

TEST_F(DocumentComponent, SavesToFileAndReloadsOnRequest) {
  TgtPDFDocument doc;
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(doc.GetDocumentHash(), 0u);
  EXPECT_EQ(doc.PDFVersion(), pdf::pvPDF10);
  EXPECT_EQ(doc.Version(), u"5.0.0.809");
  doc.SetCMapPath(u"/cmaps/");  // makes the core document
  EXPECT_EQ(doc.CMapPath(), u"/cmaps/");
  doc.SetFileName(U(plain));
  EXPECT_TRUE(doc.IsLoaded());
  EXPECT_EQ(doc.PDFVersion(), pdf::pvPDF14);
  std::vector<std::u16string> status;
  doc.OnStatusMessage = [&](pdf::TgtCustomPDFDocument*, const std::u16string& m) { status.push_back(m); };
  ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
  EXPECT_EQ(doc.PageCount(), 3);
  EXPECT_EQ(doc.FileSize(), static_cast<int64_t>(plainBytes.size()));
  EXPECT_EQ(doc.FileName(), U(plain));
  const uint32_t hash = doc.GetDocumentHash();
  EXPECT_NE(hash, 0u);

  const fs::path out = dir / "out.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(status, (std::vector<std::u16string>{u"Saving File " + U(out), u"Save Complete"}));
  EXPECT_FALSE(doc.IsLoaded());
  EXPECT_EQ(doc.PageCount(), 0);
  ExpectSameText(out);

  const fs::path again = dir / "again.pdf";
  ASSERT_TRUE(doc.LoadFromFile(U(out), u""));
  doc.SaveToFile(U(again), false, true);
  EXPECT_TRUE(doc.IsLoaded());
  EXPECT_EQ(doc.FileName(), U(again));
  EXPECT_EQ(doc.PageCount(), 3);
  ExpectSameText(again);
  // No temporary file is left beside the outputs.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 4u);  // raw, three, out, again
  EXPECT_EQ(testsupport::ReadFile(plain), plainBytes);
}

TEST_F(DocumentComponent, StreamsAndSaveChanges) {
  // A stream left at its end is still read whole.
  rtl::MemoryStream source(plainBytes);
  source.Seek(0, rtl::SeekOrigin::End);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromStream(source, u""));
  EXPECT_EQ(doc.PageCount(), 3);
  TgtPDFDocument byFile;
  ASSERT_TRUE(byFile.LoadFromFile(U(plain), u""));
  EXPECT_EQ(doc.GetDocumentHash(), byFile.GetDocumentHash());

  rtl::MemoryStream saved;
  doc.SaveToStream(saved, false, true);
  EXPECT_TRUE(doc.IsLoaded());
  EXPECT_EQ(doc.PageCount(), 3);
  testsupport::WriteFile(dir / "stream.pdf", saved.Bytes());
  ExpectSameText(dir / "stream.pdf");

  // Over the file itself, which is read again.
  const fs::path copy = dir / "copy.pdf";
  testsupport::WriteFile(copy, plainBytes);
  ASSERT_TRUE(byFile.LoadFromFile(U(copy), u""));
  byFile.SetShowSetupDialog(true);
  FixedDialog cancel(pdf::TgtPDFBaseDlg::mrCancel);
  byFile.SetSetupDialog(&cancel);
  byFile.SaveChanges(true);
  EXPECT_EQ(cancel.shown, 0);  // SaveChanges saves without the dialog
  EXPECT_TRUE(byFile.ShowSetupDialog());
  EXPECT_TRUE(byFile.IsLoaded());
  EXPECT_EQ(byFile.PageCount(), 3);
  EXPECT_NE(testsupport::ReadFile(copy), plainBytes);
  ExpectSameText(copy);
  byFile.SaveChanges(false);
  EXPECT_FALSE(byFile.IsLoaded());
  ExpectSameText(copy);
}

TEST_F(DocumentComponent, AsksForThePasswordUntilItOpens) {
  const fs::path enc = Encrypted(plain, dir);
  const std::string encBytes = testsupport::ReadFile(enc);
  {
    TgtPDFDocument doc;
    try {
      doc.LoadFromFile(U(enc), u"");
      FAIL() << "opened without a password";
    } catch (const pdf::PDModelException::ExPasswordRequired& e) {
      EXPECT_EQ(e.Message(), u"Encrypted PDF: Password required for loading");
    }
    EXPECT_FALSE(doc.IsLoaded());
  }
  TgtPDFDocument doc;
  std::vector<int32_t> tries;
  const std::u16string answers[] = {u"wrong", u"bad", u"u"};
  doc.OnPassword = [&](pdf::TgtCustomPDFDocument*, std::u16string& password, bool& go, int32_t n) {
    tries.push_back(n);
    password = answers[std::min<size_t>(tries.size() - 1, 2)];
    go = true;
  };
  ASSERT_TRUE(doc.LoadFromFile(U(enc), u""));
  EXPECT_EQ(tries, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(doc.IsEncrypted());
  EXPECT_FALSE(doc.IsOwner());
  EXPECT_EQ(doc.PageCount(), 3);
  const fs::path out = dir / "still-encrypted.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --requires-password " + Q(out)), 0);
  EXPECT_EQ(testsupport::RunTool("timeout 60 qpdf --check --password=u " + Q(out)), 0);
  EXPECT_EQ(PdfText(out, "u"), plainText);
  TgtPDFDocument reopened;
  EXPECT_TRUE(reopened.LoadFromFile(U(out), u"u"));
  EXPECT_EQ(reopened.PageCount(), 3);
  EXPECT_FALSE(reopened.IsOwner());
  EXPECT_TRUE(reopened.LoadFromFile(U(enc), u"o"));
  EXPECT_TRUE(reopened.IsOwner());

  // A handler that gives up: false, no exception, nothing loaded.
  TgtPDFDocument refused;
  int asked = 0;
  refused.OnPassword = [&](pdf::TgtCustomPDFDocument*, std::u16string&, bool& go, int32_t) {
    ++asked;
    go = false;
  };
  rtl::MemoryStream stream(encBytes);
  EXPECT_FALSE(refused.LoadFromStream(stream, u"nope"));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(refused.IsLoaded());
  EXPECT_EQ(refused.PageCount(), 0);
  EXPECT_EQ(testsupport::ReadFile(enc), encBytes);
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return rtl::ToUtf8(e.Message());
  }
  return "";
}

TEST_F(DocumentComponent, BadInputGivesClearErrorsAndChangesNoSource) {
  std::mt19937 random(7);
  std::string noise(1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Every offset in the table points nowhere.
  std::string garbled = plainBytes;
  const size_t xref = garbled.find("\nxref"), trailer = garbled.find("trailer");
  ASSERT_NE(xref, std::string::npos);
  ASSERT_LT(xref, trailer);
  for (size_t i = xref + 10; i < trailer; ++i)
    if (garbled[i] >= '1' && garbled[i] <= '9' && garbled.compare(i, 5, "65535") != 0) garbled[i] = '7';
  const struct {
    const char* name;
    std::string bytes;
    const char* error;  // "" when it opens and saves
  } cases[] = {
      {"empty.pdf", "", "Invalid PDF Document"},
      {"noise.pdf", noise, "Invalid PDF Document"},
      {"garbled.pdf", garbled, ""},
  };
  for (const auto& c : cases) {
    const fs::path in = dir / c.name;
    testsupport::WriteFile(in, c.bytes);
    TgtPDFDocument doc;
    const fs::path out = dir / (std::string("saved-") + c.name);
    const std::string error = Message([&] {
      doc.LoadFromFile(U(in), u"");
      doc.SaveToFile(U(out), false, false);
    });
    EXPECT_EQ(error, c.error) << c.name;
    if (!*c.error) ExpectSameText(out);
    EXPECT_EQ(testsupport::ReadFile(in), c.bytes) << c.name;
  }
  TgtPDFDocument doc;
  EXPECT_EQ(Message([&] { doc.LoadFromFile(U(dir / "missing.pdf"), u""); }), "File Not Found");
  try {
    doc.LoadFromFile(U(dir / "missing.pdf"), u"");
  } catch (const pdf::EFileNotFound&) {
  }

  // Output that cannot be made: a missing folder, the file being read.
  ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
  EXPECT_THROW(doc.SaveToFile(U(dir / "no-such-folder" / "out.pdf"), false, false), pdf::EFileOpenError);
  EXPECT_EQ(Message([&] { doc.SaveToFile(U(plain), false, false); }), "Could not create file");
  const fs::path link = dir / "link.pdf";
  fs::create_hard_link(plain, link);
  EXPECT_THROW(doc.SaveToFile(U(link), false, false), pdf::EFileOpenError);
  EXPECT_TRUE(doc.IsLoaded());
  EXPECT_EQ(testsupport::ReadFile(plain), plainBytes);

  // A cancelled dialog writes nothing: an existing target stays as it was.
  const fs::path target = dir / "target.pdf";
  testsupport::WriteFile(target, "keep me");
  FixedDialog cancel(pdf::TgtPDFBaseDlg::mrCancel);
  doc.SetSetupDialog(&cancel);
  doc.SetShowSetupDialog(true);
  doc.SaveToFile(U(target), false, false);
  EXPECT_EQ(cancel.shown, 1);
  EXPECT_TRUE(cancel.sawDocument);
  EXPECT_EQ(cancel.PDFDoc(), nullptr);
  EXPECT_EQ(testsupport::ReadFile(target), "keep me");
  doc.SaveToFile(U(dir / "new.pdf"), false, false);
  EXPECT_FALSE(fs::exists(dir / "new.pdf"));
  EXPECT_TRUE(doc.IsLoaded());
  // Accepted, it saves over the target.
  FixedDialog ok(pdf::TgtPDFBaseDlg::mrOk);
  doc.SetSetupDialog(&ok);
  doc.SaveToFile(U(target), false, false);
  ExpectSameText(target);
  EXPECT_EQ(testsupport::ReadFile(plain), plainBytes);
}

TEST_F(DocumentComponent, LinkedControlsHearLoadsAndCloses) {
  std::vector<std::string> log;
  Recorder first(log, "a"), second(log, "b");
  {
    TgtPDFDocument doc;
    doc.RegisterLinkedControl(&first);
    doc.RegisterLinkedControl(&second);
    ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
    EXPECT_EQ(log, (std::vector<std::string>{"b:48946", "a:48946"}));
    doc.UnRegisterLinkedControl(&first);
    log.clear();
    doc.SaveToFile(U(dir / "out.pdf"), false, false);
    EXPECT_EQ(log, (std::vector<std::string>{"b:48947"}));
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"b:48947"}));
}

}  // namespace
