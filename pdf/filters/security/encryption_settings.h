#pragma once
// The encryption settings of a document, shared by the reader, the writer,
// the crypt streams and the document components: level, algorithm,
// passwords (on the reading side the /O and /U strings), permissions, the
// file identifier and /P as read.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/classes.h"
#include "platform/rtl/pdf_security.h"

namespace pdf {

enum TgtPDFEncryptionLevel { elRC4_40Bit, elRC4_128Bit, elAES_128Bit };
enum TgtCryptAlgorithm { cryptRC4, cryptAES };

// The key length in bytes of each level.
int KeyLengthOf(TgtPDFEncryptionLevel level);

using rtl::pdfsec::TgtUserPermissions;
using rtl::pdfsec::TgtUserPermissionsType;
using enum rtl::pdfsec::TgtUserPermissionsType;

struct TgtKeyCache;

class TgtEncryptionSettings : public rtl::Persistent {
 public:
  TgtEncryptionSettings();
  ~TgtEncryptionSettings() override;

  bool IsOwner() const { return FIsOwner; }
  void SetIsOwner(bool v) { FIsOwner = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  TgtPDFEncryptionLevel Level() const { return FLevel; }
  void SetLevel(TgtPDFEncryptionLevel v) { FLevel = v; }
  // Reading side: the /O and /U strings as "<hex>" or "(bytes)".
  const std::string& OwnerPassword() const { return FOwnerPassword; }
  void SetOwnerPassword(std::string v) { FOwnerPassword = std::move(v); }
  const std::string& UserPassword() const { return FUserPassword; }
  void SetUserPassword(std::string v) { FUserPassword = std::move(v); }
  TgtUserPermissions UserPermissions() const { return FUserPermissions; }
  void SetUserPermissions(TgtUserPermissions v) { FUserPermissions = v; }
  // Writing side: the 32 bytes of /O to write as they are, rather than the
  // value made from the owner password. An opened file's own /O, kept when
  // its owner password is not known, so that password still opens the
  // output; empty otherwise.
  const std::string& OwnerValue() const { return FOwnerValue; }
  void SetOwnerValue(std::string v) { FOwnerValue = std::move(v); }
  // The trailer's first /ID element as the reader found it.
  const std::string& FileID() const { return FFileID; }
  void SetFileID(std::string v) { FFileID = std::move(v); }
  // /P as read.
  int32_t Permission() const { return FPermission; }
  void SetPermission(int32_t v) { FPermission = v; }
  TgtCryptAlgorithm Algorithm() const { return FAlgorithm; }
  void SetAlgorithm(TgtCryptAlgorithm v) { FAlgorithm = v; }
  bool EncryptMetadata() const { return FEncryptMetadata; }
  void SetEncryptMetadata(bool v) { FEncryptMetadata = v; }
  // /R as read; 0 (not read) means the level's own: 2, 3 and 4. It chooses
  // the key derivation, so a revision-3 file with a 40-bit key opens.
  // Revisions other than 2 to 4 are refused as unsupported encryption.
  int Revision() const { return FRevision; }
  void SetRevision(int v) { FRevision = v; }
  // The revision the algorithms use.
  int EffectiveRevision() const;

  // Keys derived from these settings, kept so that the password check and
  // the key set-up of the writer run once per document, not per object.
  TgtKeyCache& KeyCache() const;

 private:
  bool FIsOwner = true;
  bool FEnabled = false;
  TgtPDFEncryptionLevel FLevel = elRC4_128Bit;
  std::string FOwnerPassword, FUserPassword, FOwnerValue;
  TgtUserPermissions FUserPermissions;
  std::string FFileID;
  int32_t FPermission = 0;
  TgtCryptAlgorithm FAlgorithm = cryptRC4;
  bool FEncryptMetadata = false;
  int FRevision = 0;
  mutable std::unique_ptr<TgtKeyCache> cache_;
};

// Called by form-field creation for a field dictionary without a type; does
// nothing.
void NoFieldTypeHook();

}  // namespace pdf
