// The writer's standard security handler: permission values, key lengths,
// the object key's three bytes of object number, RC4's symmetry and key
// limits, password cutting.
#include "pdfwriter/common/pdf_crypt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/rc4.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {
namespace {

constexpr char kName[] = "report.pdf";
constexpr char kTime[] = "D:20261214120000+01'00'";

TgtPDFEncryption Make(TgtPDFEncryptionLevel level, TgtUserPermissions perms = TgtUserPermissions::All(),
                      std::string owner = "own", std::string user = "usr") {
  return TgtPDFEncryption(kName, kTime, owner, user, level, perms);
}

TEST(PDFCrypt, PermissionValues) {
  const TgtUserPermissions none;
  const struct {
    TgtPDFEncryptionLevel level;
    TgtUserPermissions perms;
    int32_t value;
  } cases[] = {
      {elRC4_128Bit, TgtUserPermissions::All(), -4},
      {elRC4_128Bit, none, -3904},
      {elRC4_128Bit, {AllowPrint, AllowHighResPrint}, -1852},
      {elRC4_128Bit, {AllowHighResPrint}, -3904},
      {elRC4_40Bit, none, -64},
      {elRC4_40Bit, TgtUserPermissions::All(), -4},
      {elRC4_40Bit, {AllowFormFill, AllowDocAssembly}, -64},  // no bits for these at 40 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(Make(c.level, c.perms).PermissionValue(), c.value) << c.level << " " << int(c.perms.Bits());
}

TEST(PDFCrypt, KeysAndObjectNumbers) {
  const TgtPDFEncryption e40 = Make(elRC4_40Bit), e128 = Make(elRC4_128Bit);
  EXPECT_EQ(e40.FileKey().size(), 5u);
  EXPECT_EQ(e128.FileKey().size(), 16u);
  EXPECT_EQ(e40.ObjectKey(7, 0).size(), 10u);
  EXPECT_EQ(e128.ObjectKey(7, 0).size(), 16u);
  EXPECT_NE(e128.ObjectKey(7, 0), e128.ObjectKey(8, 0));
  EXPECT_EQ(e128.ObjectKey(16777216 + 7, 0), e128.ObjectKey(7, 0));
  EXPECT_EQ(e128.FileID(), std::string(reinterpret_cast<const char*>(rtl::Md5(std::string(kName) + kTime).data()), 16));
  EXPECT_EQ(e128.UserKey().size(), 32u);
  EXPECT_EQ(e128.UserKey().substr(16), std::string(16, '\0'));
  EXPECT_EQ(e40.OwnerKey().size(), 32u);
  EXPECT_NE(e40.UserKey().substr(16), std::string(16, '\0'));
}

TEST(PDFCrypt, EncryptingTwiceGivesTheInputBack) {
  const TgtPDFEncryption e = Make(elRC4_40Bit);
  const std::string plain = "stream bytes \x00\xFF and more";
  std::string buffer = plain;
  e.EncryptBuffer(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()), 12, 0);
  EXPECT_NE(buffer, plain);
  e.EncryptBuffer(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()), 12, 0);
  EXPECT_EQ(buffer, plain);

  // A stream is encrypted from its start whatever its position; only the
  // given count stays, and the position ends after it.
  rtl::MemoryStream stream(plain + "tail");
  stream.Seek(3, rtl::SeekOrigin::Beginning);
  e.EncryptStream(stream, static_cast<int64_t>(plain.size()), 12, 0);
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(plain.size()));
  EXPECT_EQ(stream.Position(), stream.Size());
  std::string again = stream.Bytes();
  e.EncryptBuffer(again.data(), again.data(), static_cast<int32_t>(again.size()), 12, 0);
  EXPECT_EQ(again, plain);
}

TEST(PDFCrypt, Rc4KeyLimits) {
  rtl::Rc4State state;
  const std::string key(257, 'k');
  for (size_t length : {size_t{0}, size_t{257}}) {
    try {
      rtl::Rc4Init(state, key.data(), length);
      ADD_FAILURE() << length << " bytes accepted";
    } catch (const rtl::Rc4KeyLengthError& e) {
      EXPECT_STREQ(e.what(), "RC4: Invalid key length");
    }
  }
  EXPECT_NO_THROW(rtl::Rc4Init(state, key.data(), 256));
}

TEST(PDFCrypt, PasswordsCutTo32BytesAndEmptyOwnerIsTheUser) {
  const std::string forty(40, 'p');
  const TgtPDFEncryption longer = Make(elRC4_128Bit, TgtUserPermissions::All(), forty, forty);
  const TgtPDFEncryption cut = Make(elRC4_128Bit, TgtUserPermissions::All(), forty.substr(0, 32), forty.substr(0, 32));
  EXPECT_EQ(longer.OwnerKey(), cut.OwnerKey());
  EXPECT_EQ(longer.UserKey(), cut.UserKey());
  EXPECT_EQ(Make(elRC4_40Bit, TgtUserPermissions::All(), "", "usr").OwnerKey(),
            Make(elRC4_40Bit, TgtUserPermissions::All(), "usr", "usr").OwnerKey());
}

}  // namespace
}  // namespace pdfwriter
