// Encrypted documents: files qpdf encrypts at revisions 2, 3 and 4 open with
// their user and owner passwords and read as qpdf reads them; a full save
// keeps the protection; output settings encrypt a plain file at each level;
// the permissions /P grants; encryption the handler does not build.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/security/decrypt.h"
#include "pdf/filters/security/encrypt.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/classic_pdf.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

using classicpdf::BuildPdf;
using classicpdf::Stream;

// A page drawn by a plain and a Flate content stream, metadata, text in
// the information dictionary, strings in a direct sub-dictionary, in an
// array, an empty one, an indirect one, and a signature's /Contents.
std::string SourcePdf() {
  const std::string flated = rtl::DeflateBytes("0 0 1 rg 120 10 50 20 re f", 9);
  return BuildPdf(
      {"<< /Type /Catalog /Pages 2 0 R /Metadata 7 0 R /Extra 9 0 R >>",
       "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 100 ] /Resources << /Font << /F1 4 0 R >> >> "
       "/Contents [ 5 0 R 8 0 R ] >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       Stream("", "BT /F1 24 Tf 20 40 Td (Hello \\(secret\\)) Tj ET"),
       "<< /Producer (fixture) /Title (Locked \\(away\\)) /CreationDate (D:20240102030405) >>",
       Stream("/Type /Metadata /Subtype /XML", "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta/>"),
       Stream("/Filter /FlateDecode", flated),
       "<< /Sub << /T (inner) /Deeper [ << /U (not a key) >> ] >> /A [ (arr) <414243> ] /Empty () "
       "/Ind 10 0 R /Sig 11 0 R >>",
       "(indirect string)",
       "<< /Type /Sig /ByteRange [ 0 10 20 30 ] /Contents <00AABB> /Name (signer) >>"},
      "/Root 1 0 R /Info 6 0 R /ID [ <0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF> ]");
}

std::string Q(const std::string& s) { return "'" + s + "'"; }
std::string Q(const fs::path& p) { return Q(p.string()); }
std::string Out(const std::string& command) { return qpdfjudge::Capture(command + " 2>/dev/null"); }

bool HaveTools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 && testsupport::RunTool("jq --version") == 0;
}

struct Fixture {
  const char* name;
  const char* qpdfArgs;  // between --encrypt and --
  TgtPDFEncryptionLevel level;
  int revision;
};

// The files qpdf makes from the source: one has its "/Length 128 " blanked,
// which qpdf still reads (AESV2 has one key size); one keeps its metadata in
// clear; one packs its objects into object streams, listed by an
// (unencrypted) cross-reference stream.
const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"r2", "--allow-weak-crypto --encrypt U O 40", elRC4_40Bit, 2},
      {"r3", "--allow-weak-crypto --encrypt U O 128 --use-aes=n", elRC4_128Bit, 3},
      {"r4aes", "--encrypt U O 128 --use-aes=y", elAES_128Bit, 4},
      {"r4aes-nolength", "--encrypt U O 128 --use-aes=y", elAES_128Bit, 4},
      {"r4aes-clearmeta", "--encrypt U O 128 --use-aes=y --cleartext-metadata", elAES_128Bit, 4},
      {"r3-objstm", "--object-streams=generate --allow-weak-crypto --encrypt U O 128 --use-aes=n", elRC4_128Bit, 3},
  };
  return fixtures;
}

fs::path MakeFixture(const Fixture& f) {
  const fs::path dir = testsupport::TempDir();
  const fs::path plain = dir / "enc-source.pdf";
  if (!fs::exists(plain)) testsupport::WriteFile(plain, SourcePdf());
  const fs::path out = dir / (std::string("enc-") + f.name + ".pdf");
  if (fs::exists(out)) return out;
  const bool packed = std::string(f.qpdfArgs).find("--object-streams") != std::string::npos;
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf " + std::string(packed ? "" : "--object-streams=disable ") +
                                 f.qpdfArgs + " -- " +
                                 Q(plain) + " " + Q(out)),
            0);
  if (std::string(f.name) == "r4aes-nolength") {
    std::string bytes = testsupport::ReadFile(out);
    const size_t at = bytes.find("/Length 128 ");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) bytes.replace(at, 12, std::string(12, ' '));
    testsupport::WriteFile(out, bytes);
  }
  return out;
}

std::unique_ptr<TgtPDBaseDoc> Open(const fs::path& p, const std::string& password) {
  auto doc = std::make_unique<TgtPDBaseDoc>();
  doc->LoadDocument(rtl::FromUtf8(p.string()), password);
  doc->GetDocRoot();
  return doc;
}

std::vector<std::string> CompareWithQpdf(const fs::path& file, const std::string& password, bool values) {
  auto doc = Open(file, password);
  return qpdfjudge::CompareWithQpdf(*doc, file, password, values);
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(PdfEncryption, FilesOpenWithEitherPasswordAndReadAsQpdfReadsThem) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const fs::path file = MakeFixture(f);
    for (const std::string password : {"U", "O"}) {
      SCOPED_TRACE(password);
      auto doc = Open(file, password);
      EXPECT_TRUE(doc->IsEncrypted());
      EXPECT_EQ(doc->IsOwner(), password == "O");
      ASSERT_NE(doc->GetEncryptSettings(), nullptr);
      EXPECT_EQ(doc->GetEncryptSettings()->Level(), f.level);
      EXPECT_EQ(doc->GetEncryptSettings()->Revision(), f.revision);
      ASSERT_NE(doc->UserEncryptionSettings(), nullptr);
      EXPECT_TRUE(doc->UserEncryptionSettings()->Enabled());
      EXPECT_EQ(doc->UserEncryptionSettings()->Level(), f.level);
      EXPECT_EQ(doc->GetPassword(), password);
    }
    EXPECT_EQ(Join(CompareWithQpdf(file, "U", true)), "");
  }
}

TEST(PdfEncryption, AWrongPasswordLeavesNoUserSettings) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf";
  const fs::path file = MakeFixture(Fixtures()[1]);
  for (const std::string password : {"", "u", "UO", "O "}) {
    SCOPED_TRACE(password);
    TgtPDBaseDoc doc;
    try {
      doc.LoadDocument(rtl::FromUtf8(file.string()), password);
      ADD_FAILURE() << "opened";
    } catch (const ExInvalidPassword& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid password");
    }
    EXPECT_TRUE(doc.IsEncrypted());
    EXPECT_EQ(doc.UserEncryptionSettings(), nullptr);
    EXPECT_FALSE(doc.IsOwner());
    EXPECT_EQ(doc.GetPassword(), "");
  }
}

// A full save of an opened file keeps its protection as it is: qpdf opens
// it with either password, checks it clean and reads the same objects; it
// renders as the source does.
TEST(PdfEncryption, FullSaveOfAnOpenedFileStaysEncrypted) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  const bool render = testsupport::RunTool("timeout 20 pdftoppm -v") == 0;
  for (const Fixture& f : Fixtures()) {
    for (const std::string password : {"U", "O"}) {
      SCOPED_TRACE(std::string(f.name) + " " + password);
      const fs::path in = MakeFixture(f);
      const fs::path out = testsupport::TempDir() / (std::string("saved-") + f.name + "-" + password + ".pdf");
      {
        auto doc = Open(in, password);
        doc->SetSaveOptions("%PDF-1.6\r\n", false, true, false, false, false, false, false, false);
        doc->SaveDocument(rtl::FromUtf8(out.string()));
      }
      EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check --password=U " + Q(out)), 0);
      // The owner's save is judged just as thoroughly; the user's only by
      // these two.
      const std::string shown = Out("timeout 20 qpdf --show-encryption --password=U " + Q(out));
      EXPECT_NE(shown.find("R = " + std::to_string(f.level == elRC4_40Bit ? 2 : f.level == elRC4_128Bit ? 3 : 4)),
                std::string::npos)
          << shown;
      EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
      // The file's own Encrypt dictionary, /ID and key stay: the owner
      // password still opens the output after a user-password open, and a
      // clear-metadata file keeps its /EncryptMetadata false.
      EXPECT_NE(Out("timeout 20 qpdf --show-encryption --password=O " + Q(out)).find("Supplied password is owner"),
                std::string::npos);
      EXPECT_EQ(testsupport::ReadFile(out).find("EncryptMetadata") == std::string::npos,
                testsupport::ReadFile(in).find("EncryptMetadata") == std::string::npos);
      if (password == "U") continue;
      // Object by object against the source, by what qpdf reads in each.
      auto saved = Open(out, "U");
      const auto text = [](TgtPDBaseDoc& d) {
        auto* info = static_cast<TgtPDDictionary*>(d.GetDocInfo());
        return static_cast<const TgtPDString*>(info->LookUp("Title"))->GetString();
      };
      EXPECT_EQ(text(*saved), "Locked (away)");
      EXPECT_EQ(Join(CompareWithQpdf(out, "U", true)), "");
      if (render) {
        const auto page = [](const fs::path& p) {
          return Out("timeout 20 pdftoppm -upw U -r 36 -f 1 -l 1 " + Q(p));
        };
        const std::string before = page(in);
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(page(out), before);
      }
    }
  }
}

// An update keeps the file's encryption: its new objects are encrypted with
// the file's key and filters, its Encrypt dictionary and /ID stay. An update
// cannot encrypt a plain file.
TEST(PdfEncryption, UpdatesKeepTheFilesEncryption) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf";
  for (const Fixture& f : {Fixtures()[1], Fixtures()[4]}) {
    SCOPED_TRACE(f.name);
    const fs::path in = MakeFixture(f);
    const fs::path out = testsupport::TempDir() / (std::string("update-") + f.name + ".pdf");
    {
      auto doc = Open(in, "U");
      doc->SetSaveOptions("", true, false, false, false, false, false, false, false);
      doc->GetDocInfo()->SetKeyValue("Title", std::make_unique<TgtPDString>("Changed (again)", false));
      doc->SaveDocument(rtl::FromUtf8(out.string()));
    }
    const std::string key = "timeout 20 qpdf --show-encryption-key --show-encryption --password=U ";
    EXPECT_EQ(Out(key + Q(out)), Out(key + Q(in)));
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check --password=U " + Q(out)), 0);
    EXPECT_EQ(static_cast<const TgtPDString*>(Open(out, "U")->GetDocInfo()->LookUp("Title"))->GetString(),
              "Changed (again)");
    EXPECT_EQ(Join(CompareWithQpdf(out, "U", true)), "");
  }
  const fs::path plain = testsupport::TempDir() / "update-plain.pdf";
  testsupport::WriteFile(plain, SourcePdf());
  auto doc = Open(plain, "");
  auto settings = std::make_unique<TgtEncryptionSettings>();
  settings->SetEnabled(true);
  doc->SetUserEncryptionSettings(std::move(settings));
  doc->SetSaveOptions("", true, false, false, false, false, false, false, false);
  rtl::MemoryStream target;
  try {
    doc->SaveDocument(&target);
    ADD_FAILURE() << "saved";
  } catch (const EPDFProcessor& e) {
    EXPECT_EQ(std::string(e.what()), "An update cannot encrypt a file that is not encrypted");
  }
  EXPECT_EQ(target.Size(), 0);
}

// Output settings enabled on a plain file: the level's revision and /P as
// the handler computes them; /ID two equal upper-case hex strings; strings
// everywhere (a direct sub-dictionary's with its object's number, an empty
// one, an indirect one) read back by qpdf; the signature's /Contents stays
// in clear.
TEST(PdfEncryption, OutputSettingsEncryptAPlainFile) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  const fs::path in = testsupport::TempDir() / "plain-source.pdf";
  testsupport::WriteFile(in, SourcePdf());
  TgtUserPermissions perms;
  perms.Include(AllowPrint);
  perms.Include(AllowCopy);
  perms.Include(AllowHighResPrint);
  perms.Include(AllowFormFill);
  for (const TgtPDFEncryptionLevel level : {elRC4_40Bit, elRC4_128Bit, elAES_128Bit}) {
    SCOPED_TRACE(level);
    const fs::path out = testsupport::TempDir() / ("out-level" + std::to_string(level) + ".pdf");
    {
      auto doc = Open(in, "");
      EXPECT_FALSE(doc->IsEncrypted());
      auto settings = std::make_unique<TgtEncryptionSettings>();
      settings->SetEnabled(true);
      settings->SetLevel(level);
      settings->SetOwnerPassword("O");
      settings->SetUserPassword("U");
      settings->SetUserPermissions(perms);
      doc->SetUserEncryptionSettings(std::move(settings));
      doc->SetUserEncryptionSettings(nullptr);  // changes nothing
      doc->SetSaveOptions("%PDF-1.6\r\n", false, true, false, false, false, false, false, false);
      doc->SaveDocument(rtl::FromUtf8(out.string()));
    }
    const std::string shown = Out("timeout 20 qpdf --show-encryption --password=O " + Q(out));
    const int revision = level == elRC4_40Bit ? 2 : level == elRC4_128Bit ? 3 : 4;
    EXPECT_NE(shown.find("R = " + std::to_string(revision) + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("P = " + std::to_string(PermissionValueOf(level, perms)) + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check --password=U " + Q(out)), 0);
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_TRUE(std::regex_search(bytes, std::regex("/ID \\[ <([0-9A-F]{32})> <\\1> \\]"))) << "no plain /ID";
    EXPECT_EQ(bytes.find("(fixture)"), std::string::npos);  // the producer is encrypted
    EXPECT_NE(bytes.find("/Contents <00AABB>"), std::string::npos);
    // What qpdf decrypts: every string of the source, each in its place.
    const std::map<std::string, std::string> objects = qpdfjudge::QpdfObjects(out, true, "U");
    std::string all;
    for (const auto& [k, v] : objects) all += v + "\n";
    const auto hex = [](const std::string& s) {
      static const char* d = "0123456789abcdef";
      std::string o;
      for (unsigned char c : s) o += {d[c >> 4], d[c & 15]};
      return "\"b:" + o + "\"";
    };
    for (const std::string s : {"inner", "not a key", "arr", "ABC", "indirect string", "signer", "Locked (away)"})
      EXPECT_NE(all.find(hex(s)), std::string::npos) << s;
    EXPECT_NE(all.find("\"/Empty\":\"b:\""), std::string::npos);
    EXPECT_NE(all.find("\"/Contents\":\"b:00aabb\""), std::string::npos);
  }
}

// The key numbers of a string in a direct sub-dictionary are those of the
// object holding it (12 and 0 here), whatever the save numbered before it.
TEST(PdfEncryption, DirectSubDictionaryStringsUseTheirObjectsKey) {
  const fs::path in = testsupport::TempDir() / "twelve.pdf";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R /Extra 3 0 R >>",
                                     "<< /Type /Pages /Kids [ ] /Count 0 >>"};
  // Objects 3 to 11 each name the next: a full save numbers the objects in
  // the order it reaches them, so the holder of the sub-dictionary is 12.
  for (int n = 3; n <= 11; ++n) bodies.push_back("<< /Next " + std::to_string(n + 1) + " 0 R >>");
  bodies.push_back("<< /Sub << /T (twelve) >> >>");  // 12
  testsupport::WriteFile(in, BuildPdf(bodies, "/Root 1 0 R"));
  const fs::path out = testsupport::TempDir() / "twelve-out.pdf";
  std::string written;
  {
    auto doc = Open(in, "");
    auto settings = std::make_unique<TgtEncryptionSettings>();
    settings->SetEnabled(true);
    settings->SetLevel(elRC4_128Bit);
    settings->SetUserPassword("U");
    doc->SetUserEncryptionSettings(std::move(settings));
    doc->SetSaveOptions("%PDF-1.4\r\n", false, true, false, false, false, false, false, false);
    doc->SaveDocument(rtl::FromUtf8(out.string()));
    written = testsupport::ReadFile(out);
  }
  // Find the output number of the object with /Sub and decrypt by hand.
  const std::smatch m = [&] {
    std::smatch r;
    std::regex_search(written, r, std::regex("(\\d+) 0 obj\\r\\n<</Sub <</T <([0-9A-F]*)> >> >>"));
    return r;
  }();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].str(), "12");
  auto doc = Open(out, "U");
  TgtDecrypt decrypt(nullptr, {}, doc->GetEncryptSettings(), cryptRC4, 0, 0, 0);
  ASSERT_TRUE(decrypt.CheckPassword(nullptr, "U"));
  const std::vector<uint8_t> cipher = gtMethods::HexToBytes(m[2].str());
  std::string plain;
  decrypt.DecryptString(std::string(cipher.begin(), cipher.end()), plain, std::stoi(m[1].str()), 0);
  EXPECT_EQ(plain, "twelve");
  // And read through the document, under the object's number in the file.
  const auto* sub = static_cast<TgtPDDictionary*>(doc->GetObject(std::stoi(m[1].str())))->LookUp("Sub");
  ASSERT_TRUE(sub && sub->IsDict());
  EXPECT_EQ(static_cast<const TgtPDString*>(static_cast<const TgtPDDictionary*>(sub)->LookUp("T"))->GetString(),
            "twelve");
}

TEST(PdfEncryption, PermissionsFromP) {
  // An Encrypt dictionary with a chosen /P and level; opened with a wrong
  // password only the file's settings are read, which is all this needs.
  struct Case {
    const char* encrypt;
    std::vector<TgtUserPermissionsType> given;
    std::vector<TgtUserPermissionsType> expected;
  };
  const std::vector<TgtUserPermissionsType> all = {AllowCopy,     AllowModify,        AllowPrint,       AllowAnnotation,
                                                   AllowFormFill, AllowAccessibility, AllowDocAssembly, AllowHighResPrint};
  const std::vector<Case> cases = {
      {"/V 2 /R 3 /Length 128 /P -1", {}, all},
      {"/V 1 /R 2 /P -1", {}, {AllowCopy, AllowModify, AllowPrint, AllowAnnotation}},
      // AES (revision 4) grants the upper bits too.
      {"/V 4 /R 4 /P -1 /CF << /StdCF << /CFM /AESV2 >> >>", {}, all},
      // Nothing granted; what the caller brings is kept.
      {"/V 2 /R 3 /Length 128 /P -3904", {AllowPrint}, {AllowPrint}},
      // Print only (bit 3) and accessibility (bit 10).
      {"/V 2 /R 3 /Length 128 /P -3388", {}, {AllowPrint, AllowAccessibility}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encrypt);
    const fs::path p = testsupport::TempDir() / "perm.pdf";
    testsupport::WriteFile(
        p, BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ ] /Count 0 >>",
                     std::string("<< /Filter /Standard /O <00> /U <00> ") + c.encrypt + " >>"},
                    "/Root 1 0 R /Encrypt 3 0 R /ID [ <00> <00> ]"));
    TgtPDBaseDoc doc;
    EXPECT_THROW(doc.LoadDocument(rtl::FromUtf8(p.string()), "x"), ExInvalidPassword);
    TgtUserPermissions given, expected;
    for (auto m : c.given) given.Include(m);
    for (auto m : c.expected) expected.Include(m);
    EXPECT_EQ(doc.GetPermissions(given).Bits(), expected.Bits());
    EXPECT_EQ(doc.GetEncryptSettings()->UserPermissions().Bits(), expected.Bits());
  }
  // A file that is not encrypted gives the caller's set back.
  const fs::path plain = testsupport::TempDir() / "perm-plain.pdf";
  testsupport::WriteFile(plain, SourcePdf());
  TgtUserPermissions given;
  given.Include(AllowCopy);
  EXPECT_EQ(Open(plain, "")->GetPermissions(given).Bits(), given.Bits());
}

// Handlers and revisions that are not built say so, whatever the password;
// never "Invalid password".
TEST(PdfEncryption, UnsupportedEncryption) {
  const std::vector<std::string> dicts = {
      "<< /Filter /FooSecurity /V 2 /R 3 /O <00> /U <00> /P -4 >>",
      "<< /Filter /Standard /V 5 /R 6 /Length 256 /O <00> /U <00> /OE <00> /UE <00> /Perms <00> /P -4 >>",
      "<< /Filter /Standard /V 5 /R 5 /O <00> /U <00> /P -4 >>",
      "<< /Filter /Standard /V 4 /R 6 /O <00> /U <00> /P -4 >>",
      "<< /V 2 /R 3 /O <00> /U <00> /P -4 >>",
  };
  for (const std::string& d : dicts) {
    SCOPED_TRACE(d);
    const fs::path p = testsupport::TempDir() / "unsupported.pdf";
    testsupport::WriteFile(p, BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ ] /Count 0 >>", d},
                                       "/Root 1 0 R /Encrypt 3 0 R"));
    for (const std::string password : {"", "user"}) {
      TgtPDBaseDoc doc;
      try {
        doc.LoadDocument(rtl::FromUtf8(p.string()), password);
        ADD_FAILURE() << "opened";
      } catch (const ExUnsupportedEncryption& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported encryption");
      }
      EXPECT_EQ(doc.UserEncryptionSettings(), nullptr);
    }
  }
}

}  // namespace
