#include "pdf/filters/security/pkcs7.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/core/exceptions.h"
#include "pki.h"
#include "platform/crypto/pkcs7.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/unicode.h"
#include "tests/support/signable_pdf.h"
#include "tests/support/test_support.h"

using namespace cryptotest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string Hex(std::string_view bytes) { return rtl::BytesToHex(bytes); }

std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// The rule by which a caller judges an "adbe.pkcs7.sha1" signature: the
// message must hold and carry the digest of the signed ranges.
bool Sha1SignatureValid(std::string_view blob, std::string_view ranges) {
  pdf::TgtWinCrypt verifier;
  pdf::TgtPKCS7 signer;
  std::string content, digest;
  pdf::TgtCertContext cert;
  if (verifier.VerifySignatureValue(blob, content, cert) == 0) return false;
  signer.ComputeHash(ranges, digest);
  return content == digest;
}

// The two signed ranges and the blob of the first signature of a PDF file,
// found by its /ByteRange.
struct SignedFile {
  std::string ranges;
  std::string blob;
};
SignedFile ReadSignature(const std::string& file) {
  const size_t at = file.find("/ByteRange");
  const size_t open = at == std::string::npos ? at : file.find('[', at);
  if (open == std::string::npos) return {};
  size_t v[4];
  const char* p = file.c_str() + open + 1;
  for (size_t& n : v) {
    char* end = nullptr;
    n = std::strtoul(p, &end, 10);
    if (end == p) return {};
    p = end;
  }
  const size_t a = v[0], b = v[1], c = v[2], d = v[3];
  if (a + b > file.size() || c + d > file.size() || c < a + b + 2) return {};
  SignedFile s;
  s.ranges = file.substr(a, b) + file.substr(c, d);
  s.blob = Unhex(std::string_view(file).substr(a + b + 1, c - (a + b) - 2));
  return s;
}

TEST(Pkcs7Signer, TakesTheKeyedCertificateOfAPfx) {
  const Pki& pki = Pki::Get();
  const std::string keyAndCert = "-inkey " + Q(pki.signerKey) + " -in " + Q(pki.signerCert);
  const fs::path modern = ExportPfx("modern.pfx", keyAndCert, "secret");
  const fs::path legacy = ExportPfx("legacy.pfx", keyAndCert + " -legacy", "secret");
  const fs::path caFirst = pki.dir / "ca-first.pfx";
  WriteFile(caFirst, CaFirstPfx("secret"));
  const fs::path both = pki.dir / "both-certs.pem";
  WriteFile(both, ReadFile(pki.caCert) + ReadFile(pki.signerCert));
  const fs::path noKeys = ExportPfx("no-keys.pfx", "-nokeys -in " + Q(both), "secret");

  pdf::TgtPKCS7 signer;
  for (const fs::path& pfx : {modern, legacy, caFirst}) {
    pdf::TgtCertContext cert = signer.GetPFXCertWithPvtKey(U16(pfx), u"secret");
    ASSERT_TRUE(cert) << pfx;
    EXPECT_TRUE(cert->HasPrivateKey());
    EXPECT_EQ(signer.GetCertificateName(cert), u"Test Signer") << pfx;
    signer.CloseCertificate(cert);
    EXPECT_FALSE(cert);
  }
  EXPECT_FALSE(signer.GetPFXCertWithPvtKey(U16(noKeys), u"secret"));
  auto store = signer.GetPFXCertStore(U16(noKeys), u"secret");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Certificates().size(), 2u);

  const fs::path notPfx = pki.dir / "not.pfx";
  WriteFile(notPfx, "%PDF-1.4 not a certificate");
  struct Bad {
    fs::path file;
    const char16_t* password;
  } bad[] = {{modern, u"wrong"}, {legacy, u""}, {pki.dir / "missing.pfx", u"secret"}, {notPfx, u"secret"},
             {pki.dir, u"secret"}};
  for (const Bad& b : bad) {
    try {
      signer.GetPFXCertWithPvtKey(U16(b.file), b.password);
      ADD_FAILURE() << b.file << " gave no error";
    } catch (const pdf::ExInvalidPassword& e) {
      EXPECT_STREQ(e.what(), "Invalid password!") << b.file;
    }
    EXPECT_FALSE(signer.GetPFXCertStore(U16(b.file), b.password)) << b.file;
  }
}

TEST(Pkcs7Signer, SignaturesThatPdfsigAccepts) {
  pdf::TgtPKCS7 signer;
  const Pki& pki = Pki::Get();
  const fs::path pfx = ExportPfx("pdfsig.pfx", "-inkey " + Q(pki.signerKey) + " -in " + Q(pki.signerCert), "pw");
  pdf::TgtCertContext cert = signer.GetPFXCertWithPvtKey(U16(pfx), u"pw");
  ASSERT_TRUE(cert);
  pdf::TgtWinCrypt verifier;

  for (const char* subFilter : {"adbe.pkcs7.detached", "adbe.pkcs7.sha1"}) {
    SCOPED_TRACE(subFilter);
    testsupport::SignablePdf pdf(subFilter);
    const std::string ranges = pdf.SignedBytes();
    const bool detached = std::string(subFilter) == "adbe.pkcs7.detached";
    std::string blob;
    if (detached) {
      blob = signer.SignMessage(cert, ranges, true);
    } else {
      std::string digest;
      signer.ComputeHash(ranges, digest);
      ASSERT_EQ(digest.size(), 20u);
      blob = signer.SignMessage(cert, digest, false);
    }
    ASSERT_FALSE(blob.empty());
    const fs::path signedFile = testsupport::MakeTempDir("signed") / "signed.pdf";
    WriteFile(signedFile, pdf.WithSignature(blob));
    std::string out;
    Shell("pdfsig " + Q(signedFile), &out);
    EXPECT_NE(out.find("Signature Validation: Signature is Valid."), std::string::npos) << out;

    const fs::path der = signedFile.parent_path() / "blob.der";
    WriteFile(der, blob);
    ASSERT_EQ(Shell("openssl asn1parse -inform DER -in " + Q(der), &out), 0);
    EXPECT_NE(out.find(detached ? "sha256WithRSAEncryption" : "sha1WithRSAEncryption"), std::string::npos);
    EXPECT_EQ(out.find("messageDigest"), std::string::npos) << "no signed attributes";
    size_t names = 0;
    for (size_t at = out.find(":commonName"); at != std::string::npos; at = out.find(":commonName", at + 1)) ++names;
    EXPECT_EQ(names, 3u) << "the signer's certificate (issuer and subject) and the signer info's issuer";

    // Our own verifier: right bytes yield the signer, one changed byte fails.
    std::string tampered = ranges;
    tampered[tampered.size() / 2] ^= 1;
    pdf::TgtCertContext found;
    if (detached) {
      ASSERT_TRUE(verifier.VerifyDetechedSignatureValue(blob, ranges, found));
      EXPECT_EQ(signer.GetCertificateName(found), u"Test Signer");
      pdf::TgtCertContext none;
      EXPECT_FALSE(verifier.VerifyDetechedSignatureValue(blob, tampered, none));
      EXPECT_FALSE(none);
    } else {
      std::string content;
      EXPECT_EQ(verifier.VerifySignatureValue(blob, content, found), 20u);
      EXPECT_EQ(signer.GetCertificateName(found), u"Test Signer");
      EXPECT_TRUE(Sha1SignatureValid(blob, ranges));
      // The message itself holds; only the digest comparison finds the change.
      EXPECT_FALSE(Sha1SignatureValid(blob, tampered));
      std::string damaged = blob;
      damaged[damaged.size() - 5] ^= 1;
      std::string untouched = "keep";
      EXPECT_EQ(verifier.VerifySignatureValue(damaged, untouched, found), 0u);
      EXPECT_EQ(untouched, "keep");
    }
  }
  // A failed signing answers empty text; a failed hash leaves the result.
  pdf::TgtCertContext none;
  EXPECT_EQ(signer.SignMessage(none, "abc", true), "");
  std::string hash = "as before";
  signer.ComputeHash("abc", hash);
  EXPECT_EQ(Hex(hash), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Pkcs7Signer, StoreSignerFindsSubjectAndSerial) {
  const Pki& pki = Pki::Get();
  const fs::path storeDir = fs::path(std::getenv("HOME")) / ".local/share/quirelle/certstores/MY";
  fs::create_directories(storeDir);
  fs::copy_file(pki.caCert, storeDir / "a-ca.pem", fs::copy_options::overwrite_existing);
  fs::copy_file(pki.signerCert, storeDir / "b-signer.pem", fs::copy_options::overwrite_existing);

  pdf::TgtPKCS1 signer;
  pdf::TgtCertStore store = signer.OpenCertificateStorage(u"My");
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Certificates().size(), 2u);
  const std::string serial = store->Certificates()[1].SerialBytes();
  const std::u16string named = u"Test Signer [" + rtl::FromUtf8(Hex(serial)) + u"]";

  pdf::TgtCertContext cert = signer.GetCertificateFromStore(store, named);
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->Der(), store->Certificates()[1].Der());
  EXPECT_EQ(signer.GetCertificateFromStore(store, named.substr(0, named.size() - 1)), std::nullopt);
  EXPECT_EQ(signer.GetCertificateFromStore(store, u"Test CA [" + rtl::FromUtf8(Hex(serial)) + u"]"), std::nullopt);
  EXPECT_EQ(signer.GetCertificateFromStore(store, u"Test Signer [" + rtl::FromUtf8(Hex(serial + "x")) + u"]"),
            std::nullopt);
  EXPECT_EQ(signer.GetCertificateFromStore(std::nullopt, named), std::nullopt);
  // An unknown store is empty: nothing to find in it.
  EXPECT_EQ(signer.GetCertificateFromStore(signer.OpenCertificateStorage(u"Nowhere"), named), std::nullopt);

  pdf::TgtWinCrypt verifier;
  pdf::TgtCertContext bySubject = verifier.GetCertificateFromStore(u"MY", u"signer");
  ASSERT_TRUE(bySubject);
  EXPECT_EQ(bySubject->Der(), store->Certificates()[1].Der());
  EXPECT_FALSE(verifier.GetCertificateFromStore(u"MY", u"nobody"));
  // A store certificate has no key: signing with it answers empty text.
  EXPECT_EQ(verifier.SignMessage(bySubject, "abc"), "");
  std::string blob = "untouched";
  EXPECT_EQ(verifier.SignMessage(bySubject, "abc", blob), 0u);
  EXPECT_EQ(blob, "untouched");
}

TEST(Pkcs7Verifier, RealSignedFiles) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    const char16_t* signer;
  } cases[] = {{"pdf-qpdf/digitally-signed.pdf", u"John Doe"},
               {"pdf-qpdf/minimal-signed-restricted.pdf", u"Adobe Acrobat Sign"}};
  pdf::TgtWinCrypt verifier;
  pdf::TgtPKCS7 names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = corpus / c.file;
    if (!fs::exists(path)) GTEST_SKIP() << path << " missing";
    const SignedFile s = ReadSignature(ReadFile(path));
    ASSERT_FALSE(s.blob.empty());
    pdf::TgtCertContext cert;
    ASSERT_TRUE(verifier.VerifyDetechedSignatureValue(s.blob, s.ranges, cert));
    EXPECT_EQ(names.GetCertificateName(cert), c.signer);

    std::string tampered = s.ranges;
    tampered[100] ^= 0x20;
    pdf::TgtCertContext none;
    EXPECT_FALSE(verifier.VerifyDetechedSignatureValue(s.blob, tampered, none));
    for (const std::string& broken :
         {s.blob.substr(0, s.blob.size() / 2), std::string(s.blob.size(), '\x30'), std::string()}) {
      EXPECT_FALSE(verifier.VerifyDetechedSignatureValue(broken, s.ranges, none));
      std::string content;
      EXPECT_EQ(verifier.VerifySignatureValue(broken, content, none), 0u);
    }
  }
}

}  // namespace
