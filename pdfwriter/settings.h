#pragma once
// The writer's settings objects and the small records it keeps per page.
// Defaults are those of a freshly created engine.
#include <cstdint>
#include <memory>
#include <string>

#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/pdf_crypt.h"
#include "platform/graphics/color.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"

namespace graphics {
class Font;
}

namespace pdfwriter {

class TgtCompression : public rtl::Persistent {
 public:
  // Kept for the settings dialog and stored settings; the writer compresses
  // every stream at zlib's default level whatever they hold.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TgtCompressionLevel Level() const { return FLevel; }
  void SetLevel(TgtCompressionLevel value) { FLevel = value; }
  std::u16string ClassName() const override { return u"TgtCompression"; }

 private:
  bool FEnabled = true;
  TgtCompressionLevel FLevel = clMaxCompress;
};

// The engine's Encryption property: when enabled, each document written is
// encrypted with the standard security handler (RC4, 40 or 128 bits).
class TgtPDFEncryptionSettings : public rtl::Persistent {
 public:
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TgtPDFEncryptionLevel Level() const { return FLevel; }
  void SetLevel(TgtPDFEncryptionLevel value) { FLevel = value; }
  // ANSI bytes; only the first 32 count.
  const std::string& OwnerPassword() const { return FOwnerPassword; }
  void SetOwnerPassword(std::string value) { FOwnerPassword = std::move(value); }
  const std::string& UserPassword() const { return FUserPassword; }
  void SetUserPassword(std::string value) { FUserPassword = std::move(value); }
  TgtUserPermissions UserPermissions() const { return FUserPermissions; }
  void SetUserPermissions(TgtUserPermissions value) { FUserPermissions = value; }
  std::u16string ClassName() const override { return u"TgtPDFEncryptionSettings"; }

 private:
  bool FEnabled = false;
  TgtPDFEncryptionLevel FLevel = elRC4_128Bit;
  std::string FOwnerPassword, FUserPassword;
  TgtUserPermissions FUserPermissions = TgtUserPermissions::All();
};

class TgtPresentationMode : public rtl::Persistent {
 public:
  int32_t Duration() const { return FDuration; }  // seconds
  void SetDuration(int32_t value) { FDuration = value; }
  TgtTransitionEffect TransitionEffect() const { return FTransitionEffect; }
  void SetTransitionEffect(TgtTransitionEffect value) { FTransitionEffect = value; }
  std::u16string ClassName() const override { return u"TgtPresentationMode"; }

 private:
  int32_t FDuration = 1;
  TgtTransitionEffect FTransitionEffect = teNone;
};

class TgtViewerPreferences : public rtl::Persistent {
 public:
  TgtViewerPreferences();
  ~TgtViewerPreferences() override;
  TgtViewerPreferences(const TgtViewerPreferences&) = delete;
  TgtViewerPreferences& operator=(const TgtViewerPreferences&) = delete;

  TgtPageLayout PageLayout() const { return FPageLayout; }
  void SetPageLayout(TgtPageLayout value) { FPageLayout = value; }
  TgtPageMode PageMode() const { return FPageMode; }
  void SetPageMode(TgtPageMode value) { FPageMode = value; }
  bool HideToolBar() const { return FHideToolBar; }
  void SetHideToolBar(bool value) { FHideToolBar = value; }
  bool HideMenuBar() const { return FHideMenuBar; }
  void SetHideMenuBar(bool value) { FHideMenuBar = value; }
  bool HideWindowUI() const { return FHideWindowUI; }
  void SetHideWindowUI(bool value) { FHideWindowUI = value; }
  bool FitWindow() const { return FFitWindow; }
  void SetFitWindow(bool value) { FFitWindow = value; }
  bool CenterWindow() const { return FCenterWindow; }
  void SetCenterWindow(bool value) { FCenterWindow = value; }
  TgtNonFullScreenPageMode NonFullScreenPageMode() const { return FNonFullScreenPageMode; }
  void SetNonFullScreenPageMode(TgtNonFullScreenPageMode value) { FNonFullScreenPageMode = value; }
  TgtPresentationMode& PresentationMode() const { return *FPresentationMode; }
  // Takes the given object in place of its own; a null one changes nothing,
  // since every page's transition entries read it.
  void SetPresentationMode(std::unique_ptr<TgtPresentationMode> value);

  // The catalog entries. The layout written is this object's own; the
  // pageLayout argument is accepted and not used.
  std::string GetViewerPreferences(TgtPageMode pageMode, TgtPageLayout pageLayout,
                                   TgtNonFullScreenPageMode nonFullScreenPageMode, bool hideToolBar,
                                   bool hideMenuBar, bool hideWindowUI, bool fitWindow, bool centerWindow) const;
  // The catalog entries from this object's own settings.
  std::string GetViewerPreferences() const;
  // The page transition entries.
  std::string GetTransitionEffectAndDuration(int32_t duration, TgtTransitionEffect effect) const;

  std::u16string ClassName() const override { return u"TgtViewerPreferences"; }

 private:
  TgtPageLayout FPageLayout = plOneColumn;
  TgtPageMode FPageMode = pmUseNone;
  bool FHideToolBar = false;
  bool FHideMenuBar = false;
  bool FHideWindowUI = false;
  bool FFitWindow = false;
  bool FCenterWindow = false;
  TgtNonFullScreenPageMode FNonFullScreenPageMode = nfspmUseNone;
  std::unique_ptr<TgtPresentationMode> FPresentationMode;
};

class TgtSigFieldBounds : public rtl::Persistent {
 public:
  double LLeft() const { return FLLeft; }
  void SetLLeft(double value) { FLLeft = value; }
  double LTop() const { return FLTop; }
  void SetLTop(double value) { FLTop = value; }
  double LRight() const { return FLRight; }
  void SetLRight(double value) { FLRight = value; }
  double LBotom() const { return FLBotom; }
  void SetLBotom(double value) { FLBotom = value; }
  std::u16string ClassName() const override { return u"TgtSigFieldBounds"; }

 private:
  double FLLeft = 0;
  double FLTop = 0;
  double FLRight = 0;
  double FLBotom = 0;
};

class TgtFieldProperties : public rtl::Persistent {
 public:
  TgtFieldProperties();
  ~TgtFieldProperties() override;
  TgtFieldProperties(const TgtFieldProperties&) = delete;
  TgtFieldProperties& operator=(const TgtFieldProperties&) = delete;

  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  const std::u16string& FieldName() const { return FFieldName; }
  void SetFieldName(std::u16string value) { FFieldName = std::move(value); }
  TgtSigFieldBounds& FieldBounds() const { return *FFieldBounds; }
  // Copies the four edges into the owned object.
  void SetFieldBounds(const TgtSigFieldBounds& value);
  graphics::Color FillColor() const { return FBackColor; }
  void SetFillColor(graphics::Color value) { FBackColor = value; }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }
  TgtSigFieldAppearenceOptions FieldAppearenceOptions() const { return FFieldAppearenceOptions; }
  void SetFieldAppearenceOptions(TgtSigFieldAppearenceOptions value) { FFieldAppearenceOptions = value; }
  graphics::Font& Font() const { return *FFont; }

  std::u16string ClassName() const override { return u"TgtFieldProperties"; }

 private:
  bool FVisible = true;
  std::u16string FFieldName;
  std::unique_ptr<TgtSigFieldBounds> FFieldBounds;
  graphics::Color FBackColor = graphics::clWhite;
  int32_t FPageNumber = 1;
  TgtSigFieldAppearenceOptions FFieldAppearenceOptions = TgtSigFieldAppearenceOptions::All();
  std::unique_ptr<graphics::Font> FFont;
};

class TgtSignature : public rtl::Persistent {
 public:
  TgtSignature();

  const std::u16string& Author() const { return FAuther; }
  void SetAuthor(std::u16string value) { FAuther = std::move(value); }
  const std::u16string& Reason() const { return FReason; }
  void SetReason(std::u16string value) { FReason = std::move(value); }
  const std::u16string& Location() const { return FLocation; }
  void SetLocation(std::u16string value) { FLocation = std::move(value); }
  const std::u16string& ContactInfo() const { return FContactInfo; }
  void SetContactInfo(std::u16string value) { FContactInfo = std::move(value); }
  const std::u16string& CertFileName() const { return FCertFileName; }
  void SetCertFileName(std::u16string value) { FCertFileName = std::move(value); }
  const std::u16string& CertPassword() const { return FCertPassword; }
  void SetCertPassword(std::u16string value) { FCertPassword = std::move(value); }
  rtl::TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(rtl::TDateTime value) { FDateTime = value; }
  TgtSigFieldAppearenceOptions SigFieldAppearenceOptions() const { return FSigFieldAppearenceOptions; }
  void SetSigFieldAppearenceOptions(TgtSigFieldAppearenceOptions value) { FSigFieldAppearenceOptions = value; }

  std::u16string ClassName() const override { return u"TgtSignature"; }

  // Read by the signing code.
  std::u16string FFilter = u"Adobe.PPKLite";
  std::u16string FSubFilter = u"adbe.pkcs7.sha1";
  uint8_t FCirtificationLevel = 1;
  // The four numbers of the byte range once signed.
  int64_t FOffset1 = 0;
  int64_t FOffset2 = 0;
  int64_t FOffset3 = 0;
  int64_t FOffset4 = 0;

 private:
  std::u16string FAuther;
  std::u16string FReason;
  std::u16string FLocation;
  std::u16string FContactInfo;
  std::u16string FCertFileName;
  std::u16string FCertPassword;
  TgtSigFieldAppearenceOptions FSigFieldAppearenceOptions = TgtSigFieldAppearenceOptions::All();
  rtl::TDateTime FDateTime;
};

class TgtDigitalSignature : public rtl::Persistent {
 public:
  TgtDigitalSignature();
  ~TgtDigitalSignature() override;
  TgtDigitalSignature(const TgtDigitalSignature&) = delete;
  TgtDigitalSignature& operator=(const TgtDigitalSignature&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TgtFieldProperties& FieldProperties() const { return *FFieldProperties; }
  TgtSignature& SignatureProperties() const { return *FSignatureProperties; }

  std::u16string ClassName() const override { return u"TgtDigitalSignature"; }

 private:
  bool FEnabled = false;
  std::unique_ptr<TgtFieldProperties> FFieldProperties;
  std::unique_ptr<TgtSignature> FSignatureProperties;
};

// One started page: its object number and size in points.
struct TgtPageInfo {
  int32_t ObjNo = 0;
  double Width = 0;
  double Height = 0;
};

}  // namespace pdfwriter
