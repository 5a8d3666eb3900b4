#include "platform/crypto/store.h"

#include <gtest/gtest.h>

#include <set>

#include "../system/scoped_env.h"
#include "pki.h"
#include "tests/support/test_support.h"

using namespace cryptotest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class SystemStores : public testing::Test {
 protected:
  void SetUp() override {
    const Pki& pki = Pki::Get();
    auto make = [&](const std::string& file, const std::string& subject, const std::string& serial) {
      Openssl("req -x509 -key " + Q(pki.signerKey) + " -out " + Q(work_ / file) + " -days 30 -subj '" + subject +
              "' -set_serial " + serial);
    };
    make("alice.pem", "/CN=Alice Example/O=Acme", "0x0102");
    make("bob.pem", "/CN=Bob Example/O=Acme", "0x0103");
    make("carol.pem", "/CN=Carol Example", "0x0104");
    make("dave.pem", "/CN=Dave Other", "0x0105");
    make("erin.pem", "/CN=Erin Hidden", "0x0106");
    WriteFile(my_ / "1-alice.pem", ReadFile(work_ / "alice.pem"));
    Openssl("x509 -in " + Q(work_ / "bob.pem") + " -outform DER -out " + Q(my_ / "2-bob.cer"));
    // With its password in the side file: certificate and key.
    Openssl("pkcs12 -export -inkey " + Q(pki.signerKey) + " -in " + Q(work_ / "carol.pem") + " -out " +
            Q(my_ / "3-carol.pfx") + " -passout pass:side");
    WriteFile(my_ / "3-carol.pfx.password", "side\n");
    // No side file, certificate stored without encryption: listed, no key.
    Openssl("pkcs12 -export -certpbe NONE -inkey " + Q(pki.signerKey) + " -in " + Q(work_ / "dave.pem") +
            " -out " + Q(my_ / "4-dave.pfx") + " -passout pass:unknown");
    // A wrong side file and an encrypted certificate: nothing to list.
    Openssl("pkcs12 -export -inkey " + Q(pki.signerKey) + " -in " + Q(work_ / "erin.pem") + " -out " +
            Q(my_ / "5-erin.pfx") + " -passout pass:right");
    WriteFile(my_ / "5-erin.pfx.password", "wrong");
    WriteFile(my_ / "6-notes.txt", "not a certificate");
    fs::create_directories(my_ / "7-folder");
  }

  fs::path data_ = testsupport::MakeTempDir("data");
  fs::path work_ = testsupport::MakeTempDir("work");
  fs::path my_ = data_ / "quirelle" / "certstores" / "MY";
  ScopedEnv env_{"XDG_DATA_HOME", data_.string()};
};

std::vector<std::u16string> Names(const crypto::Store& store) {
  std::vector<std::u16string> names;
  for (const crypto::Certificate& c : store.Certificates())
    names.push_back(c.SimpleDisplayName() + (c.HasPrivateKey() ? u" +key" : u""));
  return names;
}

}  // namespace

TEST_F(SystemStores, FolderStoreListsCertificatesInFileOrder) {
  const crypto::Store store = crypto::SystemStore::Open(u"My");  // names ignore letter case
  EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"Alice Example", u"Bob Example", u"Carol Example +key",
                                                       u"Dave Other"}));
  EXPECT_EQ(store.FirstWithPrivateKey(), &store.Certificates()[2]);
}

TEST_F(SystemStores, FindsBySubjectFragmentAndBySerial) {
  const crypto::Store store = crypto::SystemStore::Open(u"MY");
  ASSERT_EQ(store.Certificates().size(), 4u);
  const crypto::Certificate* alice = &store.Certificates()[0];
  const crypto::Certificate* bob = &store.Certificates()[1];
  const crypto::Certificate* carol = &store.Certificates()[2];
  // The subject's values joined as "Alice Example, Acme", any letter case.
  EXPECT_EQ(store.FindBySubject(u"EXAMPLE, acme"), alice);
  EXPECT_EQ(store.FindBySubject(u"example"), alice);
  EXPECT_EQ(store.FindBySubject(u"example", alice), bob);
  EXPECT_EQ(store.FindBySubject(u"example", bob), carol);
  EXPECT_EQ(store.FindBySubject(u"example", carol), nullptr);
  EXPECT_EQ(store.FindBySubject(u"CN="), nullptr);  // keys are not part of the text
  EXPECT_EQ(store.FindBySubject(u"nobody"), nullptr);

  EXPECT_EQ(bob->SerialBytes(), std::string("\x03\x01", 2));
  EXPECT_EQ(store.FindBySerial(std::string("\x03\x01", 2)), bob);
  EXPECT_EQ(store.FindBySerial(std::string("\x01\x03", 2)), nullptr);
  EXPECT_EQ(store.FindBySerial(std::string("\x03\x01\x00", 3)), nullptr);
}

TEST_F(SystemStores, UnknownOrMalformedNamesOpenEmptyStores) {
  fs::create_directories(data_ / "quirelle" / "certstores" / "EMPTY");
  WriteFile(data_ / "quirelle" / "MY", "");  // what "../MY" would reach
  for (const char16_t* name : {u"UNKNOWN", u"EMPTY", u"", u".", u"..", u"../MY", u"MY/..", u"/tmp"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name).size()));
    EXPECT_TRUE(crypto::SystemStore::Open(name).Empty());
  }
}

TEST(SystemCertificates, RootAndCaReadTheSystemFolderOnce) {
  if (!fs::is_directory("/etc/ssl/certs") || fs::is_empty("/etc/ssl/certs"))
    GTEST_SKIP() << "no system certificates";
  const crypto::Store root = crypto::SystemStore::Open(u"ROOT");
  ASSERT_FALSE(root.Empty());
  std::set<std::string> distinct;
  for (const crypto::Certificate& c : root.Certificates()) distinct.insert(c.Der());
  EXPECT_EQ(distinct.size(), root.Certificates().size());
  EXPECT_EQ(crypto::SystemStore::Open(u"ca").Certificates().size(), root.Certificates().size());
  EXPECT_EQ(root.FirstWithPrivateKey(), nullptr);
}
