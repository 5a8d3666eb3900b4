// Actions of a generated file: the /A entry of an annotation, the /AA entry
// of a page with an open or close event, and the document's additional
// actions with their JavaScript.
#include <algorithm>

#include "docengine/utils.h"
#include "pdfwriter/annotations.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/codepage.h"

namespace pdfwriter {

namespace {

constexpr const char* kActionTypes[] = {"/GoTo", "/URI", "/Named", "/GoToR", "/Launch", "/JavaScript"};
constexpr const char* kFitTypes[] = {"/XYZ", "/Fit", "/FitH", "/FitV", "/FitR"};
constexpr const char* kNamedActions[] = {" /NextPage", " /PrevPage", " /FirstPage", " /LastPage"};

template <size_t N>
const char* Pick(const char* const (&table)[N], uint8_t index) {
  return index < N ? table[index] : table[0];
}

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

int32_t TgtExPDFEngine::PageObjectNumber(int32_t pageNo) const {
  if (pageNo < 1 || static_cast<size_t>(pageNo) > FPageList.size() || !FPageList[pageNo - 1]) return 0;
  return FPageList[pageNo - 1]->ObjNo;
}

std::string TgtExPDFEngine::HexBytes(std::u16string_view text, int32_t n) {
  return docengine::AnsiToHex(EncryptObjectString(rtl::WideToAnsi(text), n, 0));
}

std::string TgtExPDFEngine::DestinationArray(const std::string& page, uint8_t fitType, const docengine::TgtRect& r,
                                             uint8_t zoom, int32_t heightPage) const {
  std::string text = "/D [" + page + " " + Pick(kFitTypes, fitType) + " ";
  const std::string left = FormatNumber(ToPageX(r.Left)) + " ";
  const std::string top = FormatNumber(ToPageY(heightPage, r.Top)) + " ";
  switch (fitType < 5 ? fitType : 0) {
    case 0:
      text += left + top + std::to_string(zoom);
      break;
    case 2:
      text += top;
      break;
    case 3:
      text += left;
      break;
    case 4:
      text += left + FormatNumber(ToPageY(heightPage, r.Bottom)) + " " + FormatNumber(ToPageX(r.Right)) + " " + top;
      break;
    default:
      break;
  }
  return text + " ]";
}

std::string TgtExPDFEngine::GetAnnotActionText(TgtAnnotAction& action, int32_t n) {
  std::string body = "/Type /Action/S " + std::string(Pick(kActionTypes, action.SubType()));
  if (auto* a = dynamic_cast<TgtAnnotGoToAction*>(&action)) {
    a->FDestRect = ToNativeRect(a->FDestRect);
    const int32_t page = PageObjectNumber(a->FDestPage);
    if (page == 0) return {};
    const docengine::TgtRect& r = a->FDestRect;
    body += "/D [" + ObjectReference(page) + " " + Pick(kFitTypes, a->FFitType) + " ";
    const int fit = a->FFitType < 5 ? a->FFitType : 0;
    const double sx = ScreenResolution() / InputXRes(), sy = ScreenResolution() / InputYRes();
    auto x = [&](double v) { return FormatNumber(ToPageX(v)) + " "; };
    auto y = [&](double v) { return FormatNumber(ToPageY(a->FDestPage, v)) + " "; };
    if (fit == 0) body += x(r.Left) + y(r.Top) + std::to_string(a->FZoom);
    if (fit == 2) body += y(r.Top);
    if (fit == 3) body += x(r.Left);
    if (fit == 4) {
      body += FormatNumber(ToPageX(r.Left) * sx) + " " + FormatNumber(ToPageY(a->FDestPage, r.Bottom) * sy) + " " +
              FormatNumber(ToPageX(r.Right) * sx) + " " + FormatNumber(ToPageY(a->FDestPage, r.Top) * sy) + " ";
    }
    body += " ]";
  } else if (auto* a = dynamic_cast<TgtAnnotURIAction*>(&action)) {
    body += " /URI <" + HexBytes(a->FURI, n) + ">";
  } else if (auto* a = dynamic_cast<TgtAnnotNamedAction*>(&action)) {
    body += "/N " + std::string(Pick(kNamedActions, a->FNamedAction));
  } else if (auto* a = dynamic_cast<TgtAnnotGoToRAction*>(&action)) {
    // Another document's page is named by its 0-based number.
    if (a->FDestPage < 1) return {};
    body += "/F <" + HexBytes(a->FFileName, n) + ">" +
            DestinationArray(std::to_string(a->FDestPage - 1), a->FFitType, a->FDestRect, a->FZoom, a->FDestPage) +
            " /NewWindow " + Bool(a->FNewWindow);
  } else if (auto* a = dynamic_cast<TgtAnnotLaunchAction*>(&action)) {
    body += "/F <" + HexBytes(a->FFileName, n) + "> /NewWindow " + Bool(a->FNewWindow);
  } else if (auto* a = dynamic_cast<TgtAnnotJavaScriptAction*>(&action)) {
    body += "/JS <" + EncodeTextString(a->FScript, n) + ">";
  } else {
    return {};
  }
  return "/A << " + body + " >> ";
}

std::string TgtExPDFEngine::GetPageEventActionText(TgtAnnotAction& action, int32_t n) {
  std::string text;
  if (auto* a = dynamic_cast<TgtAnnotJavaScriptAction*>(&action))
    text += "/JavaScript /JS <" + EncodeTextString(a->FScript, n) + ">";
  if (auto* a = dynamic_cast<TgtAnnotNamedAction*>(&action))
    text += "/Named /N " + std::string(Pick(kNamedActions, a->FNamedAction));
  if (auto* a = dynamic_cast<TgtAnnotURIAction*>(&action)) text += "/URI /URI <" + HexBytes(a->FURI, n) + ">";
  if (auto* a = dynamic_cast<TgtAnnotLaunchAction*>(&action))
    text += "/Launch /F <" + HexBytes(a->FFileName, n) + "> /NewWindow " + Bool(a->FNewWindow);
  if (auto* a = dynamic_cast<TgtAnnotGoToAction*>(&action)) {
    // Only a page begun so far has an object to point to.
    const int32_t page = PageObjectNumber(a->FDestPage);
    if (page != 0)
      text += "/GoTo " + DestinationArray(ObjectReference(page), a->FFitType, a->FDestRect, a->FZoom, a->FDestPage);
  }
  if (auto* a = dynamic_cast<TgtAnnotGoToRAction*>(&action)) {
    if (a->FDestPage >= 1)
      text += "/GoToR/F <" + HexBytes(a->FFileName, n) + ">" +
              DestinationArray(std::to_string(a->FDestPage - 1), a->FFitType, a->FDestRect, a->FZoom, a->FDestPage) +
              " /NewWindow " + Bool(a->FNewWindow);
  }
  return text;
}

void TgtExPDFEngine::AddPageEventAction(std::unique_ptr<TgtPageEventAction> APageEventAction) {
  if (!APageEventAction || !IsDocumentStarted() || !FWriter) return;
  const int32_t page = APageEventAction->PageNo();
  std::erase_if(FPageEventActionList, [page](const auto& event) { return event->PageNo() == page; });
  FPageEventActionList.push_back(std::move(APageEventAction));
}

std::string TgtExPDFEngine::PageEventEntry() {
  const int32_t pageObject = PageObjectNumber(CurrentPage());
  if (pageObject == 0) return {};
  for (const auto& event : FPageEventActionList) {
    if (event->PageNo() != CurrentPage()) continue;
    std::string entries;
    if (event->OpenAction())
      if (const std::string text = GetPageEventActionText(*event->OpenAction(), pageObject); !text.empty())
        entries += "/O <</S " + text + ">>";
    if (event->CloseAction())
      if (const std::string text = GetPageEventActionText(*event->CloseAction(), pageObject); !text.empty())
        entries += "/C <</S " + text + ">>";
    return entries.empty() ? std::string() : "/AA << " + entries + " >>";
  }
  return {};
}

std::string TgtExPDFEngine::GetPageEntries() { return TgtCustomPDFEngine::GetPageEntries() + PageEventEntry(); }

void TgtExPDFEngine::WriteDocEventJSActions() {
  const TgtDocEventJSAction& js = *FDocEventJSAction;
  const std::pair<const char*, const std::u16string*> events[] = {{"/WP", &js.BeforePrint()},
                                                                  {"/DP", &js.AfterPrint()},
                                                                  {"/WS", &js.BeforeSave()},
                                                                  {"/DS", &js.AfterSave()},
                                                                  {"/WC", &js.BeforeClose()}};
  std::string body;
  for (const auto& [key, script] : events) {
    if (script->empty()) continue;
    body += std::string(key) + " << /S /JavaScript/JS <" + HexBytes(*script, FDocEventJS) + "> >>" + kCRLF;
  }
  WriteObject(body, FDocEventJS, true);
}

}  // namespace pdfwriter
