#include "platform/crypto/pkcs7.h"

#include <gtest/gtest.h>

#include "pki.h"
#include "tests/support/signable_pdf.h"
#include "tests/support/test_support.h"

using namespace cryptotest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += kHex[c >> 4];
    s += kHex[c & 15];
  }
  return s;
}

// The verdicts of `openssl cms` and `openssl smime` on a detached signature.
struct Judged {
  bool cms, smime;
};
Judged JudgeDetached(const fs::path& dir, const std::string& blob, const std::string& data) {
  WriteFile(dir / "s.der", blob);
  WriteFile(dir / "data.bin", data);
  const std::string args =
      " -verify -binary -inform DER -in " + Q(dir / "s.der") + " -content " + Q(dir / "data.bin") + " -noverify";
  std::string cms, smime;
  const int cmsRc = Shell("openssl cms" + args + " -out /dev/null", &cms);
  const int smimeRc = Shell("openssl smime" + args + " -out /dev/null", &smime);
  return {cmsRc == 0 && cms.find("CMS Verification successful") != std::string::npos,
          smimeRc == 0 && smime.find("Verification successful") != std::string::npos};
}

}  // namespace

TEST(Sha1, KnownDigests) {
  EXPECT_EQ(Hex(crypto::Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(crypto::Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(crypto::Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Pkcs7, DetachedSignatureOverAbcPassesOpensslAndFailsOnAChangedByte) {
  const fs::path dir = testsupport::MakeTempDir("detached");
  const crypto::Certificate signer = Signer();
  const std::string blob = crypto::SignPkcs7(signer, "abc", true);
  ASSERT_FALSE(blob.empty());

  const Judged good = JudgeDetached(dir, blob, "abc");
  EXPECT_TRUE(good.cms);
  EXPECT_TRUE(good.smime);
  auto found = crypto::VerifyDetached(blob, "abc");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Der(), signer.Der());
  EXPECT_FALSE(found->HasPrivateKey());

  const Judged bad = JudgeDetached(dir, blob, "abd");
  EXPECT_FALSE(bad.cms);
  EXPECT_FALSE(bad.smime);
  EXPECT_FALSE(crypto::VerifyDetached(blob, "abd"));
  // A detached message carries no content of its own.
  EXPECT_FALSE(crypto::VerifyAttached(blob));
}

TEST(Pkcs7, AttachedSignatureCarriesTheDigest) {
  const fs::path dir = testsupport::MakeTempDir("attached");
  const std::string digest = crypto::Sha1("the signed byte ranges");
  const std::string blob = crypto::SignPkcs7(Signer(), digest, false);
  ASSERT_FALSE(blob.empty());
  WriteFile(dir / "s.der", blob);
  std::string log;
  EXPECT_EQ(Shell("openssl cms -verify -binary -inform DER -noverify -in " + Q(dir / "s.der") + " -out " +
                    Q(dir / "out.bin"),
                &log),
            0)
      << log;
  EXPECT_EQ(ReadFile(dir / "out.bin"), digest);

  auto verified = crypto::VerifyAttached(blob);
  ASSERT_TRUE(verified);
  EXPECT_EQ(verified->content, digest);
  EXPECT_EQ(verified->signer.Der(), Signer().Der());
  // Checked against other data, the carried content does not count.
  EXPECT_TRUE(crypto::VerifyDetached(blob, digest));
  EXPECT_FALSE(crypto::VerifyDetached(blob, crypto::Sha1("other ranges")));
}

TEST(Pkcs7, MessageNamesItsDigestWithRsaAndHoldsOnlyTheSignerCertificate) {
  const fs::path dir = testsupport::MakeTempDir("layout");
  const struct {
    crypto::Digest digest;
    std::string digestName, algorithm;
  } digests[] = {{crypto::Digest::Sha256, "sha256", "sha256WithRSAEncryption (1.2.840.113549.1.1.11)"},
                 {crypto::Digest::Sha1, "sha1", "sha1WithRSAEncryption (1.2.840.113549.1.1.5)"}};
  for (const auto& d : digests) {
    for (bool detached : {true, false}) {
      SCOPED_TRACE(d.digestName + (detached ? " detached" : " attached"));
      WriteFile(dir / "s.der", crypto::SignPkcs7(Signer(), "abc", detached, d.digest));
      std::string parsed, printed, certs;
      ASSERT_EQ(Shell("openssl asn1parse -inform DER -in " + Q(dir / "s.der"), &parsed), 0) << parsed;
      ASSERT_EQ(Shell("openssl cms -cmsout -print -inform DER -in " + Q(dir / "s.der"), &printed), 0) << printed;
      ASSERT_EQ(Shell("openssl pkcs7 -print_certs -inform DER -in " + Q(dir / "s.der"), &certs), 0) << certs;
      EXPECT_EQ(parsed.find(":rsaEncryption"), parsed.rfind(":rsaEncryption")) << "only the certificate's key";
      EXPECT_NE(printed.find("signedAttrs:\n          <ABSENT>"), std::string::npos) << printed;
      EXPECT_NE(printed.find("digestAlgorithm: \n          algorithm: " + d.digestName + " ("), std::string::npos)
          << printed;
      EXPECT_NE(printed.find("signatureAlgorithm: \n          algorithm: " + d.algorithm +
                             "\n          parameter: <ABSENT>"),
                std::string::npos)
          << printed;
      EXPECT_NE(printed.find("crls:\n      <ABSENT>"), std::string::npos) << printed;
      EXPECT_NE(printed.find("eContentType: pkcs7-data"), std::string::npos) << printed;
      size_t subjects = 0;
      for (size_t at = certs.find("subject="); at != std::string::npos; at = certs.find("subject=", at + 1)) ++subjects;
      EXPECT_EQ(subjects, 1u) << certs;
    }
  }
}

TEST(Pkcs7, SignedPdfPassesPdfsigForBothSubFilters) {
  const fs::path dir = testsupport::MakeTempDir("pdf");
  for (const char* subFilter : {"adbe.pkcs7.detached", "adbe.pkcs7.sha1"}) {
    SCOPED_TRACE(subFilter);
    const testsupport::SignablePdf pdf(subFilter);
    const bool detached = std::string(subFilter) == "adbe.pkcs7.detached";
    const std::string ranges = pdf.SignedBytes();
    const std::string blob = detached ? crypto::SignPkcs7(Signer(), ranges, true)
                                      : crypto::SignPkcs7(Signer(), crypto::Sha1(ranges), false, crypto::Digest::Sha1);
    const fs::path file = dir / (std::string(subFilter) + ".pdf");
    WriteFile(file, pdf.WithSignature(blob));
    std::string report;
    Shell("pdfsig " + Q(file), &report);
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
  }
}

TEST(Pkcs7, AcceptsSha256AndSignedAttributes) {
  const Pki& pki = Pki::Get();
  const fs::path dir = testsupport::MakeTempDir("sha256");
  WriteFile(dir / "data.bin", "signed by the command-line tool");
  const std::string sign = "cms -sign -md sha256 -binary -outform DER -signer " + Q(pki.signerCert) + " -inkey " +
                           Q(pki.signerKey) + " -in " + Q(dir / "data.bin");
  Openssl(sign + " -out " + Q(dir / "detached.der"));
  Openssl(sign + " -nodetach -out " + Q(dir / "attached.der"));

  const std::string detached = ReadFile(dir / "detached.der");
  EXPECT_TRUE(crypto::VerifyDetached(detached, "signed by the command-line tool"));
  EXPECT_FALSE(crypto::VerifyDetached(detached, "signed by the command-line tooL"));
  auto attached = crypto::VerifyAttached(ReadFile(dir / "attached.der"));
  ASSERT_TRUE(attached);
  EXPECT_EQ(attached->content, "signed by the command-line tool");
}

TEST(Pkcs7, DamagedBlobsFailBothChecks) {
  const std::string blob = crypto::SignPkcs7(Signer(), "abc", false);
  std::string flipped = blob;
  flipped[flipped.size() - 10] ^= 0x40;  // inside the signature value
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"garbage", std::string(300, '\x5A')},
      {"truncated", blob.substr(0, blob.size() - 1)},
      {"half", blob.substr(0, blob.size() / 2)},
      {"changed signature", flipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(crypto::VerifyDetached(c.bytes, "abc"));
    EXPECT_FALSE(crypto::VerifyAttached(c.bytes));
  }
  // The zero filler of a PDF signature hole after the message is ignored.
  EXPECT_TRUE(crypto::VerifyAttached(blob + std::string(500, '\0')));
}

TEST(Pkcs7, SigningNeedsAnRsaPrivateKey) {
  const Pki& pki = Pki::Get();
  auto noKey = crypto::ImportPfx(ReadFile(ExportPfx("nokey.pfx", "-nokeys -in " + Q(pki.signerCert), "pw")), u"pw");
  ASSERT_TRUE(noKey);
  ASSERT_EQ(noKey->Certificates().size(), 1u);
  EXPECT_EQ(crypto::SignPkcs7(noKey->Certificates()[0], "abc", true), "");

  // sha1WithRSAEncryption would misname an elliptic-curve signature.
  const fs::path ecKey = pki.dir / "ec.key", ecCert = pki.dir / "ec.pem";
  Openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + Q(ecKey) + " -out " +
          Q(ecCert) + " -subj /CN=EC -days 1");
  auto ec = crypto::ImportPfx(ReadFile(ExportPfx("ec.pfx", "-inkey " + Q(ecKey) + " -in " + Q(ecCert), "pw")), u"pw");
  ASSERT_TRUE(ec);
  ASSERT_TRUE(ec->FirstWithPrivateKey());
  EXPECT_EQ(crypto::SignPkcs7(*ec->FirstWithPrivateKey(), "abc", true), "");
}
