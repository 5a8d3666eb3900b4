#include "pdf/filters/security/encrypt.h"

#include "pdf/core/exceptions.h"
#include "pdf/filters/security/aes.h"
#include "pdf/filters/security/key_cache.h"
#include "platform/rtl/pdf_security.h"
#include "platform/rtl/rc4.h"

namespace pdf {

namespace {

constexpr std::string_view kDefaultFileName = "Output1.pdf";

// The writer's revision follows the level alone: it writes /R from it.
int RevisionOf(TgtPDFEncryptionLevel level) { return level == elRC4_40Bit ? 2 : level == elRC4_128Bit ? 3 : 4; }

}  // namespace

int32_t PermissionValueOf(TgtPDFEncryptionLevel level, TgtUserPermissions perms) {
  return rtl::pdfsec::PermissionValue(level == elRC4_40Bit ? 2 : 3, perms);
}

TgtEncrypt::TgtEncrypt(TgtStream* AStream, std::string_view ACreateDate, TgtEncryptionSettings* Settings,
                       TgtCryptAlgorithm, int32_t, int32_t AObjNum, int32_t AGenNum)
    : settings_(Settings), FObjNum(AObjNum), FGenNum(AGenNum), FStream(AStream) {
  Take(Settings, kDefaultFileName, ACreateDate);
}

TgtEncrypt::TgtEncrypt(std::string AString, std::string_view ACreateDate, TgtEncryptionSettings* Settings,
                       TgtCryptAlgorithm, int32_t, int32_t AObjNum, int32_t AGenNum)
    : settings_(Settings), FObjNum(AObjNum), FGenNum(AGenNum), FString(std::move(AString)) {
  Take(Settings, kDefaultFileName, ACreateDate);
}

TgtEncrypt::TgtEncrypt(std::string_view AFileName, std::string_view ACreationTime, TgtEncryptionSettings* Settings)
    : settings_(Settings) {
  Take(Settings, AFileName, ACreationTime);
}

void TgtEncrypt::Take(TgtEncryptionSettings* settings, std::string_view fileName, std::string_view date) {
  idSource_.assign(fileName);
  idSource_.append(date);
  if (!settings) return;
  FOwnerPassword = settings->OwnerPassword();
  FUserPassword = settings->UserPassword();
  FOwnerValue = settings->OwnerValue();
  FLevel = settings->Level();
  FUserPermissions = settings->UserPermissions();
}

// The derivation runs once per set of inputs; later encryptors of the same
// document find its values in the settings.
void TgtEncrypt::Prepare() {
  if (prepared_) return;
  const std::string inputs = KeyInputs()
                                 .Add(FOwnerPassword)
                                 .Add(FUserPassword)
                                 .Add(FOwnerValue)
                                 .Add(FLevel)
                                 .Add(FUserPermissions.Bits())
                                 .Add(idSource_)
                                 .Text();
  TgtKeyCache::Written local;
  TgtKeyCache::Written& written = settings_ ? settings_->KeyCache().written : local;
  if (written.inputs != inputs) {
    namespace sec = rtl::pdfsec;
    const int revision = RevisionOf(FLevel);
    const size_t n = static_cast<size_t>(KeyLengthOf(FLevel));
    const rtl::Md5Digest id = rtl::Md5(idSource_);
    TgtKeyCache::Written values;
    values.fileId.assign(reinterpret_cast<const char*>(id.data()), id.size());
    const std::string paddedUser = sec::PadPassword(FUserPassword);
    const std::string paddedOwner = sec::PadPassword(FOwnerPassword.empty() ? FUserPassword : FOwnerPassword);
    values.ownerKey = FOwnerValue.empty() ? sec::OwnerValue(paddedOwner, paddedUser, revision, n) : FOwnerValue;
    values.fileKey = sec::FileKey(paddedUser, values.ownerKey, PermissionValue(), values.fileId, revision, n);
    values.userKey = sec::UserValue(values.fileKey, values.fileId, revision);
    values.inputs = inputs;
    written = std::move(values);
  }
  FFileID = written.fileId;
  FOwnerKey = written.ownerKey;
  FUserKey = written.userKey;
  FFileKey = written.fileKey;
  prepared_ = true;
}

const std::string& TgtEncrypt::FileID() {
  Prepare();
  return FFileID;
}
const std::string& TgtEncrypt::OwnerKey() {
  Prepare();
  return FOwnerKey;
}
const std::string& TgtEncrypt::UserKey() {
  Prepare();
  return FUserKey;
}
const std::string& TgtEncrypt::FileKey() {
  Prepare();
  return FFileKey;
}

int32_t TgtEncrypt::PermissionValue() const { return PermissionValueOf(FLevel, FUserPermissions); }

std::string TgtEncrypt::Encrypt(std::string_view data, int32_t objNo, int32_t genNo) {
  Prepare();
  if (FLevel == elAES_128Bit) {
    rtl::Md5Context context;
    rtl::pdfsec::ObjectKeyContext(context, FFileKey, objNo, genNo);
    return TgtxAESCrypt::Encrypt(data, context);
  }
  std::string out(data);
  rtl::Rc4(rtl::pdfsec::ObjectKey(FFileKey, objNo, genNo), out);
  return out;
}

void TgtEncrypt::EncryptBuffer(std::string_view ASrc, std::string& ADest, int32_t AGenNum, int32_t AObjNum) {
  ADest += Encrypt(ASrc, AObjNum, AGenNum);
}

void TgtEncrypt::EncryptStream(TgtStream& AStream, uint32_t ADataSize, int32_t AGenNum, int32_t AObjNum) {
  std::string data;
  if (FStream) {
    data.resize(ADataSize);
    data.resize(FStream->Read(reinterpret_cast<uint8_t*>(data.data()), ADataSize));
  } else {
    data = FString.substr(0, ADataSize);
  }
  AStream.Write(std::string_view(Encrypt(data, AObjNum, AGenNum)));
}

uint32_t TgtEncrypt::Write(TgtStream& OutStream, uint32_t Count) {
  try {
    EncryptStream(OutStream, Count, FGenNum, FObjNum);
    return Count;
  } catch (const std::exception&) {
    return 0;
  }
}

uint32_t TgtEncrypt::Write(const uint8_t* Buffer, uint32_t Count) {
  const std::string out = Encrypt({reinterpret_cast<const char*>(Buffer), Count}, FObjNum, FGenNum);
  if (!FStream) {
    FString = out;
    return static_cast<uint32_t>(out.size());
  }
  FStream->Reset();
  return FStream->Write(std::string_view(out));
}

}  // namespace pdf
