#include "pdfwriter/common/pdf_crypt.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/md5.h"
#include "platform/rtl/rc4.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace sec = rtl::pdfsec;

TgtPDFEncryption::TgtPDFEncryption(std::string_view AFileName, std::string_view ACreationTime,
                                   std::string_view AOwnerPassword, std::string_view AUserPassword,
                                   TgtPDFEncryptionLevel ALevel, TgtUserPermissions APermissions) {
  FLevel = ALevel;
  FUserPermissions = APermissions;
  std::string idSource(AFileName);
  idSource += ACreationTime;
  const rtl::Md5Digest id = rtl::Md5(idSource);
  FFileID.assign(reinterpret_cast<const char*>(id.data()), id.size());
  const std::string userPad = sec::PadPassword(AUserPassword);
  const std::string ownerPad = sec::PadPassword(AOwnerPassword.empty() ? AUserPassword : AOwnerPassword);
  const size_t n = FLevel == elRC4_40Bit ? 5 : 16;
  FOwnerKey = sec::OwnerValue(ownerPad, userPad, Revision(), n);
  FFileKey = sec::FileKey(userPad, FOwnerKey, PermissionValue(), FFileID, Revision(), n);
  FUserKey = sec::UserValue(FFileKey, FFileID, Revision());
}

int32_t TgtPDFEncryption::PermissionValue() const { return sec::PermissionValue(Revision(), FUserPermissions); }

std::string TgtPDFEncryption::ObjectKey(int32_t AObjNo, int32_t AGenNo) const {
  return sec::ObjectKey(FFileKey, AObjNo, AGenNo);
}

void TgtPDFEncryption::EncryptBuffer(const void* ASrc, void* ADest, int32_t ADataSize, int32_t AObjNo,
                                     int32_t AGenNo) const {
  if (ADataSize <= 0) return;
  const std::string key = ObjectKey(AObjNo, AGenNo);
  rtl::Rc4State state;
  rtl::Rc4Init(state, key.data(), key.size());
  rtl::Rc4Crypt(state, ASrc, static_cast<size_t>(ADataSize), ADest);
}

void TgtPDFEncryption::EncryptStream(rtl::MemoryStream& AStream, int64_t ADataSize, int32_t AObjNo,
                                     int32_t AGenNo) const {
  std::string data = AStream.Bytes().substr(0, static_cast<size_t>(std::max<int64_t>(ADataSize, 0)));
  rtl::Rc4(ObjectKey(AObjNo, AGenNo), data);
  AStream.Clear();
  AStream.Write(data.data(), static_cast<int64_t>(data.size()));
}

}  // namespace pdfwriter
