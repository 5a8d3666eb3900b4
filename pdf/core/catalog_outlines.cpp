// The catalog's outline root, named destinations and document actions, and
// the action dictionaries and destination arrays it writes.
#include <set>

#include "pdf/core/bookmark.h"
#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

using enum TgtPageDisplayOptions;

namespace {

constexpr const char* kTriggerKeys[] = {"WC", "WS", "DS", "WP", "DP"};
// Name-tree levels; real trees are a few deep.
constexpr int kMaxTreeDepth = 64;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

// A destination value: an array, or a dictionary's /D array.
TgtPDArray* DestArray(TgtPDBaseObject* AValue) {
  if (AValue && AValue->IsArray()) return static_cast<TgtPDArray*>(AValue);
  TgtPDDictionary* d = AsDict(AValue);
  TgtPDBaseObject* inner = d ? d->LookUp("D") : nullptr;
  return inner && inner->IsArray() ? static_cast<TgtPDArray*>(inner) : nullptr;
}

std::unique_ptr<TgtPDString> Literal(const std::u16string& AText) { return TgtPDString::NewText(AText); }

void WalkNameTree(TgtPDDictionary& ANode, TgtNamedDestinations& AOut, std::set<const TgtPDBaseObject*>& ASeen,
                  int ADepth) {
  if (ADepth > kMaxTreeDepth || !ASeen.insert(&ANode).second) return;
  if (TgtPDBaseObject* kids = ANode.LookUp("Kids"); kids && kids->IsArray()) {
    auto& a = *static_cast<TgtPDArray*>(kids);
    for (int32_t i = 0; i < a.GetLength(); ++i)
      if (TgtPDDictionary* kid = AsDict(a.Get(i))) WalkNameTree(*kid, AOut, ASeen, ADepth + 1);
  }
  if (TgtPDBaseObject* names = ANode.LookUp("Names"); names && names->IsArray()) {
    auto& a = *static_cast<TgtPDArray*>(names);
    for (int32_t i = 0; i + 1 < a.GetLength(); i += 2) {
      const TgtPDBaseObject* key = a.Get(i);
      TgtPDArray* dest = DestArray(a.Get(i + 1));
      if (key && key->IsString() && dest)
        AOut.emplace_back(static_cast<const TgtPDString*>(key)->GetHexToString(), dest);
    }
  }
}

}  // namespace

TgtPDBookmark* TgtPDCatalog::BookmarkRoot() {
  if (FBookmarkRoot) return FBookmarkRoot.get();
  TgtPDDictionary* dict = Dictionary();
  if (!dict) return nullptr;
  TgtPDBaseObject* outlines = dict->LookUp("Outlines");
  if (!AsDict(outlines)) {
    dict->SetKeyValue("Outlines", outline::AddIndirect(*Doc(), std::make_unique<TgtPDDictionary>(dict->GetParentDoc())));
    outlines = dict->LookUp("Outlines");
  }
  FBookmarkRoot = std::make_unique<TgtPDBookmark>(Doc(), nullptr, outlines);
  return FBookmarkRoot.get();
}

TgtPDBookmark* TgtPDCatalog::CreateNewBookmark(const std::u16string& Title, TgtPDAction* AAction,
                                               const TgtPDOutlineFlag& AOutlineFlag) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict) return FBookmarkRoot.get();
  if (AsDict(dict->LookUp("Outlines"))) return BookmarkRoot();
  TgtPDBaseDoc* base = dict->GetParentDoc();
  auto item = std::make_unique<TgtPDDictionary>(base);
  item->Add("Title", Literal(Title));
  item->Add("F", std::make_unique<TgtPDInteger>((AOutlineFlag.Bold ? 2 : 0) + (AOutlineFlag.Italic ? 1 : 0)));
  if (AAction) item->Add("A", MakeActionDict(*AAction));
  TgtPDDictionary* itemDict = item.get();
  TgtPDObjectPtr itemRef = outline::AddIndirect(*Doc(), std::move(item));
  auto root = std::make_unique<TgtPDDictionary>(base);
  root->Add("First", itemRef->Clone());
  root->Add("Last", itemRef->Clone());
  root->Add("Count", std::make_unique<TgtPDInteger>(1));
  TgtPDObjectPtr rootRef = outline::AddIndirect(*Doc(), std::move(root));
  // An item without /Parent is no valid outline item.
  itemDict->Add("Parent", rootRef->Clone());
  dict->SetKeyValue("Outlines", std::move(rootRef));
  FBookmarkRoot = std::make_unique<TgtPDBookmark>(Doc(), this, itemDict);
  return FBookmarkRoot.get();
}

TgtPDBookmark* TgtPDCatalog::CreateNewBookmark(const std::u16string& Title, TgtPDDestination* ADestination,
                                               const TgtPDOutlineFlag& AOutlineFlag) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict || AsDict(dict->LookUp("Outlines"))) return CreateNewBookmark(Title, static_cast<TgtPDAction*>(nullptr), AOutlineFlag);
  TgtPDBookmark* item = CreateNewBookmark(Title, static_cast<TgtPDAction*>(nullptr), AOutlineFlag);
  if (ADestination && ADestination->DisplayOptions() != None && item && item->BaseObject())
    static_cast<TgtPDDictionary*>(item->BaseObject())->Add("Dest", MakeDestArray(*ADestination));
  return item;
}

const TgtNamedDestinations& TgtPDCatalog::NamedDestinations() {
  if (FNamedDestinations) return *FNamedDestinations;
  FNamedDestinations = std::make_unique<TgtNamedDestinations>();
  TgtPDDictionary* dict = Dictionary();
  if (!dict) return *FNamedDestinations;
  if (TgtPDBaseObject* names = dict->LookUp("Names")) {
    TgtPDDictionary* tree = AsDict(names) ? AsDict(AsDict(names)->LookUp("Dests")) : nullptr;
    std::set<const TgtPDBaseObject*> seen;
    if (tree) WalkNameTree(*tree, *FNamedDestinations, seen, 0);
  } else if (TgtPDDictionary* dests = AsDict(dict->LookUp("Dests"))) {
    for (int32_t i = 0; i < dests->GetLength(); ++i)
      if (TgtPDArray* a = DestArray(dests->GetValue(i))) FNamedDestinations->emplace_back(dests->GetKey(i), a);
  }
  return *FNamedDestinations;
}

TgtPDArray* TgtPDCatalog::FindNamedDestination(const std::string& AName) {
  for (const auto& [name, dest] : NamedDestinations())
    if (name == AName) return dest;
  return nullptr;
}

TgtPDArray* TgtPDCatalog::ResolveNamedDestination(const TgtPDBaseObject* AName) {
  if (AName && AName->IsString())
    return FindNamedDestination(static_cast<const TgtPDString*>(AName)->GetHexToString());
  if (AName && AName->IsName()) return OldStyleDestination(static_cast<const TgtPDName*>(AName)->GetValue());
  return nullptr;
}

TgtPDArray* TgtPDCatalog::OldStyleDestination(const std::string& AName) {
  TgtPDDictionary* dict = Dictionary();
  TgtPDDictionary* dests = dict ? AsDict(dict->LookUp("Dests")) : nullptr;
  return dests ? DestArray(dests->LookUp(AName)) : nullptr;
}

void TgtPDCatalog::AddAction(TgtPDAction& AAction, TgtDocActionTrigger ATriggerType) {
  TgtPDDictionary* dict = Dictionary();
  if (!dict) return;
  if (ATriggerType == atBeforeDocOpen) {
    dict->SetKeyValue("OpenAction", MakeActionDict(AAction));
    return;
  }
  auto* js = dynamic_cast<TgtPDJavaScriptAction*>(&AAction);
  if (!js || AAction.ActionType() != actionJavaScript) throw rtl::Exception(u"Java Script Action required");
  auto action = std::make_unique<TgtPDDictionary>(dict->GetParentDoc());
  action->Add("S", std::make_unique<TgtPDName>("JavaScript"));
  action->Add("JS", Literal(js->JavaScript()));
  const char* key = kTriggerKeys[ATriggerType];
  if (TgtPDDictionary* aa = AsDict(dict->LookUp("AA"))) {
    aa->SetKeyValue(key, std::move(action));
  } else {
    auto made = std::make_unique<TgtPDDictionary>(dict->GetParentDoc());
    made->Add(key, std::move(action));
    dict->SetKeyValue("AA", std::move(made));
  }
}

void TgtPDCatalog::RemoveAction(TgtDocActionTrigger ATriggerType) {
  TgtPDDictionary* dict = Dictionary();
  TgtPDDictionary* aa = dict && ATriggerType != atBeforeDocOpen ? AsDict(dict->LookUp("AA")) : nullptr;
  if (aa && aa->LookupRefObj(kTriggerKeys[ATriggerType])) aa->Remove(kTriggerKeys[ATriggerType]);
}

std::unique_ptr<TgtPDDictionary> TgtPDCatalog::MakeActionDict(TgtPDAction& AAction, bool AConvertRemote) {
  TgtPDBaseDoc* base = Doc()->BaseDoc();
  auto d = std::make_unique<TgtPDDictionary>(base);
  d->Add("Type", std::make_unique<TgtPDName>("Action"));
  auto name = [&](const char* n) { d->Add("S", std::make_unique<TgtPDName>(n)); };
  // The rectangle comes in top-of-page measure; a page of this document
  // gives the height to turn it.
  auto dest = [&](TgtPDDestination* ADest, TgtPDObjectPtr AFirst, bool AConvert) {
    auto a = std::make_unique<TgtPDArray>(base);
    a->Add(std::move(AFirst));
    if (ADest) {
      if (TgtPDPage* page = ADest->Page(); page && AConvert) outline::FlipRect(*ADest, page->GetPageHeight());
      outline::AppendView(*a, *ADest, true);
    }
    d->Add("D", std::move(a));
  };
  switch (AAction.ActionType()) {
    case actionGoTo: {
      name("GoTo");
      TgtPDDestination* target = AAction.Destination();
      dest(target, outline::PageRef(target ? target->Page() : nullptr), true);
      break;
    }
    case actionGoToR:
      if (auto* r = dynamic_cast<TgtPDGoToRemoteAction*>(&AAction)) {
        name("GoToR");
        dest(r->Destination(), std::make_unique<TgtPDInteger>(r->PageNum()), AConvertRemote);
        d->Add("F", Literal(r->FileName()));
        d->Add("NewWindow", std::make_unique<TgtPDBoolean>(r->OpenInNewWindow()));
      }
      break;
    case actionLaunch:
      if (auto* l = dynamic_cast<TgtPDLaunchAction*>(&AAction)) {
        name("Launch");
        d->Add("NewWindow", std::make_unique<TgtPDBoolean>(l->OpenInNewWindow()));
        auto win = std::make_unique<TgtPDDictionary>(base);
        win->Add("F", Literal(l->ApplicationToLaunch()));
        win->Add("O", Literal(l->LaunchActionType() == ltPrint ? u"print" : u"open"));
        d->Add("Win", std::move(win));
      }
      break;
    case actionURI:
      if (auto* u = dynamic_cast<TgtPDURIAction*>(&AAction)) {
        name("URI");
        d->Add("URI", Literal(u->URI()));
        d->Add("IsMap", std::make_unique<TgtPDBoolean>(u->TrackMousePointer()));
      }
      break;
    case actionJavaScript:
      if (auto* j = dynamic_cast<TgtPDJavaScriptAction*>(&AAction)) {
        name("JavaScript");
        d->Add("JS", Literal(j->JavaScript()));
      }
      break;
    default: break;
  }
  return d;
}

std::unique_ptr<TgtPDArray> TgtPDCatalog::MakeDestArray(TgtPDDestination& ADestination) {
  auto a = std::make_unique<TgtPDArray>(Doc()->BaseDoc());
  a->Add(outline::PageRef(ADestination.Page()));
  outline::AppendView(*a, ADestination, false);
  return a;
}

}  // namespace pdf
