#include "pdf/core/bookmark.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace pdf {

using enum TgtPageDisplayOptions;

namespace outline {

TgtPDObjectPtr PageRef(TgtPDPage* APage) {
  const TgtPDBaseObject* d = APage ? APage->BaseObject() : nullptr;
  if (!d || d->GetObjNumber() < 0) return std::make_unique<TgtPDNull>();
  return std::make_unique<TgtPDIndirectRef>(d->GetObjNumber(), std::max(d->GetGenNumber(), 0));
}

void AppendView(TgtPDArray& AArray, TgtPDDestination& ADestination, bool AActionOrder) {
  static const char* const kNames[] = {"", "XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
  const TgtPageDisplayOptions kind = ADestination.DisplayOptions();
  if (kind == None) return;
  AArray.Add(std::make_unique<TgtPDName>(kNames[static_cast<int>(kind)]));
  const TgtPDRect& r = *ADestination.Rect();
  auto num = [&](double v) { AArray.Add(std::make_unique<TgtPDReal>(v)); };
  switch (kind) {
    case FitZoom: num(r.Left()), num(r.Top()), num(r.Right()); break;
    case FitHeight:
    case FitBoundingBoxHeight: num(r.Top()); break;
    case FitWidth:
    case FitBoundingBoxWidth: num(r.Left()); break;
    case FitRect:
      if (AActionOrder)
        num(r.Left()), num(r.Bottom()), num(r.Right()), num(r.Top());
      else
        num(r.Left()), num(r.Top()), num(r.Right()), num(r.Bottom());
      break;
    default: break;
  }
}

void FlipRect(TgtPDDestination& ADestination, double AHeight) {
  TgtPDRect& r = *ADestination.Rect();
  r.SetTop(AHeight - r.Top());
  r.SetBottom(AHeight - r.Bottom());
}

TgtPDObjectPtr AddIndirect(TgtPDDocument& ADoc, std::unique_ptr<TgtPDDictionary> ADict) {
  const int32_t n = NextObjectNumber(ADoc);
  ADict->SetObjNumber(n);
  ADict->SetGenNumber(0);
  ADict->SetIsChanged(true);
  ADoc.BaseDoc()->AddToCollection(std::move(ADict));
  return std::make_unique<TgtPDIndirectRef>(n, 0);
}

}  // namespace outline

namespace {

TgtPDObjectPtr RefTo(const TgtPDBaseObject* AObject) {
  return std::make_unique<TgtPDIndirectRef>(AObject->GetObjNumber(), std::max(AObject->GetGenNumber(), 0));
}

void SetRef(TgtPDDictionary* ADict, const char* Key, const TgtPDBaseObject* ATarget) {
  if (ADict && ATarget) ADict->SetKeyValue(Key, RefTo(ATarget));
}

void RemoveKey(TgtPDDictionary* ADict, const char* Key) {
  if (ADict && ADict->LookupRefObj(Key)) ADict->Remove(Key);
}

char16_t Fold(char16_t c) {
  if (c < 128) return static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace

// ---- list -------------------------------------------------------------------

TgtPDBookmark* TgtBookmarkList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::ListError(u"List index out of bounds (" +
                                                          rtl::FromUtf8(std::to_string(Index)) + u")");
  return FItems[static_cast<size_t>(Index)].get();
}

TgtPDBookmark* TgtBookmarkList::Add(std::unique_ptr<TgtPDBookmark> Item) {
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

TgtPDBookmark* TgtBookmarkList::Insert(int32_t Index, std::unique_ptr<TgtPDBookmark> Item) {
  const auto at = static_cast<size_t>(std::clamp(Index, 0, Count()));
  return FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(Item))->get();
}

void TgtBookmarkList::Delete(int32_t Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

int32_t TgtBookmarkList::IndexOf(const TgtPDBookmark* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return static_cast<int32_t>(i);
  return -1;
}

TgtPDBookmark* TgtBookmarkList::Find(const TgtPDBaseObject* Dict) const {
  for (const auto& b : FItems)
    if (b->BaseObject() == Dict) return b.get();
  return nullptr;
}

// ---- view ---------------------------------------------------------------------

TgtPDBookmark::TgtPDBookmark() = default;

TgtPDBookmark::TgtPDBookmark(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
  if (TgtPDBookmark* p = ParentBookmark()) FLevel = p->FLevel + 1;
}

TgtPDBookmark::~TgtPDBookmark() = default;

TgtPDDocument* TgtPDBookmark::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDBookmark::Dict() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

TgtPDBookmark* TgtPDBookmark::ParentBookmark() const { return dynamic_cast<TgtPDBookmark*>(FParentElement); }

bool TgtPDBookmark::OnPath(const TgtPDBaseObject* ADict) const {
  for (const TgtPDBookmark* b = this; b; b = b->ParentBookmark())
    if (b->FBaseObject == ADict) return true;
  return false;
}

std::u16string TgtPDBookmark::Title() {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* t = d ? d->LookUp("Title") : nullptr;
  if (FTitle.empty() && t && t->IsString()) {
    // Decoded as a PDF text string, so that titles in PDFDocEncoding keep
    // their bullets and dashes and UTF-16 titles every character.
    FTitle = static_cast<const TgtPDString*>(t)->Text();
  }
  return FTitle;
}

void TgtPDBookmark::SetTitle(const std::u16string& Value) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* t = d->LookUp("Title");
    if (t && t->IsString()) {
      static_cast<TgtPDString*>(t)->SetIsHex(true);
      static_cast<TgtPDString*>(t)->SetText(Value);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("Title", TgtPDString::NewText(Value, true));
    }
  }
  FTitle = Value;
}

TgtPDOutlineFlag TgtPDBookmark::Flags() {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* f = d ? d->LookUp("F") : nullptr;
  if (!f) {
    FOutlineFlags.Italic = FOutlineFlags.Bold = false;
  } else if (f->IsInteger()) {
    const int64_t v = static_cast<const TgtPDInteger*>(f)->GetValue();
    FOutlineFlags.Italic = (v & 1) != 0;
    FOutlineFlags.Bold = (v & 2) != 0;
  }
  return FOutlineFlags;
}

void TgtPDBookmark::SetFlags(const TgtPDOutlineFlag& Value) {
  if (TgtPDDictionary* d = Dict()) {
    const int64_t v = (Value.Italic ? 1 : 0) + (Value.Bold ? 2 : 0);
    TgtPDBaseObject* f = d->LookUp("F");
    if (f && f->IsInteger()) {
      static_cast<TgtPDInteger*>(f)->SetValue(v);
      f->SetIsChanged(true);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("F", std::make_unique<TgtPDInteger>(v));
    }
  }
  FOutlineFlags = Value;
}

int32_t TgtPDBookmark::Count() {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* c = d ? d->LookUp("Count") : nullptr;
  if (c && c->IsInteger()) FCount = static_cast<int32_t>(static_cast<const TgtPDInteger*>(c)->GetValue());
  return FCount;
}

bool TgtPDBookmark::GetColor(TgtPDColorValue& AColor) {
  const TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* c = d ? d->LookUp("C") : nullptr;
  const bool found = c && c->IsArray();
  if (found) {
    const auto& a = *static_cast<const TgtPDArray*>(c);
    for (int32_t i = 0; i < std::min(a.GetLength(), 4); ++i) FColor.Value[i] = DestNumber(a, i);
    FColor.ColorSpace = DeviceRGB;
  }
  AColor = FColor;
  return found;
}

void TgtPDBookmark::SetColor(const TgtPDColorValue& AColor) {
  if (TgtPDDictionary* d = Dict()) {
    auto a = std::make_unique<TgtPDArray>(d->GetParentDoc());
    for (int i = 0; i < 3; ++i) a->Add(std::make_unique<TgtPDReal>(AColor.Value[i]));
    d->SetKeyValue("C", std::move(a));
  }
  FColor = AColor;
}

TgtPDDestination* TgtPDBookmark::Destination() {
  if (FDestination) return FDestination.get();
  const TgtPDDictionary* d = Dict();
  TgtPDBaseObject* dest = d ? d->LookUp("Dest") : nullptr;
  if (!dest) return nullptr;
  TgtPDCatalog* catalog = Doc() ? Doc()->Catalog() : nullptr;
  if (dest->IsArray()) {
    FDestination = std::make_unique<TgtPDDestination>(Doc(), this, dest);
  } else if (TgtPDArray* named = catalog ? catalog->ResolveNamedDestination(dest) : nullptr) {
    // A string names a destination of the name tree; a name first one of
    // the catalog's /Dests.
    FDestination = std::make_unique<TgtPDDestination>(Doc(), this, named);
  } else if (dest->IsName()) {
    FDestination = std::make_unique<TgtPDDestination>();
    FDestination->SetDisplayOptions(DisplayOptionOfName(dest));
    FDestination->SetRect(0, 0, 0, 0);
  }
  return FDestination.get();
}

TgtPDAction* TgtPDBookmark::Action() {
  if (!FAction)
    if (const TgtPDDictionary* d = Dict())
      if (TgtPDBaseObject* a = d->LookUp("A")) FAction = TgtPDAction::MakeAction(Doc(), this, a);
  return FAction.get();
}

void TgtPDBookmark::SetDestination(std::unique_ptr<TgtPDDestination> ADestination) {
  FDestination = std::move(ADestination);
  TgtPDDictionary* d = Dict();
  if (!d || !FDestination) return;
  auto a = std::make_unique<TgtPDArray>(d->GetParentDoc());
  a->Add(outline::PageRef(FDestination->Page()));
  outline::AppendView(*a, *FDestination, false);
  // The action view reads /A, which goes now.
  FAction.reset();
  RemoveKey(d, "A");
  d->SetKeyValue("Dest", std::move(a));
}

void TgtPDBookmark::SetAction(std::unique_ptr<TgtPDAction> AAction) {
  FAction = std::move(AAction);
  TgtPDDictionary* d = Dict();
  if (!d || !FAction) return;
  // A destination view may read /Dest, which goes now.
  FDestination.reset();
  RemoveKey(d, "A");
  RemoveKey(d, "Dest");
  AttachAction(*FAction);
}

void TgtPDBookmark::RemoveAction() {
  TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* a = d ? d->LookUp("A") : nullptr;
  if (!a) return;
  const bool isDict = a->IsDict();
  FAction.reset();
  d->Remove("A");
  if (!isDict) throw ExBadAction();
}

bool TgtPDBookmark::IsSame(const TgtPDBookmark* Other) const {
  return Other && FBaseObject && Other->FBaseObject &&
         FBaseObject->GetObjNumber() == Other->FBaseObject->GetObjNumber() &&
         FBaseObject->GetGenNumber() == Other->FBaseObject->GetGenNumber();
}

std::unique_ptr<TgtPDArray> TgtPDBookmark::MakeDestArray(TgtPDDestination& ADestination) {
  TgtPDPage* page = ADestination.Page();
  if (page) outline::FlipRect(ADestination, page->GetPageHeight());
  auto a = std::make_unique<TgtPDArray>(Doc()->BaseDoc());
  a->Add(outline::PageRef(page));
  outline::AppendView(*a, ADestination, false);
  return a;
}

void TgtPDBookmark::AttachAction(TgtPDAction& AAction) {
  TgtPDDictionary* d = Dict();
  if (!d || !Doc() || !Doc()->Catalog()) return;
  d->SetKeyValue("A", outline::AddIndirect(*Doc(), Doc()->Catalog()->MakeActionDict(AAction, false)));
}

// ---- walking --------------------------------------------------------------------

TgtPDBookmark* TgtPDBookmark::Parent() {
  if (!FParent) FParent = ParentBookmark();
  return FParent;
}

TgtPDBookmark* TgtPDBookmark::FirstChild() {
  if (FBookmarkList && FBookmarkList->Count() > 0) return FBookmarkList->Items(0);
  if (!FBookmarkList) FBookmarkList = std::make_unique<TgtBookmarkList>();
  const TgtPDDictionary* d = Dict();
  TgtPDBaseObject* first = d ? d->LookUp("First") : nullptr;
  // A /First back to this item or an ancestor, or past the depth cap, ends
  // the walk.
  if (!first || !first->IsDict() || OnPath(first) || FLevel >= kMaxOutlineDepth) return nullptr;
  auto child = std::make_unique<TgtPDBookmark>(Doc(), this, first);
  child->FIndex = 0;
  return FBookmarkList->Add(std::move(child));
}

TgtPDBookmark* TgtPDBookmark::Sibling(const char* Key, int32_t APos) {
  TgtPDBookmark* parent = ParentBookmark();
  if (!parent || !parent->FBookmarkList || APos < 0) return nullptr;
  TgtBookmarkList& list = *parent->FBookmarkList;
  if (APos < list.Count()) return list.Items(APos);
  const TgtPDDictionary* d = Dict();
  TgtPDBaseObject* next = d ? d->LookUp(Key) : nullptr;
  // An item already among the siblings, or on the path up, closes a cycle.
  if (!next || !next->IsDict() || APos != list.Count() || list.Find(next) || parent->OnPath(next)) return nullptr;
  auto view = std::make_unique<TgtPDBookmark>(Doc(), FParentElement, next);
  view->FLevel = FLevel;
  view->FIndex = APos;
  return list.Add(std::move(view));
}

TgtPDBookmark* TgtPDBookmark::Next() { return Sibling("Next", FIndex + 1); }

TgtPDBookmark* TgtPDBookmark::Prev() { return FIndex > 0 ? Sibling("Prev", FIndex - 1) : nullptr; }

TgtPDBookmark* TgtPDBookmark::LastChild() {
  TgtPDBookmark* b = FirstChild();
  while (b)
    if (TgtPDBookmark* n = b->Next())
      b = n;
    else
      break;
  return b;
}

TgtPDBookmark* TgtPDBookmark::GetChild(int32_t Index) {
  if (Index < 0 || !FirstChild()) return nullptr;
  if (Index < FBookmarkList->Count()) return FBookmarkList->Items(Index);
  TgtPDBookmark* b = FBookmarkList->Items(FBookmarkList->Count() - 1);
  while (b && b->FIndex < Index) b = b->Next();
  return b && b->FIndex == Index ? b : nullptr;
}

TgtPDBookmark* TgtPDBookmark::GetByTitle(const std::u16string& AName, TgtOutlineTaversalType AType,
                                         TgtOutlineTraversalDepth ADepth) {
  FTitleFound = false;
  if (AType != ottDepthFirst) return nullptr;
  std::vector<const TgtPDBaseObject*> seen;
  return SearchTitle(this, AName, ADepth, seen, kMaxOutlineDepth);
}

TgtPDBookmark* TgtPDBookmark::SearchTitle(TgtPDBookmark* B, const std::u16string& AName,
                                          TgtOutlineTraversalDepth ADepth, std::vector<const TgtPDBaseObject*>& ASeen,
                                          int32_t ADepthLeft) {
  for (; B; B = B->Next()) {
    // Each dictionary is searched once: a repeat closes a cycle.
    if (std::find(ASeen.begin(), ASeen.end(), B->FBaseObject) != ASeen.end()) return nullptr;
    ASeen.push_back(B->FBaseObject);
    if (SameText(B->Title(), AName)) {
      FTitleFound = true;
      return B;
    }
    if (ADepth == otdSiblingsOnly || ADepthLeft <= 0) continue;
    TgtPDBookmark* child = B->FirstChild();
    if (!child || (ADepth == otdChildrenOnly && child->Level() > FLevel + 1)) continue;
    if (TgtPDBookmark* found = SearchTitle(child, AName, ADepth, ASeen, ADepthLeft - 1)) return found;
  }
  return nullptr;
}

// ---- adding -----------------------------------------------------------------------

TgtPDDictionary* TgtPDBookmark::NewItem(TgtPDDictionary& AParentDict, const std::u16string& Title,
                                        TgtPDDestination* ADestination, TgtPDAction* AAction,
                                        const TgtPDOutlineFlag& AOutlineFlag) {
  auto item = std::make_unique<TgtPDDictionary>(AParentDict.GetParentDoc());
  item->Add("Parent", RefTo(&AParentDict));
  item->Add("Title", TgtPDString::NewText(Title, true));
  auto c = std::make_unique<TgtPDArray>(AParentDict.GetParentDoc());
  for (int i = 0; i < 3; ++i) c->Add(std::make_unique<TgtPDReal>(FColor.Value[i]));
  item->Add("C", std::move(c));
  item->Add("F", std::make_unique<TgtPDInteger>((AOutlineFlag.Italic ? 1 : 0) + (AOutlineFlag.Bold ? 2 : 0)));
  if (ADestination && ADestination->DisplayOptions() != None)
    item->Add("Dest", MakeDestArray(*ADestination));
  else if (AAction && Doc()->Catalog())
    item->Add("A", outline::AddIndirect(*Doc(), Doc()->Catalog()->MakeActionDict(*AAction, false)));
  TgtPDDictionary* raw = item.get();
  outline::AddIndirect(*Doc(), std::move(item));
  return raw;
}

TgtPDBookmark* TgtPDBookmark::AddNewChildItem(const std::u16string& Title, TgtPDDestination* ADestination,
                                              TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag) {
  TgtPDDictionary* d = Dict();
  if (!d || !Doc() || d->GetObjNumber() < 0) return nullptr;
  TgtPDBookmark* last = LastChild();
  TgtPDDictionary* item = NewItem(*d, Title, ADestination, AAction, AOutlineFlag);
  if (last) {
    SetRef(item, "Prev", last->BaseObject());
    SetRef(last->Dict(), "Next", item);
  } else {
    SetRef(d, "First", item);
  }
  SetRef(d, "Last", item);
  auto view = std::make_unique<TgtPDBookmark>(Doc(), this, item);
  view->FIndex = last ? last->FIndex + 1 : 0;
  return FBookmarkList->Add(std::move(view));
}

TgtPDBookmark* TgtPDBookmark::AddNewSiblingItem(bool ANext, const std::u16string& Title,
                                                TgtPDDestination* ADestination, TgtPDAction* AAction,
                                                const TgtPDOutlineFlag& AOutlineFlag) {
  TgtPDBookmark* parent = ParentBookmark();
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* pd = parent ? parent->Dict() : nullptr;
  if (!parent || !d || !pd || !Doc() || pd->GetObjNumber() < 0) return nullptr;
  if (!parent->FBookmarkList) parent->FBookmarkList = std::make_unique<TgtBookmarkList>();
  TgtPDBookmark* neighbour = ANext ? Next() : Prev();
  const char* toward = ANext ? "Next" : "Prev";
  const char* back = ANext ? "Prev" : "Next";
  TgtPDDictionary* item = NewItem(*pd, Title, ADestination, AAction, AOutlineFlag);
  if (neighbour) {
    SetRef(neighbour->Dict(), back, item);
    SetRef(item, toward, neighbour->BaseObject());
  } else {
    SetRef(pd, ANext ? "Last" : "First", item);
  }
  SetRef(item, back, d);
  SetRef(d, toward, item);
  auto view = std::make_unique<TgtPDBookmark>(Doc(), FParentElement, item);
  view->FLevel = FLevel;
  const int32_t at = ANext ? FIndex + 1 : FIndex;
  TgtBookmarkList& list = *parent->FBookmarkList;
  TgtPDBookmark* made = list.Insert(at, std::move(view));
  Renumber(list, 0);
  return made;
}

void TgtPDBookmark::Renumber(TgtBookmarkList& AList, int32_t AFrom) {
  for (int32_t i = AFrom; i < AList.Count(); ++i) AList.Items(i)->FIndex = i;
}

TgtPDBookmark* TgtPDBookmark::AddNewChild(const std::u16string& Title, TgtPDDestination* ADestination,
                                          const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewChildItem(Title, ADestination, nullptr, AOutlineFlag);
}
TgtPDBookmark* TgtPDBookmark::AddNewChild(const std::u16string& Title, TgtPDAction* AAction,
                                          const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewChildItem(Title, nullptr, AAction, AOutlineFlag);
}
TgtPDBookmark* TgtPDBookmark::AddNewNext(const std::u16string& Title, TgtPDDestination* ADestination,
                                         const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewSiblingItem(true, Title, ADestination, nullptr, AOutlineFlag);
}
TgtPDBookmark* TgtPDBookmark::AddNewNext(const std::u16string& Title, TgtPDAction* AAction,
                                         const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewSiblingItem(true, Title, nullptr, AAction, AOutlineFlag);
}
TgtPDBookmark* TgtPDBookmark::AddNewPrev(const std::u16string& Title, TgtPDDestination* ADestination,
                                         const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewSiblingItem(false, Title, ADestination, nullptr, AOutlineFlag);
}
TgtPDBookmark* TgtPDBookmark::AddNewPrev(const std::u16string& Title, TgtPDAction* AAction,
                                         const TgtPDOutlineFlag& AOutlineFlag) {
  return AddNewSiblingItem(false, Title, nullptr, AAction, AOutlineFlag);
}

void TgtPDBookmark::AddChild(TgtPDBookmark* AItem) {
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* item = AItem ? AItem->Dict() : nullptr;
  if (!d || !item) return;
  if (TgtPDBookmark* last = LastChild()) {
    SetRef(last->Dict(), "Next", item);
    SetRef(item, "Prev", last->BaseObject());
  } else {
    SetRef(d, "First", item);
  }
  SetRef(d, "Last", item);
  SetRef(item, "Parent", d);
}

void TgtPDBookmark::AddNext(TgtPDBookmark* AItem) {
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* item = AItem ? AItem->Dict() : nullptr;
  if (!d || !item) return;
  TgtPDBookmark* parent = ParentBookmark();
  if (TgtPDBookmark* next = Next()) {
    SetRef(next->Dict(), "Prev", item);
    SetRef(item, "Next", next->BaseObject());
  } else {
    item->SetKeyValue("Next", std::make_unique<TgtPDNull>());
    if (parent) SetRef(parent->Dict(), "Last", item);
  }
  SetRef(d, "Next", item);
  SetRef(item, "Prev", d);
}

void TgtPDBookmark::AddPrev(TgtPDBookmark* AItem) {
  TgtPDDictionary* d = Dict();
  TgtPDDictionary* item = AItem ? AItem->Dict() : nullptr;
  if (!d || !item) return;
  TgtPDBookmark* parent = ParentBookmark();
  if (TgtPDBookmark* prev = Prev()) {
    SetRef(prev->Dict(), "Next", item);
    SetRef(item, "Prev", prev->BaseObject());
  } else {
    item->SetKeyValue("Prev", std::make_unique<TgtPDNull>());
    if (parent) SetRef(parent->Dict(), "First", item);
  }
  SetRef(d, "Prev", item);
  SetRef(item, "Next", d);
}

// ---- removing ---------------------------------------------------------------------

bool TgtPDBookmark::DeleteChild(int32_t Index) {
  TgtPDBookmark* child = GetChild(Index);
  TgtPDDictionary* d = Dict();
  if (!child || !d) return false;
  TgtPDBookmark* next = child->Next();
  if (Index > 0) {
    TgtPDBookmark* prev = FBookmarkList->Items(Index - 1);
    if (next) {
      SetRef(next->Dict(), "Prev", prev->BaseObject());
      SetRef(prev->Dict(), "Next", next->BaseObject());
    } else {
      RemoveKey(prev->Dict(), "Next");
      SetRef(d, "Last", prev->BaseObject());
    }
  } else if (next) {
    SetRef(d, "First", next->BaseObject());
    if (!next->Next()) SetRef(d, "Last", next->BaseObject());
    RemoveKey(next->Dict(), "Prev");
  } else {
    RemoveKey(d, "First");
    RemoveKey(d, "Last");
  }
  FBookmarkList->Delete(Index);
  Renumber(*FBookmarkList, Index);
  return true;
}

bool TgtPDBookmark::DeleteNext() {
  TgtPDBookmark* next = Next();
  TgtPDBookmark* parent = ParentBookmark();
  TgtPDDictionary* d = Dict();
  if (!next || !parent || !d) return false;
  if (TgtPDBookmark* after = next->Next()) {
    SetRef(after->Dict(), "Prev", d);
    SetRef(d, "Next", after->BaseObject());
  } else {
    RemoveKey(d, "Next");
    SetRef(parent->Dict(), "Last", d);
  }
  const int32_t at = next->FIndex;
  parent->FBookmarkList->Delete(at);
  Renumber(*parent->FBookmarkList, at);
  return true;
}

bool TgtPDBookmark::DeletePrev() {
  TgtPDBookmark* prev = Prev();
  TgtPDBookmark* parent = ParentBookmark();
  TgtPDDictionary* d = Dict();
  if (!prev || !parent || !d) return false;
  if (TgtPDBookmark* before = prev->Prev()) {
    SetRef(before->Dict(), "Next", d);
    SetRef(d, "Prev", before->BaseObject());
  } else {
    RemoveKey(d, "Prev");
    SetRef(parent->Dict(), "First", d);
  }
  const int32_t at = prev->FIndex;
  parent->FBookmarkList->Delete(at);
  Renumber(*parent->FBookmarkList, at);
  return true;
}

void TgtPDBookmark::UnLink() {
  TgtPDDictionary* d = Dict();
  if (!d) return;
  if (d->LookupRefObj("Next")) d->SetKeyValue("Next", std::make_unique<TgtPDNull>());
  if (d->LookupRefObj("Prev")) d->SetKeyValue("Prev", std::make_unique<TgtPDNull>());
}

}  // namespace pdf
