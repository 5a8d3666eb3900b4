#include "platform/rtl/pdf_security.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/rc4.h"

namespace rtl::pdfsec {

namespace {

std::string_view DigestText(const Md5Digest& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

// Revision 3's "50 more times": each round hashes the first `take` bytes.
void HashRounds(Md5Digest& digest, size_t take) {
  for (int i = 0; i < 50; ++i) digest = Md5(DigestText(digest).substr(0, take));
}

// Revision 3's 20 passes, the key XORed with each pass number in turn.
void Rc4Passes(std::string_view key, std::string& data, bool decrypt) {
  std::string k(key);
  for (int pass = 0; pass < 20; ++pass) {
    const int x = decrypt ? 19 - pass : pass;
    for (size_t i = 0; i < key.size(); ++i) k[i] = static_cast<char>(key[i] ^ x);
    Rc4(k, data);
  }
}

// The RC4 key that encrypts the user password into /O.
std::string OwnerKey(std::string_view paddedOwner, int revision, size_t keyLength) {
  Md5Digest digest = Md5(paddedOwner);
  if (revision >= 3) HashRounds(digest, digest.size());
  return std::string(DigestText(digest).substr(0, keyLength));
}

}  // namespace

int32_t PermissionValue(int revision, TgtUserPermissions perms) {
  uint32_t p = revision < 3 ? 0xFFFFFFC0u : 0xFFFFF0C0u;
  if (perms.Contains(AllowPrint)) p |= 0x4;
  if (perms.Contains(AllowModify)) p |= 0x8;
  if (perms.Contains(AllowCopy)) p |= 0x10;
  if (perms.Contains(AllowAnnotation)) p |= 0x20;
  if (revision >= 3) {
    if (perms.Contains(AllowFormFill)) p |= 0x100;
    if (perms.Contains(AllowAccessibility)) p |= 0x200;
    if (perms.Contains(AllowDocAssembly)) p |= 0x400;
    if (perms.Contains(AllowHighResPrint) && perms.Contains(AllowPrint)) p |= 0x800;
  }
  return static_cast<int32_t>(p);
}

TgtUserPermissions PermissionsFromP(int32_t p, int revision) {
  TgtUserPermissions perms = TgtUserPermissions::All();
  const auto bits = static_cast<uint32_t>(p);
  auto clearUnless = [&](uint32_t bit, TgtUserPermissionsType what) {
    if (!(bits & bit)) perms.Exclude(what);
  };
  clearUnless(0x4, AllowPrint);
  clearUnless(0x8, AllowModify);
  clearUnless(0x10, AllowCopy);
  clearUnless(0x20, AllowAnnotation);
  if (revision >= 3) {
    clearUnless(0x100, AllowFormFill);
    clearUnless(0x200, AllowAccessibility);
    clearUnless(0x400, AllowDocAssembly);
    clearUnless(0x800, AllowHighResPrint);
  }
  return perms;
}

std::string_view PaddingString() { return {reinterpret_cast<const char*>(kPadding), sizeof kPadding}; }

std::string PadPassword(std::string_view password) {
  std::string out(password.substr(0, 32));
  out.append(PaddingString().substr(0, 32 - out.size()));
  return out;
}

std::string OwnerValue(std::string_view paddedOwner, std::string_view paddedUser, int revision, size_t keyLength) {
  const std::string key = OwnerKey(paddedOwner, revision, keyLength);
  std::string value(paddedUser);
  if (revision >= 3)
    Rc4Passes(key, value, false);
  else
    Rc4(key, value);
  return value;
}

std::string UserPasswordFromOwner(std::string_view ownerValue, std::string_view paddedOwner, int revision,
                                  size_t keyLength) {
  const std::string key = OwnerKey(paddedOwner, revision, keyLength);
  std::string value(ownerValue);
  if (value.empty()) return value;
  if (revision >= 3)
    Rc4Passes(key, value, true);
  else
    Rc4(key, value);
  return value;
}

std::string FileKey(std::string_view paddedUser, std::string_view ownerValue, int32_t permissions,
                    std::string_view fileId, int revision, size_t keyLength, bool encryptMetadata) {
  Md5Context c;
  Md5Init(c);
  Md5Update(c, paddedUser.data(), paddedUser.size());
  Md5Update(c, ownerValue.data(), ownerValue.size());
  const auto p = static_cast<uint32_t>(permissions);
  const uint8_t pBytes[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                             static_cast<uint8_t>(p >> 24)};
  Md5Update(c, pBytes, 4);
  Md5Update(c, fileId.data(), fileId.size());
  if (revision >= 4 && !encryptMetadata) {
    static const uint8_t kAllOnes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    Md5Update(c, kAllOnes, 4);
  }
  Md5Digest digest;
  Md5Final(c, digest);
  keyLength = std::min(keyLength, digest.size());
  if (revision >= 3) HashRounds(digest, keyLength);
  return std::string(DigestText(digest).substr(0, keyLength));
}

namespace {

// Revision 3's first 16 bytes of /U: MD5 of the padding and the file
// identifier, through the 20 passes.
std::string UserHash(std::string_view fileKey, std::string_view fileId) {
  Md5Context c;
  Md5Init(c);
  Md5Update(c, kPadding, sizeof kPadding);
  Md5Update(c, fileId.data(), fileId.size());
  Md5Digest digest;
  Md5Final(c, digest);
  std::string value(DigestText(digest));
  Rc4Passes(fileKey, value, false);
  return value;
}

}  // namespace

std::string UserValue(std::string_view fileKey, std::string_view fileId, int revision) {
  if (revision < 3) {
    std::string value(PaddingString());
    Rc4(fileKey, value);
    return value;
  }
  return UserHash(fileKey, fileId) + std::string(16, '\0');
}

bool UserValueMatches(std::string_view userValue, std::string_view fileKey, std::string_view fileId, int revision) {
  if (revision < 3) return userValue.size() >= 32 && UserValue(fileKey, fileId, revision) == userValue.substr(0, 32);
  return userValue.size() >= 16 && UserHash(fileKey, fileId) == userValue.substr(0, 16);
}

void ObjectKeyContext(Md5Context& context, std::string_view fileKey, int64_t objNum, int64_t genNum) {
  Md5Init(context);
  Md5Update(context, fileKey.data(), fileKey.size());
  const auto o = static_cast<uint64_t>(objNum);
  const auto g = static_cast<uint64_t>(genNum);
  const uint8_t tail[5] = {static_cast<uint8_t>(o), static_cast<uint8_t>(o >> 8), static_cast<uint8_t>(o >> 16),
                           static_cast<uint8_t>(g), static_cast<uint8_t>(g >> 8)};
  Md5Update(context, tail, 5);
}

std::string ObjectKey(std::string_view fileKey, int64_t objNum, int64_t genNum) {
  Md5Context c;
  ObjectKeyContext(c, fileKey, objNum, genNum);
  Md5Digest digest;
  Md5Final(c, digest);
  return std::string(DigestText(digest).substr(0, std::min<size_t>(fileKey.size() + 5, 16)));
}

}  // namespace rtl::pdfsec
