// Encrypted files of the shared corpus: every password opens with the right
// owner flag and permissions, a wrong one is refused, and every stream's
// stored bytes decrypt to the bytes qpdf decrypts. AES-256 is refused as
// unsupported, never as a wrong password.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/filters/security/crypt_stream.h"
#include "tests/pdf/filters/filter_helpers.h"
#include "tests/pdf/filters/security/qpdf_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
namespace fs = std::filesystem;

struct Password {
  std::string text;
  bool owner;
};

struct CorpusCase {
  const char* file;
  std::vector<Password> passwords;
  std::string userPassword;  // what the owner password reveals
};

fs::path QpdfCorpus() {
  const fs::path dir = testsupport::CorpusDir();
  return dir.empty() ? dir : dir / "pdf-qpdf";
}

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

class EncryptedCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(EncryptedCorpus, PasswordsOpenAndStreamsDecrypt) {
  const fs::path dir = QpdfCorpus();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const CorpusCase& c = GetParam();
  const sectest::EncryptedFile f = sectest::ReadWithQpdf(dir / c.file, c.passwords.front().text);
  ASSERT_TRUE(f.ok) << f.error;
  TgtEncryptionSettings doc;
  sectest::FillSettings(f, doc);

  for (const Password& p : c.passwords) {
    SCOPED_TRACE("password \"" + p.text + "\"");
    TgtCryptStream check(nullptr, "", &doc, cryptRC4, 0, 0, 0);
    TgtEncryptionSettings got;
    ASSERT_TRUE(check.CheckPassword(&got, p.text));
    EXPECT_EQ(got.IsOwner(), p.owner);
    if (p.owner) {
      EXPECT_EQ(got.UserPassword(), c.userPassword);
      EXPECT_EQ(got.UserPermissions(), TgtUserPermissions::All());
    } else {
      EXPECT_EQ(got.UserPermissions(), PermissionsFromP(f.P, f.R));
    }
  }
  TgtCryptStream wrong(nullptr, "", &doc, cryptRC4, 0, 0, 0);
  EXPECT_FALSE(wrong.CheckPassword(nullptr, "x"));

  EXPECT_FALSE(f.streams.empty());
  for (const auto& s : f.streams) {
    if (s.clear) {
      EXPECT_EQ(s.encrypted, s.expected) << "object " << s.objNum;
      continue;
    }
    for (const Password& p : c.passwords) {
      TgtCryptStream crypt(filtertest::Source(s.encrypted), "", &doc, cryptRC4, 0, s.objNum, s.genNum);
      crypt.SetStreamOwned(true);
      TgtEncryptionSettings fresh;
      ASSERT_TRUE(crypt.CheckPassword(&fresh, p.text));
      EXPECT_TRUE(filtertest::Decode(crypt) == s.expected) << c.file << " object " << s.objNum;
    }
  }
}

const CorpusCase kCases[] = {
    {"encrypted-40-bit-R3.pdf", {{"623", false}}, ""},
    {"c-r2.pdf", {{"user1", false}, {"owner1", true}}, "user1"},
    {"c-r3.pdf", {{"user2", false}, {"owner2", true}}, "user2"},
    {"c-r4.pdf", {{"user2", false}, {"owner2", true}}, "user2"},
    // Both passwords empty: the empty password opens as owner.
    {"V4.pdf", {{"", true}}, ""},
    {"V4-aes.pdf", {{"", true}}, ""},
    {"metadata-crypt-filter.pdf", {{"", false}}, ""},
    {"enc-R2,V1,U=view,O=master.pdf", {{"view", false}, {"master", true}}, "view"},
    {"enc-R3,V2,U=view,O=master.pdf", {{"view", false}, {"master", true}}, "view"},
};

INSTANTIATE_TEST_SUITE_P(Files, EncryptedCorpus, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(EncryptedCorpusAes256, RefusedAsUnsupported) {
  const fs::path dir = QpdfCorpus();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  const sectest::EncryptedFile f = sectest::ReadWithQpdf(dir / "enc-XI-R6,V5,U=view,O=master.pdf", "view", false);
  ASSERT_TRUE(f.ok) << f.error;
  TgtEncryptionSettings doc;
  sectest::FillSettings(f, doc);
  for (const char* password : {"view", "master", "x"}) {
    TgtCryptStream check(nullptr, "", &doc, cryptRC4, 0, 0, 0);
    EXPECT_THROW(check.CheckPassword(nullptr, password), ExUnsupportedEncryption) << password;
  }
}

}  // namespace
