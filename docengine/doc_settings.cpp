#include "docengine/doc_settings.h"

#include <algorithm>

#include "docengine/engine_host.h"
#include "docengine/settings.h"
#include "platform/graphics/picture.h"

namespace docengine {

// --- shared settings -------------------------------------------------------------------

TgtDocSettings::TgtDocSettings(rtl::Component* owner) : TgtBaseComponent(owner) {
  FDocInfo = std::make_unique<TgtDocInfo>(this);
  FPreferences = std::make_unique<TgtPreferences>(this);
  FBackgroundImage = std::make_unique<graphics::Picture>();
  FPage = std::make_unique<TgtPageSettings>(this);
}

TgtDocSettings::~TgtDocSettings() {
  // An engine may unregister itself while told; work on a copy.
  const std::vector<EngineHost*> engines = FEngineList;
  FEngineList.clear();
  for (EngineHost* engine : engines) engine->DocSettingsFreed(*this);
}

void TgtDocSettings::RegisterEngine(EngineHost& engine) {
  // Registered once: a second entry would outlive UnregisterEngine.
  if (std::find(FEngineList.begin(), FEngineList.end(), &engine) == FEngineList.end())
    FEngineList.push_back(&engine);
  engine.SetBackgroundColor(FBackgroundColor);
  engine.SetBackgroundImage(*FBackgroundImage);
  engine.SetBackgroundImageDisplayType(FBackgroundDisplayType);
  engine.SetDocInfo(*FDocInfo);
  engine.SetPage(*FPage);
  engine.SetPreferences(*FPreferences);
  engine.SetMeasurementUnit(FMeasurementUnit);
}

void TgtDocSettings::UnregisterEngine(EngineHost& engine) {
  FEngineList.erase(std::remove(FEngineList.begin(), FEngineList.end(), &engine), FEngineList.end());
}

void TgtDocSettings::SetBackgroundColor(graphics::Color value) {
  for (EngineHost* engine : FEngineList)
    if (engine->BackgroundColor() == FBackgroundColor) engine->SetBackgroundColor(value);
  FBackgroundColor = value;
}

void TgtDocSettings::SetBackgroundImage(const graphics::Picture& value) {
  for (EngineHost* engine : FEngineList) engine->SetBackgroundImage(value);
  if (&value != FBackgroundImage.get()) FBackgroundImage->Assign(value);
}

void TgtDocSettings::SetBackgroundImageDisplayType(TgtBackgroundDisplayType value) {
  for (EngineHost* engine : FEngineList)
    if (engine->BackgroundImageDisplayType() == FBackgroundDisplayType) engine->SetBackgroundImageDisplayType(value);
  FBackgroundDisplayType = value;
}

void TgtDocSettings::SetMeasurementUnit(TgtUnitType value) {
  for (EngineHost* engine : FEngineList)
    if (engine->MeasurementUnit() == FMeasurementUnit) engine->SetMeasurementUnit(value);
  FMeasurementUnit = value;
  FNativeConversionFactor = PixelsPerUnit(value);
  FPage->SetNativeFactor(FNativeConversionFactor);
}

void TgtDocSettings::SetDocInfo(const TgtDocInfo& value) { FDocInfo->Assign(value); }
void TgtDocSettings::SetPage(const TgtPageSettings& value) { FPage->Assign(value); }
void TgtDocSettings::SetPreferences(const TgtPreferences& value) { FPreferences->Assign(value); }

// --- e-mail ------------------------------------------------------------------------------

std::unique_ptr<TgtEmailSettings> TgtEmailSettings::Clone() const {
  auto copy = std::make_unique<TgtEmailSettings>();
  copy->Assign(*this);
  return copy;
}

void TgtEmailSettings::Assign(const rtl::Persistent& source) {
  const auto* s = dynamic_cast<const TgtEmailSettings*>(&source);
  if (!s) return rtl::Persistent::Assign(source);
  if (s == this) return;
  FHost = s->FHost;
  FUserID = s->FUserID;
  FPassword = s->FPassword;
  FAttachments.Assign(s->FAttachments);
  FBody.Assign(s->FBody);
  FDate = s->FDate;
  FFromAddress = s->FFromAddress;
  FFromName = s->FFromName;
  FReplyTo = s->FReplyTo;
  FSubject = s->FSubject;
  FRecipientList.Assign(s->FRecipientList);
  FReceiptRecipient = s->FReceiptRecipient;
  FCCList.Assign(s->FCCList);
  FBCCList.Assign(s->FBCCList);
  FAuthenticationRequired = s->FAuthenticationRequired;
  FPort = s->FPort;
}

}  // namespace docengine
