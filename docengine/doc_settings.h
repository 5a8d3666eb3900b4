#pragma once
// Settings one component shares between several engines, and the e-mail
// settings (stored only: the program sends no mail).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/engine_base.h"
#include "docengine/types.h"
#include "platform/graphics/color.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"

namespace graphics {
class Picture;
}

namespace docengine {

class EngineHost;
class TgtDocInfo;
class TgtPageSettings;
class TgtPreferences;

class TgtDocSettings : public TgtBaseComponent {
 public:
  explicit TgtDocSettings(rtl::Component* owner = nullptr);
  // Tells every engine still registered that these settings are gone.
  ~TgtDocSettings() override;

  // Appends the engine (once) and pushes background colour, background
  // image, display type, document information, page, preferences and
  // measurement unit into it through its setters, in that order.
  void RegisterEngine(EngineHost& engine);
  void UnregisterEngine(EngineHost& engine);
  const std::vector<EngineHost*>& EngineList() const { return FEngineList; }

  graphics::Color BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(graphics::Color value);
  // Pushed to every registered engine without comparison, then copied.
  const graphics::Picture& BackgroundImage() const { return *FBackgroundImage; }
  void SetBackgroundImage(const graphics::Picture& value);
  TgtBackgroundDisplayType BackgroundImageDisplayType() const { return FBackgroundDisplayType; }
  void SetBackgroundImageDisplayType(TgtBackgroundDisplayType value);
  TgtUnitType MeasurementUnit() const { return FMeasurementUnit; }
  // Passes the unit on, then stores it and writes its factor into Page().
  void SetMeasurementUnit(TgtUnitType value);
  double NativeConversionFactor() const { return FNativeConversionFactor; }

  // The owned objects; the setters copy into them.
  TgtDocInfo& DocInfo() const { return *FDocInfo; }
  void SetDocInfo(const TgtDocInfo& value);
  TgtPageSettings& Page() const { return *FPage; }
  void SetPage(const TgtPageSettings& value);
  TgtPreferences& Preferences() const { return *FPreferences; }
  void SetPreferences(const TgtPreferences& value);

  std::u16string ClassName() const override { return u"TgtDocSettings"; }

 private:
  std::vector<EngineHost*> FEngineList;
  graphics::Color FBackgroundColor = graphics::clWhite;
  TgtBackgroundDisplayType FBackgroundDisplayType = dtCenter;
  std::unique_ptr<TgtDocInfo> FDocInfo;
  std::unique_ptr<TgtPreferences> FPreferences;
  std::unique_ptr<graphics::Picture> FBackgroundImage;
  std::unique_ptr<TgtPageSettings> FPage;
  TgtUnitType FMeasurementUnit = muPixels;
  double FNativeConversionFactor = 1.0;
};

class TgtEmailSettings : public rtl::Persistent {
 public:
  TgtEmailSettings() = default;
  TgtEmailSettings(const TgtEmailSettings&) = delete;
  TgtEmailSettings& operator=(const TgtEmailSettings&) = delete;

  // A new object with the same values; the caller owns it.
  std::unique_ptr<TgtEmailSettings> Clone() const;

  const std::u16string& Host() const { return FHost; }
  void SetHost(const std::u16string& value) { FHost = value; }
  const std::u16string& UserID() const { return FUserID; }
  void SetUserID(const std::u16string& value) { FUserID = value; }
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(const std::u16string& value) { FPassword = value; }
  // Setting a list copies the given list's lines.
  rtl::StringList& Attachments() { return FAttachments; }
  const rtl::StringList& Attachments() const { return FAttachments; }
  void SetAttachments(const rtl::StringList& value) { FAttachments.Assign(value); }
  rtl::StringList& Body() { return FBody; }
  const rtl::StringList& Body() const { return FBody; }
  void SetBody(const rtl::StringList& value) { FBody.Assign(value); }
  rtl::TDateTime Date() const { return FDate; }
  void SetDate(rtl::TDateTime value) { FDate = value; }
  const std::u16string& FromAddress() const { return FFromAddress; }
  void SetFromAddress(const std::u16string& value) { FFromAddress = value; }
  const std::u16string& FromName() const { return FFromName; }
  void SetFromName(const std::u16string& value) { FFromName = value; }
  const std::u16string& ReplyTo() const { return FReplyTo; }
  void SetReplyTo(const std::u16string& value) { FReplyTo = value; }
  const std::u16string& Subject() const { return FSubject; }
  void SetSubject(const std::u16string& value) { FSubject = value; }
  rtl::StringList& RecipientList() { return FRecipientList; }
  const rtl::StringList& RecipientList() const { return FRecipientList; }
  void SetRecipientList(const rtl::StringList& value) { FRecipientList.Assign(value); }
  const std::u16string& ReceiptRecipient() const { return FReceiptRecipient; }
  void SetReceiptRecipient(const std::u16string& value) { FReceiptRecipient = value; }
  rtl::StringList& CCList() { return FCCList; }
  const rtl::StringList& CCList() const { return FCCList; }
  void SetCCList(const rtl::StringList& value) { FCCList.Assign(value); }
  rtl::StringList& BCCList() { return FBCCList; }
  const rtl::StringList& BCCList() const { return FBCCList; }
  void SetBCCList(const rtl::StringList& value) { FBCCList.Assign(value); }
  bool AuthenticationRequired() const { return FAuthenticationRequired; }
  void SetAuthenticationRequired(bool value) { FAuthenticationRequired = value; }
  int32_t Port() const { return FPort; }
  void SetPort(int32_t value) { FPort = value; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtEmailSettings"; }

 private:
  std::u16string FHost;
  std::u16string FUserID;
  std::u16string FPassword;
  rtl::StringList FAttachments;
  rtl::StringList FBody;
  rtl::TDateTime FDate = 0;
  std::u16string FFromAddress;
  std::u16string FFromName;
  std::u16string FReplyTo;
  std::u16string FSubject;
  rtl::StringList FRecipientList;
  std::u16string FReceiptRecipient;
  rtl::StringList FCCList;
  rtl::StringList FBCCList;
  bool FAuthenticationRequired = false;
  int32_t FPort = 25;
};

// Holds e-mail settings for an engine. Nothing is sent: the send step and
// the notification events exist for callers that expect them.
class TgtEmailAdapter : public TgtBaseComponent {
 public:
  explicit TgtEmailAdapter(rtl::Component* owner = nullptr)
      : TgtBaseComponent(owner), FEMailSettings(std::make_unique<TgtEmailSettings>()) {}

  TgtEmailSettings& EMailSettings() const { return *FEMailSettings; }
  void SetEMailSettings(const TgtEmailSettings& value) { FEMailSettings->Assign(value); }

  // Sending is not done by this program; the step is left empty.
  virtual void SendEmail() {}

  std::function<void(rtl::Object* sender)> OnEmailConnected;
  std::function<void(rtl::Object* sender)> OnEmailDisConnected;
  std::function<void(rtl::Object* sender)> OnEmailSuccess;

  std::u16string ClassName() const override { return u"TgtEmailAdapter"; }

 private:
  std::unique_ptr<TgtEmailSettings> FEMailSettings;
};

}  // namespace docengine
