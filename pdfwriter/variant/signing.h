#pragma once
// The second writer signs with the main writer's certificate work and
// signature texts; these are their names here.
#include <string>

#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/signature_text.h"
#include "pdfwriter/signing.h"

namespace variant {

using pdfwriter::TgtDigitalIntf;
using pdfwriter::TgtPKCS7;

using pdfwriter::TgtSigFieldAppearenceOption;
using pdfwriter::TgtSigFieldAppearenceOptions;
using pdfwriter::sfaoShowDate;
using pdfwriter::sfaoShowLabels;
using pdfwriter::sfaoShowLocation;
using pdfwriter::sfaoShowName;
using pdfwriter::sfaoShowReason;

using pdfwriter::FormatAppearanceDate;

// " /BS <</Type /Border /S /S /W 1 >>", the signature widget's border.
inline std::string GetBorderStyleText() { return pdfwriter::GetBorderStyle(); }

}  // namespace variant
