#pragma once
// The password algorithms of the PDF standard security handler, revisions 2
// to 4 (RC4 and AES-128 keys): the padded password, /O, /U, the file key and
// the per-object key. The PDF toolkit's reader and writer and the PDF
// generators share them, so both sides derive the same bytes.
//
// Revision 2 hashes and encrypts once; revision 3 and later add 50 MD5
// rounds and 20 RC4 passes, whatever the key length n (5 to 16 bytes).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/md5.h"

namespace rtl::pdfsec {

// What a user may do with the document, bit i of the set being member i.
enum TgtUserPermissionsType {
  AllowCopy,
  AllowModify,
  AllowPrint,
  AllowAnnotation,
  AllowFormFill,
  AllowAccessibility,
  AllowDocAssembly,
  AllowHighResPrint,
};

// A set of TgtUserPermissionsType in one byte.
class TgtUserPermissions {
 public:
  constexpr TgtUserPermissions() = default;
  constexpr TgtUserPermissions(std::initializer_list<TgtUserPermissionsType> items) {
    for (auto p : items) bits_ |= Bit(p);
  }
  static constexpr TgtUserPermissions All() { return FromBits(0xFF); }
  static constexpr TgtUserPermissions FromBits(uint8_t bits) {
    TgtUserPermissions s;
    s.bits_ = bits;
    return s;
  }
  constexpr uint8_t Bits() const { return bits_; }
  constexpr bool Contains(TgtUserPermissionsType p) const { return (bits_ & Bit(p)) != 0; }
  constexpr void Include(TgtUserPermissionsType p) { bits_ |= Bit(p); }
  constexpr void Exclude(TgtUserPermissionsType p) { bits_ &= static_cast<uint8_t>(~Bit(p)); }
  constexpr bool operator==(const TgtUserPermissions&) const = default;

 private:
  static constexpr uint8_t Bit(TgtUserPermissionsType p) { return static_cast<uint8_t>(1u << p); }
  uint8_t bits_ = 0;
};

// /P for the permissions: revision 2 has bits for the first four only (the
// others stay set); from revision 3 on high-resolution printing also needs
// printing. None gives -64 at revision 2 and -3904 later; all give -4.
int32_t PermissionValue(int revision, TgtUserPermissions permissions);
// The permissions /P grants; revision 2 reads only its first four bits.
TgtUserPermissions PermissionsFromP(int32_t p, int revision);

// The 32-byte padding string of the standard security handler.
inline constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                               0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                               0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
std::string_view PaddingString();

// The password's first 32 bytes filled up to 32 with the padding string.
std::string PadPassword(std::string_view password);

// /O (32 bytes) from the padded owner and user passwords.
std::string OwnerValue(std::string_view paddedOwner, std::string_view paddedUser, int revision, size_t keyLength);

// The padded user password that /O hides, found with the padded owner
// password (as long as /O).
std::string UserPasswordFromOwner(std::string_view ownerValue, std::string_view paddedOwner, int revision,
                                  size_t keyLength);

// The file key (keyLength bytes): MD5 of the padded user password, /O, /P
// (low byte first) and the file identifier, plus FF FF FF FF from revision 4
// on when metadata stays in clear.
std::string FileKey(std::string_view paddedUser, std::string_view ownerValue, int32_t permissions,
                    std::string_view fileId, int revision, size_t keyLength, bool encryptMetadata = true);

// /U (32 bytes) for a file key; from revision 3 on the last 16 are zero.
std::string UserValue(std::string_view fileKey, std::string_view fileId, int revision);

// Whether /U was made with this file key (from revision 3 on only its first
// 16 bytes count).
bool UserValueMatches(std::string_view userValue, std::string_view fileKey, std::string_view fileId, int revision);

// The MD5 context fed with the file key, the low three bytes of the object
// number and the low two of the generation, low byte first. AES adds "sAlT"
// to it before the digest.
void ObjectKeyContext(Md5Context& context, std::string_view fileKey, int64_t objNum, int64_t genNum);

// The RC4 key of one object: the first min(n + 5, 16) bytes of that digest.
std::string ObjectKey(std::string_view fileKey, int64_t objNum, int64_t genNum);

}  // namespace rtl::pdfsec
