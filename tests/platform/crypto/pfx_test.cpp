#include <gtest/gtest.h>
#include <openssl/pkcs12.h>

#include <random>

#include "pki.h"
#include "platform/crypto/store.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace cryptotest;
using testsupport::ReadFile;

namespace {

std::string PemAsDer(const fs::path& pem) {
  const fs::path der = pem.string() + ".der";
  Openssl("x509 -in " + Q(pem) + " -outform DER -out " + Q(der));
  return ReadFile(der);
}

}  // namespace

TEST(Pfx, ImportsEachEncryptionAndPassword) {
  const Pki& pki = Pki::Get();
  const std::string keyAndCert = "-inkey " + Q(pki.signerKey) + " -in " + Q(pki.signerCert);
  struct Case {
    const char* name;
    std::string options;
    std::string password;
  } cases[] = {
      {"aes.pfx", keyAndCert, "secret"},
      {"legacy.pfx", keyAndCert + " -legacy", "secret"},  // RC2-40 and 3DES
      {"empty.pfx", keyAndCert, ""},
      {"utf8.pfx", keyAndCert, "p\xC3\xA4ssw\xC3\xB6rd \xE2\x82\xAC"},
  };
  const std::string signerDer = PemAsDer(pki.signerCert);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ReadFile(ExportPfx(c.name, c.options, c.password));
    EXPECT_TRUE(crypto::IsPfx(bytes));
    const std::u16string password = rtl::FromUtf8(c.password);
    auto store = crypto::ImportPfx(bytes, password);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->Certificates().size(), 1u);
    ASSERT_TRUE(store->FirstWithPrivateKey());
    EXPECT_EQ(store->FirstWithPrivateKey()->Der(), signerDer);
    EXPECT_FALSE(crypto::ImportPfx(bytes, password + u"x"));
  }
}

TEST(Pfx, AbsentPasswordOpensWithTheEmptyOne) {
  const std::string bytes = CaFirstPfx(nullptr);
  ASSERT_FALSE(bytes.empty());
  auto store = crypto::ImportPfx(bytes, u"");
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->FirstWithPrivateKey());
}

TEST(Pfx, CertificatesKeepFileOrderAndTheKeyFindsItsCertificate) {
  const Pki& pki = Pki::Get();
  auto store = crypto::ImportPfx(CaFirstPfx("pw"), u"pw");
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Certificates().size(), 2u);
  EXPECT_EQ(store->Certificates()[0].Der(), PemAsDer(pki.caCert));
  EXPECT_FALSE(store->Certificates()[0].HasPrivateKey());
  EXPECT_EQ(store->FirstWithPrivateKey(), &store->Certificates()[1]);
  EXPECT_EQ(store->FirstWithPrivateKey()->Der(), PemAsDer(pki.signerCert));
}

TEST(Pfx, WithoutKeysHasNoSigningCertificate) {
  const Pki& pki = Pki::Get();
  const fs::path both = pki.dir / "both.pem";
  testsupport::WriteFile(both, ReadFile(pki.caCert) + ReadFile(pki.signerCert));
  auto store = crypto::ImportPfx(ReadFile(ExportPfx("nokeys.pfx", "-nokeys -in " + Q(both), "pw")), u"pw");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Certificates().size(), 2u);
  EXPECT_EQ(store->FirstWithPrivateKey(), nullptr);
}

TEST(Pfx, DamagedOrForeignBytesGiveNoStore) {
  const Pki& pki = Pki::Get();
  const std::string good =
      ReadFile(ExportPfx("bad-base.pfx", "-inkey " + Q(pki.signerKey) + " -in " + Q(pki.signerCert), "pw"));
  std::string random(1024, '\0');
  std::mt19937 rng(7);
  for (char& c : random) c = static_cast<char>(rng());
  // The MAC digest sits 20 bytes before the end (salt and iteration count follow).
  std::string badMac = good;
  badMac[badMac.size() - 20] ^= 0x01;
  struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  } cases[] = {
      {"empty", "", false},
      {"random", random, false},
      {"truncated", good.substr(0, good.size() / 2), false},
      {"PEM certificate", ReadFile(pki.signerCert), false},
      {"damaged MAC", badMac, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(crypto::IsPfx(c.bytes), c.decodes);
    EXPECT_FALSE(crypto::ImportPfx(c.bytes, u"pw"));
  }
}
