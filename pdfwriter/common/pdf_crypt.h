#pragma once
// The writer's side of the PDF standard security handler, revision 2 (RC4
// with a 40-bit key) and revision 3 (128-bit key): one object per encrypted
// document derives the file identifier, /O, /U, /P and the file key once,
// then encrypts each stream and string with its object's key. Both writer
// variants use it; the derivations are the toolkit's (platform/rtl).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/pdf_security.h"

namespace rtl {
class MemoryStream;
}

namespace pdfwriter {

enum TgtPDFEncryptionLevel { elRC4_40Bit, elRC4_128Bit };

using rtl::pdfsec::TgtUserPermissions;
using rtl::pdfsec::TgtUserPermissionsType;
using enum rtl::pdfsec::TgtUserPermissionsType;

// The key material of one document.
class TgtBasePDFCrypt {
 public:
  TgtBasePDFCrypt() = default;
  virtual ~TgtBasePDFCrypt() = default;

  TgtPDFEncryptionLevel Level() const { return FLevel; }
  // 16 bytes.
  const std::string& FileID() const { return FFileID; }
  // /O and /U, 32 bytes each.
  const std::string& OwnerKey() const { return FOwnerKey; }
  const std::string& UserKey() const { return FUserKey; }
  TgtUserPermissions UserPermissions() const { return FUserPermissions; }

 protected:
  TgtPDFEncryptionLevel FLevel = elRC4_128Bit;
  std::string FFileID;
  std::string FOwnerKey, FUserKey;
  std::string FFileKey;  // the first n bytes
  TgtUserPermissions FUserPermissions = TgtUserPermissions::All();
};

class TgtPDFEncryption : public TgtBasePDFCrypt {
 public:
  // The identifier from AFileName followed by ACreationTime; passwords as
  // bytes (ANSI), cut to 32 bytes; an empty owner password is the user's.
  TgtPDFEncryption(std::string_view AFileName, std::string_view ACreationTime, std::string_view AOwnerPassword,
                   std::string_view AUserPassword, TgtPDFEncryptionLevel ALevel, TgtUserPermissions APermissions);

  // RC4 of ADataSize bytes with the object's key; ASrc and ADest may be the
  // same buffer.
  void EncryptBuffer(const void* ASrc, void* ADest, int32_t ADataSize, int32_t AObjNo, int32_t AGenNo) const;
  // The first ADataSize bytes of the stream (from its start) encrypted; the
  // stream then holds only them, positioned at its end.
  void EncryptStream(rtl::MemoryStream& AStream, int64_t ADataSize, int32_t AObjNo, int32_t AGenNo) const;
  int32_t PermissionValue() const;

  // The file key (5 or 16 bytes) and an object's key (10 or 16 bytes).
  const std::string& FileKey() const { return FFileKey; }
  std::string ObjectKey(int32_t AObjNo, int32_t AGenNo) const;
  int Revision() const { return FLevel == elRC4_40Bit ? 2 : 3; }
};

}  // namespace pdfwriter
