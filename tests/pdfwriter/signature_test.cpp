#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "pdfwriter/form_fields.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/signing.h"
#include "pki.h"
#include "platform/crypto/pkcs7.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using cryptotest::ExportPfx;
using cryptotest::Openssl;
using cryptotest::Q;
using cryptotest::Shell;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// A self-signed RSA certificate and its PFX files, made once.
struct Signer {
  fs::path modern, legacy;
};
const Signer& TestSigner(int bits = 2048) {
  static std::map<int, Signer> signers;
  auto it = signers.find(bits);
  if (it != signers.end()) return it->second;
  const fs::path dir = testsupport::MakeTempDir("signer");
  const fs::path key = dir / "key.pem", cert = dir / "cert.pem";
  // The large key also gets a long subject: its message outgrows the usual hole.
  const std::string subject =
      bits == 2048 ? "/CN=Test"
                   : "/C=DE/ST=Bavaria/L=Munich/O=A Rather Long Organisation Name For Testing Purposes/"
                     "OU=Department Of Very Long Organisational Unit Names/CN=Test Signer With A Long Name";
  Openssl("req -x509 -newkey rsa:" + std::to_string(bits) + " -nodes -keyout " + Q(key) + " -out " + Q(cert) +
          " -subj " + Q(fs::path(subject)) + " -days 30");
  Signer s;
  s.modern = ExportPfx("modern-" + std::to_string(bits) + ".pfx", "-inkey " + Q(key) + " -in " + Q(cert), "secret");
  s.legacy = ExportPfx("legacy-" + std::to_string(bits) + ".pfx",
                       "-legacy -inkey " + Q(key) + " -in " + Q(cert), "secret");
  return signers[bits] = s;
}

struct Written {
  fs::path path;
  std::string pdf;
  std::u16string error;  // what EndDoc raised
};

// A two-page document signed on page 1 with the settings tweak leaves.
Written WriteSigned(const std::string& name, const fs::path& pfx, const std::u16string& password,
                    const std::function<void(TgtDigitalSignature&)>& tweak = {},
                    const std::function<void(TgtPDFEngine&)>& engineTweak = {}) {
  const fs::path dir = testsupport::MakeTempDir("signed");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(U16(dir / name));
  TgtDigitalSignature& ds = engine.DigitalSignature();
  test_helpers::SetApprovalField(ds);
  TgtSignature& s = ds.SignatureProperties();
  s.SetAuthor(u"Jane Signer");
  s.SetReason(u"Approved (final)");
  s.SetLocation(u"Berlin");
  s.SetContactInfo(u"jane@example.org");
  s.SetCertFileName(U16(pfx));
  s.SetCertPassword(password);
  s.SetDateTime(rtl::Now());
  if (tweak) tweak(ds);
  if (engineTweak) engineTweak(engine);
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.TextOut(100, 400, u"Page one");
  engine.NewPage();
  engine.TextOut(100, 400, u"Page two");
  Written w;
  w.path = dir / (name + ".pdf");
  try {
    engine.EndDoc();
  } catch (const rtl::Exception& e) {
    w.error = e.Message();
  }
  if (fs::exists(w.path)) w.pdf = ReadFile(w.path);
  return w;
}

struct Range {
  size_t p1 = 0, p2 = 0, rest = 0;
};
Range ByteRange(const std::string& pdf) {
  const size_t at = pdf.find("/ByteRange [0 ");
  Range r;
  if (at == std::string::npos) return r;
  std::sscanf(pdf.c_str() + at, "/ByteRange [0 %zu %zu %zu]", &r.p1, &r.p2, &r.rest);
  return r;
}

std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

TEST(SignedFile, ValidForPdfsigQpdfMutoolAndOpenssl) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy PFX" : "modern PFX");
    const Signer& signer = TestSigner();
    const Written w = WriteSigned("signed", legacy ? signer.legacy : signer.modern, u"secret");

    std::string out;
    Shell("pdfsig " + Q(w.path), &out);
    EXPECT_NE(out.find("Signature Type: adbe.pkcs7.sha1"), std::string::npos) << out;
    EXPECT_NE(out.find("Total document signed"), std::string::npos) << out;
    EXPECT_NE(out.find("Signature Validation: Signature is Valid."), std::string::npos) << out;
    EXPECT_EQ(testsupport::RunTool("qpdf --check " + Q(w.path)), 0);
    Shell("mutool draw -F txt -o - " + Q(w.path) + " 1", &out);
    EXPECT_NE(out.find("Digitally signed by: Jane Signer"), std::string::npos) << out;
    EXPECT_NE(out.find("Reason: Approved"), std::string::npos) << out;

    const Range r = ByteRange(w.pdf);
    EXPECT_EQ(r.p2 - r.p1, 3002u);
    EXPECT_EQ(r.p2 + r.rest, w.pdf.size());
    EXPECT_EQ(w.pdf[r.p1], '<');
    EXPECT_EQ(w.pdf[r.p2 - 1], '>');
    EXPECT_NE(w.pdf.find("<</Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.sha1 /Name (Jane Signer) "
                         "/Reason (Approved \\(final\\)) /Location (Berlin) /ContactInfo (jane@example.org)"),
              std::string::npos);

    // The value is the PKCS#7 of the ranges' SHA-1, as openssl reads it.
    const fs::path dir = w.path.parent_path();
    WriteFile(dir / "blob.der", Unhex(w.pdf.substr(r.p1 + 1, r.p2 - r.p1 - 2)));
    WriteFile(dir / "ranges.bin", w.pdf.substr(0, r.p1) + w.pdf.substr(r.p2));
    ASSERT_EQ(Shell("openssl cms -verify -binary -inform DER -noverify -in " + Q(dir / "blob.der") + " -out " +
                        Q(dir / "d.bin"),
                    &out),
              0)
        << out;
    Shell("openssl dgst -sha1 -binary " + Q(dir / "ranges.bin") + " > " + Q(dir / "digest.bin"));
    EXPECT_EQ(ReadFile(dir / "d.bin"), ReadFile(dir / "digest.bin"));
    EXPECT_EQ(ReadFile(dir / "d.bin"), crypto::Sha1(ReadFile(dir / "ranges.bin")));

    // The catalog's form lists the widget alone, with the signature flags.
    EXPECT_NE(w.pdf.find("/SigFlags 3"), std::string::npos);
    EXPECT_NE(w.pdf.find(" /AcroForm "), std::string::npos);
    EXPECT_NE(w.pdf.find("/FT /Sig /P 6 0 R"), std::string::npos);
  }
}

TEST(SignedFile, ALargeSignatureGetsALargerHole) {
  const Written w = WriteSigned("large", TestSigner(4096).modern, u"secret");
  const Range r = ByteRange(w.pdf);
  EXPECT_GT(r.p2 - r.p1, 3002u);
  EXPECT_EQ(r.p2 + r.rest, w.pdf.size());
  std::string out;
  Shell("pdfsig " + Q(w.path), &out);
  EXPECT_NE(out.find("Signature Validation: Signature is Valid."), std::string::npos) << out;
  EXPECT_EQ(testsupport::RunTool("qpdf --check " + Q(w.path)), 0);
}

TEST(SignedFile, UnusableCertificatesRaiseAndLeaveAZeroHole) {
  const fs::path dir = testsupport::MakeTempDir("bad-pfx");
  WriteFile(dir / "not.pfx", "certainly not a PFX");
  const fs::path cases[] = {TestSigner().modern, dir / "missing.pfx", dir / "not.pfx"};
  for (const fs::path& pfx : cases) {
    SCOPED_TRACE(pfx.string());
    const Written w = WriteSigned("unsigned", pfx, pfx == cases[0] ? u"wrong" : u"secret");
    EXPECT_EQ(w.error, u"Invalid Password");
    // The file stays complete, its hole filled with zeros: no half signature.
    const Range r = ByteRange(w.pdf);
    ASSERT_EQ(r.p2 - r.p1, 3002u);
    EXPECT_EQ(w.pdf.substr(r.p1 + 1, 3000), std::string(3000, '0'));
    EXPECT_EQ(testsupport::RunTool("qpdf --check " + Q(w.path)), 0);
  }
}

TEST(SignedFile, ASignaturePageTheDocumentLacksIsReported) {
  const Written w = WriteSigned("page5", TestSigner().modern, u"secret",
                                [](TgtDigitalSignature& ds) { ds.FieldProperties().SetPageNumber(5); });
  EXPECT_NE(w.error.find(u"no page 5"), std::u16string::npos);
  EXPECT_EQ(w.pdf.find("/AcroForm"), std::string::npos);
  EXPECT_EQ(testsupport::RunTool("qpdf --check " + Q(w.path)), 0);
}

TEST(SignedFile, SignedAndEncrypted) {
  const Written w = WriteSigned("encrypted", TestSigner().modern, u"secret", {}, [](TgtPDFEngine& engine) {
    engine.Encryption().SetEnabled(true);
    engine.Encryption().SetLevel(elRC4_128Bit);
    engine.Encryption().SetUserPassword("user");
    engine.Encryption().SetOwnerPassword("owner");
  });
  ASSERT_TRUE(w.error.empty()) << rtl::ToUtf8(w.error);
  std::string out;
  Shell("pdfsig -upw user " + Q(w.path), &out);
  EXPECT_NE(out.find("Signature Validation: Signature is Valid."), std::string::npos) << out;
  EXPECT_EQ(testsupport::RunTool("qpdf --check --password=user " + Q(w.path)), 0);
  // The value stays in clear, the dictionary's texts do not.
  const Range r = ByteRange(w.pdf);
  EXPECT_EQ(w.pdf.substr(r.p1 + 1, 4), "3082");
  EXPECT_EQ(w.pdf.find("(Jane Signer)"), std::string::npos);
  EXPECT_EQ(w.pdf.find("(Berlin)"), std::string::npos);
  EXPECT_EQ(w.pdf.find("(Approval)"), std::string::npos);
  EXPECT_NE(w.pdf.find("/Encrypt "), std::string::npos);
}

TEST(SignedFile, InvisibleFieldUnnamedAndWithoutPassword) {
  const Written w = WriteSigned("invisible", TestSigner().modern, u"", [](TgtDigitalSignature& ds) {
    ds.FieldProperties().SetVisible(false);
    ds.FieldProperties().SetFieldName(u"");
  });
  EXPECT_EQ(w.pdf.find("/AP"), std::string::npos);
  EXPECT_EQ(w.pdf.find("/Subtype /Form"), std::string::npos);
  const size_t widget = w.pdf.find("/Subtype /Widget");
  ASSERT_NE(widget, std::string::npos);
  const std::string dict = w.pdf.substr(widget, w.pdf.find("endobj", widget) - widget);
  EXPECT_NE(dict.find("/Rect [ 0.0000 792.0000 0.0000 792.0000 ]"), std::string::npos) << dict;
  EXPECT_NE(dict.find("/BS <</Type /Border /S /S /W 1 >>"), std::string::npos);
  EXPECT_NE(dict.find("/MK <</BG ["), std::string::npos);
  EXPECT_NE(dict.find("/T (Signature)"), std::string::npos);
  // No password: dictionary and byte range, the value left blank.
  const Range r = ByteRange(w.pdf);
  EXPECT_EQ(r.p2 - r.p1, 3002u);
  EXPECT_EQ(w.pdf.substr(r.p1 + 1, 3000), std::string(3000, ' '));
  EXPECT_EQ(testsupport::RunTool("qpdf --check " + Q(w.path)), 0);
}

}  // namespace
}  // namespace pdfwriter
