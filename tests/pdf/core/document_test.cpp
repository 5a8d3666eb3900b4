// The document object: opening (page count, header version, errors), the new
// document from the blank template, saving and copying with their refusals,
// permissions, document information, viewer preferences, layout and mode,
// and XMP metadata. qpdf, pdfinfo and pdftoppm judge the files written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/catalog.h"
#include "pdf/core/doc_info.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/xref.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/pdf_security.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path Write(const std::string& name, const std::string& bytes) {
  const fs::path p = testsupport::TempDir() / name;
  testsupport::WriteFile(p, bytes);
  return p;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The blank template's bytes, as NewDocument opens them.
std::string Blank() {
  TgtPDDocument doc;
  doc.NewDocument(TgtPDRect(0, 0, 612, 792));
  const fs::path p = testsupport::TempDir() / "blank-copy.pdf";
  doc.CopyToFile(U(p), false);
  return testsupport::ReadFile(p);
}

TgtPDSaveFlags Full() {
  TgtPDSaveFlags f;
  f.Full = true;
  return f;
}

int QpdfPages(const fs::path& p) {
  return std::atoi(qpdfjudge::Capture("timeout 20 qpdf --show-npages " + Q(p) + " 2>/dev/null").c_str());
}

bool QpdfChecks(const fs::path& p) { return testsupport::RunTool("timeout 20 qpdf --check " + Q(p)) == 0; }

std::string Tool(const std::string& command) { return qpdfjudge::Capture(command + " 2>/dev/null"); }

// Saved in full and opened again.
std::unique_ptr<TgtPDDocument> SaveAndReopen(TgtPDDocument& doc, const std::string& name) {
  const fs::path out = testsupport::TempDir() / name;
  doc.SaveDocument(U(out), Full());
  auto again = std::make_unique<TgtPDDocument>();
  again->LoadDocument(U(out));
  return again;
}

TEST(PdDocument, NewDocumentIsTheBlankTemplateWithItsMediaBox) {
  TgtPDDocument doc;
  EXPECT_EQ(doc.Version(), v10);
  doc.NewDocument(TgtPDRect(0, 0, 612, 792));
  EXPECT_FALSE(doc.BaseDoc()->GetReader()->GetXRef()->Rebuilt());
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.Version(), v14);
  const fs::path out = testsupport::TempDir() / "new.pdf";
  doc.SaveDocument(U(out), Full());
  EXPECT_TRUE(QpdfChecks(out));
  const std::string info = Tool("timeout 20 pdfinfo " + Q(out));
  EXPECT_NE(info.find("Page size:       612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  const testsupport::PageRaster page = testsupport::RenderPage(out, 1, testsupport::Renderer::Pdftoppm);
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(page.rgb.find_first_not_of('\xFF'), std::string::npos) << "the page is not all white";
}

// The fixtures qpdf makes from the blank document: the page count is qpdf's.
TEST(PdDocument, PageCountOfTheReaderFixturesIsQpdfs) {
  const fs::path blank = Write("pc-blank.pdf", Blank());
  const auto qpdf = [&](const std::string& name, const std::string& options) {
    const fs::path out = testsupport::TempDir() / name;
    testsupport::RunTool("timeout 20 qpdf " + options + " " + Q(blank) + " " + Q(out));
    return out;
  };
  const fs::path three = testsupport::TempDir() / "pc-three.pdf";
  testsupport::RunTool("timeout 20 qpdf --empty --pages " + Q(blank) + " " + Q(blank) + " " + Q(blank) + " -- " +
                       Q(three));
  std::string updated = Blank();
  updated += "\r\n2 0 obj\n<< /Producer (updated) >>\nendobj\n";
  const size_t xref = updated.size();
  char row[32];
  std::snprintf(row, sizeof row, "%010zu 00000 n \n", Blank().size() + 2);
  updated += std::string("xref\n0 1\n0000000000 65535 f \n2 1\n") + row +
             "trailer\n<< /Size 6 /Root 1 0 R /Info 2 0 R /Prev 397 >>\nstartxref\n" + std::to_string(xref) +
             "\n%%EOF\n";
  for (const fs::path& f : {blank, qpdf("pc-objstm.pdf", "--object-streams=generate"), qpdf("pc-qdf.pdf", "--qdf"),
                            qpdf("pc-linear.pdf", "--linearize"), three, Write("pc-updated.pdf", updated),
                            Write("pc-shifted.pdf", Replace(Blank(), "1 0 obj", "\n\n1 0 obj"))}) {
    SCOPED_TRACE(f.filename().string());
    TgtPDDocument doc;
    doc.LoadDocument(U(f));
    if (f == blank) {
      // Opening fetches the catalog and the information dictionary, not the
      // page tree.
      EXPECT_EQ(doc.BaseDoc()->FindLoaded(3), nullptr);
      EXPECT_EQ(doc.BaseDoc()->FindLoaded(4), nullptr);
      EXPECT_NE(doc.BaseDoc()->FindLoaded(1), nullptr);
    }
    EXPECT_EQ(doc.PageCount(), QpdfPages(f));
  }
}

TEST(PdDocument, HeaderVersion) {
  // A complete save states the document's version, or the source's where
  // that is higher (2.0 has no TgtPDVersion of its own).
  struct Case {
    std::string header;
    TgtPDVersion expected;
    std::string saved;
  } cases[] = {
      {"%PDF-1.6", v16, "%PDF-1.6\r\n"},
      {"%PDF-1.0", v10, "%PDF-1.0\r\n"},
      {"%PDF-1.7", v17, "%PDF-1.7\r\n"},
      {"%PDF-1.9", v12, "%PDF-1.9\r\n"},  // the version stays, the header keeps 1.9
      {"%PDX-1.6", v12, "%PDF-1.2\r\n"},  // no header at all
      {"%PDF-2.0", v12, "%PDF-2.0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    TgtPDDocument doc;
    doc.SetVersion(v12);
    const fs::path f = Write("version.pdf", Replace(Blank(), "%PDF-1.4", c.header));
    doc.LoadDocument(U(f));
    EXPECT_EQ(doc.Version(), c.expected);
    const fs::path out = testsupport::TempDir() / "version-saved.pdf";
    doc.SaveDocument(U(out), Full());
    EXPECT_EQ(testsupport::ReadFile(out).substr(0, 10), c.saved);
    if (c.header == "%PDF-1.6" || c.header == "%PDF-2.0") EXPECT_TRUE(QpdfChecks(out));
  }
}

// Only Full and Incremental choose a header or a copy of the source; the
// other flags alone write the objects first.
TEST(PdDocument, OtherSaveFlagsWriteNoHeader) {
  const fs::path src = Write("flags-src.pdf", Blank());
  const std::vector<bool TgtPDSaveFlags::*> flags = {&TgtPDSaveFlags::Linearize, &TgtPDSaveFlags::Copy,
                                                      &TgtPDSaveFlags::OptimizeFonts,
                                                      &TgtPDSaveFlags::CompressStructureOnly};
  for (auto flag : flags) {
    TgtPDDocument doc;
    doc.LoadDocument(U(src));
    TgtPDSaveFlags f;
    f.*flag = true;
    const fs::path out = testsupport::TempDir() / "flags.pdf";
    doc.SaveDocument(U(out), f);
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_EQ(bytes.find("%PDF"), std::string::npos);
    EXPECT_EQ(bytes.find(" 0 obj"), 1u) << bytes.substr(0, 40);
  }
}

TEST(PdDocument, OpenErrors) {
  TgtPDDocument doc;
  const auto message = [&](const fs::path& f) {
    try {
      doc.LoadDocument(U(f));
    } catch (const EPDFProcessor& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(testsupport::TempDir() / "absent.pdf"), "File Not Found");
  EXPECT_EQ(message(Write("no-root.pdf", Replace(Blank(), "/Root 1 0 R", "/Root 9 0 R"))), "Catalog not found");
  EXPECT_EQ(message(Write("no-pages.pdf", Replace(Blank(), "/Pages 3 0 R", "/Pagez 3 0 R"))),
            "No Page Entry in Catalog");
  EXPECT_EQ(doc.Catalog(), nullptr);
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_EQ(doc.DocInfo(), nullptr);
}

// qpdf encrypts the blank document; the document asks for the password.
TEST(PdDocument, WrongPasswordAsksForThePassword) {
  const fs::path blank = Write("enc-src.pdf", Blank());
  const fs::path enc = testsupport::TempDir() / "enc.pdf";
  ASSERT_EQ(testsupport::RunTool("timeout 20 qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- " + Q(blank) +
                                 " " + Q(enc)),
            0);
  TgtPDDocument doc;
  doc.LoadDocument(U(blank));
  doc.SetPassword("wrong");
  try {
    doc.LoadDocument(U(enc));
    ADD_FAILURE() << "opened";
  } catch (const PDModelException::ExPasswordRequired& e) {
    EXPECT_STREQ(e.what(), "Encrypted PDF: Password required for loading");
  }
  EXPECT_FALSE(doc.IsEncrypted());  // the previous open's
  EXPECT_EQ(doc.Catalog(), nullptr);
}

TEST(PdDocument, CopyAndSaveTargets) {
  const std::string blank = Blank();
  const fs::path src = Write("copy-src.pdf", Replace(blank, "/Type /Catalog", "/Type /Catalog /Perms << >>"));
  const std::string source = testsupport::ReadFile(src);
  TgtPDDocument doc;
  doc.LoadDocument(U(src));

  const fs::path copy = testsupport::TempDir() / "copy.pdf";
  doc.CopyToFile(U(copy), false);
  EXPECT_EQ(testsupport::ReadFile(copy), source);

  // Onto the file being read: refused, the file untouched.
  const auto refused = [&](auto&& save) {
    try {
      save();
    } catch (const PDModelException::ExFileCreateError& e) {
      return std::string(e.what());
    }
    return std::string("saved");
  };
  const std::string busy = "Error occured when creating the File" + std::string(std::strerror(EBUSY));
  EXPECT_EQ(refused([&] { doc.CopyToFile(U(src), false); }), busy);
  EXPECT_EQ(refused([&] { doc.SaveDocument(U(src), Full()); }), busy);
  EXPECT_EQ(refused([&] { doc.CopyToFile(U(src), true); }), busy);
  EXPECT_EQ(testsupport::ReadFile(src), source);

  EXPECT_EQ(refused([&] { doc.SaveDocument(U(testsupport::TempDir() / "missing" / "x.pdf"), Full()); }),
            "Error occured when creating the File" + std::string(std::strerror(ENOENT)));
  try {
    doc.SaveDocument(u"", Full());
    ADD_FAILURE() << "saved";
  } catch (const ExInvalidFileName& e) {
    EXPECT_STREQ(e.what(), "Invalid file name");
  }
  EXPECT_THROW(doc.CopyToFile(u"", false), ExInvalidFileName);

  // Saving changes: a full save, without /Perms.
  const fs::path full = testsupport::TempDir() / "copy-full.pdf";
  doc.CopyToFile(U(full), true);
  const std::string saved = testsupport::ReadFile(full);
  EXPECT_EQ(saved.substr(0, 10), "%PDF-1.4\r\n");
  EXPECT_NE(saved, source);
  EXPECT_EQ(saved.find("/Perms"), std::string::npos);
  EXPECT_TRUE(QpdfChecks(full));

  // A document never opened writes nothing.
  TgtPDDocument empty;
  const fs::path none = testsupport::TempDir() / "never.pdf";
  empty.SaveDocument(U(none), Full());
  EXPECT_FALSE(fs::exists(none));
}

TEST(PdDocument, PermissionsAndAuthorize) {
  TgtPDPermissions p;
  p.PrintToDigitalCopy = true;
  EXPECT_EQ(TgtPDDocument::PermissionsToFlags(p), TgtUserPermissions({AllowAccessibility}));
  p = {};
  p.Print = p.PrintHighQuality = p.ModifyContents = p.CopyText = p.ModifyTextAnnots = p.FillForms = p.AssmbleDoc =
      true;
  EXPECT_EQ(TgtPDDocument::PermissionsToFlags(p).Bits(), 0xDF);  // all but accessibility

  // Enable false only stores the password: the save writes no /Encrypt.
  const fs::path src = Write("auth-src.pdf", Blank());
  TgtPDDocument doc;
  doc.LoadDocument(U(src));
  EXPECT_FALSE(doc.IsEncrypted());
  p.Enable = false;
  p.Level = elRC4_40Bit;
  doc.Authorize(p, "secret");
  EXPECT_EQ(doc.Password(), "secret");
  EXPECT_EQ(doc.UserEncryptionSettings(), nullptr);
  EXPECT_EQ(doc.Permission().Level, elAES_128Bit);
  const fs::path out = testsupport::TempDir() / "auth-plain.pdf";
  doc.SaveDocument(U(out), Full());
  EXPECT_EQ(testsupport::ReadFile(out).find("/Encrypt"), std::string::npos);
  EXPECT_TRUE(QpdfChecks(out));

  // Enable: the wished settings; Permission keeps the file's except Level.
  p.Enable = true;
  p.OwnerPassword = "o";
  p.UserPassword = "u";
  doc.Authorize(p, "");
  ASSERT_NE(doc.UserEncryptionSettings(), nullptr);
  EXPECT_TRUE(doc.UserEncryptionSettings()->Enabled());
  EXPECT_EQ(doc.UserEncryptionSettings()->Level(), elRC4_40Bit);
  EXPECT_EQ(doc.UserEncryptionSettings()->OwnerPassword(), "o");
  EXPECT_EQ(doc.UserEncryptionSettings()->UserPermissions().Bits(), 0xDF);
  EXPECT_EQ(doc.Permission().Level, elRC4_40Bit);
  EXPECT_FALSE(doc.Permission().Print);
  EXPECT_TRUE(doc.Permission().OwnerPassword.empty());
}

TEST(PdDocument, DocumentInformation) {
  const fs::path src = Write("info.pdf", Replace(Blank(), "/Producer (" + std::string(50, ' ') + ")",
                                                 "/Title <FEFF00480069> /CreationDate (D:2021) /ModDate "
                                                 "(D:20210315083005+05'30') /Author (Ann)"));
  TgtPDDocument doc;
  doc.LoadDocument(U(src));
  TgtPDDocInfo* info = doc.DocInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Title(), u"Hi");
  EXPECT_EQ(info->Author(), u"Ann");
  EXPECT_EQ(info->CreateDate(), u"1/1/2021 12:0:0");
  EXPECT_EQ(info->ModeDate(), u"15/3/2021 8:30:5");
  EXPECT_EQ(info->Subject(), u"");

  std::u16string value = u"unchanged";
  info->GetInfo(u"title", value);
  EXPECT_EQ(value, u"unchanged");
  info->SetDocInfo(u"title", u"FEFF0058");
  EXPECT_EQ(info->Title(), u"Hi");
  info->GetInfo(u"Author", value);
  EXPECT_EQ(value, u"Ann");

  const std::string hex = gtMethods::TextToUTF16BEHex(u"Ola");
  info->SetTitle(rtl::FromUtf8(hex));
  EXPECT_EQ(info->Title(), u"Ola");
  const TgtPDBaseObject* stored = doc.BaseDoc()->GetDocInfo()->LookUp("Title");
  ASSERT_TRUE(stored && stored->IsString());
  EXPECT_TRUE(static_cast<const TgtPDString*>(stored)->IsHexString());
  EXPECT_EQ(static_cast<const TgtPDString*>(stored)->GetString(), "4F6C61");
  info->SetDocInfo(u"CreationDate", u"D:20240102030405");
  EXPECT_EQ(info->CreateDate(), u"D:20240102030405");  // as written, until reopened

  const fs::path out = testsupport::TempDir() / "info-saved.pdf";
  doc.SaveDocument(U(out), Full());
  const std::string pdfinfo = Tool("timeout 20 pdfinfo " + Q(out));
  EXPECT_NE(pdfinfo.find("Title:           Ola\n"), std::string::npos) << pdfinfo;
  TgtPDDocument again;
  again.LoadDocument(U(out));
  EXPECT_EQ(again.DocInfo()->CreateDate(), u"2/1/2024 3:4:5");
  EXPECT_EQ(again.DocInfo()->Title(), u"Ola");
}

TEST(PdDocument, ViewerPreferencesLayoutAndMode) {
  const fs::path src = Write("prefs.pdf", Replace(Blank(), "/Type /Catalog",
                                                  "/Type /Catalog /PageLayout /Sideways /ViewerPreferences "
                                                  "<< /HideToolbar true /CenterWindow 1 >>"));
  TgtPDDocument doc;
  doc.LoadDocument(U(src));
  TgtPDViewerPref* prefs = doc.ViewerPreference();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(prefs->CenterWindow());  // an integer is no boolean
  EXPECT_TRUE(prefs->HideToolBar());
  EXPECT_FALSE(prefs->FitWindow());
  prefs->SetFitWindow(true);
  EXPECT_TRUE(prefs->FitWindow());
  prefs->SetCenterWindow(true);
  prefs->SetHideToolBar(false);
  prefs->SetDisplayDocTitle(true);

  EXPECT_EQ(doc.GetLayoutMode(), lmNone);  // unknown, looked up again
  static_cast<TgtPDDictionary*>(doc.Catalog()->BaseObject())
      ->SetKeyValue("PageLayout", std::make_unique<TgtPDName>("TwoPageLeft"));
  EXPECT_EQ(doc.GetLayoutMode(), lmTwoPageLeft);
  doc.SetLayoutMode(lmOneColumn);
  doc.SetPageMode(pmUseThumbs);

  auto again = SaveAndReopen(doc, "prefs-saved.pdf");
  EXPECT_EQ(again->GetLayoutMode(), lmOneColumn);
  EXPECT_EQ(again->GetPageMode(), pmUseThumbs);
  TgtPDViewerPref* read = again->ViewerPreference();
  EXPECT_TRUE(read->FitWindow());
  EXPECT_TRUE(read->CenterWindow());
  EXPECT_FALSE(read->HideToolBar());
  EXPECT_TRUE(read->DisplayDocTitle());
  EXPECT_FALSE(read->HideMenuBar());
  EXPECT_FALSE(read->HideWindowUI());
  const fs::path out = testsupport::TempDir() / "prefs-saved.pdf";
  EXPECT_TRUE(QpdfChecks(out));

  // Reading the preferences of a catalog without any adds an empty
  // dictionary, which a save keeps.
  TgtPDDocument plain;
  plain.NewDocument(TgtPDRect(0, 0, 100, 100));
  EXPECT_FALSE(plain.ViewerPreference()->HideMenuBar());
  auto saved = SaveAndReopen(plain, "prefs-empty.pdf");
  const TgtPDBaseObject* empty = static_cast<TgtPDDictionary*>(saved->Catalog()->BaseObject())->LookUp("ViewerPreferences");
  ASSERT_TRUE(empty && empty->IsDict());
  EXPECT_EQ(static_cast<const TgtPDDictionary*>(empty)->GetLength(), 0);
}

TEST(PdDocument, CatalogRemovesXfaAndPerms) {
  const fs::path src = Write("xfa.pdf", Replace(Blank(), "/Type /Catalog",
                                                "/Type /Catalog /AcroForm << /Fields [ ] /XFA [ (template) 5 0 R ] "
                                                "/NeedAppearances true >> /Perms << /DocMDP 5 0 R >>"));
  TgtPDDocument doc;
  doc.LoadDocument(U(src));
  TgtPDCatalog* catalog = doc.Catalog();
  catalog->RemoveXFA();
  const auto* root = static_cast<TgtPDDictionary*>(catalog->BaseObject());
  const auto* form = static_cast<const TgtPDDictionary*>(root->LookUp("AcroForm"));
  EXPECT_EQ(form->LookUp("XFA"), nullptr);
  EXPECT_NE(form->LookUp("NeedAppearances"), nullptr);
  EXPECT_EQ(catalog->PDXFADoc(), nullptr);
  EXPECT_EQ(doc.GetFormFieldByRef(doc.GetPageBaseObject(1)), nullptr);
  const fs::path out = testsupport::TempDir() / "xfa-saved.pdf";
  doc.SaveDocument(U(out), Full());  // /Perms goes first
  EXPECT_EQ(testsupport::ReadFile(out).find("/Perms"), std::string::npos);
  EXPECT_TRUE(QpdfChecks(out));
}

TEST(PdDocument, XmpMetadataRoundTrip) {
  TgtPDDocument doc;
  doc.NewDocument(TgtPDRect(0, 0, 200, 200));
  EXPECT_EQ(doc.GetXMPMetadata(), "");
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  doc.SetXMPMetadata(packet);
  EXPECT_EQ(doc.GetXMPMetadata(), packet);
  auto again = SaveAndReopen(doc, "xmp.pdf");
  EXPECT_EQ(again->GetXMPMetadata(), packet);
  const fs::path out = testsupport::TempDir() / "xmp.pdf";
  EXPECT_TRUE(QpdfChecks(out));
  // Unfiltered: the packet's bytes stand in the file as they are.
  const std::string bytes = testsupport::ReadFile(out);
  EXPECT_NE(bytes.find(packet), std::string::npos);
  const std::string json = Tool("timeout 20 qpdf --json=2 --json-key=qpdf " + Q(out));
  const size_t at = json.find("\"/Metadata\": \"");
  ASSERT_NE(at, std::string::npos);
  const int num = std::atoi(json.c_str() + at + 14);
  const std::string dict = Tool("timeout 20 qpdf --show-object=" + std::to_string(num) + " " + Q(out));
  EXPECT_NE(dict.find("/Subtype /XML"), std::string::npos) << dict;
  EXPECT_NE(dict.find("/Type /Metadata"), std::string::npos) << dict;
  EXPECT_EQ(dict.find("/Filter"), std::string::npos) << dict;
}

// A second open through the same document object: nothing of the first
// file's views is used again.
TEST(PdDocument, ViewsDroppedOnEveryOpen) {
  const fs::path a = Write("views-a.pdf", Replace(Blank(), "/Producer (" + std::string(50, ' ') + ")",
                                                  "/Title (First)"));
  const fs::path b = Write("views-b.pdf", Replace(Blank(), "/Producer (" + std::string(50, ' ') + ")",
                                                  "/Title (Second)"));
  TgtPDDocument doc;
  doc.LoadDocument(U(a));
  EXPECT_EQ(doc.DocInfo()->Title(), u"First");
  doc.ViewerPreference()->SetFitWindow(true);
  doc.LoadDocument(U(b));
  EXPECT_EQ(doc.DocInfo()->Title(), u"Second");
  EXPECT_FALSE(doc.ViewerPreference()->FitWindow());
  doc.NewDocument(TgtPDRect(0, 0, 10, 10));
  EXPECT_EQ(doc.DocInfo()->Title(), u"");
  doc.CloseDocument();
  EXPECT_EQ(doc.DocInfo(), nullptr);
  EXPECT_EQ(doc.ViewerPreference(), nullptr);
  EXPECT_EQ(doc.PageCount(), 0);
}

// Page delegations reach the page tree; a saved edit is read back.
TEST(PdDocument, PagesThroughTheDocument) {
  TgtPDDocument doc;
  doc.NewDocument(TgtPDRect(0, 0, 612, 792));
  ASSERT_NE(doc.CreatePage(2, TgtPDRect(0, 0, 300, 400)), nullptr);
  ASSERT_NE(doc.CreatePage(3, TgtPDRect(0, 0, 500, 500)), nullptr);
  EXPECT_EQ(doc.PageCount(), 3);
  doc.MovePage(0, 3);  // the 500 x 500 page first
  doc.DeletePage(3);   // the 300 x 400 page goes
  EXPECT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.GetPage(1)->GetPageWidth(), 500);
  EXPECT_EQ(doc.GetPageByIndRef(doc.GetPageBaseObject(2)), doc.GetPage(2));
  doc.RequestPages(1, 2);
  auto again = SaveAndReopen(doc, "pages.pdf");
  EXPECT_EQ(again->PageCount(), 2);
  EXPECT_EQ(again->GetPage(1)->GetPageWidth(), 500);
  EXPECT_EQ(again->GetPage(2)->GetPageWidth(), 612);
  doc.DeletePages(1, 2);
  EXPECT_EQ(doc.PageCount(), 0);
}

// qpdf's encrypted copies of the blank document: permissions as the file's
// /P grants them, AES-256 refused as unsupported, and the wished encryption
// written by a save.
TEST(PdDocument, EncryptedFiles) {
  const fs::path blank = Write("perm-src.pdf", Blank());
  const auto encrypt = [&](const std::string& name, const std::string& options) {
    const fs::path out = testsupport::TempDir() / name;
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --allow-weak-crypto --encrypt u o " + options + " -- " +
                                   Q(blank) + " " + Q(out)),
              0)
        << options;
    return out;
  };
  // Accessibility alone (bit 10) at RC4 128.
  const fs::path access = encrypt("perm-access.pdf",
                                  "128 --use-aes=n --print=none --modify=none --extract=n --annotate=n --form=n "
                                  "--assemble=n --accessibility=y");
  TgtPDDocument doc;
  doc.SetPassword("u");
  doc.LoadDocument(U(access));
  EXPECT_TRUE(doc.IsEncrypted());
  EXPECT_FALSE(doc.IsOwner());
  EXPECT_EQ(doc.PageCount(), 1);
  TgtPDPermissions p = doc.Permission();
  EXPECT_TRUE(p.PrintToDigitalCopy);
  EXPECT_FALSE(p.Print || p.PrintHighQuality || p.ModifyContents || p.CopyText || p.ModifyTextAnnots ||
               p.FillForms || p.AssmbleDoc);
  EXPECT_EQ(p.Level, elRC4_128Bit);
  EXPECT_TRUE(p.UserPassword.empty() && p.OwnerPassword.empty());
  EXPECT_FALSE(p.Enable);

  // Everything but printing and copying, at RC4 40: only the low four bits
  // count.
  const fs::path weak = encrypt("perm-40.pdf", "40 --print=n --extract=n");
  TgtPDDocument doc40;
  doc40.SetPassword("o");
  doc40.LoadDocument(U(weak));
  EXPECT_TRUE(doc40.IsOwner());
  p = doc40.Permission();
  EXPECT_FALSE(p.Print);
  EXPECT_FALSE(p.CopyText);
  EXPECT_TRUE(p.ModifyContents);
  EXPECT_TRUE(p.ModifyTextAnnots);
  EXPECT_FALSE(p.PrintToDigitalCopy);
  EXPECT_EQ(p.Level, elRC4_40Bit);

  // AES-256: the unsupported-encryption message, unchanged, whatever the
  // password.
  const fs::path aes256 = encrypt("perm-256.pdf", "256");
  for (const char* password : {"", "u", "wrong"}) {
    TgtPDDocument d;
    d.SetPassword(password);
    try {
      d.LoadDocument(U(aes256));
      ADD_FAILURE() << "opened";
    } catch (const ExUnsupportedEncryption& e) {
      EXPECT_STREQ(e.what(), "Unsupported encryption");
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }

  // Authorize with Enable on an unencrypted file: qpdf opens the save only
  // with a password, and /P holds the wished permissions.
  TgtPDDocument plain;
  plain.LoadDocument(U(blank));
  TgtPDPermissions wish;
  wish.Enable = true;
  wish.Level = elRC4_128Bit;
  wish.OwnerPassword = "owner";
  wish.UserPassword = "user";
  wish.Print = wish.CopyText = wish.PrintToDigitalCopy = true;
  plain.Authorize(wish, "");
  const fs::path out = testsupport::TempDir() / "authorized.pdf";
  plain.SaveDocument(U(out), Full());
  EXPECT_NE(testsupport::RunTool("timeout 20 qpdf --show-npages " + Q(out)), 0);
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check --password=user " + Q(out)), 0);
  const std::string shown = Tool("timeout 20 qpdf --show-encryption --password=owner " + Q(out));
  const int32_t expectedP =
      rtl::pdfsec::PermissionValue(3, TgtUserPermissions({AllowPrint, AllowCopy, AllowAccessibility}));
  EXPECT_NE(shown.find("R = 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("P = " + std::to_string(expectedP) + "\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("extract for accessibility: allowed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("modify document assembly: not allowed"), std::string::npos) << shown;
}

}  // namespace
