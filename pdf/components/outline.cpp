#include "pdf/components/outline.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "pdf/components/custom_document.h"
#include "pdf/core/bookmark.h"
#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/action.h"
#include "pdf/interactive/destination.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/lists.h"

namespace pdf {

using enum TgtPageDisplayOptions;

namespace {

TgtPageDisplayOptions OptionOf(TgtPDFDestinationType Type) {
  return static_cast<TgtPageDisplayOptions>(static_cast<int>(Type) + 1);
}

bool ValidType(TgtPDFDestinationType Type) { return Type <= dtFitBV; }

TgtPDOutlineFlag FlagsOf(const TgtBookmarkAttribute& A) {
  TgtPDOutlineFlag f;
  f.Bold = A.FontStyles().Has(graphics::FontStyle::fsBold);
  f.Italic = A.FontStyles().Has(graphics::FontStyle::fsItalic);
  f.Underline = A.FontStyles().Has(graphics::FontStyle::fsUnderline);
  f.StrikeOut = A.FontStyles().Has(graphics::FontStyle::fsStrikeOut);
  return f;
}


// The 1-based number of the page a core destination names, 0 for none.
int32_t PageNumberOf(TgtPDDestination* ADestination) {
  TgtPDPage* page = ADestination ? ADestination->Page() : nullptr;
  return page ? page->PageNum() : 0;
}

// A new core destination with the view's kind and edges on page PageNo of
// ADoc: the core turns the copy's edges when it writes them, the caller's
// stay as they are.
std::unique_ptr<TgtPDDestination> CoreCopy(TgtPDDocument& ADoc, const TgtPDFDestination& ADestination) {
  TgtPDDestination* core = ADestination.PDDestination();
  const TgtPDRect* r = core ? core->Rect() : nullptr;
  const TgtPDRect rect(r ? r->Left() : -1, r ? r->Top() : -1, r ? r->Right() : -1, r ? r->Bottom() : -1);
  return std::make_unique<TgtPDDestination>(&ADoc, ADoc.GetPage(ADestination.PageNo()),
                                            core ? core->DisplayOptions() : None, &rect);
}

TgtPDRect* RectOf(TgtPDAction* AAction) {
  TgtPDDestination* d = AAction ? AAction->Destination() : nullptr;
  return d ? d->Rect() : nullptr;
}

}  // namespace

// ---- destination ----------------------------------------------------------------

TgtPDFDestination::TgtPDFDestination() {
  FOwned = std::make_unique<TgtPDDestination>();
  FDestination = FOwned.get();
  SetDestinationType(DestinationType());
}

TgtPDFDestination::TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType) : FPageNo(PageNo) {
  FOwned = std::make_unique<TgtPDDestination>();
  FDestination = FOwned.get();
  SetDestinationType(DestinationType);
}

TgtPDFDestination::TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double TopOrLeft)
    : TgtPDFDestination(PageNo, DestinationType) {
  if (DestinationType == dtFitH) SetTop(TopOrLeft);
  if (DestinationType == dtFitV) SetLeft(TopOrLeft);
}

TgtPDFDestination::TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double Left, double Top,
                                     double Zoom)
    : TgtPDFDestination(PageNo, DestinationType) {
  SetLeft(Left);
  SetTop(Top);
  SetBottom(-1);
  SetRight(Zoom);
}

TgtPDFDestination::TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double Left,
                                     double Bottom, double Right, double Top)
    : TgtPDFDestination(PageNo, DestinationType) {
  SetLeft(Left);
  SetBottom(Bottom);
  SetRight(Right);
  SetTop(Top);
}

TgtPDFDestination::~TgtPDFDestination() = default;

TgtPDFDestinationType TgtPDFDestination::DestinationType() const {
  const TgtPageDisplayOptions o = FDestination ? FDestination->DisplayOptions() : None;
  if (o == FitZoom) return dtXYZ;
  if (o >= FitHeight && o <= FitBoundingBoxWidth)
    return static_cast<TgtPDFDestinationType>(static_cast<int>(o) - 1);
  return dtFit;
}

void TgtPDFDestination::SetDestinationType(TgtPDFDestinationType Value) {
  if (FDestination && ValidType(Value)) FDestination->SetDisplayOptions(OptionOf(Value));
}

double TgtPDFDestination::Left() const { return FDestination ? FDestination->Rect()->Left() : 0; }
double TgtPDFDestination::Bottom() const { return FDestination ? FDestination->Rect()->Bottom() : 0; }
double TgtPDFDestination::Right() const { return FDestination ? FDestination->Rect()->Right() : 0; }
double TgtPDFDestination::Top() const { return FDestination ? FDestination->Rect()->Top() : 0; }
void TgtPDFDestination::SetLeft(double Value) {
  if (FDestination) FDestination->Rect()->SetLeft(Value);
}
void TgtPDFDestination::SetBottom(double Value) {
  if (FDestination) FDestination->Rect()->SetBottom(Value);
}
void TgtPDFDestination::SetRight(double Value) {
  if (FDestination) FDestination->Rect()->SetRight(Value);
}
void TgtPDFDestination::SetTop(double Value) {
  if (FDestination) FDestination->Rect()->SetTop(Value);
}

void TgtPDFDestination::TakeOver(TgtPDDestination* ADestination) {
  FOwned.reset();
  FDestination = ADestination;
}

// ---- actions ------------------------------------------------------------------------

TgtPDFAction::~TgtPDFAction() = default;

void TgtPDFAction::Own(std::unique_ptr<TgtPDAction> AAction) {
  FOwned = std::move(AAction);
  FAction = FOwned.get();
}

TgtPDFURIAction::TgtPDFURIAction() { Own(std::make_unique<TgtPDURIAction>()); }
TgtPDFURIAction::TgtPDFURIAction(const std::u16string& AURI) { Own(std::make_unique<TgtPDURIAction>(AURI)); }
std::u16string TgtPDFURIAction::URI() {
  auto* a = dynamic_cast<TgtPDURIAction*>(FAction);
  return a ? a->URI() : std::u16string();
}
void TgtPDFURIAction::SetURI(const std::u16string& Value) {
  if (auto* a = dynamic_cast<TgtPDURIAction*>(FAction)) a->SetURI(Value);
}

TgtPDFGoToAction::TgtPDFGoToAction() {
  Own(std::make_unique<TgtPDGoToAction>());
  FPageNo = 1;
}
TgtPDFGoToAction::TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType) {
  Own(std::make_unique<TgtPDGoToAction>());
  Init(APageNo, ADestinationType, 0);
}
TgtPDFGoToAction::TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ATopOrLeft) {
  Own(std::make_unique<TgtPDGoToAction>());
  Init(APageNo, ADestinationType, 1, ATopOrLeft);
}
TgtPDFGoToAction::TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft,
                                   double ATop, double AZoom) {
  Own(std::make_unique<TgtPDGoToAction>());
  Init(APageNo, ADestinationType, 3, ALeft, ATop, AZoom);
}
TgtPDFGoToAction::TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft,
                                   double ABottom, double ARight, double ATop) {
  Own(std::make_unique<TgtPDGoToAction>());
  Init(APageNo, ADestinationType, 4, ALeft, ABottom, ARight, ATop);
}
TgtPDFGoToAction::TgtPDFGoToAction(TgtPDAction* AAction) {
  Borrow(AAction);
  FPageNo = PageNumberOf(AAction ? AAction->Destination() : nullptr);
}
TgtPDFGoToAction::TgtPDFGoToAction(Remote) { Own(std::make_unique<TgtPDGoToRemoteAction>()); }

void TgtPDFGoToAction::Init(int32_t APageNo, TgtPDFDestinationType AType, int NEdges, double A, double B, double C,
                            double D) {
  SetPageNo(APageNo);
  SetDestinationType(AType);
  switch (NEdges) {
    case 1:
      if (AType == dtFitH) SetTop(A);
      if (AType == dtFitV) SetLeft(A);
      break;
    case 3:
      SetLeft(A);
      SetTop(B);
      SetRight(C);
      break;
    case 4:
      SetLeft(A);
      SetBottom(B);
      SetRight(C);
      SetTop(D);
      break;
    default: break;
  }
}

TgtPDFDestinationType TgtPDFGoToAction::DestinationType() {
  TgtPDDestination* d = FAction ? FAction->Destination() : nullptr;
  const TgtPageDisplayOptions o = d ? d->DisplayOptions() : None;
  if (o == FitAll) return dtFit;
  if (o >= FitHeight && o <= FitBoundingBoxWidth)
    return static_cast<TgtPDFDestinationType>(static_cast<int>(o) - 1);
  return dtXYZ;
}

void TgtPDFGoToAction::SetDestinationType(TgtPDFDestinationType Value) {
  TgtPDDestination* d = FAction ? FAction->Destination() : nullptr;
  if (!d) return;
  d->SetDisplayOptions(None);
  if (ValidType(Value)) d->SetDisplayOptions(OptionOf(Value));
}

double TgtPDFGoToAction::Left() { return RectOf(FAction) ? RectOf(FAction)->Left() : 0; }
double TgtPDFGoToAction::Bottom() { return RectOf(FAction) ? RectOf(FAction)->Bottom() : 0; }
double TgtPDFGoToAction::Right() { return RectOf(FAction) ? RectOf(FAction)->Right() : 0; }
double TgtPDFGoToAction::Top() { return RectOf(FAction) ? RectOf(FAction)->Top() : 0; }
void TgtPDFGoToAction::SetLeft(double Value) {
  if (TgtPDRect* r = RectOf(FAction)) r->SetLeft(Value);
}
void TgtPDFGoToAction::SetBottom(double Value) {
  if (TgtPDRect* r = RectOf(FAction)) r->SetBottom(Value);
}
void TgtPDFGoToAction::SetRight(double Value) {
  if (TgtPDRect* r = RectOf(FAction)) r->SetRight(Value);
}
void TgtPDFGoToAction::SetTop(double Value) {
  if (TgtPDRect* r = RectOf(FAction)) r->SetTop(Value);
}

TgtPDFGoToRAction::TgtPDFGoToRAction() : TgtPDFGoToAction(Remote{}) { SetPageNo(1); }
TgtPDFGoToRAction::TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType)
    : TgtPDFGoToAction(Remote{}) {
  Init(APageNo, ADestinationType, 0);
}
TgtPDFGoToRAction::TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ATopOrLeft)
    : TgtPDFGoToAction(Remote{}) {
  Init(APageNo, ADestinationType, 1, ATopOrLeft);
}
TgtPDFGoToRAction::TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft,
                                     double ATop, double AZoom)
    : TgtPDFGoToAction(Remote{}) {
  Init(APageNo, ADestinationType, 3, ALeft, ATop, AZoom);
}
TgtPDFGoToRAction::TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft,
                                     double ABottom, double ARight, double ATop)
    : TgtPDFGoToAction(Remote{}) {
  Init(APageNo, ADestinationType, 4, ALeft, ABottom, ARight, ATop);
}
TgtPDFGoToRAction::TgtPDFGoToRAction(TgtPDAction* AAction) : TgtPDFGoToAction(AAction) {
  if (auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction)) FRemotePage = a->PageNum();
}

void TgtPDFGoToRAction::SetPageNo(int32_t Value) {
  FRemotePage = Value - 1;
  if (auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction)) a->SetPageNum(FRemotePage);
}
std::u16string TgtPDFGoToRAction::FileName() {
  auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction);
  return a ? a->FileName() : std::u16string();
}
void TgtPDFGoToRAction::SetFileName(const std::u16string& Value) {
  if (auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction)) a->SetFileName(Value);
}
bool TgtPDFGoToRAction::OpenInNewWindow() {
  auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction);
  return a && a->OpenInNewWindow();
}
void TgtPDFGoToRAction::SetOpenInNewWindow(bool Value) {
  if (auto* a = dynamic_cast<TgtPDGoToRemoteAction*>(FAction)) a->SetOpenInNewWindow(Value);
}

TgtPDFLaunchAction::TgtPDFLaunchAction() { Own(std::make_unique<TgtPDLaunchAction>()); }
std::u16string TgtPDFLaunchAction::ApplicationToLaunch() {
  auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction);
  return a ? a->ApplicationToLaunch() : std::u16string();
}
void TgtPDFLaunchAction::SetApplicationToLaunch(const std::u16string& Value) {
  if (auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction)) a->SetApplicationToLaunch(Value);
}
std::u16string TgtPDFLaunchAction::ParameterToApplication() {
  auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction);
  return a ? a->ApplicationParameter() : std::u16string();
}
void TgtPDFLaunchAction::SetParameterToApplication(const std::u16string& Value) {
  if (auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction)) a->SetApplicationParameter(Value);
}
bool TgtPDFLaunchAction::OpenInNewWindow() {
  auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction);
  return a && a->OpenInNewWindow();
}
void TgtPDFLaunchAction::SetOpenInNewWindow(bool Value) {
  if (auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction)) a->SetOpenInNewWindow(Value);
}
TgtPDFLaunchActionType TgtPDFLaunchAction::LaunchActionType() {
  auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction);
  return a && a->LaunchActionType() == ltPrint ? atPrint : atOpen;
}
void TgtPDFLaunchAction::SetLaunchActionType(TgtPDFLaunchActionType Value) {
  auto* a = dynamic_cast<TgtPDLaunchAction*>(FAction);
  if (a && (Value == atOpen || Value == atPrint)) a->SetLaunchActionType(Value == atPrint ? ltPrint : ltOpen);
}

TgtPDFJavaScriptAction::TgtPDFJavaScriptAction() { Own(std::make_unique<TgtPDJavaScriptAction>()); }
std::u16string TgtPDFJavaScriptAction::JavaScript() {
  auto* a = dynamic_cast<TgtPDJavaScriptAction*>(FAction);
  return a ? a->JavaScript() : std::u16string();
}
void TgtPDFJavaScriptAction::SetJavaScript(const std::u16string& Value) {
  if (auto* a = dynamic_cast<TgtPDJavaScriptAction*>(FAction)) a->SetJavaScript(Value);
}

std::unique_ptr<TgtPDAction> ConvertActionUnits(TgtCustomPDFDocument& Doc, TgtPDFAction& Action) {
  TgtPDAction* core = Action.PDAction();
  const bool remote = core && core->ActionType() == actionGoToR;
  if (!core || (core->ActionType() != actionGoTo && !remote)) return nullptr;
  TgtPDDestination* source = core->Destination();
  const TgtPDRect* r = source ? source->Rect() : nullptr;
  const TgtPageDisplayOptions kind = source ? source->DisplayOptions() : None;
  const TgtMeasurementUnit unit = Doc.MeasurementUnit();
  auto pt = [&](double v) { return TgtCustomPDFDocument::ToPoints(unit, v); };
  const double left = r ? pt(r->Left()) : -1, top = r ? pt(r->Top()) : -1, bottom = r ? pt(r->Bottom()) : -1;
  // Under FitZoom the right edge holds the zoom, which has no unit.
  const double right = r ? (kind == FitZoom ? r->Right() : pt(r->Right())) : -1;
  const TgtPDRect rect(left, top, right, bottom);
  TgtPDDocument* doc = Doc.PDDoc();
  if (!remote) {
    TgtPDPage* page = doc ? doc->GetPage(Action.GetPageNo()) : nullptr;
    return std::make_unique<TgtPDGoToAction>(std::make_unique<TgtPDDestination>(doc, page, kind, &rect));
  }
  auto* from = static_cast<TgtPDGoToRemoteAction*>(core);
  auto made = std::make_unique<TgtPDGoToRemoteAction>(std::make_unique<TgtPDDestination>(doc, nullptr, kind, &rect));
  made->SetFileName(from->FileName());
  made->SetOpenInNewWindow(from->OpenInNewWindow());
  made->SetPageNum(from->PageNum());
  return made;
}

// ---- the child list ----------------------------------------------------------------

TgtOutlineList::TgtOutlineList() = default;
TgtOutlineList::~TgtOutlineList() = default;

TgtPDFOutline* TgtOutlineList::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

TgtPDFOutline* TgtOutlineList::Insert(int32_t Index, std::unique_ptr<TgtPDFOutline> Item) {
  const auto at = static_cast<size_t>(std::clamp(Index, 0, Count()));
  return FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(Item))->get();
}

void TgtOutlineList::Delete(int32_t Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

int32_t TgtOutlineList::IndexOf(const TgtPDFOutline* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return static_cast<int32_t>(i);
  return -1;
}

TgtPDFOutline* TgtOutlineList::Find(const TgtPDBookmark* ABookmark, int32_t AHint) const {
  if (TgtPDFOutline* hinted = Get(AHint); hinted && hinted->PDBookmark() == ABookmark) return hinted;
  for (const auto& item : FItems)
    if (item->PDBookmark() == ABookmark) return item.get();
  return nullptr;
}

// ---- bookmark view -----------------------------------------------------------------

TgtPDFOutline::TgtPDFOutline(TgtCustomPDFDocument* AParentDoc, TgtPDFOutline* AParent, TgtPDBookmark* ABookmark)
    : FPDBookmark(ABookmark), FParent(AParent), FParentDoc(AParentDoc) {}

TgtPDFOutline::~TgtPDFOutline() = default;

TgtOutlineList& TgtPDFOutline::List() {
  if (!FBookmarkList) FBookmarkList = std::make_unique<TgtOutlineList>();
  return *FBookmarkList;
}

TgtPDFOutline* TgtPDFOutline::ViewOf(TgtPDBookmark* ACore) {
  if (!ACore) return nullptr;
  const int32_t index = ACore->BookmarkIndex();
  if (TgtPDFOutline* found = List().Find(ACore, index)) return found;
  return List().Insert(index, std::make_unique<TgtPDFOutline>(FParentDoc, this, ACore));
}

TgtPDFOutline* TgtPDFOutline::Child() { return FPDBookmark ? ViewOf(FPDBookmark->FirstChild()) : nullptr; }

TgtPDFOutline* TgtPDFOutline::LastChild() { return FPDBookmark ? ViewOf(FPDBookmark->LastChild()) : nullptr; }

TgtPDFOutline* TgtPDFOutline::Next() {
  return FParent && FPDBookmark ? FParent->ViewOf(FPDBookmark->Next()) : nullptr;
}

TgtPDFOutline* TgtPDFOutline::Prev() {
  return FParent && FPDBookmark ? FParent->ViewOf(FPDBookmark->Prev()) : nullptr;
}

std::u16string TgtPDFOutline::Title() { return FPDBookmark ? FPDBookmark->Title() : std::u16string(); }

int32_t TgtPDFOutline::BookmarkIndex() const { return FPDBookmark ? FPDBookmark->BookmarkIndex() : 0; }

int32_t TgtPDFOutline::Level() const { return FPDBookmark ? FPDBookmark->Level() : 0; }

TgtPDFDestination* TgtPDFOutline::Destination() {
  if (FDestination || !FPDBookmark) return FDestination.get();
  if (TgtPDDestination* own = FPDBookmark->Destination()) {
    FDestination = std::make_unique<TgtPDFDestination>(PageNumberOf(own), dtXYZ);
    FDestination->TakeOver(own);
    return FDestination.get();
  }
  TgtPDAction* action = FPDBookmark->Action();
  if (!action || action->ActionType() != actionGoTo) return nullptr;
  int32_t page = 0;
  // A named target of the action is looked up as the bookmark's own /Dest
  // would be.
  auto* dict = action->BaseObject() && action->BaseObject()->IsDict()
                   ? static_cast<TgtPDDictionary*>(action->BaseObject())
                   : nullptr;
  TgtPDBaseObject* d = dict ? dict->LookUp("D") : nullptr;
  TgtPDDocument* doc = FParentDoc ? FParentDoc->PDDoc() : nullptr;
  if (d && (d->IsName() || d->IsString()) && doc && doc->Catalog()) {
    if (TgtPDArray* named = doc->Catalog()->ResolveNamedDestination(d)) {
      TgtPDDestination resolved(doc, nullptr, named);
      page = PageNumberOf(&resolved);
    }
  } else if (TgtPDDestination* target = action->Destination()) {
    page = PageNumberOf(target);
  } else {
    return nullptr;
  }
  FDestination = std::make_unique<TgtPDFDestination>(page, dtXYZ);
  return FDestination.get();
}

TgtPDFAction* TgtPDFOutline::Action() {
  if (FOutlineAction || !FPDBookmark) return FOutlineAction.get();
  TgtPDAction* a = FPDBookmark->Action();
  if (!a) return nullptr;
  switch (a->ActionType()) {
    case actionGoTo: FOutlineAction = std::make_unique<TgtPDFGoToAction>(a); break;
    case actionGoToR: FOutlineAction = std::make_unique<TgtPDFGoToRAction>(a); break;
    case actionLaunch: FOutlineAction = std::make_unique<TgtPDFLaunchAction>(a); break;
    case actionURI: FOutlineAction = std::make_unique<TgtPDFURIAction>(a); break;
    case actionJavaScript: FOutlineAction = std::make_unique<TgtPDFJavaScriptAction>(a); break;
    default: break;
  }
  return FOutlineAction.get();
}

bool TgtPDFOutline::CanEdit() const { return FPDBookmark && FParentDoc && FParentDoc->PDDoc(); }

// AWhere: 0 a last child, 1 the next sibling, 2 the previous one.
TgtPDFOutline* TgtPDFOutline::AddItem(int AWhere, const std::u16string& Title, TgtPDFDestination* ADestination,
                                      TgtPDFAction* AAction, const TgtBookmarkAttribute& OutLineAttribute) {
  if (!CanEdit() || (AWhere != 0 && !FParent)) return nullptr;
  TgtPDDocument& doc = *FParentDoc->PDDoc();
  const TgtPDOutlineFlag flags = FlagsOf(OutLineAttribute);
  TgtPDBookmark* made = nullptr;
  if (ADestination) {
    std::unique_ptr<TgtPDDestination> copy = CoreCopy(doc, *ADestination);
    made = AWhere == 0   ? FPDBookmark->AddNewChild(Title, copy.get(), flags)
           : AWhere == 1 ? FPDBookmark->AddNewNext(Title, copy.get(), flags)
                         : FPDBookmark->AddNewPrev(Title, copy.get(), flags);
  } else {
    std::unique_ptr<TgtPDAction> converted = ConvertActionUnits(*FParentDoc, *AAction);
    TgtPDAction* core = converted ? converted.get() : AAction->PDAction();
    if (!core) return nullptr;
    made = AWhere == 0   ? FPDBookmark->AddNewChild(Title, core, flags)
           : AWhere == 1 ? FPDBookmark->AddNewNext(Title, core, flags)
                         : FPDBookmark->AddNewPrev(Title, core, flags);
  }
  if (!made) return nullptr;
  made->SetColor(DeviceRGBValue(OutLineAttribute.OutlineColor()));
  return AWhere == 0 ? ViewOf(made) : FParent->ViewOf(made);
}

TgtPDFOutline* TgtPDFOutline::AddChild(const std::u16string& Title, TgtPDFDestination& ADestination,
                                       const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(0, Title, &ADestination, nullptr, OutLineAttribute);
}
TgtPDFOutline* TgtPDFOutline::AddChild(const std::u16string& Title, TgtPDFAction& Action,
                                       const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(0, Title, nullptr, &Action, OutLineAttribute);
}
TgtPDFOutline* TgtPDFOutline::AddNext(const std::u16string& Title, TgtPDFDestination& ADestination,
                                      const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(1, Title, &ADestination, nullptr, OutLineAttribute);
}
TgtPDFOutline* TgtPDFOutline::AddNext(const std::u16string& Title, TgtPDFAction& Action,
                                      const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(1, Title, nullptr, &Action, OutLineAttribute);
}
TgtPDFOutline* TgtPDFOutline::AddPrev(const std::u16string& Title, TgtPDFDestination& ADestination,
                                      const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(2, Title, &ADestination, nullptr, OutLineAttribute);
}
TgtPDFOutline* TgtPDFOutline::AddPrev(const std::u16string& Title, TgtPDFAction& Action,
                                      const TgtBookmarkAttribute& OutLineAttribute) {
  return AddItem(2, Title, nullptr, &Action, OutLineAttribute);
}

void TgtPDFOutline::ModifyItem(const std::u16string& Title, TgtPDFDestination* ADestination, TgtPDFAction* AAction,
                               const TgtBookmarkAttribute& OutLineAttribute) {
  if (!CanEdit()) return;
  TgtPDDocument& doc = *FParentDoc->PDDoc();
  std::unique_ptr<TgtPDAction> core;
  if (AAction) {
    core = ConvertActionUnits(*FParentDoc, *AAction);
    // The bookmark takes its action over: the other kinds go in as copies.
    if (!core) {
      if (auto* uri = dynamic_cast<TgtPDFURIAction*>(AAction)) {
        core = std::make_unique<TgtPDURIAction>(uri->URI());
      } else if (auto* js = dynamic_cast<TgtPDFJavaScriptAction*>(AAction)) {
        auto made = std::make_unique<TgtPDJavaScriptAction>();
        made->SetJavaScript(js->JavaScript());
        core = std::move(made);
      } else if (auto* launch = dynamic_cast<TgtPDFLaunchAction*>(AAction)) {
        auto made = std::make_unique<TgtPDLaunchAction>();
        made->SetApplicationToLaunch(launch->ApplicationToLaunch());
        made->SetApplicationParameter(launch->ParameterToApplication());
        made->SetOpenInNewWindow(launch->OpenInNewWindow());
        made->SetLaunchActionType(launch->LaunchActionType() == atPrint ? ltPrint : ltOpen);
        core = std::move(made);
      }
    }
  }
  // The views below read what the bookmark is about to replace.
  FDestination.reset();
  FOutlineAction.reset();
  FPDBookmark->SetTitle(Title);
  FPDBookmark->SetColor(DeviceRGBValue(OutLineAttribute.OutlineColor()));
  if (ADestination) FPDBookmark->SetDestination(CoreCopy(doc, *ADestination));
  if (core) FPDBookmark->SetAction(std::move(core));
  FPDBookmark->SetFlags(FlagsOf(OutLineAttribute));
}

void TgtPDFOutline::Modify(const std::u16string& Title, TgtPDFDestination& ADestination,
                           const TgtBookmarkAttribute& OutLineAttribute) {
  ModifyItem(Title, &ADestination, nullptr, OutLineAttribute);
}
void TgtPDFOutline::Modify(const std::u16string& Title, TgtPDFAction& Action,
                           const TgtBookmarkAttribute& OutLineAttribute) {
  ModifyItem(Title, nullptr, &Action, OutLineAttribute);
}
void TgtPDFOutline::ModifyNext(const std::u16string& Title, TgtPDFDestination& ADestination,
                               const TgtBookmarkAttribute& OutLineAttribute) {
  if (TgtPDFOutline* n = Next()) n->Modify(Title, ADestination, OutLineAttribute);
}
void TgtPDFOutline::ModifyNext(const std::u16string& Title, TgtPDFAction& Action,
                               const TgtBookmarkAttribute& OutLineAttribute) {
  if (TgtPDFOutline* n = Next()) n->Modify(Title, Action, OutLineAttribute);
}
void TgtPDFOutline::ModifyPrev(const std::u16string& Title, TgtPDFDestination& ADestination,
                               const TgtBookmarkAttribute& OutLineAttribute) {
  if (TgtPDFOutline* p = Prev()) p->Modify(Title, ADestination, OutLineAttribute);
}
void TgtPDFOutline::ModifyPrev(const std::u16string& Title, TgtPDFAction& Action,
                               const TgtBookmarkAttribute& OutLineAttribute) {
  if (TgtPDFOutline* p = Prev()) p->Modify(Title, Action, OutLineAttribute);
}

void TgtPDFOutline::DeleteChild() {
  if (!FPDBookmark) return;
  TgtPDBookmark* first = FPDBookmark->FirstChild();
  if (!first || !FPDBookmark->DeleteChild(0)) return;
  // The core freed its view of the item; ours goes too.
  if (FBookmarkList) FBookmarkList->Delete(FBookmarkList->IndexOf(FBookmarkList->Find(first, 0)));
}

void TgtPDFOutline::DeleteNext() {
  if (!FPDBookmark || !FParent) return;
  TgtPDBookmark* next = FPDBookmark->Next();
  if (!next) return;
  const int32_t hint = next->BookmarkIndex();
  if (!FPDBookmark->DeleteNext()) return;
  TgtOutlineList& list = FParent->List();
  list.Delete(list.IndexOf(list.Find(next, hint)));
}

void TgtPDFOutline::DeletePrev() {
  if (!FPDBookmark || !FParent) return;
  TgtPDBookmark* prev = FPDBookmark->Prev();
  if (!prev) return;
  const int32_t hint = prev->BookmarkIndex();
  if (!FPDBookmark->DeletePrev()) return;
  TgtOutlineList& list = FParent->List();
  list.Delete(list.IndexOf(list.Find(prev, hint)));
}

TgtPDFOutline* TgtPDFOutline::GetByTitle(const std::u16string& ATitle, TgtBookmarkTraversalType ATraversalType,
                                         TgtBookmarkTraversalDepth AMaxDepth) {
  FTitleFound = false;
  if (ATraversalType != bttDepthFirst) return nullptr;
  std::unordered_set<const void*> seen;
  return Search(this, ATitle, AMaxDepth, seen, kMaxOutlineDepth);
}

TgtPDFOutline* TgtPDFOutline::Search(TgtPDFOutline* ANode, const std::u16string& ATitle,
                                     TgtBookmarkTraversalDepth ADepth, std::unordered_set<const void*>& ASeen,
                                     int32_t ADepthLeft) {
  // Siblings in a loop, children by recursion: a long chain of siblings
  // costs no stack, and the depth is capped.
  for (; ANode; ANode = ANode->Next()) {
    const void* dict = ANode->FPDBookmark ? ANode->FPDBookmark->BaseObject() : nullptr;
    if (!ASeen.insert(dict).second) return nullptr;
    if (ANode->Title() == ATitle) {
      FTitleFound = true;
      return ANode;
    }
    if (ADepth == btdSiblingsOnly || ADepthLeft <= 0) continue;
    TgtPDFOutline* child = ANode->Child();
    if (!child || (ADepth == btdChildrenOnly && child->Level() > Level() + 1)) continue;
    if (TgtPDFOutline* found = Search(child, ATitle, ADepth, ASeen, ADepthLeft - 1)) return found;
  }
  return nullptr;
}

// ---- the component's bookmark operations ---------------------------------------

TgtPDFOutline* TgtCustomPDFDocument::GetBookmarkRoot() {
  if (!FOutlines && FPDDoc)
    if (TgtPDBookmark* root = FPDDoc->BookmarkRoot()) FOutlines = std::make_unique<TgtPDFOutline>(this, nullptr, root);
  return FOutlines.get();
}

TgtPDFOutline* TgtCustomPDFDocument::GetBookmark(const std::u16string& ATitle, TgtBookmarkTraversalDepth ADepth) {
  // The root holds no title: the search starts at the first top-level item.
  TgtPDFOutline* root = FPDDoc && FPDDoc->Catalog() ? GetBookmarkRoot() : nullptr;
  TgtPDFOutline* first = root ? root->Child() : nullptr;
  return first ? first->GetByTitle(ATitle, bttDepthFirst, ADepth) : nullptr;
}

namespace {

// Depth first: each title, then its children, then its siblings; every item
// once, at most kMaxOutlineDepth levels down.
void Walk(TgtPDFOutline* ANode, TgtBookmarkTreeSink::Node AParent, int32_t ADepthLeft,
          std::unordered_set<const void*>& ASeen,
          const std::function<TgtBookmarkTreeSink::Node(TgtBookmarkTreeSink::Node, const std::u16string&)>& AAdd) {
  for (; ANode; ANode = ANode->Next()) {
    const void* dict = ANode->PDBookmark() ? ANode->PDBookmark()->BaseObject() : nullptr;
    if (!ASeen.insert(dict).second) return;
    TgtBookmarkTreeSink::Node node = AAdd(AParent, ANode->Title());
    if (ADepthLeft > 0) Walk(ANode->Child(), node, ADepthLeft - 1, ASeen, AAdd);
  }
}

}  // namespace

std::unique_ptr<rtl::StringList> TgtCustomPDFDocument::GetBookMarkAsString() {
  auto list = std::make_unique<rtl::StringList>();
  TgtPDFOutline* root = FPDDoc && FPDDoc->Catalog() ? GetBookmarkRoot() : nullptr;
  std::unordered_set<const void*> seen;
  if (root)
    Walk(root->Child(), nullptr, kMaxOutlineDepth, seen, [&](TgtBookmarkTreeSink::Node, const std::u16string& t) {
      list->Add(t);
      return TgtBookmarkTreeSink::Node{};
    });
  if (list->Count() == 0) list->Add(u"");
  return list;
}

void TgtCustomPDFDocument::GetBookMarks(TgtBookmarkTreeSink& TreeView1) {
  TgtBookmarkTreeSink::Node first = TreeView1.AddNode(nullptr, u"");
  TgtPDFOutline* root = FPDDoc && FPDDoc->Catalog() ? GetBookmarkRoot() : nullptr;
  std::unordered_set<const void*> seen;
  if (root)
    Walk(root->Child(), first, kMaxOutlineDepth, seen,
         [&](TgtBookmarkTreeSink::Node p, const std::u16string& t) { return TreeView1.AddNode(p, t); });
}

TgtPDColorValue DeviceRGBValue(graphics::Color Value) {
  const graphics::Color rgb = graphics::ColorToRGB(Value);
  TgtPDColorValue c;
  c.ColorSpace = DeviceRGB;
  c.Value[0] = graphics::GetRValue(rgb) / 255.0;
  c.Value[1] = graphics::GetGValue(rgb) / 255.0;
  c.Value[2] = graphics::GetBValue(rgb) / 255.0;
  return c;
}

}  // namespace pdf
