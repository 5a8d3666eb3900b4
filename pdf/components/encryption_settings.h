#pragma once
// The encryption the user wants for the next save of a document component:
// enabled, key length, owner and user password and the user's rights. On
// open it is filled from the file's own protection; on save it is copied
// into the core permission record, which the core document turns into the
// writer's security handler settings. The open fills the passwords empty,
// and an opened file's passwords stay its own while they are left so.
#include <cstdint>
#include <string>

#include "pdf/core/pd_types.h"
#include "platform/rtl/classes.h"

namespace pdf {

class TgtPDFEncryptionSettings : public rtl::Persistent {
 public:
  // The component's two levels; an opened file's own level (2 for AES) is
  // stored as read, outside these two.
  enum TgtPDFEncryptionLevel : uint8_t { el40bit, el128bit };

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  TgtPDFEncryptionLevel Level() const { return FLevel; }
  void SetLevel(TgtPDFEncryptionLevel Value) { FLevel = Value; }
  const std::u16string& OwnerPassword() const { return FOwnerPassword; }
  void SetOwnerPassword(const std::u16string& Value) { FOwnerPassword = Value; }
  const std::u16string& UserPassword() const { return FUserPassword; }
  void SetUserPassword(const std::u16string& Value) { FUserPassword = Value; }
  // A set of AllowCopy .. AllowHighResPrint.
  TgtUserPermissions UserPermissions() const { return FUserPermissions; }
  void SetUserPermissions(TgtUserPermissions Value) { FUserPermissions = Value; }

  bool operator==(const TgtPDFEncryptionSettings& Other) const;

 private:
  bool FEnabled = false;
  TgtPDFEncryptionLevel FLevel = el40bit;
  std::u16string FOwnerPassword;
  std::u16string FUserPassword;
  TgtUserPermissions FUserPermissions;
};

inline constexpr TgtPDFEncryptionSettings::TgtPDFEncryptionLevel el40bit = TgtPDFEncryptionSettings::el40bit;
inline constexpr TgtPDFEncryptionSettings::TgtPDFEncryptionLevel el128bit = TgtPDFEncryptionSettings::el128bit;

// The rights of the core record as the component's set, and the set written
// into the record: every mapped field true or false, so a removed right is
// removed (Accessibility goes to PrintToDigitalCopy).
TgtUserPermissions PermissionsOf(const TgtPDPermissions& Record);
void SetPermissions(TgtPDPermissions& Record, TgtUserPermissions Permissions);

}  // namespace pdf
