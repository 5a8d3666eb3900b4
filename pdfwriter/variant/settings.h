#pragma once
// The second writer's settings: the main writer's classes, except the
// preferences, which carry the header version, and the encryption
// settings, which only their owner may change.
#include <string>

#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/ext_gstate.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"

namespace variant {

using pdfwriter::TgtCompression;
using pdfwriter::TgtDigitalSignature;
using pdfwriter::TgtFieldProperties;
using pdfwriter::TgtPageInfo;
using pdfwriter::TgtPDGState;
using pdfwriter::TgtPresentationMode;
using pdfwriter::TgtSigFieldBounds;
using pdfwriter::TgtSignature;
using pdfwriter::TgtViewerPreferences;

using pdfwriter::TgtCompressionLevel;
inline constexpr TgtCompressionLevel cFastest = pdfwriter::clFastest;
inline constexpr TgtCompressionLevel cNormal = pdfwriter::clNormal;
inline constexpr TgtCompressionLevel cMaxCompress = pdfwriter::clMaxCompress;

using TgtPDFSubVersion = pdfwriter::TgtPDFVersion;
inline constexpr TgtPDFSubVersion sPDF_VER14 = pdfwriter::PDF_VER14;
inline constexpr TgtPDFSubVersion sPDF_VER15 = pdfwriter::PDF_VER15;
inline constexpr TgtPDFSubVersion sPDF_VER16 = pdfwriter::PDF_VER16;
inline constexpr TgtPDFSubVersion sPDF_VER17 = pdfwriter::PDF_VER17;
inline constexpr TgtPDFSubVersion sPDFA_VER1B = pdfwriter::PDFA_VER1B;
inline constexpr TgtPDFSubVersion sPDFA_VER2B = pdfwriter::PDFA_VER2B;
inline constexpr TgtPDFSubVersion sPDFA_VER3B = pdfwriter::PDFA_VER3B;

using pdfwriter::TgtPDFEncryptionLevel;
inline constexpr TgtPDFEncryptionLevel e40bit = pdfwriter::elRC4_40Bit;
inline constexpr TgtPDFEncryptionLevel e128bit = pdfwriter::elRC4_128Bit;

class TgtPDFPreferences : public pdfwriter::TgtPDFPreferences {
 public:
  explicit TgtPDFPreferences(rtl::Object* parent = nullptr) : pdfwriter::TgtPDFPreferences(parent) {}

  // Read when a document starts.
  TgtPDFSubVersion Version() const { return FVersion; }
  void SetVersion(TgtPDFSubVersion value) { FVersion = value; }

  void Assign(const rtl::Persistent& source) override;

 private:
  TgtPDFSubVersion FVersion = sPDF_VER14;
};

// Settings of a file the engine's user may not own (one opened with its
// user password): then every change raises "User cannot change encryption
// settings" and the owner password reads empty.
class TgtPDFEncryptionSettings : public pdfwriter::TgtPDFEncryptionSettings {
 public:
  bool IsOwner() const { return FIsOwner; }
  void SetIsOwner(bool value) { FIsOwner = value; }

  void SetEnabled(bool value);
  void SetLevel(TgtPDFEncryptionLevel value);
  std::string OwnerPassword() const;
  void SetOwnerPassword(std::string value);
  void SetUserPassword(std::string value);
  void SetUserPermissions(pdfwriter::TgtUserPermissions value);

 private:
  void CheckOwner() const;
  bool FIsOwner = true;
};

}  // namespace variant
