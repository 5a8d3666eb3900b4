#include <gtest/gtest.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <vector>

#include "../system/scoped_env.h"
#include "pki.h"
#include "platform/crypto/certificate.h"
#include "platform/crypto/store.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace cryptotest;
using namespace std::chrono_literals;

namespace {

struct Attr {
  const char* field;  // a short name or a dotted OID
  const char* value;  // UTF-8
  bool sameRdn = false;
  int type = MBSTRING_UTF8;
};

std::string DerName(const std::vector<Attr>& attrs) {
  X509_NAME* name = X509_NAME_new();
  for (const Attr& a : attrs)
    X509_NAME_add_entry_by_txt(name, a.field, a.type, reinterpret_cast<const unsigned char*>(a.value), -1, -1,
                               a.sameRdn ? -1 : 0);
  unsigned char* der = nullptr;
  const int n = i2d_X509_NAME(name, &der);
  std::string bytes(reinterpret_cast<char*>(der), n);
  OPENSSL_free(der);
  X509_NAME_free(name);
  return bytes;
}

// The certificates of a folder store made from `openssl req` lines, in order.
crypto::Store StoreOf(const std::string& storeName, const std::vector<std::string>& reqOptions) {
  const fs::path data = testsupport::MakeTempDir("data");
  const fs::path folder = data / "quirelle" / "certstores" / storeName;
  fs::create_directories(folder);
  int i = 0;
  for (const std::string& options : reqOptions) {
    const fs::path out = folder / ("c" + std::to_string(10 + i++) + ".pem");
    Openssl("req -x509 -key " + Q(Pki::Get().caKey) + " -out " + Q(out) + " -days 30 " + options);
  }
  ScopedEnv env("XDG_DATA_HOME", data.string());
  return crypto::SystemStore::Open(rtl::FromUtf8(storeName));
}

}  // namespace

TEST(Names, X500AndSimpleTexts) {
  struct Case {
    std::vector<Attr> attrs;
    const char16_t* x500;
    const char16_t* simple;
  } cases[] = {
      // Encoded order, CryptoAPI's keys: S for the state, E for the e-mail.
      {{{"C", "DE"}, {"ST", "Bayern"}, {"L", "M\xC3\xBCnchen"}, {"O", "Acme"}, {"OU", "Dev"}, {"CN", "Jo"},
        {"emailAddress", "jo@acme.example"}},
       u"C=DE, S=Bayern, L=München, O=Acme, OU=Dev, CN=Jo, E=jo@acme.example",
       u"DE, Bayern, München, Acme, Dev, Jo, jo@acme.example"},
      {{{"CN", "Doe, Jane"}, {"O", "A+B"}, {"OU", "x=y"}}, u"CN=\"Doe, Jane\", O=\"A+B\", OU=\"x=y\"",
       u"\"Doe, Jane\", \"A+B\", \"x=y\""},
      {{{"CN", "say \"hi\""}, {"O", " lead"}, {"OU", "trail "}, {"L", "a<b>c"}},
       u"CN=\"say \"\"hi\"\"\", O=\" lead\", OU=\"trail \", L=\"a<b>c\"", nullptr},
      {{{"CN", "#1"}, {"O", "a;b"}, {"OU", "line\nbreak"}}, u"CN=\"#1\", O=\"a;b\", OU=\"line\nbreak\"", nullptr},
      {{{"CN", "in middle  spaces"}, {"O", "it's-fine_(really)/ok"}},
       u"CN=in middle  spaces, O=it's-fine_(really)/ok", nullptr},
      // A multi-valued RDN, further known keys, an unknown attribute.
      {{{"CN", "Jo"}, {"UID", "jo1", true}, {"street", "Main St 1"}, {"DC", "example"}, {"serialNumber", "42"},
        {"1.2.3.4", "custom"}},
       u"CN=Jo + OID.0.9.2342.19200300.100.1.1=jo1, STREET=Main St 1, DC=example, SERIALNUMBER=42, "
       u"OID.1.2.3.4=custom",
       u"Jo + jo1, Main St 1, example, 42, custom"},
      {{{"GN", "Jane"}, {"SN", "Doe"}, {"initials", "J"}, {"title", "Dr"}}, u"G=Jane, SN=Doe, I=J, T=Dr", nullptr},
      {{{"CN", "\xE6\x97\xA5\xE6\x9C\xAC", false, MBSTRING_UTF8}}, u"CN=日本", u"日本"},
      {{}, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.x500));
    const std::string der = DerName(c.attrs);
    EXPECT_EQ(crypto::NameText(der), c.x500);
    if (c.simple) {
      EXPECT_EQ(crypto::NameText(der, crypto::NameStyle::Simple), c.simple);
    }
  }
  EXPECT_EQ(crypto::NameText("not a name"), u"");
}

TEST(Names, CertificateNamesFromAnIssuedCertificate) {
  const Pki& pki = Pki::Get();
  const fs::path dir = testsupport::MakeTempDir("issued");
  const fs::path data = testsupport::MakeTempDir("data");
  const fs::path out = data / "quirelle" / "certstores" / "NAMES" / "jane.pem";
  fs::create_directories(out.parent_path());
  Openssl("req -new -newkey rsa:2048 -nodes -keyout " + Q(dir / "jane.key") + " -out " + Q(dir / "jane.csr") +
          " -utf8 -subj '/C=DE/ST=Bayern/L=M\xC3\xBCnchen/O=Acme, Inc./OU=Signing/CN=Jane Doe/"
          "emailAddress=jane@example.org' -addext subjectAltName=email:jane.alt@example.org");
  Openssl("x509 -req -in " + Q(dir / "jane.csr") + " -CA " + Q(pki.caCert) + " -CAkey " + Q(pki.caKey) +
          " -set_serial 0x80A1 -days 30 -copy_extensions copy -out " + Q(out));
  ScopedEnv env("XDG_DATA_HOME", data.string());
  const crypto::Store store = crypto::SystemStore::Open(u"NAMES");
  ASSERT_EQ(store.Certificates().size(), 1u);
  const crypto::Certificate& jane = store.Certificates()[0];
  EXPECT_EQ(jane.SimpleDisplayName(), u"Jane Doe");
  EXPECT_EQ(jane.EmailName(), u"jane.alt@example.org");  // the alternative name comes first
  EXPECT_EQ(jane.SubjectX500(), u"C=DE, S=Bayern, L=München, O=\"Acme, Inc.\", OU=Signing, CN=Jane Doe, "
                                u"E=jane@example.org");
  EXPECT_EQ(jane.IssuerX500(), u"C=DE, O=Test CA, CN=Test CA");
  // Least significant byte first, with the DER integer's leading zero.
  EXPECT_EQ(jane.SerialBytes(), std::string("\xA1\x80\x00", 3));
  EXPECT_FALSE(jane.HasPrivateKey());
}

TEST(Names, SimpleDisplayNameFallsBackInOrder) {
  const crypto::Store store = StoreOf("FALLBACK", {
                                                      "-subj '/C=DE/O=Org/OU=Unit'",
                                                      "-subj '/C=DE/O=Org'",
                                                      "-subj '/C=DE/emailAddress=rdn@x.example' "
                                                      "-addext subjectAltName=email:alt@x.example",
                                                      "-subj '/C=DE/L=Town' -addext subjectAltName=email:alt@x.example",
                                                      "-subj '/C=DE/L=Town'",
                                                  });
  struct Expected {
    const char16_t* display;
    const char16_t* email;
  } expected[] = {
      {u"Unit", u""},
      {u"Org", u""},
      {u"rdn@x.example", u"alt@x.example"},
      {u"alt@x.example", u"alt@x.example"},
      {u"DE", u""},
  };
  ASSERT_EQ(store.Certificates().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.Certificates()[i].SimpleDisplayName(), expected[i].display);
    EXPECT_EQ(store.Certificates()[i].EmailName(), expected[i].email);
  }
}

TEST(Names, TimeValidityAroundThePeriod) {
  const crypto::Certificate signer = Signer();  // valid for 30 days from its making
  const auto from = signer.NotBefore(), till = signer.NotAfter();
  EXPECT_EQ(till - from, std::chrono::hours(24 * 30));
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - from), 1h);
  struct Case {
    crypto::TimePoint now;
    int expected;
  } cases[] = {
      {from - 1s, -1}, {from, 0}, {std::chrono::system_clock::now(), 0}, {till, 0}, {till + 1s, 1},
      {from - 24h * 365 * 40, -1}, {till + 24h * 365 * 40, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(signer.VerifyTimeValidity(c.now), c.expected);
}
