#include "pdf/interactive/action.h"

#include <array>
#include <string_view>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"

namespace pdf {

using namespace interactive;
using enum TgtPageDisplayOptions;

namespace {

// /S names in the order of TgtPDActionType from actionGoTo on.
constexpr std::array<std::string_view, 18> kActionNames = {
    "GoTo",       "GoToR",     "GoToE",       "Launch",     "Thread",     "URI",
    "Sound",      "Movie",     "Hide",        "Named",      "SubmitForm", "ResetForm",
    "ImportData", "JavaScript", "SetOCGState", "Rendition", "Trans",      "GoTo3DView"};

TgtPDActionType TypeOfName(const std::string& AName) {
  for (size_t i = 0; i < kActionNames.size(); ++i)
    if (AName == kActionNames[i]) return static_cast<TgtPDActionType>(i + 1);
  return actionNone;
}

template <class T>
std::unique_ptr<TgtPDAction> Make(TgtPDDocument* Doc, TgtPDBaseObject* Obj, TgtPDElement* Parent) {
  return std::make_unique<T>(Doc, Obj, Parent);
}

}  // namespace

// ---- base ---------------------------------------------------------------

TgtPDAction::TgtPDAction(TgtPDActionType AType) : FActionType(AType) {}

TgtPDAction::TgtPDAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject, TgtPDElement* AParentElement,
                         TgtPDActionType AType)
    : FActionType(AType) {
  FParentDoc = AParentDoc;
  FBaseObject = ABaseObject;
  FParentElement = AParentElement;
}

TgtPDAction::~TgtPDAction() = default;

std::unique_ptr<TgtPDAction> TgtPDAction::MakeAction(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                     TgtPDBaseObject* ABaseObject) {
  if (!ABaseObject || !ABaseObject->IsDict()) return nullptr;
  const TgtPDBaseObject* s = static_cast<TgtPDDictionary*>(ABaseObject)->LookUp("S");
  if (!s || !s->IsName()) return nullptr;
  auto* d = AParentDoc;
  auto* o = ABaseObject;
  auto* p = AParentElement;
  switch (TypeOfName(static_cast<const TgtPDName*>(s)->GetValue())) {
    case actionGoTo: return Make<TgtPDGoToAction>(d, o, p);
    case actionGoToR: return Make<TgtPDGoToRemoteAction>(d, o, p);
    case actionGoToE: return Make<TgtPDGoToEmbeddedAction>(d, o, p);
    case actionLaunch: return Make<TgtPDLaunchAction>(d, o, p);
    case actionThread: return Make<TgtPDThreadAction>(d, o, p);
    case actionURI: return Make<TgtPDURIAction>(d, o, p);
    case actionSound: return Make<TgtPDSoundAction>(d, o, p);
    case actionMovie: return Make<TgtPDMovieAction>(d, o, p);
    case actionHide: return Make<TgtPDHideAction>(d, o, p);
    case actionNamed: return Make<TgtPDNamedAction>(d, o, p);
    case actionSubmitForm: return Make<TgtPDSubmitFormAction>(d, o, p);
    case actionResetForm: return Make<TgtPDResetFormAction>(d, o, p);
    case actionJavaScript: return Make<TgtPDJavaScriptAction>(d, o, p);
    case actionRendition: return Make<TgtPDRenditionAction>(d, o, p);
    case actionTrans: return Make<TgtPDTransitionAction>(d, o, p);
    case actionGoTo3DView: return Make<TgtPDGoTo3DViewAction>(d, o, p);
    case actionImportData:
    case actionSetOCGState:
    case actionNone: return nullptr;
  }
  return nullptr;
}

std::unique_ptr<TgtPDAction> TgtPDAction::MakeAction(TgtPDDocument*, TgtPDElement*, TgtPDActionType) {
  return nullptr;
}

TgtPDDocument* TgtPDAction::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDAction::Dict() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

const TgtPDDictionary* TgtPDAction::FindSubDict(std::string_view Key) const {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* v = d ? d->LookUp(Key) : nullptr;
  return v && v->IsDict() ? static_cast<const TgtPDDictionary*>(v) : nullptr;
}

TgtPDDictionary* TgtPDAction::SubDict(std::string_view Key) {
  TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  TgtPDBaseObject* v = d->LookUp(Key);
  if (v && v->IsDict()) return static_cast<TgtPDDictionary*>(v);
  auto made = std::make_unique<TgtPDDictionary>(d->GetParentDoc());
  TgtPDDictionary* sub = made.get();
  d->SetKeyValue(Key, std::move(made));
  return sub;
}

TgtPDActionType TgtPDAction::ActionType() {
  const TgtPDDictionary* d = Dict();
  if (FActionType == actionNone && d) {
    if (const TgtPDBaseObject* s = d->LookUp("S")) {
      if (!s->IsName()) throw ExBadAction();
      FActionType = TypeOfName(static_cast<const TgtPDName*>(s)->GetValue());
    }
  }
  return FActionType;
}

TgtPDDestination* TgtPDAction::Destination() {
  const TgtPDDictionary* d = Dict();
  TgtPDBaseObject* value = d ? d->LookUp("D") : nullptr;
  if (!value || !(value->IsArray() || value->IsName())) return FViewDestination.get();
  if (!FViewDestination) FViewDestination = std::make_unique<TgtPDDestination>();
  TgtPDDestination& dest = *FViewDestination;
  if (value->IsName()) {
    // A named destination stays unresolved here.
    if (TgtPageDisplayOptions kind = DisplayOptionOfName(value); kind != None) dest.SetDisplayOptions(kind);
    dest.SetPage(nullptr);
    dest.SetRect(0, 0, 0, 0);
    return &dest;
  }
  const auto& array = *static_cast<TgtPDArray*>(value);
  const TgtPDBaseObject* ref = array.GetRefObj(0);
  dest.SetPage(ref && ref->IsIndirectRef() && Doc() ? Doc()->GetPageByIndRef(ref) : nullptr);
  const TgtPageDisplayOptions kind = DisplayOptionOfName(array.Get(1));
  if (kind == None) return &dest;
  dest.SetDisplayOptions(kind);
  auto e = [&](int32_t i) { return DestNumber(array, i); };
  switch (kind) {
    case FitZoom: dest.SetRect(e(2), e(3), e(4), 0); break;
    case FitHeight:
    case FitBoundingBoxHeight: dest.SetRect(0, e(2), 0, 0); break;
    case FitWidth:
    case FitBoundingBoxWidth: dest.SetRect(e(2), 0, 0, 0); break;
    // An action's /D is taken as left, bottom, right, top (a destination
    // array's reading keeps array order); the outline writers match each.
    case FitRect: dest.SetRect(e(2), e(5), e(4), e(3)); break;
    default: dest.SetRect(0, 0, 0, 0); break;
  }
  return &dest;
}

std::u16string TgtPDAction::FreshFileName() {
  const TgtPDDictionary* d = Dict();
  if (TgtPDBaseObject* f = d ? d->LookUp("F") : nullptr) FFileSpec = std::make_unique<TgtPDFileSpec>(f);
  return FFileSpec ? FFileSpec->FileName() : std::u16string();
}

void TgtPDAction::WriteFileName(const std::u16string& Value, bool AddMissing, bool AFreshView) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* f = d->LookUp("F");
    if (!f ? AddMissing : f->IsString())
      WriteString(*d, "F", Value);
    else if (f->IsDict() && (AFreshView || !FFileSpec))
      FFileSpec = std::make_unique<TgtPDFileSpec>(f);
  }
  if (FFileSpec) FFileSpec->SetFileName(Value);
  FIsChanged = true;
}

// ---- GoTo -----------------------------------------------------------------

TgtPDGoToAction::TgtPDGoToAction() : TgtPDAction(actionGoTo) {
  FViewDestination = std::make_unique<TgtPDDestination>();
}

TgtPDGoToAction::TgtPDGoToAction(std::unique_ptr<TgtPDDestination> ADestination) : TgtPDAction(actionGoTo) {
  FViewDestination = std::move(ADestination);
}

TgtPDGoToAction::TgtPDGoToAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                 TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionGoTo) {}

// ---- GoToR ----------------------------------------------------------------

TgtPDGoToRemoteAction::TgtPDGoToRemoteAction() : TgtPDAction(actionGoToR) {
  FViewDestination = std::make_unique<TgtPDDestination>();
  FFileSpec = std::make_unique<TgtPDFileSpec>();
}

TgtPDGoToRemoteAction::TgtPDGoToRemoteAction(std::unique_ptr<TgtPDDestination> ADestination)
    : TgtPDAction(actionGoToR) {
  FViewDestination = std::move(ADestination);
  FFileSpec = std::make_unique<TgtPDFileSpec>();
}

TgtPDGoToRemoteAction::TgtPDGoToRemoteAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                             TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionGoToR) {}

std::u16string TgtPDGoToRemoteAction::FileName() {
  const TgtPDDictionary* d = Dict();
  if (TgtPDBaseObject* f = d ? d->LookUp("F") : nullptr; f && !FFileSpec)
    FFileSpec = std::make_unique<TgtPDFileSpec>(f);
  return FFileSpec ? FFileSpec->FileName() : std::u16string();
}

void TgtPDGoToRemoteAction::SetFileName(const std::u16string& Value) { WriteFileName(Value, true, false); }

bool TgtPDGoToRemoteAction::OpenInNewWindow() {
  ReadBool(Dict(), "NewWindow", FOpenInNewWindow);
  return FOpenInNewWindow;
}

void TgtPDGoToRemoteAction::SetOpenInNewWindow(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "NewWindow", Value);
  FOpenInNewWindow = Value;
}

// ---- GoToE ----------------------------------------------------------------

TgtPDGoToEmbeddedAction::TgtPDGoToEmbeddedAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                                 TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionGoToE) {}

std::u16string TgtPDGoToEmbeddedAction::FileName() { return FreshFileName(); }

void TgtPDGoToEmbeddedAction::SetFileName(const std::u16string& Value) { WriteFileName(Value, false, false); }

bool TgtPDGoToEmbeddedAction::OpenInNewWindow() {
  ReadBool(Dict(), "NewWindow", FOpenInNewWindow);
  return FOpenInNewWindow;
}

void TgtPDGoToEmbeddedAction::SetOpenInNewWindow(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "NewWindow", Value);
  FOpenInNewWindow = Value;
}

TgtTargetType TgtPDGoToEmbeddedAction::TargetType() {
  const TgtPDDictionary* t = FindSubDict("T");
  const TgtPDBaseObject* r = t ? t->LookUp("R") : nullptr;
  if (r && r->IsName("C")) FTargetType = ttChild;
  else if (r && r->IsName("P")) FTargetType = ttParent;
  return FTargetType;
}

void TgtPDGoToEmbeddedAction::SetTargetType(TgtTargetType Value) {
  if (TgtPDDictionary* t = SubDict("T")) WriteName(*t, "R", Value == ttChild ? "C" : "P");
  FTargetType = Value;
}

// ---- Launch ---------------------------------------------------------------

TgtPDLaunchAction::TgtPDLaunchAction() : TgtPDAction(actionLaunch) {
  FFileSpec = std::make_unique<TgtPDFileSpec>();
}

TgtPDLaunchAction::TgtPDLaunchAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                     TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionLaunch) {}

std::u16string TgtPDLaunchAction::ApplicationToLaunch() { return FreshFileName(); }

void TgtPDLaunchAction::SetApplicationToLaunch(const std::u16string& Value) { WriteFileName(Value, false, true); }

bool TgtPDLaunchAction::OpenInNewWindow() {
  ReadBool(Dict(), "NewWindow", FOpenInNewWindow);
  return FOpenInNewWindow;
}

void TgtPDLaunchAction::SetOpenInNewWindow(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "NewWindow", Value);
  FOpenInNewWindow = Value;
}

std::u16string TgtPDLaunchAction::ApplicationParameter() {
  ReadString(FindSubDict("Win"), "P", FApplicationParameter);
  return FApplicationParameter;
}

void TgtPDLaunchAction::SetApplicationParameter(const std::u16string& Value) {
  if (TgtPDDictionary* win = SubDict("Win")) WriteString(*win, "P", Value);
  FApplicationParameter = Value;
}

std::u16string TgtPDLaunchAction::DefaultDirectory() {
  ReadString(FindSubDict("Win"), "D", FDefaultDirectory);
  return FDefaultDirectory;
}

void TgtPDLaunchAction::SetDefaultDirectory(const std::u16string& Value) {
  if (TgtPDDictionary* win = SubDict("Win")) WriteString(*win, "D", Value);
  FDefaultDirectory = Value;
}

TgtLaunchActionType TgtPDLaunchAction::LaunchActionType() {
  std::u16string text;
  if (ReadString(FindSubDict("Win"), "O", text)) {
    if (text == u"open") FLaunchActionType = ltOpen;
    else if (text == u"print") FLaunchActionType = ltPrint;
  }
  return FLaunchActionType;
}

void TgtPDLaunchAction::SetLaunchActionType(TgtLaunchActionType Value) {
  if (TgtPDDictionary* win = SubDict("Win")) WriteString(*win, "O", Value == ltPrint ? u"print" : u"open");
  FLaunchActionType = Value;
}

// ---- URI ------------------------------------------------------------------

TgtPDURIAction::TgtPDURIAction() : TgtPDAction(actionURI) {}

TgtPDURIAction::TgtPDURIAction(const std::u16string& AURI) : TgtPDAction(actionURI), FURI(AURI) {}

TgtPDURIAction::TgtPDURIAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                               TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionURI) {}

std::u16string TgtPDURIAction::URI() {
  ReadString(Dict(), "URI", FURI);
  return FURI;
}

void TgtPDURIAction::SetURI(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) WriteString(*d, "URI", Value);
  FURI = Value;
}

bool TgtPDURIAction::TrackMousePointer() {
  ReadBool(Dict(), "IsMap", FTrackMousePointer);
  return FTrackMousePointer;
}

void TgtPDURIAction::SetTrackMousePointer(bool Value) {
  if (TgtPDDictionary* d = Dict()) WriteBool(*d, "IsMap", Value);
  FTrackMousePointer = Value;
}

// ---- SubmitForm -------------------------------------------------------------

TgtPDSubmitFormAction::TgtPDSubmitFormAction() : TgtPDAction(actionSubmitForm) {}

TgtPDSubmitFormAction::TgtPDSubmitFormAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                             TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionSubmitForm) {}

void TgtPDSubmitFormAction::MakeFileSpec() {
  if (FFileSpec) return;
  const TgtPDDictionary* d = Dict();
  FFileSpec = std::make_unique<TgtPDFileSpec>(d ? d->LookUp("F") : nullptr);
}

std::u16string TgtPDSubmitFormAction::URL() {
  const TgtPDDictionary* d = Dict();
  if (d && d->LookUp("F")) MakeFileSpec();
  if (FFileSpec && FFileSpec->BaseObject()) FURL = FFileSpec->FileName();
  return FURL;
}

void TgtPDSubmitFormAction::SetURL(const std::u16string& Value) {
  MakeFileSpec();
  FFileSpec->SetFileName(Value);
  FURL = Value;
}

// ---- JavaScript -------------------------------------------------------------

TgtPDJavaScriptAction::TgtPDJavaScriptAction() : TgtPDAction(actionJavaScript) {}

TgtPDJavaScriptAction::TgtPDJavaScriptAction(TgtPDDocument* AParentDoc, TgtPDBaseObject* ABaseObject,
                                             TgtPDElement* AParentElement)
    : TgtPDAction(AParentDoc, ABaseObject, AParentElement, actionJavaScript) {}

std::u16string TgtPDJavaScriptAction::JavaScript() {
  ReadString(Dict(), "JS", FJavaScript);
  return FJavaScript;
}

void TgtPDJavaScriptAction::SetJavaScript(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) WriteString(*d, "JS", Value);
  FJavaScript = Value;
}

}  // namespace pdf
