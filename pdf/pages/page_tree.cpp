#include "pdf/pages/page_tree.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/core/pd_document.h"
#include "pdf/pages/new_object.h"

namespace pdf {

namespace {

// The attributes a page inherits from the nodes above it.
constexpr const char* kInheritable[] = {"MediaBox", "CropBox", "Rotate", "Resources"};

// The stored value again: a new reference to the same object, or a copy.
TgtPDObjectPtr CopyValue(const TgtPDBaseObject* Stored) {
  if (Stored->IsIndirectRef()) return std::make_unique<TgtPDIndirectRef>(Stored->GetObjNumber(), Stored->GetGenNumber());
  return Stored->Clone();
}

}  // namespace

TgtPDPageTree::TgtPDPageTree(TgtPDDocument* AParentDoc, TgtPDBaseObject* APages, TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = APages;
  FParentElement = AParentElement;
}

// Pages first: they borrow the holders, which view the nodes.
TgtPDPageTree::~TgtPDPageTree() {
  FPageList.clear();
  FInheritedPropList.clear();
  FReplacedKids.clear();
}

TgtPDDocument* TgtPDPageTree::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

void TgtPDPageTree::AddFoundPage(TgtPDDictionary* Page, const TgtPDBaseObject* Ref, TgtPDInheritedProperty* Holder,
                                 bool Fresh) {
  // The nearest node up the tree that has /Resources: a page under a node
  // without them inherits from further up, and a page left without would
  // later get fresh /Resources of its own that hide the inherited fonts.
  if (!Page->LookupRefObj("Resources")) {
    for (const TgtPDElement* h = Holder; h; h = h->ParentElement()) {
      const TgtPDBaseObject* n = h->BaseObject();
      if (!n || !n->IsDict()) continue;
      const TgtPDBaseObject* r = static_cast<const TgtPDDictionary*>(n)->LookupRefObj("Resources");
      if (!r) continue;
      Page->Add("Resources", CopyValue(r));
      break;
    }
  }
  FPageRefs.push_back({Ref ? Ref->GetObjNumber() : -1, Ref ? Ref->GetGenNumber() : -1});
  auto page = std::make_unique<TgtPDPage>(Doc(), this, Page);
  page->SetInheritedProp(Holder);
  page->SetPageNum(++FPageNumber);
  // The walk only had to tell pages from nodes: an unchanged dictionary it
  // read is read again when the page is used, so a large file's pages are
  // not all kept parsed. One read before may be pointed into, and stays.
  page->FOwnRead = Fresh;
  page->LetGoOfDictionary();
  FPageList.push_back(std::move(page));
}

// Depth first in /Kids order, with an explicit stack so that a deep tree
// cannot exhaust the call stack. Every reference is entered once: a page
// named twice is listed once and a /Kids cycle ends where it closes. A node
// whose /Kids is not an array ends the whole walk; the pages found stay.
void TgtPDPageTree::BuildPageList() {
  if (FListBuilt) return;
  FListBuilt = true;
  if (!FBaseObject || !FBaseObject->IsDict()) return;
  struct Frame {
    TgtPDArray* kids;
    int32_t next;
    TgtPDInheritedProperty* holder;
  };
  std::vector<Frame> stack;
  // The object numbers entered: a bitmap for the numbers a file usually
  // has (bounded, so that a reference to a huge number costs no more than
  // 512 KiB), a set for the rest.
  constexpr int32_t kDense = 1 << 22;
  std::vector<bool> seen;
  std::unordered_set<int32_t> seenFar;
  const auto visit = [&](int32_t n) {
    if (n < 0 || n >= kDense) return seenFar.insert(n).second;
    const auto at = static_cast<size_t>(n);
    if (at >= seen.size()) seen.resize(std::min<size_t>(kDense, std::max<size_t>(at + 1, 2 * seen.size())));
    if (seen[at]) return false;
    seen[at] = true;
    return true;
  };
  if (!FBaseObject->IsDirect()) visit(FBaseObject->GetObjNumber());
  // Room for the pages /Count announces, at once rather than by doubling; a
  // page is an object of its own, so no more than the file's objects.
  if (const TgtPDBaseObject* c = static_cast<TgtPDDictionary*>(FBaseObject)->LookUp("Count"); c && c->IsInteger()) {
    const int64_t announced = std::min<int64_t>(static_cast<const TgtPDInteger*>(c)->GetValue(),
                                                int64_t{Doc() ? Doc()->LastObjectNumber() : 0} + 1);
    if (announced > 0) {
      FPageList.reserve(static_cast<size_t>(announced));
      FPageRefs.reserve(static_cast<size_t>(announced));
    }
  }
  auto enter = [&](TgtPDDictionary* node, TgtPDInheritedProperty* parent) {
    FInheritedPropList.push_back(std::make_unique<TgtPDInheritedProperty>(Doc(), node, parent));
    TgtPDBaseObject* kids = node->LookUp("Kids");
    if (!kids || !kids->IsArray()) return false;
    stack.push_back({static_cast<TgtPDArray*>(kids), 0, FInheritedPropList.back().get()});
    return true;
  };
  if (!enter(static_cast<TgtPDDictionary*>(FBaseObject), nullptr)) return;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.kids->GetLength()) {
      stack.pop_back();
      continue;
    }
    const int32_t i = f.next++;
    TgtPDInheritedProperty* holder = f.holder;
    const TgtPDBaseObject* ref = f.kids->GetRefObj(i);
    if (ref && ref->IsIndirectRef() && !visit(ref->GetObjNumber())) continue;
    const bool fresh = ref && ref->IsIndirectRef() && Doc() && Doc()->BaseDoc() &&
                       !Doc()->BaseDoc()->FindLoaded(ref->GetObjNumber());
    TgtPDBaseObject* kid = f.kids->Get(i);
    if (!kid || !kid->IsDict()) continue;
    auto* dict = static_cast<TgtPDDictionary*>(kid);
    const bool page = dict->IsDict("Page") || dict->LookupRefObj("Contents");
    // A page or node written directly in /Kids becomes an object of its
    // own, the same dictionary under a new number: the flat /Kids that
    // Update writes names pages by reference, and readers take no other
    // kind of kid.
    if (dict->IsDirect() && (page || dict->IsDict("Pages") || dict->LookupRefObj("Kids")) && Doc() &&
        Doc()->BaseDoc()) {
      const int32_t n = NextObjectNumber(*Doc());
      TgtPDObjectPtr own = f.kids->Exchange(i, std::make_unique<TgtPDIndirectRef>(n, 0));
      own->SetObjNumber(n);
      own->SetGenNumber(0);
      own->SetIsChanged(true);
      Doc()->BaseDoc()->AddToCollection(std::move(own));
      visit(n);
      ref = f.kids->GetRefObj(i);
    }
    if (page) {
      AddFoundPage(dict, ref && ref->IsIndirectRef() ? ref : kid, holder, fresh);
    } else if (dict->IsDict("Pages") || dict->LookupRefObj("Kids")) {
      if (!enter(dict, holder)) return;
    }
  }
}

int64_t TgtPDPageTree::Count() {
  BuildPageList();
  return static_cast<int64_t>(FPageList.size());
}

TgtPDPage* TgtPDPageTree::GetPage(int64_t Index) {
  if (Index < 1 || Index > Count()) return nullptr;
  return FPageList[Index - 1].get();
}

TgtPDDictionary* TgtPDPageTree::GetPageBaseObject(int64_t PageNumber) {
  TgtPDPage* page = GetPage(PageNumber);
  return page ? page->Dictionary() : nullptr;
}

TgtPDPage* TgtPDPageTree::GetPageByIndRef(const TgtPDBaseObject* APageRef) {
  BuildPageList();
  if (!APageRef) return nullptr;
  for (size_t i = 0; i < FPageRefs.size(); ++i)
    if (FPageRefs[i].ObjNumber == APageRef->GetObjNumber()) return FPageList[i].get();
  return nullptr;
}

void TgtPDPageTree::AdjustCount(int64_t Delta) {
  if (!FCount && FBaseObject && FBaseObject->IsDict()) {
    TgtPDBaseObject* c = static_cast<TgtPDDictionary*>(FBaseObject)->LookUp("Count");
    if (c && c->IsInteger()) FCount = static_cast<TgtPDInteger*>(c);
  }
  if (FCount) {
    FCount->SetValue(FCount->GetValue() + Delta);
    FCount->SetIsChanged(true);
  }
  FIsChanged = true;
}

void TgtPDPageTree::Renumber(size_t From) {
  for (size_t i = From; i < FPageList.size(); ++i) FPageList[i]->SetPageNum(static_cast<int32_t>(i + 1));
}

TgtPDPage* TgtPDPageTree::CreatePage(int64_t AfterPage, const TgtPDRect& MediaBox) {
  // Page 0 would stand before the first position.
  if (AfterPage < 1 || AfterPage > Count() + 1) return nullptr;
  auto* root = static_cast<TgtPDDictionary*>(FBaseObject);
  TgtPDDocument& doc = *Doc();
  auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(doc), 0, doc.BaseDoc());
  dict->Add("Type", std::make_unique<TgtPDName>("Page"));
  dict->Add("Contents", std::make_unique<TgtPDArray>(doc.BaseDoc()));
  if (!root->IsDirect())
    dict->Add("Parent", std::make_unique<TgtPDIndirectRef>(root->GetObjNumber(), root->GetGenNumber()));
  // The page's own box: set through SetMediaBox, a box inherited from the
  // root would be found first and the root's array (every page's size)
  // overwritten.
  auto box = std::make_unique<TgtPDArray>(doc.BaseDoc());
  for (double v : {MediaBox.Left(), MediaBox.Top(), MediaBox.Right(), MediaBox.Bottom()})
    box->Add(std::make_unique<TgtPDReal>(v));
  dict->Add("MediaBox", std::move(box));
  TgtPDDictionary* raw = dict.get();
  doc.BaseDoc()->AddToCollection(std::move(dict));
  auto page = std::make_unique<TgtPDPage>(&doc, this, raw);
  TgtPDPage* result = page.get();
  const size_t at = static_cast<size_t>(AfterPage - 1);
  FPageList.insert(FPageList.begin() + at, std::move(page));
  FPageRefs.insert(FPageRefs.begin() + at, PageRef{raw->GetObjNumber(), 0});
  Renumber(at);
  AdjustCount(+1);
  return result;
}

void TgtPDPageTree::DeletePage(int64_t PageNumber) {
  if (PageNumber < 1 || PageNumber > Count()) return;
  FPageList.erase(FPageList.begin() + (PageNumber - 1));
  FPageRefs.erase(FPageRefs.begin() + (PageNumber - 1));
  Renumber(PageNumber - 1);
  AdjustCount(-1);
}

void TgtPDPageTree::DeletePages(int64_t FirstPage, int64_t LastPage) {
  const int64_t count = Count();
  if (FirstPage < 1 || FirstPage > count || LastPage < 1 || LastPage > count) return;
  FIsChanged = true;
  for (int64_t p = LastPage; p >= FirstPage; --p) {
    if (TgtPDDictionary* dict = FPageList[p - 1]->Dictionary()) dict->Remove("Parent");
    FPageList.erase(FPageList.begin() + (p - 1));
    FPageRefs.erase(FPageRefs.begin() + (p - 1));
    AdjustCount(-1);
  }
  if (LastPage >= FirstPage) Renumber(FirstPage - 1);
}

void TgtPDPageTree::MovePage(int64_t MoveToAfterPage, int64_t PageToMove) {
  const int64_t count = Count();
  if (MoveToAfterPage < 0 || MoveToAfterPage > count || PageToMove < 1 || PageToMove > count) return;
  const size_t from = static_cast<size_t>(PageToMove - 1);
  const size_t to = std::min(static_cast<size_t>(MoveToAfterPage), FPageList.size() - 1);
  auto page = std::move(FPageList[from]);
  const PageRef ref = FPageRefs[from];
  FPageList.erase(FPageList.begin() + from);
  FPageRefs.erase(FPageRefs.begin() + from);
  FPageList.insert(FPageList.begin() + to, std::move(page));
  FPageRefs.insert(FPageRefs.begin() + to, ref);
  Renumber(std::min(from, to));
  FIsChanged = true;
}

void TgtPDPageTree::RequestPages(int64_t StartPages, int64_t NumOfPages, const std::function<void()>&) {
  for (int64_t i = 0; i < NumOfPages; ++i) GetPage(StartPages + i);
}

void TgtPDPageTree::TakeInheritedAttributes(TgtPDPage& Page) {
  TgtPDDictionary* dict = Page.Dictionary();
  if (!dict) return;
  for (TgtPDElement* e = Page.InheritedProp(); e; e = e->ParentElement()) {
    auto* holder = dynamic_cast<TgtPDInheritedProperty*>(e);
    if (!holder || holder->BaseObject() == FBaseObject || !holder->BaseObject()->IsDict()) break;
    auto* node = static_cast<TgtPDDictionary*>(holder->BaseObject());
    for (const char* key : kInheritable) {
      const TgtPDBaseObject* value = node->LookupRefObj(key);
      if (value && !dict->LookupRefObj(key)) dict->Add(key, CopyValue(value));
    }
  }
}

void TgtPDPageTree::Update() {
  if (!FListBuilt) return;
  for (auto& page : FPageList) {
    TakeInheritedAttributes(*page);
    page->Update();
  }
  FIsChanged = true;
  if (!FBaseObject || !FBaseObject->IsDict("Pages")) return;
  auto* root = static_cast<TgtPDDictionary*>(FBaseObject);
  auto kids = std::make_unique<TgtPDArray>(root->GetParentDoc());
  for (size_t i = 0; i < FPageRefs.size(); ++i) {
    if (TgtPDDictionary* dict = FPageList[i]->Dictionary()) dict->SetIsChanged(true);
    kids->Add(std::make_unique<TgtPDIndirectRef>(FPageRefs[i].ObjNumber, FPageRefs[i].GenNumber));
  }
  // The old /Kids may hold direct nodes that holders still view: it is kept
  // until the tree goes.
  int32_t at = -1;
  for (int32_t i = 0; i < root->GetLength() && at < 0; ++i)
    if (root->GetKey(i) == "Kids") at = i;
  if (at >= 0) {
    FReplacedKids.push_back(root->SetValue(at, std::move(kids)));
    root->SetIsChanged(true);
  } else {
    root->Add("Kids", std::move(kids));
  }
  auto count = std::make_unique<TgtPDInteger>(static_cast<int64_t>(FPageList.size()));
  FCount = count.get();
  root->SetKeyValue("Count", std::move(count));
}

}  // namespace pdf
