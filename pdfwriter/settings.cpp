#include "pdfwriter/settings.h"

#include "pdfwriter/common/viewer_texts.h"
#include "platform/graphics/font.h"

namespace pdfwriter {

TgtViewerPreferences::TgtViewerPreferences() : FPresentationMode(std::make_unique<TgtPresentationMode>()) {}
TgtViewerPreferences::~TgtViewerPreferences() = default;

void TgtViewerPreferences::SetPresentationMode(std::unique_ptr<TgtPresentationMode> value) {
  if (value) FPresentationMode = std::move(value);
}

std::string TgtViewerPreferences::GetViewerPreferences(TgtPageMode pageMode, TgtPageLayout /*pageLayout*/,
                                                       TgtNonFullScreenPageMode nonFullScreenPageMode,
                                                       bool hideToolBar, bool hideMenuBar, bool hideWindowUI,
                                                       bool fitWindow, bool centerWindow) const {
  return pdfwriter::GetViewerPreferences(pageMode, FPageLayout, nonFullScreenPageMode, hideToolBar, hideMenuBar,
                                         hideWindowUI, fitWindow, centerWindow);
}

std::string TgtViewerPreferences::GetViewerPreferences() const {
  return GetViewerPreferences(FPageMode, FPageLayout, FNonFullScreenPageMode, FHideToolBar, FHideMenuBar,
                              FHideWindowUI, FFitWindow, FCenterWindow);
}

std::string TgtViewerPreferences::GetTransitionEffectAndDuration(int32_t duration,
                                                                 TgtTransitionEffect effect) const {
  return pdfwriter::GetTransitionEffectAndDuration(duration, effect);
}

TgtFieldProperties::TgtFieldProperties()
    : FFieldBounds(std::make_unique<TgtSigFieldBounds>()), FFont(std::make_unique<graphics::Font>()) {}
TgtFieldProperties::~TgtFieldProperties() = default;

void TgtFieldProperties::SetFieldBounds(const TgtSigFieldBounds& value) {
  FFieldBounds->SetLLeft(value.LLeft());
  FFieldBounds->SetLTop(value.LTop());
  FFieldBounds->SetLRight(value.LRight());
  FFieldBounds->SetLBotom(value.LBotom());
}

TgtSignature::TgtSignature() : FDateTime(rtl::Now()) {}

TgtDigitalSignature::TgtDigitalSignature()
    : FFieldProperties(std::make_unique<TgtFieldProperties>()), FSignatureProperties(std::make_unique<TgtSignature>()) {}
TgtDigitalSignature::~TgtDigitalSignature() = default;

}  // namespace pdfwriter
