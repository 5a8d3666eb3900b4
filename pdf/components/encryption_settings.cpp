#include "pdf/components/encryption_settings.h"

namespace pdf {

namespace {

struct Mapping {
  TgtUserPermissionsType member;
  bool TgtPDPermissions::*field;
};

// In the order the open reads the record.
constexpr Mapping kMappings[] = {
    {AllowCopy, &TgtPDPermissions::CopyText},
    {AllowModify, &TgtPDPermissions::ModifyContents},
    {AllowPrint, &TgtPDPermissions::Print},
    {AllowAnnotation, &TgtPDPermissions::ModifyTextAnnots},
    {AllowFormFill, &TgtPDPermissions::FillForms},
    {AllowAccessibility, &TgtPDPermissions::PrintToDigitalCopy},
    {AllowDocAssembly, &TgtPDPermissions::AssmbleDoc},
    {AllowHighResPrint, &TgtPDPermissions::PrintHighQuality},
};

}  // namespace

bool TgtPDFEncryptionSettings::operator==(const TgtPDFEncryptionSettings& Other) const {
  return FEnabled == Other.FEnabled && FLevel == Other.FLevel && FOwnerPassword == Other.FOwnerPassword &&
         FUserPassword == Other.FUserPassword && FUserPermissions == Other.FUserPermissions;
}

TgtUserPermissions PermissionsOf(const TgtPDPermissions& Record) {
  TgtUserPermissions set;
  for (const Mapping& m : kMappings)
    if (Record.*m.field) set.Include(m.member);
  return set;
}

void SetPermissions(TgtPDPermissions& Record, TgtUserPermissions Permissions) {
  for (const Mapping& m : kMappings) Record.*m.field = Permissions.Contains(m.member);
}

}  // namespace pdf
