#pragma once
// The reading side of the standard security handler: the password check
// (owner password first, then user password), the file key it finds, the
// permissions of /P, and the decryption of one object's string or stream
// with its object key (RC4, or AES-128 at the AES level). As the decoder
// of a crypt stream it decrypts the whole object at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/security/encryption_settings.h"

namespace pdf {

class TgtDecrypt : public TgtDecode {
 public:
  // Takes /O, /U, the level, /P, the file identifier and the metadata flag
  // from the document's settings (which must outlive the decryptor; null
  // gives empty values). ACreateDate, AEncryptAlg and AKeyLength are
  // carried, not used: the settings choose cipher and key length.
  TgtDecrypt(TgtStream* AStream, std::string_view ACreateDate, TgtEncryptionSettings* AEncryptSetings,
             TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);
  // Over the bytes of one string instead of a stream.
  TgtDecrypt(std::string AString, std::string_view ACreateDate, TgtEncryptionSettings* AEncryptSetings,
             TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);

  // True when the password opens the document as owner or user; the
  // decryptor is then keyed and Settings (when given) enabled with the
  // passwords, permissions and level. False changes nothing. A revision
  // other than 2 to 4 raises ExUnsupportedEncryption.
  bool CheckPassword(TgtEncryptionSettings* Settings, std::string_view Password) override;

  void DecryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes, int32_t AObjNo,
                    int32_t AGenNo);
  void DecryptString(std::string_view AInputStr, std::string& AOutputStr, int32_t AObjNo, int32_t AGenNo);
  // ADataSize bytes of AInputStream, decrypted into AOutputStream.
  void DecryptStream(TgtStream& AInputStream, TgtStream& AOutputStream, uint32_t ADataSize, int32_t AObjNo,
                     int32_t AGenNo);

  // Decrypts the whole source with the object's key; delivery restarts.
  void Reset() override;
  int LookChar() override;
  int GetChar() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  // The plain bytes not yet read, handed over rather than copied: a caller
  // that wants the whole stream would otherwise hold them twice. Reading
  // then finds the end; Reset decrypts again.
  std::string TakeRest();

  TgtPDFEncryptionLevel Level() const { return FLevel; }
  const std::string& FileID() const { return FFileID; }
  const std::string& OwnerKey() const { return FOwnerKey; }
  const std::string& UserKey() const { return FUserKey; }
  void SetPermissions(int32_t value) { FPermissions = value; }
  TgtUserPermissions UserPermissions() const { return FUserPermissions; }
  TgtCryptAlgorithm Algorithm() const { return FAlgorithm; }
  bool IsOwner() const { return FIsOwner; }
  // The first n bytes found by the last successful check.
  std::string FileKey() const { return FFileKey.substr(0, KeyLengthOf(FLevel)); }

 private:
  void Take(TgtEncryptionSettings* settings, bool stream);
  std::string Decrypt(std::string_view data, int32_t objNo, int32_t genNo) const;
  // The same, over data itself: RC4 needs no second copy of a stream.
  void DecryptInPlace(std::string& data, int32_t objNo, int32_t genNo) const;
  void EnsureDecrypted();

  TgtEncryptionSettings* FSettings;  // the document's, for its key cache
  bool FEncryptMetadata = true;
  TgtPDFEncryptionLevel FLevel = elRC4_128Bit;
  int FRevision = 3;
  std::string FFileID;
  std::string FOwnerKey, FUserKey;  // /O and /U, at most 32 bytes each
  std::string FFileKey = std::string(16, '\0');
  TgtUserPermissions FUserPermissions = TgtUserPermissions::All();
  int32_t FPermissions = 0;
  bool FIsOwner = false;
  std::string FBuffer;
  size_t FPos = 0;
  bool decrypted_ = false;
  TgtStream* FStream = nullptr;
  std::string FString;
  TgtCryptAlgorithm FEncryptAlg;
  int32_t FKeyLength;
  int32_t FObjNum, FGenNum;
  TgtCryptAlgorithm FAlgorithm = cryptRC4;
};

// /O or /U as the reader hands it over: "<hex>" or "(bytes)", brackets
// included; at most 32 bytes.
std::string KeyStringBytes(std::string_view text);
// The file identifier: hexadecimal when bracketed or 32+ characters long.
std::string FileIDBytes(std::string_view text);
using rtl::pdfsec::PermissionsFromP;

}  // namespace pdf
