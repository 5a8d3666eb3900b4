#pragma once
// The writing side of the standard security handler: the file identifier
// (MD5 of a file name and the creation-date text), /O, /U, /P and the file
// key for the output settings' passwords, level and permissions, and the
// encryption of strings and streams with each object's key. The values are
// derived on first use and kept in the settings for the next encryptor
// made with the same inputs.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/security/encryption_settings.h"

namespace pdf {

class TgtEncrypt : public TgtEncode {
 public:
  // Over a stream (not owned), with the file identifier from "Output1.pdf"
  // and ACreateDate. AEncryptAlg and AKeyLength are carried, not used.
  TgtEncrypt(TgtStream* AStream, std::string_view ACreateDate, TgtEncryptionSettings* Settings,
             TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);
  // Over the bytes of one string.
  TgtEncrypt(std::string AString, std::string_view ACreateDate, TgtEncryptionSettings* Settings,
             TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);
  // The file identifier from AFileName and ACreationTime.
  TgtEncrypt(std::string_view AFileName, std::string_view ACreationTime, TgtEncryptionSettings* Settings);

  // 16 bytes.
  const std::string& FileID();
  // /O and /U, 32 bytes each.
  const std::string& OwnerKey();
  const std::string& UserKey();
  int32_t PermissionValue() const;
  // The first n bytes.
  const std::string& FileKey();

  // Appends ASrc encrypted with the object's key to ADest.
  void EncryptBuffer(std::string_view ASrc, std::string& ADest, int32_t AGenNum, int32_t AObjNum);
  // ADataSize bytes of the source, encrypted into AStream.
  void EncryptStream(TgtStream& AStream, uint32_t ADataSize, int32_t AGenNum, int32_t AObjNum);

  // Count bytes of the source from its position, encrypted into OutStream;
  // answers Count, or 0 when anything fails.
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;
  // Encrypts the buffer, resets the source and writes the result into it.
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;

 private:
  void Take(TgtEncryptionSettings* settings, std::string_view fileName, std::string_view date);
  void Prepare();
  std::string Encrypt(std::string_view data, int32_t objNo, int32_t genNo);

  TgtEncryptionSettings* settings_;
  std::string FOwnerPassword, FUserPassword, FOwnerValue;
  std::string idSource_;  // file name and date, hashed into the identifier
  TgtUserPermissions FUserPermissions;
  TgtPDFEncryptionLevel FLevel = elRC4_128Bit;
  bool prepared_ = false;
  std::string FFileID, FOwnerKey, FUserKey, FFileKey;
  int32_t FObjNum = 0, FGenNum = 0;
  TgtStream* FStream = nullptr;
  std::string FString;
};

// /P for a level and permissions.
int32_t PermissionValueOf(TgtPDFEncryptionLevel level, TgtUserPermissions permissions);

}  // namespace pdf
