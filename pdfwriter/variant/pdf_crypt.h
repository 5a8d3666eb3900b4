#pragma once
// The second writer encrypts with the main writer's security handler: the
// same key derivation, permission value and RC4. Only the level names
// differ (e40bit, e128bit in settings.h). The handler's file identifier is
// the one the trailer names, so that readers derive the same key.
#include "pdfwriter/common/pdf_crypt.h"

namespace variant {

using pdfwriter::TgtBasePDFCrypt;
using pdfwriter::TgtPDFEncryption;
using pdfwriter::TgtUserPermissions;
using pdfwriter::TgtUserPermissionsType;
using enum rtl::pdfsec::TgtUserPermissionsType;

}  // namespace variant
