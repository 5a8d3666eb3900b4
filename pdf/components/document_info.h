#pragma once
// The component's views over the document-level settings of the open file:
// the information dictionary, the viewer preferences, the page layout and
// page mode mappings, and the mail settings the component carries for the
// settings dialog (nothing sends mail).
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/pd_types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"

namespace pdf {

class TgtPDDocInfo;
class TgtPDViewerPref;

// Over the core information dictionary. The five texts are written as hex
// strings, Producer and the dates as literal strings, all as PDF text
// strings (PDFDocEncoding where every character fits, else UTF-16), so any
// text survives; the dates given in PDF form ("D:20240102030405") and read
// back in the core's "day/month/year hour:minute:second" form; an empty date
// removes its key. A missing key reads as an empty text.
class TgtPDFInfo : public rtl::Persistent {
 public:
  explicit TgtPDFInfo(TgtPDDocInfo* APDInfo) : FPDInfo(APDInfo) {}

  std::u16string Title() const;
  void SetTitle(const std::u16string& Value);
  std::u16string Author() const;
  void SetAuthor(const std::u16string& Value);
  std::u16string Subject() const;
  void SetSubject(const std::u16string& Value);
  std::u16string Keywords() const;
  void SetKeywords(const std::u16string& Value);
  std::u16string Creator() const;
  void SetCreator(const std::u16string& Value);
  std::u16string Producer() const;
  void SetProducer(const std::u16string& Value);
  std::u16string CreationDate() const;
  void SetCreationDate(const std::u16string& Value);
  std::u16string ModDate() const;
  void SetModDate(const std::u16string& Value);
  // The dates as the file stores them, time zone and all (PDF form, or
  // whatever text the writer put there); empty when missing.
  std::u16string StoredCreationDate() const;
  std::u16string StoredModDate() const;

  TgtPDDocInfo* PDInfo() const { return FPDInfo; }

 private:
  TgtPDDocInfo* FPDInfo;
};

// Over the catalog's /ViewerPreferences; without one every flag reads false
// and writes nothing.
class TgtPDFViewerPreferences : public rtl::Persistent {
 public:
  TgtPDFViewerPreferences() = default;
  explicit TgtPDFViewerPreferences(TgtPDViewerPref* Doc) : FPDFViewerPref(Doc) {}
  // A new view over the same core object.
  std::unique_ptr<TgtPDFViewerPreferences> Clone() const {
    return std::make_unique<TgtPDFViewerPreferences>(FPDFViewerPref);
  }

  bool HideToolbar() const;
  void SetHideToolbar(bool Value);
  bool HideMenubar() const;
  void SetHideMenubar(bool Value);
  bool HideWindowUI() const;
  void SetHideWindowUI(bool Value);
  bool FitWindow() const;
  void SetFitWindow(bool Value);
  bool CenterWindow() const;
  void SetCenterWindow(bool Value);
  bool DisplayDocTitle() const;
  void SetDisplayDocTitle(bool Value);

 private:
  TgtPDViewerPref* FPDFViewerPref = nullptr;
};

// The same numbers as the core's TgtPDLayoutMode.
enum TgtPageLayout : uint8_t {
  plNone,
  plSinglePage,
  plOneColumn,
  plTwoColumnLeft,
  plTwoColumnRight,
  plTwoPageLeft,
  plTwoPageRight,
};

// Not the core's numbering: see PageModeFromCore and PageModeToCore. Scoped:
// three names are the core TgtPDPageMode's too.
enum class TgtPageMode : uint8_t { pmNone, pmUseOutlines, pmUseThumbs, pmFullScreen, pmUseAttachments, pmUseOC };

TgtPageLayout PageLayoutFromCore(TgtPDLayoutMode Mode);
TgtPageMode PageModeFromCore(TgtPDPageMode Mode);
TgtPDPageMode PageModeToCore(TgtPageMode Mode);

class TgtEMailInfo : public rtl::Persistent {
 public:
  TgtEMailInfo() = default;
  // Every field, the lists by content; from anything else the platform's
  // "Cannot assign" error.
  void Assign(const rtl::Persistent& Source) override;
  std::unique_ptr<TgtEMailInfo> Clone() const;

  const std::u16string& Host() const { return FHost; }
  void SetHost(const std::u16string& Value) { FHost = Value; }
  const std::u16string& UserID() const { return FUserID; }
  void SetUserID(const std::u16string& Value) { FUserID = Value; }
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(const std::u16string& Value) { FPassword = Value; }
  const rtl::StringList& Attachments() const { return FAttachments; }
  void SetAttachments(const rtl::StringList& Value) { FAttachments = Value; }
  const rtl::StringList& Body() const { return FBody; }
  void SetBody(const rtl::StringList& Value) { FBody = Value; }
  rtl::TDateTime Date() const { return FDate; }
  void SetDate(rtl::TDateTime Value) { FDate = Value; }
  const std::u16string& FromAddress() const { return FFromAddress; }
  void SetFromAddress(const std::u16string& Value) { FFromAddress = Value; }
  const std::u16string& FromName() const { return FFromName; }
  void SetFromName(const std::u16string& Value) { FFromName = Value; }
  const std::u16string& ReplyTo() const { return FReplyTo; }
  void SetReplyTo(const std::u16string& Value) { FReplyTo = Value; }
  const std::u16string& Subject() const { return FSubject; }
  void SetSubject(const std::u16string& Value) { FSubject = Value; }
  const rtl::StringList& RecipientList() const { return FRecipientList; }
  void SetRecipientList(const rtl::StringList& Value) { FRecipientList = Value; }
  const std::u16string& ReceiptRecipient() const { return FReceiptRecipient; }
  void SetReceiptRecipient(const std::u16string& Value) { FReceiptRecipient = Value; }
  const rtl::StringList& CCList() const { return FCCList; }
  void SetCCList(const rtl::StringList& Value) { FCCList = Value; }
  const rtl::StringList& BCCList() const { return FBCCList; }
  void SetBCCList(const rtl::StringList& Value) { FBCCList = Value; }
  bool AuthenticationRequired() const { return FAuthenticationRequired; }
  void SetAuthenticationRequired(bool Value) { FAuthenticationRequired = Value; }
  int32_t Port() const { return FPort; }
  void SetPort(int32_t Value) { FPort = Value; }

 private:
  std::u16string FHost, FUserID, FPassword;
  rtl::StringList FAttachments, FBody;
  rtl::TDateTime FDate = 0;
  std::u16string FFromAddress, FFromName, FReplyTo, FSubject;
  rtl::StringList FRecipientList;
  std::u16string FReceiptRecipient;
  rtl::StringList FCCList, FBCCList;
  bool FAuthenticationRequired = false;
  int32_t FPort = 25;
};

}  // namespace pdf
