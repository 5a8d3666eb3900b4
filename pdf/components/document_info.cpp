#include "pdf/components/document_info.h"

#include "pdf/core/doc_info.h"
#include "pdf/core/gt_methods.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The core's text passed through the UTF-16 hex form and back: the same
// text, std::u16string throughout.
std::u16string ThroughHex(const std::u16string& Text) {
  const std::string hex = gtMethods::TextToUTF16BEHex(Text);
  return gtMethods::IsHexDigitText(hex) ? gtMethods::HexToWideText(hex) : Text;
}

std::u16string HexForm(const std::u16string& Text) { return rtl::AsciiToU16(gtMethods::TextToUTF16BEHex(Text)); }

}  // namespace

std::u16string TgtPDFInfo::Title() const { return FPDInfo ? ThroughHex(FPDInfo->Title()) : u""; }
void TgtPDFInfo::SetTitle(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetTitle(HexForm(Value));
}
std::u16string TgtPDFInfo::Author() const { return FPDInfo ? ThroughHex(FPDInfo->Author()) : u""; }
void TgtPDFInfo::SetAuthor(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetAuthor(HexForm(Value));
}
std::u16string TgtPDFInfo::Subject() const { return FPDInfo ? ThroughHex(FPDInfo->Subject()) : u""; }
void TgtPDFInfo::SetSubject(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetSubject(HexForm(Value));
}
std::u16string TgtPDFInfo::Keywords() const { return FPDInfo ? ThroughHex(FPDInfo->Keyword()) : u""; }
void TgtPDFInfo::SetKeywords(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetKeyword(HexForm(Value));
}
std::u16string TgtPDFInfo::Creator() const { return FPDInfo ? ThroughHex(FPDInfo->Creator()) : u""; }
void TgtPDFInfo::SetCreator(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetCreator(HexForm(Value));
}
std::u16string TgtPDFInfo::Producer() const { return FPDInfo ? ThroughHex(FPDInfo->Producer()) : u""; }
void TgtPDFInfo::SetProducer(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetProducer(Value);
}
std::u16string TgtPDFInfo::CreationDate() const { return FPDInfo ? FPDInfo->CreateDate() : u""; }
void TgtPDFInfo::SetCreationDate(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetCreateDate(Value);
}
std::u16string TgtPDFInfo::ModDate() const { return FPDInfo ? FPDInfo->ModeDate() : u""; }
void TgtPDFInfo::SetModDate(const std::u16string& Value) {
  if (FPDInfo) FPDInfo->SetModeDate(Value);
}

std::u16string TgtPDFInfo::StoredCreationDate() const { return FPDInfo ? FPDInfo->StoredText("CreationDate") : u""; }
std::u16string TgtPDFInfo::StoredModDate() const { return FPDInfo ? FPDInfo->StoredText("ModDate") : u""; }

// ---- viewer preferences --------------------------------------------------------

bool TgtPDFViewerPreferences::HideToolbar() const { return FPDFViewerPref && FPDFViewerPref->HideToolBar(); }
void TgtPDFViewerPreferences::SetHideToolbar(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetHideToolBar(Value);
}
bool TgtPDFViewerPreferences::HideMenubar() const { return FPDFViewerPref && FPDFViewerPref->HideMenuBar(); }
void TgtPDFViewerPreferences::SetHideMenubar(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetHideMenuBar(Value);
}
bool TgtPDFViewerPreferences::HideWindowUI() const { return FPDFViewerPref && FPDFViewerPref->HideWindowUI(); }
void TgtPDFViewerPreferences::SetHideWindowUI(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetHideWindowUI(Value);
}
bool TgtPDFViewerPreferences::FitWindow() const { return FPDFViewerPref && FPDFViewerPref->FitWindow(); }
void TgtPDFViewerPreferences::SetFitWindow(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetFitWindow(Value);
}
bool TgtPDFViewerPreferences::CenterWindow() const { return FPDFViewerPref && FPDFViewerPref->CenterWindow(); }
void TgtPDFViewerPreferences::SetCenterWindow(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetCenterWindow(Value);
}
bool TgtPDFViewerPreferences::DisplayDocTitle() const {
  return FPDFViewerPref && FPDFViewerPref->DisplayDocTitle();
}
void TgtPDFViewerPreferences::SetDisplayDocTitle(bool Value) {
  if (FPDFViewerPref) FPDFViewerPref->SetDisplayDocTitle(Value);
}

// ---- layout and mode -------------------------------------------------------------

TgtPageLayout PageLayoutFromCore(TgtPDLayoutMode Mode) {
  return Mode >= lmSinglePage && Mode <= lmTwoPageRight ? static_cast<TgtPageLayout>(Mode) : plNone;
}

TgtPageMode PageModeFromCore(TgtPDPageMode Mode) {
  switch (Mode) {
    case TgtPDPageMode::pmUseThumbs: return TgtPageMode::pmUseThumbs;
    case TgtPDPageMode::pmUseBookmarks: return TgtPageMode::pmUseOutlines;
    case TgtPDPageMode::pmFullScreen: return TgtPageMode::pmFullScreen;
    case TgtPDPageMode::pmOCVisible: return TgtPageMode::pmUseOC;
    case TgtPDPageMode::pmAttachmentsVisible: return TgtPageMode::pmUseAttachments;
    default: return TgtPageMode::pmNone;
  }
}

TgtPDPageMode PageModeToCore(TgtPageMode Mode) {
  switch (Mode) {
    case TgtPageMode::pmUseOutlines: return TgtPDPageMode::pmUseBookmarks;
    case TgtPageMode::pmUseThumbs: return TgtPDPageMode::pmUseThumbs;
    case TgtPageMode::pmFullScreen: return TgtPDPageMode::pmFullScreen;
    case TgtPageMode::pmUseAttachments: return TgtPDPageMode::pmAttachmentsVisible;
    case TgtPageMode::pmUseOC: return TgtPDPageMode::pmOCVisible;
    default: return TgtPDPageMode::pmNone;
  }
}

// ---- mail settings ---------------------------------------------------------------

void TgtEMailInfo::Assign(const rtl::Persistent& Source) {
  const auto* other = dynamic_cast<const TgtEMailInfo*>(&Source);
  if (!other) {
    rtl::Persistent::Assign(Source);
    return;
  }
  if (other == this) return;
  FHost = other->FHost;
  FUserID = other->FUserID;
  FPassword = other->FPassword;
  FAttachments = other->FAttachments;
  FBody = other->FBody;
  FDate = other->FDate;
  FFromAddress = other->FFromAddress;
  FFromName = other->FFromName;
  FReplyTo = other->FReplyTo;
  FSubject = other->FSubject;
  FRecipientList = other->FRecipientList;
  FReceiptRecipient = other->FReceiptRecipient;
  FCCList = other->FCCList;
  FBCCList = other->FBCCList;
  FAuthenticationRequired = other->FAuthenticationRequired;
  FPort = other->FPort;
}

std::unique_ptr<TgtEMailInfo> TgtEMailInfo::Clone() const {
  auto copy = std::make_unique<TgtEMailInfo>();
  copy->Assign(*this);
  return copy;
}

}  // namespace pdf
