// The document component's encryption settings, document information,
// viewer preferences and XMP packet, judged by qpdf, poppler and xmllint.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "pdf/components/pdf_document.h"
#include "pdf/core/containers.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_document.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/pdf/interactive/signer_pki.h"

namespace {

using namespace componenttest;
using pdf::TgtPDFDocument;
using pdf::TgtPageMode;
using pdf::TgtUserPermissions;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

int ExitCode(const std::string& command) {
  return std::atoi(Capture(command + " >/dev/null 2>&1; echo $?").c_str());
}

// qpdf --show-encryption as "key" -> "value" ("R" -> "3", "print low
// resolution" -> "allowed"); "File is not encrypted" -> "".
std::map<std::string, std::string> Encryption(const fs::path& f, const std::string& password) {
  std::map<std::string, std::string> lines;
  std::istringstream in(Capture("qpdf --show-encryption --password=" + Q(password) + " " + Q(f)));
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find(" = "), colon = line.find(": ");
    if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
    else if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
    else lines[line] = "";
  }
  return lines;
}

const char* const kRightLines[] = {"extract for accessibility", "extract for any purpose", "print low resolution",
                                   "print high resolution",     "modify document assembly", "modify forms",
                                   "modify annotations",        "modify other"};

class ComponentSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ExitCode("timeout 20 qpdf --version") != 0 || ExitCode("timeout 20 pdfinfo -v") != 0)
      GTEST_SKIP() << "no qpdf or poppler";
    dir = testsupport::MakeTempDir("settings");
    plain = ThreePages(dir);
    plainText = PdfText(plain);
    printOnly = dir / "print-only.pdf";
    ASSERT_EQ(ExitCode("timeout 60 qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n --print=full "
                       "--modify=none --extract=n --annotate=n --form=n --assemble=n --accessibility=n -- " +
                       Q(plain) + " " + Q(printOnly)),
              0);
    aes = dir / "aes.pdf";
    ASSERT_EQ(ExitCode("timeout 60 qpdf --encrypt u o 128 --use-aes=y -- " + Q(plain) + " " + Q(aes)), 0);
    for (const fs::path& f : {plain, printOnly, aes}) sources[f] = testsupport::ReadFile(f);
  }
  void TearDown() override {
    for (const auto& [f, bytes] : sources) EXPECT_EQ(testsupport::ReadFile(f), bytes) << f << " changed";
  }
  fs::path Out(const std::string& name) { return dir / name; }

  fs::path dir, plain, printOnly, aes;
  std::string plainText;
  std::map<fs::path, std::string> sources;
};

struct EncryptCase {
  const char* name;
  pdf::TgtPDFEncryptionSettings::TgtPDFEncryptionLevel level;
  std::u16string owner, user;
  TgtUserPermissions rights;
  int requiresPassword;  // qpdf --requires-password: 0 yes, 3 no
  std::string R, P;
  std::vector<std::string> allowed;  // right lines shown "allowed"
};

TEST_F(ComponentSettings, EncryptsWithTheSettingsGiven) {
  using namespace rtl::pdfsec;
  const std::vector<std::string> all(std::begin(kRightLines), std::end(kRightLines));
  const EncryptCase cases[] = {
      {"copy only", pdf::el128bit, u"o", u"u", {AllowCopy}, 0, "3", "-3888", {"extract for any purpose"}},
      {"40 bit", pdf::el40bit, u"o", u"u", {AllowCopy}, 0, "2", "-48", {"extract for any purpose",
                                                                         "extract for accessibility"}},
      {"all eight", pdf::el128bit, u"o", u"u", TgtUserPermissions::All(), 0, "3", "-4", all},
      {"protect", pdf::el128bit, u"", u"", {}, 3, "3", "-3904", {}},
  };
  for (const EncryptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
    EXPECT_FALSE(doc.Encryption().Enabled());
    doc.Encryption().SetEnabled(true);
    doc.Encryption().SetLevel(c.level);
    doc.Encryption().SetOwnerPassword(c.owner);
    doc.Encryption().SetUserPassword(c.user);
    doc.Encryption().SetUserPermissions(c.rights);
    const fs::path out = Out(std::string(c.name) + ".pdf");
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(ExitCode("timeout 60 qpdf --requires-password " + Q(out)), c.requiresPassword);
    const std::string password = rtl::ToUtf8(c.user);
    auto shown = Encryption(out, password);
    EXPECT_EQ(shown["R"], c.R);
    EXPECT_EQ(shown["P"], c.P);
    // Revision 2 has no bits for the upper four: qpdf shows accessibility
    // with copying there.
    if (c.R == "3")
      for (const char* line : kRightLines) {
        const bool allowed = std::find(c.allowed.begin(), c.allowed.end(), line) != c.allowed.end();
        EXPECT_EQ(shown[line], allowed ? "allowed" : "not allowed") << line;
      }
    EXPECT_EQ(ExitCode("timeout 60 qpdf --check --password=" + Q(password) + " " + Q(out)), 0);
    EXPECT_EQ(PdfText(out, password), plainText);
    if (!c.owner.empty()) EXPECT_EQ(Encryption(out, "o")["Supplied password is owner password"], "");
  }
}

// Saved with Encryption as the open filled it, a file keeps its own
// protection: both passwords, R, P and method. Opened with the user
// password, the owner password still opens the output.
TEST_F(ComponentSettings, UntouchedEncryptionKeepsTheSourcesProtection) {
  struct Case {
    fs::path* source;
    const char* password;
    std::string R, P, method;
  } cases[] = {{&printOnly, "u", "3", "-1852", ""},
               {&printOnly, "o", "3", "-1852", ""},
               {&aes, "u", "4", "-4", "AESv2"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source->filename().string() + " opened with " + c.password);
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(*c.source), rtl::FromUtf8(c.password)));
    EXPECT_TRUE(doc.IsEncrypted());
    EXPECT_TRUE(doc.Encryption().Enabled());
    EXPECT_TRUE(doc.Encryption().OwnerPassword().empty());
    // Rotated as the page edits do, through the page dictionary.
    doc.PDDoc()->GetPageBaseObject(1)->SetKeyValue("Rotate", std::make_unique<pdf::TgtPDInteger>(90));
    const fs::path out = Out("kept" + std::to_string(n++) + ".pdf");
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(ExitCode("timeout 60 qpdf --requires-password " + Q(out)), 0);
    for (const char* password : {"u", "o"}) {
      auto shown = Encryption(out, password);
      EXPECT_EQ(shown["R"], c.R) << password;
      EXPECT_EQ(shown["P"], c.P) << password;
      EXPECT_EQ(shown["stream encryption method"], c.method) << password;
      EXPECT_EQ(shown.count(std::string("Supplied password is ") + (*password == 'o' ? "owner" : "user") +
                            " password"),
                1u)
          << password;
    }
    EXPECT_EQ(ExitCode("timeout 60 qpdf --check --password=u " + Q(out)), 0);
    EXPECT_NE(Capture("pdfinfo -upw u -f 1 -l 1 " + Q(out)).find("rot:   90"), std::string::npos);
  }
}

// Changed settings apply, every right set and cleared; rights come from the
// file just opened, none from an earlier one.
TEST_F(ComponentSettings, ChangedRightsApplyAndNoRightsLinger) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(aes), u"u"));
  EXPECT_EQ(doc.Encryption().UserPermissions(), TgtUserPermissions::All());
  ASSERT_TRUE(doc.LoadFromFile(U(printOnly), u"u"));
  const TgtUserPermissions printing{rtl::pdfsec::AllowPrint, rtl::pdfsec::AllowHighResPrint};
  EXPECT_EQ(doc.Encryption().UserPermissions(), printing);
  EXPECT_EQ(doc.Encryption().Level(), pdf::el128bit);
  TgtUserPermissions fewer = printing;
  fewer.Exclude(rtl::pdfsec::AllowPrint);
  doc.Encryption().SetUserPermissions(fewer);
  const fs::path out = Out("no-print.pdf");
  doc.SaveToFile(U(out), false, false);
  auto shown = Encryption(out, "u");
  EXPECT_EQ(shown["print low resolution"], "not allowed");
  EXPECT_EQ(shown["R"], "3");

  ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
  EXPECT_FALSE(doc.Encryption().Enabled());
  EXPECT_EQ(doc.Encryption().UserPermissions(), TgtUserPermissions());
  const fs::path plainOut = Out("plain-again.pdf");
  doc.SaveToFile(U(plainOut), false, false);
  EXPECT_EQ(Capture("qpdf --show-encryption " + Q(plainOut)), "File is not encrypted\n");

  // An AES source saved with a changed set is written at the record's RC4
  // level: the component never asks for AES.
  ASSERT_TRUE(doc.LoadFromFile(U(aes), u"u"));
  doc.Encryption().SetUserPassword(u"new");
  const fs::path rc4 = Out("aes-to-rc4.pdf");
  doc.SaveToFile(U(rc4), false, false);
  shown = Encryption(rc4, "new");
  EXPECT_EQ(shown["R"], "3");
  EXPECT_EQ(shown.count("stream encryption method"), 0u);
}

// Files of qpdf's corpus protected with RC4 at 40 and 128 bits and with AES
// at 128, one with an empty user password. Opened with either password,
// each keeps both passwords after a metadata change (method, R and P too)
// and after a changed right with no new passwords: the user password still
// opens the output, the owner password opens it as the owner, and the empty
// password opens it only where it did before.
TEST_F(ComponentSettings, OpenedFilesKeepTheirPasswordsWhateverChanges) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const struct {
    const char* file;
    std::string user, owner;
  } files[] = {
      {"enc-R2,V1,U=view,O=master.pdf", "view", "master"},  // RC4, 40 bits
      {"enc-R3,V2,U=view,O=master.pdf", "view", "master"},  // RC4, 128 bits
      {"job-json-encrypt-128.pdf", "u", "o"},               // AES, 128 bits
      {"enc-R3,V2,O=master.pdf", "", "master"},             // RC4, 128 bits, no user password
  };
  const char* const kept[] = {"R", "P", "stream encryption method", "string encryption method"};
  int n = 0;
  for (const auto& f : files) {
    const fs::path source = corpus / "pdf-qpdf" / f.file;
    ASSERT_TRUE(fs::exists(source)) << source;
    sources[source] = testsupport::ReadFile(source);
    auto original = Encryption(source, f.user);
    ASSERT_EQ(original.count("Supplied password is user password"), 1u) << f.file;
    for (const std::string& opening : {f.user, f.owner})
      for (const bool metadata : {true, false}) {
        SCOPED_TRACE(std::string(f.file) + " opened with \"" + opening + "\", " +
                     (metadata ? "title changed" : "printing right changed"));
        TgtPDFDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(U(source), rtl::FromUtf8(opening)));
        bool printing = doc.Encryption().UserPermissions().Contains(rtl::pdfsec::AllowPrint);
        if (metadata) {
          doc.DocInfo()->SetTitle(u"Changed title");
        } else {
          TgtUserPermissions rights = doc.Encryption().UserPermissions();
          printing = !printing;
          if (printing) rights.Include(rtl::pdfsec::AllowPrint);
          else rights.Exclude(rtl::pdfsec::AllowPrint);
          doc.Encryption().SetUserPermissions(rights);
        }
        const fs::path out = Out("opened" + std::to_string(n++) + ".pdf");
        doc.SaveToFile(U(out), false, false);
        auto asUser = Encryption(out, f.user);
        EXPECT_EQ(asUser.count("Supplied password is user password"), 1u);
        EXPECT_EQ(Encryption(out, f.owner).count("Supplied password is owner password"), 1u);
        if (!f.user.empty()) {
          EXPECT_EQ(Encryption(out, "").count("Incorrect password supplied"), 1u);
        }
        if (metadata) {
          for (const char* line : kept) EXPECT_EQ(asUser[line], original[line]) << line;
          EXPECT_NE(Capture("pdfinfo -upw " + Q(f.user) + " " + Q(out)).find("Changed title"), std::string::npos);
        } else {
          EXPECT_EQ(asUser["print low resolution"], printing ? "allowed" : "not allowed");
        }
        EXPECT_EQ(ExitCode("timeout 60 qpdf --check --password=" + Q(f.user) + " " + Q(out)), 0);
      }
  }
}

TEST_F(ComponentSettings, WrongPasswordsThenGiveUpWritesNothing) {
  TgtPDFDocument doc;
  std::vector<int> tries;
  doc.OnPassword = [&](pdf::TgtCustomPDFDocument*, std::u16string& p, bool& go, int32_t t) {
    tries.push_back(t);
    p = u"wrong";
    go = t < 2;
  };
  EXPECT_FALSE(doc.LoadFromFile(U(printOnly), u"bad"));
  EXPECT_EQ(tries, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(doc.IsLoaded());
  const fs::path out = Out("never.pdf");
  EXPECT_ANY_THROW(doc.SaveToFile(U(out), false, false));
  EXPECT_FALSE(fs::exists(out));

  const fs::path damaged = Out("damaged.pdf");
  testsupport::WriteFile(damaged, "%PDF-1.4\nthis is not a document\n");
  TgtPDFDocument other;
  try {
    other.LoadFromFile(U(damaged), u"");
    ADD_FAILURE() << "damaged file opened";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
  }
}

TEST_F(ComponentSettings, DocumentInformationRoundTrips) {
  TgtPDFDocument doc;
  EXPECT_EQ(doc.DocInfo(), nullptr);
  ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
  pdf::TgtPDFInfo* info = doc.DocInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Author(), u"");
  const std::u16string title = u"\u00dcn\u00efc\u00f8d\u00e9 \u2014 \u6807\u9898";
  info->SetTitle(title);
  info->SetAuthor(u"Ann \U0001F600 Author");
  info->SetSubject(u"Subject (with) \\ marks");
  info->SetKeywords(u"one, two");
  info->SetCreator(u"Creator");
  info->SetCreationDate(u"D:20240102030405");
  info->SetProducer(u"Prod \u00e9 \u6807");  // a literal in Windows-1252
  EXPECT_EQ(info->Title(), title);
  const fs::path out = Out("info.pdf");
  doc.SaveToFile(U(out), false, false);
  const std::string shown = Capture("pdfinfo " + Q(out));
  for (const char* line : {"Title:           \u00dcn\u00efc\u00f8d\u00e9 \u2014 \u6807\u9898\n",
                           "Author:          Ann \U0001F600 Author\n", "Subject:         Subject (with) \\ marks\n",
                           "Keywords:        one, two\n", "Creator:         Creator\n",
                           "Producer:        Prod \u00e9 \u6807\n"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  EXPECT_NE(Capture("pdfinfo -isodates " + Q(out)).find("CreationDate:    2024-01-02T03:04:05"), std::string::npos);

  TgtPDFDocument again;
  ASSERT_TRUE(again.LoadFromFile(U(out), u""));
  EXPECT_EQ(again.DocInfo()->Title(), title);
  EXPECT_EQ(again.DocInfo()->Author(), u"Ann \U0001F600 Author");
  EXPECT_EQ(again.DocInfo()->CreationDate(), u"2/1/2024 3:4:5");
}

// Text in the user's language, in plain and encrypted files: every text
// string the component writes reads back as typed in poppler and qpdf
// (PDFDocEncoding where it fits, else UTF-16), and in an encrypted file the
// signature's texts are encrypted with the rest, so readers decrypt them.
TEST_F(ComponentSettings, TextStringsReadBackInEveryLanguage) {
  const fs::path rc4 = Out("rc4.pdf");
  ASSERT_EQ(ExitCode("timeout 60 qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- " + Q(plain) + " " +
                     Q(rc4)),
            0);
  const struct {
    const char* name;
    fs::path source;
    std::string password;
  } files[] = {{"plain", plain, ""}, {"RC4-128", rc4, "u"}, {"AES-128", aes, "u"}};
  const char* const texts[] = {"\u20AC", "Gr\u00FC\u00DFe", "\u0416", "\u4E2D\u6587", "\U0001F600"};
  const fs::path pfx = signerpki::Pki::Get().dir / "s.p12";
  for (const auto& file : files) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(file.name) + " " + text);
      const std::u16string t = rtl::FromUtf8(text);
      const fs::path out = Out(std::string("text-") + file.name + ".pdf");
      {
        TgtPDFDocument doc;
        ASSERT_TRUE(doc.LoadFromFile(U(file.source), rtl::FromUtf8(file.password)));
        pdf::TgtPDFInfo* info = doc.DocInfo();
        ASSERT_NE(info, nullptr);
        info->SetTitle(u"T " + t);
        info->SetAuthor(u"A " + t);
        info->SetSubject(u"S " + t);
        info->SetKeywords(u"K " + t);
        info->SetCreator(u"C " + t);
        info->SetProducer(u"P " + t);
        info->SetCreationDate(u"D:20240102030405");
        pdf::TgtPDFOutline* root = doc.GetBookmarkRoot();
        ASSERT_NE(root, nullptr);
        pdf::TgtPDFDestination page2(2, pdf::dtFit);
        ASSERT_NE(root->AddChild(u"B " + t, page2, pdf::TgtBookmarkAttribute()), nullptr);
        doc.AddSignature(U(pfx), "pw", rtl::EncodeDate(2024, 1, 2), u"R " + t, u"L " + t, u"I " + t, 1, u"", true);
        doc.SaveToFile(U(out), false, false);
      }
      const std::string pw = file.password.empty() ? "" : " -upw " + Q(file.password);
      const std::string shown = Capture("pdfinfo -enc UTF-8 -isodates" + pw + " " + Q(out));
      for (const std::string key : {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"})
        EXPECT_NE(shown.find(key + ":" + std::string(16 - key.size(), ' ') + key[0] + " " + text + "\n"),
                  std::string::npos)
            << key << "\n"
            << shown;
      EXPECT_NE(shown.find("CreationDate:    2024-01-02T03:04:05"), std::string::npos) << shown;
      const std::string json =
          Capture("qpdf --json=1 --json-key=objects --password=" + Q(file.password) + " " + Q(out));
      for (const std::string entry : {"\"/Title\": \"B ", "\"/Title\": \"T ", "\"/Reason\": \"R ",
                                      "\"/Location\": \"L ", "\"/ContactInfo\": \"I "})
        EXPECT_NE(json.find(entry + text + "\""), std::string::npos) << entry;
      const std::string sig = Capture("pdfsig -nocert" + pw + " " + Q(out));
      EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
      EXPECT_EQ(ExitCode("timeout 60 qpdf --check --password=" + Q(file.password) + " " + Q(out)), 0);
    }
  }
}

TEST(ComponentPageModes, MapBothWays) {
  using pdf::TgtPDPageMode;
  const std::pair<TgtPDPageMode, TgtPageMode> read[] = {
      {TgtPDPageMode::pmNone, TgtPageMode::pmNone},
      {TgtPDPageMode::pmUseNone, TgtPageMode::pmNone},
      {TgtPDPageMode::pmUseThumbs, TgtPageMode::pmUseThumbs},
      {TgtPDPageMode::pmUseBookmarks, TgtPageMode::pmUseOutlines},
      {TgtPDPageMode::pmFullScreen, TgtPageMode::pmFullScreen},
      {TgtPDPageMode::pmOCVisible, TgtPageMode::pmUseOC},
      {TgtPDPageMode::pmAttachmentsVisible, TgtPageMode::pmUseAttachments},
  };
  for (const auto& [core, ours] : read) {
    EXPECT_EQ(pdf::PageModeFromCore(core), ours) << int(core);
    if (core != TgtPDPageMode::pmUseNone) EXPECT_EQ(pdf::PageModeToCore(ours), core) << int(core);
  }
  EXPECT_EQ(pdf::PageLayoutFromCore(pdf::lmTwoPageRight), pdf::plTwoPageRight);
  EXPECT_EQ(pdf::PageLayoutFromCore(static_cast<pdf::TgtPDLayoutMode>(7)), pdf::plNone);
}

TEST_F(ComponentSettings, LayoutModeAndViewerPreferencesSurviveSave) {
  TgtPDFDocument doc;
  EXPECT_EQ(doc.PageMode(), TgtPageMode::pmNone);
  EXPECT_EQ(doc.PageLayout(), pdf::plNone);
  ASSERT_TRUE(doc.LoadFromFile(U(plain), u""));
  doc.SetPageMode(TgtPageMode::pmUseOutlines);
  doc.SetPageLayout(pdf::plTwoColumnLeft);
  pdf::TgtPDFViewerPreferences* prefs = doc.ViewerPreferences();
  ASSERT_NE(prefs, nullptr);
  prefs->SetHideToolbar(true);
  prefs->SetHideMenubar(true);
  prefs->SetHideWindowUI(true);
  prefs->SetFitWindow(true);
  prefs->SetCenterWindow(true);
  prefs->SetDisplayDocTitle(true);
  EXPECT_TRUE(prefs->Clone()->CenterWindow());
  const fs::path out = Out("prefs.pdf");
  doc.SaveToFile(U(out), false, false);
  const std::string json = Capture("qpdf --json=1 --json-key=objects " + Q(out));
  for (const char* text : {"\"/PageMode\": \"/UseOutlines\"", "\"/PageLayout\": \"/TwoColumnLeft\"",
                           "\"/HideToolbar\": true", "\"/HideMenubar\": true", "\"/HideWindowUI\": true",
                           "\"/FitWindow\": true", "\"/CenterWindow\": true", "\"/DisplayDocTitle\": true"})
    EXPECT_NE(json.find(text), std::string::npos) << text;
  TgtPDFDocument again;
  ASSERT_TRUE(again.LoadFromFile(U(out), u""));
  EXPECT_EQ(again.PageMode(), TgtPageMode::pmUseOutlines);
  EXPECT_EQ(again.PageLayout(), pdf::plTwoColumnLeft);
  EXPECT_TRUE(again.ViewerPreferences()->HideWindowUI());
  EXPECT_TRUE(again.ViewerPreferences()->DisplayDocTitle());
}

// A one-page file whose catalog holds Packet as its /Metadata stream.
fs::path WithMetadata(const fs::path& dir, const std::string& name, const std::string& packet) {
  const std::string raw = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >> endobj\n"
                          "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                          "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                          "4 0 obj << /Type /Metadata /Subtype /XML /Length " +
                          std::to_string(packet.size()) + " >> stream\n" + packet +
                          "\nendstream endobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";
  testsupport::WriteFile(dir / ("raw-" + name), raw);
  const fs::path out = dir / name;
  testsupport::RunTool("timeout 60 qpdf " + Q(dir / ("raw-" + name)) + " " + Q(out) + " 2>/dev/null");
  return out;
}

TEST_F(ComponentSettings, MetadataPacketLoadsOnlyWhenWellFormed) {
  const std::string good =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description about=''>"
      "<t>\xC3\x9Cn\xC3\xAF \xE6\xA0\x87</t></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const fs::path secret = dir / "secret.txt";
  testsupport::WriteFile(secret, "SECRET-MARKER");
  const std::string hostile = "<!DOCTYPE r [<!ENTITY ext SYSTEM 'file://" + secret.string() +
                              "'><!ENTITY a 'aaaa'><!ENTITY b '&a;&a;'>]><r><e>&ext;</e><f>plain</f></r>";
  struct Case {
    std::string name, packet;
    bool loads;
  } cases[] = {{"good.pdf", good, true}, {"bad.pdf", "<x:xmpmeta><unclosed></x:xmpmeta>", false},
               {"hostile.pdf", hostile, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path f = WithMetadata(dir, c.name, c.packet);
    const std::string before = testsupport::ReadFile(f);
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(f), u""));
    EXPECT_EQ(rtl::WideToAnsi(doc.GetXMLMetaData()), c.packet);
    if (!c.loads) {
      try {
        doc.GetMetaDataXMLDocument();
        ADD_FAILURE() << "loaded";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(rtl::ToUtf8(e.Message()), "Unable to Load XML Document.");
      }
      continue;
    }
    std::unique_ptr<xml::XmlDocument> xmp = doc.GetMetaDataXMLDocument();
    const std::string text = rtl::ToUtf8(xmp->DocumentElement().Text());
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    EXPECT_NE(text.find(c.name == "good.pdf" ? "\xC3\x9Cn\xC3\xAF \xE6\xA0\x87" : "plain"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(f), before);
  }
  TgtPDFDocument none;
  ASSERT_TRUE(none.LoadFromFile(U(plain), u""));
  EXPECT_EQ(none.GetXMLMetaData(), u"");
  EXPECT_THROW(none.GetMetaDataXMLDocument(), rtl::Exception);
}

TEST(ComponentMailSettings, DefaultsAssignAndClone) {
  pdf::TgtEMailInfo mail;
  EXPECT_EQ(mail.Port(), 25);
  EXPECT_FALSE(mail.AuthenticationRequired());
  rtl::StringList to;
  to.Add(u"a@example.org");
  mail.SetRecipientList(to);
  mail.SetHost(u"smtp.example.org");
  mail.SetPort(587);
  mail.SetDate(45000.5);
  std::unique_ptr<pdf::TgtEMailInfo> copy = mail.Clone();
  EXPECT_EQ(copy->Host(), u"smtp.example.org");
  EXPECT_EQ(copy->Port(), 587);
  EXPECT_EQ(copy->Date(), 45000.5);
  ASSERT_EQ(copy->RecipientList().Count(), 1);
  to.Add(u"b@example.org");  // the copy holds its own list
  EXPECT_EQ(copy->RecipientList().Count(), 1);
  TgtPDFDocument doc;
  doc.SetEMailInfo(mail);
  EXPECT_EQ(doc.EMailInfo().Port(), 587);
  rtl::StringList other;
  EXPECT_THROW(mail.Assign(other), rtl::ConvertError);
}

}  // namespace
