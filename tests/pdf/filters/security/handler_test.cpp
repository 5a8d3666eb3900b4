// The standard security handler without outside files: values written by
// TgtEncrypt open with TgtDecrypt's password check, permissions go both
// ways, wrong and unsupported input is refused the right way.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/exceptions.h"
#include "pdf/filters/security/crypt_stream.h"
#include "platform/rtl/hex.h"
#include "tests/pdf/filters/filter_helpers.h"

namespace {

using namespace pdf;

constexpr char kDate[] = "D:20261214120000";

std::string HexText(const std::string& bytes) { return "<" + rtl::BytesToHex(bytes) + ">"; }

struct Written {
  std::string O, U, id, fileKey;
  int32_t P;
};

Written Write(TgtPDFEncryptionLevel level, const std::string& owner, const std::string& user,
              TgtUserPermissions perms) {
  TgtEncryptionSettings out;
  out.SetLevel(level);
  out.SetOwnerPassword(owner);
  out.SetUserPassword(user);
  out.SetUserPermissions(perms);
  TgtEncrypt e(nullptr, kDate, &out, cryptRC4, 0, 1, 0);
  return {e.OwnerKey(), e.UserKey(), e.FileID(), e.FileKey(), e.PermissionValue()};
}

// The settings the reader would fill from what was written.
void ReadBack(const Written& w, TgtPDFEncryptionLevel level, TgtEncryptionSettings& s) {
  s.SetLevel(level);
  s.SetOwnerPassword(HexText(w.O));
  s.SetUserPassword(HexText(w.U));
  s.SetPermission(w.P);
  s.SetFileID(HexText(w.id));
  s.SetEncryptMetadata(true);
}

TEST(SecurityHandler, WrittenValuesOpenWithBothPasswords) {
  const TgtUserPermissions perms{AllowPrint, AllowCopy};
  for (auto level : {elRC4_40Bit, elRC4_128Bit, elAES_128Bit}) {
    SCOPED_TRACE(level);
    const Written w = Write(level, "own", "usr", perms);
    EXPECT_EQ(w.O.size(), 32u);
    EXPECT_EQ(w.U.size(), 32u);
    EXPECT_EQ(w.fileKey.size(), level == elRC4_40Bit ? 5u : 16u);
    EXPECT_EQ(w.id, std::string(reinterpret_cast<const char*>(rtl::Md5(std::string("Output1.pdf") + kDate).data()), 16));
    if (level != elRC4_40Bit) EXPECT_EQ(w.U.substr(16), std::string(16, '\0'));

    TgtEncryptionSettings doc;
    ReadBack(w, level, doc);
    TgtDecrypt asOwner(nullptr, "", &doc, cryptRC4, 0, 1, 0);
    TgtEncryptionSettings got;
    ASSERT_TRUE(asOwner.CheckPassword(&got, "own"));
    EXPECT_TRUE(asOwner.IsOwner());
    EXPECT_TRUE(got.IsOwner());
    EXPECT_TRUE(got.Enabled());
    EXPECT_EQ(got.UserPassword(), "usr");
    EXPECT_EQ(got.OwnerPassword(), "own");
    EXPECT_EQ(got.UserPermissions(), TgtUserPermissions::All());
    EXPECT_EQ(got.Level(), level);
    EXPECT_EQ(asOwner.FileKey(), w.fileKey);

    TgtDecrypt asUser(nullptr, "", &doc, cryptRC4, 0, 1, 0);
    TgtEncryptionSettings user;
    ASSERT_TRUE(asUser.CheckPassword(&user, "usr"));
    EXPECT_FALSE(user.IsOwner());
    EXPECT_EQ(user.UserPassword(), "usr");
    // Revision 2 has no bits for the last four permissions: they stay.
    const TgtUserPermissions expected = level == elRC4_40Bit
                                            ? TgtUserPermissions::FromBits(perms.Bits() | 0xF0)
                                            : perms;
    EXPECT_EQ(user.UserPermissions(), expected);
    EXPECT_EQ(user.OwnerPassword().rfind("Quirelle", 0), 0u) << user.OwnerPassword();
    EXPECT_GE(user.OwnerPassword().size(), 8u + 14u + 1u);
    EXPECT_EQ(asUser.FileKey(), w.fileKey);

    // Strings and streams written with an object's key read back.
    TgtEncryptionSettings out;
    out.SetLevel(level);
    out.SetOwnerPassword("own");
    out.SetUserPassword("usr");
    out.SetUserPermissions(perms);
    TgtEncrypt enc(nullptr, kDate, &out, cryptRC4, 0, 12, 0);
    std::string cipher;
    enc.EncryptBuffer("Hello, world", cipher, 0, 12);
    std::string plain;
    asUser.DecryptString(cipher, plain, 12, 0);
    EXPECT_EQ(plain, "Hello, world");
    TgtCryptStream reader(filtertest::Source(cipher), "", &doc, cryptRC4, 0, 12, 0);
    reader.SetStreamOwned(true);
    ASSERT_TRUE(reader.CheckPassword(nullptr, "usr"));
    EXPECT_EQ(filtertest::Decode(reader), "Hello, world");
    // A writer takes the plain bytes over from where the reader stands;
    // after that the reader is at its end until Reset decrypts again.
    reader.Reset();
    uint8_t head[7];
    ASSERT_EQ(reader.Read(head, 7), 7u);
    EXPECT_EQ(reader.Decryptor().TakeRest(), "world");
    EXPECT_EQ(reader.Read(head, 7), 0u);
    reader.Reset();
    EXPECT_EQ(reader.Decryptor().TakeRest(), "Hello, world");
  }
}

TEST(SecurityHandler, WrongPasswordChangesNothing) {
  const Written w = Write(elRC4_128Bit, "own", "usr", {});
  TgtEncryptionSettings doc;
  ReadBack(w, elRC4_128Bit, doc);
  TgtDecrypt d(nullptr, "", &doc, cryptRC4, 0, 1, 0);
  TgtEncryptionSettings got;
  got.SetUserPassword("kept");
  EXPECT_FALSE(d.CheckPassword(&got, "x"));
  EXPECT_FALSE(d.CheckPassword(&got, ""));
  EXPECT_FALSE(got.Enabled());
  EXPECT_EQ(got.UserPassword(), "kept");
  EXPECT_TRUE(got.OwnerPassword().empty());
  EXPECT_EQ(d.FileKey(), std::string(16, '\0'));
  // A right password afterwards still opens: the failure cached nothing.
  EXPECT_TRUE(d.CheckPassword(&got, "usr"));
}

TEST(SecurityHandler, EmptyPasswords) {
  // Empty owner password: the user password is the owner's too.
  Written w = Write(elRC4_40Bit, "", "usr", {});
  TgtEncryptionSettings doc;
  ReadBack(w, elRC4_40Bit, doc);
  TgtDecrypt d(nullptr, "", &doc, cryptRC4, 0, 1, 0);
  TgtEncryptionSettings got;
  ASSERT_TRUE(d.CheckPassword(&got, "usr"));
  EXPECT_TRUE(got.IsOwner());

  // Empty user password with an owner password: "" opens as user only.
  w = Write(elRC4_40Bit, "own", "", {});
  TgtEncryptionSettings doc2;
  ReadBack(w, elRC4_40Bit, doc2);
  TgtDecrypt d2(nullptr, "", &doc2, cryptRC4, 0, 1, 0);
  TgtEncryptionSettings got2;
  ASSERT_TRUE(d2.CheckPassword(&got2, ""));
  EXPECT_FALSE(got2.IsOwner());
}

TEST(SecurityHandler, UserPasswordHoldingPaddingBytesIsCutButOwnerStillOpens) {
  const std::string user = std::string("ab\x28\xBF") + "cd";
  const Written w = Write(elRC4_128Bit, "own", user, {});
  TgtEncryptionSettings doc;
  ReadBack(w, elRC4_128Bit, doc);
  TgtDecrypt d(nullptr, "", &doc, cryptRC4, 0, 1, 0);
  TgtEncryptionSettings got;
  ASSERT_TRUE(d.CheckPassword(&got, "own"));
  EXPECT_TRUE(got.IsOwner());
  EXPECT_EQ(got.UserPassword(), "ab");
}

TEST(SecurityHandler, PermissionValues) {
  const auto all = TgtUserPermissions::All();
  const TgtUserPermissions none;
  struct Case {
    TgtPDFEncryptionLevel level;
    TgtUserPermissions perms;
    int32_t p;
  } cases[] = {
      {elRC4_40Bit, none, -64},
      {elRC4_40Bit, all, -4},
      {elRC4_128Bit, none, -3904},
      {elRC4_128Bit, all, -4},
      {elAES_128Bit, all, -4},
      {elRC4_128Bit, {AllowPrint, AllowHighResPrint}, -1852},
      {elRC4_128Bit, {AllowHighResPrint}, -3904},  // high-resolution print needs print
  };
  for (const auto& c : cases) {
    TgtEncryptionSettings s;
    s.SetLevel(c.level);
    s.SetUserPermissions(c.perms);
    TgtEncrypt e(nullptr, kDate, &s, cryptRC4, 0, 1, 0);
    EXPECT_EQ(e.PermissionValue(), c.p) << c.level << " " << int(c.perms.Bits());
  }
  // Read back: at revision 2 only the low bits count.
  EXPECT_EQ(PermissionsFromP(-3904, 4), TgtUserPermissions());
  EXPECT_EQ(PermissionsFromP(-3904, 2),
            TgtUserPermissions({AllowFormFill, AllowAccessibility, AllowDocAssembly, AllowHighResPrint}));
  EXPECT_EQ(PermissionsFromP(-2052, 3), TgtUserPermissions::FromBits(0xFF & ~(1 << AllowHighResPrint)));
}

TEST(SecurityHandler, SameDateSameValues) {
  const Written a = Write(elRC4_128Bit, "own", "usr", {AllowPrint});
  const Written b = Write(elRC4_128Bit, "own", "usr", {AllowPrint});
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.O, b.O);
  EXPECT_EQ(a.U, b.U);
  TgtEncryptionSettings s;
  s.SetOwnerPassword("own");
  TgtEncrypt other(nullptr, "D:20261214120001", &s, cryptRC4, 0, 1, 0);
  EXPECT_NE(other.FileID(), a.id);
  TgtEncrypt named("Report.pdf", kDate, &s);
  EXPECT_EQ(named.FileID(), std::string(reinterpret_cast<const char*>(rtl::Md5(std::string("Report.pdf") + kDate).data()), 16));
}

TEST(SecurityHandler, SettingsChangedBetweenEncryptorsGiveNewKeys) {
  TgtEncryptionSettings s;
  s.SetOwnerPassword("own");
  s.SetUserPassword("usr");
  const std::string first = TgtEncrypt(nullptr, kDate, &s, cryptRC4, 0, 1, 0).OwnerKey();
  s.SetOwnerPassword("other");
  EXPECT_NE(TgtEncrypt(nullptr, kDate, &s, cryptRC4, 0, 1, 0).OwnerKey(), first);
}

TEST(SecurityHandler, UnsupportedRevisionIsNotAWrongPassword) {
  TgtEncryptionSettings doc;
  doc.SetOwnerPassword("<00>");
  doc.SetUserPassword("<00>");
  for (int revision : {1, 5, 6}) {
    doc.SetRevision(revision);
    TgtDecrypt d(nullptr, "", &doc, cryptRC4, 0, 1, 0);
    try {
      d.CheckPassword(nullptr, "view");
      ADD_FAILURE() << "revision " << revision << " accepted";
    } catch (const ExUnsupportedEncryption& e) {
      EXPECT_STREQ(e.what(), "Unsupported encryption");
    }
  }
}

TEST(SecurityHandler, KeyAndIdTexts) {
  EXPECT_EQ(KeyStringBytes("<41 42 4>"), "AB");
  EXPECT_EQ(KeyStringBytes("(a<b>)"), "a<b>");
  EXPECT_EQ(KeyStringBytes("<" + std::string(80, 'F') + ">"), std::string(32, '\xFF'));
  EXPECT_EQ(KeyStringBytes("("), "");
  EXPECT_EQ(FileIDBytes("<0102>"), "\x01\x02");
  EXPECT_EQ(FileIDBytes(std::string(32, 'a')), std::string(16, '\xAA'));
  EXPECT_EQ(FileIDBytes("raw id"), "raw id");
}

}  // namespace
