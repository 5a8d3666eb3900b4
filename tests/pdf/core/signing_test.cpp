// Signed saves: the placeholder filled with the signature dictionary and the
// byte ranges around /Contents signed, in a complete file and in updates
// (classic and cross-reference-stream sources); the refusals, each leaving
// the complete file with its placeholder. pdfsig, openssl cms and qpdf judge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <string>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/xref.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/signing.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace signtest;

const std::string kPassword = "pfx (secret)";
const std::string kPlaceholderRoom = "/Dodidevi /" + std::string(15500, ' ') + " >>";

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

fs::path Temp(const std::string& name) { return testsupport::TempDir() / name; }

// The blank template, as the document object writes it.
const fs::path& Blank() {
  static const fs::path p = [] {
    TgtPDDocument doc;
    doc.NewDocument(TgtPDRect(0, 0, 612, 792));
    const fs::path out = Temp("blank.pdf");
    doc.CopyToFile(U(out), false);
    return out;
  }();
  return p;
}

const fs::path& Pfx() {
  static const fs::path p = MakePfx("signer.pfx", kPassword);
  return p;
}

bool QpdfChecks(const fs::path& p) { return testsupport::RunTool("timeout 30 qpdf --check '" + p.string() + "'") == 0; }

struct Request {
  std::string subfilter = "adbe.pkcs7.detached";
  std::string reason, location, contact, author;
  double dateTime = 0;
  fs::path pfx;
  std::string password = kPassword;
  bool store = false;
  std::u16string storeName, certName;
  Placement where;
  int spareNumbers = 0;  // numbers taken before the placeholder's
};

// Opens Source, adds a placeholder and signs it into Out; already-signed
// sources are updated. The placeholder's numbers before and after the save
// in *Numbers.
void Sign(const fs::path& source, const fs::path& out, const Request& r, bool alreadySigned = false,
          std::pair<int32_t, int32_t>* numbers = nullptr) {
  TgtPDBaseDoc doc;
  doc.LoadDocument(U(source), "");
  TgtPDXRef* xref = doc.GetReader()->GetXRef();
  xref->SetLastObjectNumber(xref->GetLastObjectNumber() + r.spareNumbers);
  const int32_t number = AddPlaceholder(doc, "Signature" + std::to_string(alreadySigned ? 2 : 1), r.where);
  TgtSignature& s = doc.GetSignature();
  s.Filter = "Adobe.PPKLite";
  s.Subfilter = r.subfilter;
  s.Reason = r.reason;
  s.Location = r.location;
  s.ContactInfo = r.contact;
  s.Author = r.author;
  s.DateTime = r.dateTime;
  s.PFXFileName = (r.pfx.empty() ? Pfx() : r.pfx).string();
  s.PFXPassword = r.password;
  if (r.store) {
    s.CertificateMode = gtcmCertStore;
    s.CertificateStorageName = r.storeName;
    s.CertificateName = r.certName;
  }
  doc.SetSignDoc(true);
  doc.SetIsSigned(alreadySigned);
  doc.SaveDocument(U(out));
  if (numbers) *numbers = {number, doc.FindLoaded(number)->GetObjNumber()};
}

// A store folder holding the signer's PFX with its password beside it.
std::u16string SignerStore() {
  static const bool made = [] {
    const fs::path data = Temp("xdg-data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path dir = data / "quirelle" / "certstores" / "SIGNING";
    fs::create_directories(dir);
    fs::copy_file(Pfx(), dir / "signer.pfx", fs::copy_options::overwrite_existing);
    testsupport::WriteFile(dir / "signer.pfx.password", kPassword);
    return true;
  }();
  (void)made;
  return u"Signing";
}

// Complete files signed both ways, from a PFX and from a certificate store,
// and a placeholder that only the page lists (found by its number, which
// the full save changed).
TEST(SignedSave, SignsACompleteFile) {
  const struct {
    const char* name;
    Request request;
    bool detached;
  } cases[] = {
      {"detached", {}, true},
      {"sha1 asked, detached signed", {.subfilter = "adbe.pkcs7.sha1"}, true},
      {"store", {.store = true, .storeName = SignerStore(), .certName = u"Quirelle Test Signer [3412]"}, true},
      {"annots-only", {.where = {.inFields = false}, .spareNumbers = 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = Temp(std::string("signed-") + c.name + ".pdf");
    std::pair<int32_t, int32_t> numbers;
    Sign(Blank(), out, c.request, false, &numbers);
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_TRUE(bytes.starts_with("%PDF-1.5%\xE2\xE3\xCF\xD3\r\n"));
    EXPECT_TRUE(QpdfChecks(out));
    const Signed s = LastSignature(bytes);
    ASSERT_TRUE(s.ok) << s.why;
    EXPECT_TRUE(OpensslVerifies(s, c.detached));
    EXPECT_NE(bytes.find("/SubFilter /adbe.pkcs7.detached"), std::string::npos);
    if (c.request.where.inFields) {
      const PdfsigCount sig = Pdfsig(out);
      EXPECT_EQ(sig.listed, 1) << sig.output;
      EXPECT_EQ(sig.valid, 1) << sig.output;
    } else {
      // Only a number that moved shows that the output's number was used.
      EXPECT_NE(numbers.first, numbers.second);
      EXPECT_EQ(bytes.find("Dodidevi"), std::string::npos);
    }
  }
}

// The message itself, also when SHA-1 was asked for: SHA-256, no signed
// attributes, sha256WithRSAEncryption.
TEST(SignedSave, MessageIsSha256WithRsaWithoutAttributes) {
  for (const char* subfilter : {"adbe.pkcs7.detached", "adbe.pkcs7.sha1"}) {
    SCOPED_TRACE(subfilter);
    const fs::path out = Temp("signed-print.pdf");
    Sign(Blank(), out, {.subfilter = subfilter});
    const std::string print = OpensslPrint(LastSignature(testsupport::ReadFile(out)));
    EXPECT_NE(print.find("algorithm: sha256 (2.16.840.1.101.3.4.2.1)"), std::string::npos) << print;
    EXPECT_NE(print.find("1.2.840.113549.1.1.11"), std::string::npos) << print;
    EXPECT_NE(print.find("signedAttrs:\n          <ABSENT>"), std::string::npos) << print;
  }
}

// The texts of the dictionary: escaped literal strings, "/M (" straight
// after the last one, read back as typed.
TEST(SignedSave, TextsAreLiteralStrings) {
  const fs::path out = Temp("signed-texts.pdf");
  Request r;
  r.reason = "Approved (see note \\ 2";
  r.location = "Room )(";
  r.contact = "jo@example.org";
  r.author = "Jo";
  r.dateTime = rtl::EncodeDate(2026, 3, 5) + rtl::EncodeTime(8, 30, 5, 0);
  Sign(Blank(), out, r);
  const std::string bytes = testsupport::ReadFile(out);
  EXPECT_NE(bytes.find("/Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Name (Jo) "
                       "/Reason (Approved \\(see note \\\\ 2) /Location (Room \\)\\() "
                       "/ContactInfo (jo@example.org)/M (D:20260305083005) /Contents<"),
            std::string::npos);
  EXPECT_TRUE(QpdfChecks(out));
  const PdfsigCount sig = Pdfsig(out);
  EXPECT_EQ(sig.valid, 1) << sig.output;
  TgtPDBaseDoc doc;
  doc.LoadDocument(U(out), "");
  const auto* form = static_cast<TgtPDDictionary*>(doc.GetDocRoot()->LookUp("AcroForm"));
  const auto* field = static_cast<TgtPDDictionary*>(static_cast<TgtPDArray*>(form->LookUp("Fields"))->Get(0));
  const auto* value = static_cast<TgtPDDictionary*>(field->LookUp("V"));
  EXPECT_EQ(static_cast<TgtPDString*>(value->LookUp("Reason"))->GetString(), r.reason);
  EXPECT_EQ(static_cast<TgtPDString*>(value->LookUp("Location"))->GetString(), r.location);
}

// Signing a signed file appends an update, and both signatures hold; from
// a source whose table is a cross-reference stream, the update's table is
// one too.
TEST(SignedSave, SigningASignedFileAppendsAnUpdate) {
  const fs::path first = Temp("update-first.pdf");
  Sign(Blank(), first, {});
  const fs::path objstm = Temp("update-objstm.pdf");
  ASSERT_EQ(testsupport::RunTool("timeout 30 qpdf --object-streams=generate '" + first.string() + "' '" +
                                 objstm.string() + "'"),
            0);
  const struct {
    fs::path source;
    bool stream;
  } cases[] = {{first, false}, {objstm, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    const std::string source = testsupport::ReadFile(c.source);
    const fs::path out = Temp("update-" + c.source.stem().string() + "-second.pdf");
    Sign(c.source, out, {.subfilter = "adbe.pkcs7.sha1"}, true);
    const std::string bytes = testsupport::ReadFile(out);
    EXPECT_EQ(bytes.compare(0, source.size(), source), 0);
    EXPECT_TRUE(QpdfChecks(out));
    const Signed s = LastSignature(bytes);
    ASSERT_TRUE(s.ok) << s.why;
    EXPECT_GT(bytes.rfind("/ByteRange"), source.size());
    EXPECT_TRUE(OpensslVerifies(s, true));
    const PdfsigCount sig = Pdfsig(out);
    EXPECT_EQ(sig.listed, 2) << sig.output;
    // qpdf rewrote the first signed file: its old signature no longer holds.
    EXPECT_EQ(sig.valid, c.stream ? 1 : 2) << sig.output;
    if (c.stream) {
      EXPECT_EQ(bytes.find("trailer", source.size()), std::string::npos);
      EXPECT_NE(bytes.find("/Type /XRef", source.size()), std::string::npos);
    }
  }
}

// Every refusal comes before the placeholder changes: the file stays
// complete, its placeholder in place, and the caller gets the error.
TEST(SignedSave, RefusalsLeaveTheCompleteUnsignedFile) {
  const fs::path noKey = MakePfx("no-key.pfx", kPassword, false);
  const fs::path bigCert = MakePfx("big-cert.pfx", kPassword, true, 7000);
  const struct {
    const char* name;
    Request request;
    std::string message;
  } cases[] = {
      {"wrong password", {.password = "wrong"}, "Invalid password!"},
      {"missing file", {.pfx = Temp("absent.pfx")}, "Invalid password!"},
      {"unknown certificate", {.store = true, .storeName = SignerStore(), .certName = u"Quirelle Test Signer [3413]"},
       "Invalid certificate name!"},
      {"unsupported subfilter", {.subfilter = "adbe.x509.rsa_sha1"}, "Signing cancelled!"},
      {"no private key", {.pfx = noKey}, "Signing cancelled!"},
      {"reason too long", {.reason = std::string(420, 'r')}, "Signing: the signature texts do not fit the placeholder"},
      {"signature too long", {.pfx = bigCert}, "Signing: the signature is longer than the 7500 bytes reserved for it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = Temp(std::string("refused-") + c.name + ".pdf");
    std::string message = "no error";
    bool passwordClass = false;
    try {
      Sign(Blank(), out, c.request);
    } catch (const EPDFProcessor& e) {
      message = rtl::ToUtf8(e.Message());
      passwordClass = dynamic_cast<const ExInvalidPassword*>(&e) != nullptr;
    }
    EXPECT_EQ(message, c.message);
    // The certificate and signing refusals are ExInvalidPassword, the room
    // refusals plain errors of the toolkit.
    EXPECT_EQ(passwordClass, !message.starts_with("Signing:"));
    EXPECT_TRUE(QpdfChecks(out));
    EXPECT_NE(testsupport::ReadFile(out).find(kPlaceholderRoom), std::string::npos);
  }
  // A reason a little shorter still signs.
  const fs::path fits = Temp("reason-fits.pdf");
  Sign(Blank(), fits, {.reason = std::string(390, 'r')});
  const std::string bytes = testsupport::ReadFile(fits);
  EXPECT_TRUE(QpdfChecks(fits));
  EXPECT_EQ(Pdfsig(fits).valid, 1);
  const size_t end = bytes.find(']', bytes.rfind("/ByteRange"));
  EXPECT_LT(bytes.find(">>", end) - end, 10u) << "the room is nearly full";
}

// A save asked to sign a document without a placeholder writes the file
// and says that it signed nothing.
TEST(SignedSave, NoPlaceholderIsAnError) {
  TgtPDBaseDoc doc;
  doc.LoadDocument(U(Blank()), "");
  doc.SetSignDoc(true);
  const fs::path out = Temp("no-placeholder.pdf");
  EXPECT_THROW(doc.SaveDocument(U(out)), EPDFProcessor);
  EXPECT_TRUE(QpdfChecks(out));
}

}  // namespace
