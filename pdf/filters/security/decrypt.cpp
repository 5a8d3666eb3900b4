#include "pdf/filters/security/decrypt.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/filters/security/aes.h"
#include "pdf/filters/security/key_cache.h"
#include "platform/crypto/aes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/pdf_security.h"
#include "platform/rtl/rc4.h"

namespace pdf {

namespace {

std::string HexBytes(std::string_view hex) {
  const std::vector<uint8_t> bytes = gtMethods::HexToBytes(hex);
  return std::string(bytes.begin(), bytes.end());
}

bool Bracketed(std::string_view text) { return text.size() >= 2 && text.front() == '<' && text.back() == '>'; }

// The user password that /O gave: up to the padding string's first two
// bytes.
std::string CutAtPadding(const std::string& padded) {
  const size_t at = padded.find("\x28\xBF");
  return padded.substr(0, at);
}

// The owner password given after a user-password open: nobody is meant to
// know it, so its number comes from the cryptographic generator.
std::string NewOwnerPassword() {
  uint32_t r = 0;
  if (!crypto::RandomBytes(&r, sizeof r)) throw EPDFProcessor(std::u16string(u"Random number generator failed"));
  return "Quirelle" + rtl::FormatDateTime(std::string_view("yyyymmddhhnnss"), rtl::Now()) +
         std::to_string(r % 2147483647u);
}

// The whole source: most objects are small, so the buffer starts small and
// doubles, within the cap of one whole-stream read. A stream's range in the
// file (bounded by the file's size) is read in one block of that size
// instead, so that a large stream does not leave its plain bytes in a
// buffer of up to twice their size.
std::string ReadSource(TgtStream& source) {
  std::string data;
  size_t block = 4096;
  if (auto* file = dynamic_cast<TgtFileStream*>(&source)) {
    const int64_t range = std::min(file->RangeLength(), file->GetSize() - file->GetStart());
    if (range > 0) block = static_cast<size_t>(std::min<int64_t>(range, kMaxWholeStream)) + 1;
  }
  for (;;) {
    const size_t used = data.size();
    const size_t want = std::min(block, kMaxWholeStream + 1 - used);
    try {
      data.resize(used + want);
    } catch (const std::bad_alloc&) {
      throw ExOutofMemory();
    }
    const uint32_t got = source.Read(reinterpret_cast<uint8_t*>(data.data() + used), static_cast<uint32_t>(want));
    data.resize(used + got);
    if (data.size() > kMaxWholeStream) throw ExOutofMemory();
    if (got < want) return data;
    block = std::min<size_t>(block * 2, size_t{1} << 20);
  }
}

}  // namespace

std::string KeyStringBytes(std::string_view text) {
  if (text.size() < 2) return {};
  const std::string_view inner = text.substr(1, text.size() - 2);
  std::string bytes = Bracketed(text) ? HexBytes(inner) : std::string(inner);
  if (bytes.size() > 32) bytes.resize(32);
  return bytes;
}

std::string FileIDBytes(std::string_view text) {
  if (Bracketed(text)) return HexBytes(text.substr(1, text.size() - 2));
  if (text.size() >= 32) return HexBytes(text);
  return std::string(text);
}

TgtDecrypt::TgtDecrypt(TgtStream* AStream, std::string_view, TgtEncryptionSettings* AEncryptSetings,
                       TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum)
    : FSettings(AEncryptSetings),
      FStream(AStream),
      FEncryptAlg(AEncryptAlg),
      FKeyLength(AKeyLength),
      FObjNum(AObjNum),
      FGenNum(AGenNum) {
  Take(AEncryptSetings, true);
}

TgtDecrypt::TgtDecrypt(std::string AString, std::string_view, TgtEncryptionSettings* AEncryptSetings,
                       TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum)
    : FSettings(AEncryptSetings),
      FString(std::move(AString)),
      FEncryptAlg(AEncryptAlg),
      FKeyLength(AKeyLength),
      FObjNum(AObjNum),
      FGenNum(AGenNum) {
  Take(AEncryptSetings, false);
}

// The metadata flag is taken for strings too: without it a string's
// decryptor would derive another key than the document's from revision 4 on.
void TgtDecrypt::Take(TgtEncryptionSettings* settings, bool) {
  if (!settings) return;
  FOwnerKey = KeyStringBytes(settings->OwnerPassword());
  FUserKey = KeyStringBytes(settings->UserPassword());
  FLevel = settings->Level();
  FRevision = settings->EffectiveRevision();
  FPermissions = settings->Permission();
  FFileID = FileIDBytes(settings->FileID());
  FEncryptMetadata = settings->EncryptMetadata();
  FAlgorithm = settings->Algorithm();
}

bool TgtDecrypt::CheckPassword(TgtEncryptionSettings* Settings, std::string_view Password) {
  if (FRevision < 2 || FRevision > 4) throw ExUnsupportedEncryption();
  const size_t n = static_cast<size_t>(KeyLengthOf(FLevel));
  const std::string inputs = KeyInputs()
                                 .Add(Password)
                                 .Add(FOwnerKey)
                                 .Add(FUserKey)
                                 .Add(FPermissions)
                                 .Add(FFileID)
                                 .Add(FRevision)
                                 .Add(static_cast<int64_t>(n))
                                 .Add(FEncryptMetadata ? 1 : 0)
                                 .Text();
  TgtKeyCache::Opened local;
  TgtKeyCache::Opened& opened = FSettings ? FSettings->KeyCache().opened : local;
  if (opened.inputs != inputs) {
    namespace sec = rtl::pdfsec;
    TgtKeyCache::Opened found;
    const std::string padded = sec::PadPassword(Password);
    // As the owner password: /O hides the padded user password. The key is
    // checked with all 32 bytes, so a user password holding 28 BF still opens.
    const std::string hidden = sec::PadPassword(sec::UserPasswordFromOwner(FOwnerKey, padded, FRevision, n));
    std::string key = sec::FileKey(hidden, FOwnerKey, FPermissions, FFileID, FRevision, n, FEncryptMetadata);
    if (sec::UserValueMatches(FUserKey, key, FFileID, FRevision)) {
      found.isOwner = true;
      found.userPassword = CutAtPadding(hidden);
    } else {
      key = sec::FileKey(padded, FOwnerKey, FPermissions, FFileID, FRevision, n, FEncryptMetadata);
      if (!sec::UserValueMatches(FUserKey, key, FFileID, FRevision)) return false;
      found.userPassword = std::string(Password);
    }
    found.fileKey = key;
    found.inputs = inputs;
    opened = std::move(found);
  }
  FFileKey = opened.fileKey;
  FFileKey.resize(16, '\0');
  FIsOwner = opened.isOwner;
  if (FIsOwner) {
    FUserPermissions = TgtUserPermissions::All();
    if (Settings) {
      Settings->SetOwnerPassword(std::string(Password));
      Settings->SetUserPassword(opened.userPassword);
    }
  } else {
    FUserPermissions = PermissionsFromP(FPermissions, FRevision);
    if (Settings) {
      Settings->SetUserPassword(std::string(Password));
      Settings->SetOwnerPassword(NewOwnerPassword());
    }
  }
  if (Settings) {
    Settings->SetEnabled(true);
    Settings->SetUserPermissions(FUserPermissions);
    Settings->SetLevel(FLevel);
    Settings->SetIsOwner(FIsOwner);
  }
  return true;
}

std::string TgtDecrypt::Decrypt(std::string_view data, int32_t objNo, int32_t genNo) const {
  const std::string_view fileKey = std::string_view(FFileKey).substr(0, KeyLengthOf(FLevel));
  if (FLevel == elAES_128Bit) {
    rtl::Md5Context context;
    rtl::pdfsec::ObjectKeyContext(context, fileKey, objNo, genNo);
    return TgtxAESCrypt::Decrypt(data, context);
  }
  std::string out(data);
  rtl::Rc4(rtl::pdfsec::ObjectKey(fileKey, objNo, genNo), out);
  return out;
}

void TgtDecrypt::DecryptInPlace(std::string& data, int32_t objNo, int32_t genNo) const {
  if (FLevel == elAES_128Bit) {
    data = Decrypt(data, objNo, genNo);
    return;
  }
  const std::string_view fileKey = std::string_view(FFileKey).substr(0, KeyLengthOf(FLevel));
  rtl::Rc4(rtl::pdfsec::ObjectKey(fileKey, objNo, genNo), data);
}

void TgtDecrypt::DecryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes,
                              int32_t AObjNo, int32_t AGenNo) {
  const std::string out =
      Decrypt({reinterpret_cast<const char*>(AInputBytes.data()), AInputBytes.size()}, AObjNo, AGenNo);
  AOutputBytes.assign(out.begin(), out.end());
}

void TgtDecrypt::DecryptString(std::string_view AInputStr, std::string& AOutputStr, int32_t AObjNo,
                               int32_t AGenNo) {
  AOutputStr = Decrypt(AInputStr, AObjNo, AGenNo);
}

void TgtDecrypt::DecryptStream(TgtStream& AInputStream, TgtStream& AOutputStream, uint32_t ADataSize,
                               int32_t AObjNo, int32_t AGenNo) {
  std::string data;
  try {
    data.resize(ADataSize);
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  }
  data.resize(AInputStream.Read(reinterpret_cast<uint8_t*>(data.data()), ADataSize));
  AOutputStream.Write(std::string_view(Decrypt(data, AObjNo, AGenNo)));
}

void TgtDecrypt::Reset() {
  std::string data;
  if (FStream) {
    FStream->Reset();
    data = ReadSource(*FStream);
  } else {
    data = FString;
  }
  DecryptInPlace(data, FObjNum, FGenNum);
  FBuffer = std::move(data);
  FPos = 0;
  decrypted_ = true;
}

// A reader that skips Reset still gets the decrypted bytes.
void TgtDecrypt::EnsureDecrypted() {
  if (!decrypted_) Reset();
}

int TgtDecrypt::LookChar() {
  EnsureDecrypted();
  return FPos < FBuffer.size() ? static_cast<uint8_t>(FBuffer[FPos]) : -1;
}

int TgtDecrypt::GetChar() {
  EnsureDecrypted();
  return FPos < FBuffer.size() ? static_cast<uint8_t>(FBuffer[FPos++]) : -1;
}

uint32_t TgtDecrypt::Read(uint8_t* Buffer, uint32_t Count) {
  EnsureDecrypted();
  const size_t n = std::min<size_t>(Count, FBuffer.size() - FPos);
  std::memcpy(Buffer, FBuffer.data() + FPos, n);
  FPos += n;
  // A block read past the end has taken everything: the object's plain
  // bytes are not kept for the rest of the document's life (Reset decrypts
  // them again).
  if (n < Count) {
    std::string().swap(FBuffer);
    FPos = 0;
  }
  return static_cast<uint32_t>(n);
}

std::string TgtDecrypt::TakeRest() {
  EnsureDecrypted();
  std::string rest;
  if (FPos == 0)
    rest.swap(FBuffer);
  else
    rest.assign(FBuffer, std::min(FPos, FBuffer.size()));
  std::string().swap(FBuffer);
  FPos = 0;
  return rest;
}

}  // namespace pdf
