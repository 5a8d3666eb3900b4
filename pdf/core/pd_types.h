#pragma once
// The small value types the document object exchanges with its callers:
// header versions, permissions with the wished encryption, save flags,
// page layout and page mode.
#include <cstdint>
#include <string>

#include "pdf/filters/security/encryption_settings.h"

namespace pdf {

// The ordinal is the digit after "%PDF-1." in the header.
enum TgtPDVersion : uint8_t { v10, v11, v12, v13, v14, v15, v16, v17 };

using TgtEncryptionLevel = TgtPDFEncryptionLevel;

struct TgtPDPermissions {
  bool Print = false, PrintHighQuality = false, ModifyContents = false, CopyText = false, ModifyTextAnnots = false,
       FillForms = false, AssmbleDoc = false, PrintToDigitalCopy = false;
  std::string OwnerPassword, UserPassword;
  TgtEncryptionLevel Level = elAES_128Bit;
  // Encrypt the output.
  bool Enable = false;
};

// Only the first eight reach the base document's save options; the rest
// have no effect.
struct TgtPDSaveFlags {
  bool Incremental = false, Full = false, Copy = false, Linearize = false, UniDirectional = false,
       KeepModDate = false, UnCompressed = false, Compressed = false, CompressStructureOnly = false,
       RemoveASCIIFilters = false, AddFlate = false, ReplaceLZW = false, OptimizeXObjects = false,
       OptimizeContentStreams = false, OptimizeFonts = false, OptimizeMarkedJBIG2Dictionaries = false;
};

enum TgtPDTrapped : uint8_t { trapFalse, trapTrue, trapUnknown };

// 0 means none (or not read yet).
enum TgtPDLayoutMode : uint8_t {
  lmNone,
  lmSinglePage,
  lmOneColumn,
  lmTwoColumnLeft,
  lmTwoColumnRight,
  lmTwoPageLeft,
  lmTwoPageRight,
};

enum TgtPDPageMode : uint8_t {
  pmNone,
  pmUseNone,
  pmUseThumbs,
  pmUseBookmarks,
  pmFullScreen,
  pmOCVisible,
  pmAttachmentsVisible,
};

}  // namespace pdf
