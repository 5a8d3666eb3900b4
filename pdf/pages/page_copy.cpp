// Deep copies of objects and pages of one document into another.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_copy_catalog.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

// /Parent chains are followed this far when a page inherits /Resources.
constexpr int kMaxParentDepth = 64;

std::unique_ptr<TgtPDIndirectRef> RefTo(const TgtPDBaseObject* o) {
  return std::make_unique<TgtPDIndirectRef>(o->GetObjNumber(), std::max(o->GetGenNumber(), 0));
}

bool IsWidget(const TgtPDBaseObject* o) {
  if (!o || !o->IsDict()) return false;
  const TgtPDBaseObject* subtype = static_cast<const TgtPDDictionary*>(o)->LookUp("Subtype");
  return subtype && subtype->IsName("Widget");
}

// The /Resources a dictionary without its own inherits from its /Parent
// chain, as stored (a reference or a direct dictionary); nullptr when none.
const TgtPDBaseObject* InheritedResources(const TgtPDDictionary* Dict) {
  if (Dict->LookupRefObj("Resources")) return nullptr;
  const TgtPDBaseObject* parent = Dict->LookUp("Parent");
  for (int depth = 0; parent && parent->IsDict() && depth < kMaxParentDepth; ++depth) {
    const auto* node = static_cast<const TgtPDDictionary*>(parent);
    if (const TgtPDBaseObject* r = node->LookupRefObj("Resources")) return r;
    parent = node->LookUp("Parent");
  }
  return nullptr;
}

// One copy run. Containers are copied on an explicit stack, so a deep or
// long structure (a chain of pages linked to each other) cannot exhaust the
// call stack.
class Copier {
 public:
  Copier(TgtPDDocument& Target, TgtObjNumberMapping& Map) : FTarget(Target), FMap(Map) {}

  // AsParent: Source is the field above a widget (copied without /Kids,
  // its own /Parent followed).
  TgtPDObjectPtr Run(const TgtPDBaseObject* Source, bool AsParent = false);

 private:
  struct Frame {
    const TgtPDBaseObject* source;  // the array or dictionary whose entries are copied
    const TgtPDBaseObject* owner;   // the source object the frame stands for (a stream for its dictionary)
    TgtPDBaseObject* target;        // the container being filled
    TgtPDObjectPtr direct;          // a direct copy, owned until it is handed up
    TgtPDObjectPtr result;          // what the frame hands up: the direct copy or a reference
    int32_t next = 0;
    const TgtPDBaseObject* extraResources = nullptr;  // inherited /Resources, copied last
    bool extraDone = true;
    bool isPage = false;
    bool isField = false;    // a widget, or a field above one
    bool viaParent = false;  // reached as a widget's or field's /Parent
    std::string key;  // the entry waiting for the frame above it
    const TgtPDBaseObject* pendingSource = nullptr;
  };

  // The copy of a resolved value, or a new frame (answers false then).
  bool Start(const TgtPDBaseObject* Value, TgtPDObjectPtr& Out);
  int32_t NewNumber() { return NextObjectNumber(FTarget); }
  TgtPDBaseDoc* Base() { return FTarget.BaseDoc(); }
  void Push(const TgtPDBaseObject* Source, const TgtPDBaseObject* Owner, TgtPDBaseObject* Target,
            TgtPDObjectPtr Direct, TgtPDObjectPtr Result);
  // Puts a finished copy into the frame on top.
  void Deliver(Frame& f, const TgtPDBaseObject* Source, TgtPDObjectPtr Copy);
  static bool Skipped(const Frame& f, const std::string& Key, const TgtPDBaseObject* Value);

  TgtPDDocument& FTarget;
  TgtObjNumberMapping& FMap;
  std::vector<Frame> FStack;
  // Indirect arrays and streams being copied: met again inside themselves,
  // they give a reference to the copy under way instead of a loop.
  std::unordered_map<const TgtPDBaseObject*, int32_t> FInProgress;
  // The value being started is the /Parent of a field frame.
  bool FViaParent = false;
};

// /P and a page's /Parent lead back to the source's pages and tree, /Dest
// to pages that are not copied; /B of a page lists the source's beads. A /P
// that is no dictionary is a value of its own (the visibility policy of an
// optional-content membership dictionary) and is copied. A widget's field
// hierarchy comes along through /Parent, but a field reached that way
// leaves its /Kids behind: they name the widgets of pages not copied (the
// copy's /Kids are rebuilt from the widgets copied).
bool Copier::Skipped(const Frame& f, const std::string& Key, const TgtPDBaseObject* Value) {
  if (Key == "P") return !Value || Value->IsDict();
  if (Key == "Parent") return !f.isField;
  if (Key == "Kids") return f.viaParent;
  return Key == "Dest" || Key == "DPart" || (f.isPage && Key == "B");
}

void Copier::Push(const TgtPDBaseObject* Source, const TgtPDBaseObject* Owner, TgtPDBaseObject* Target,
                  TgtPDObjectPtr Direct, TgtPDObjectPtr Result) {
  Frame f;
  f.source = Source;
  f.owner = Owner;
  f.target = Target;
  f.direct = std::move(Direct);
  f.result = std::move(Result);
  if (Source->IsDict()) {
    const auto* d = static_cast<const TgtPDDictionary*>(Source);
    f.isPage = d->IsDict("Page");
    f.viaParent = FViaParent && !f.isPage;
    f.isField = f.viaParent || IsWidget(d);
    if (!Owner->IsStream()) {
      f.extraResources = InheritedResources(d);
      f.extraDone = f.extraResources == nullptr;
    }
    // Room for every entry at once: grown by doubling, a copy's lists would
    // hold a third more than they use until the save.
    static_cast<TgtPDDictionary*>(Target)->Reserve(d->GetLength() + (f.extraResources ? 1 : 0));
  } else if (Source->IsArray()) {
    static_cast<TgtPDArray*>(Target)->Store()->Reserve(static_cast<const TgtPDArray*>(Source)->GetLength());
  }
  FStack.push_back(std::move(f));
}

bool Copier::Start(const TgtPDBaseObject* Value, TgtPDObjectPtr& Out) {
  Out.reset();
  if (!Value) return true;
  const bool indirect = !Value->IsDirect();
  switch (Value->GetType()) {
    case otBoolean:
    case otInteger:
    case otReal:
    case otString:
    case otName:
    case otNull: {
      TgtPDObjectPtr copy = Value->Clone();
      if (!indirect) {
        Out = std::move(copy);
        return true;
      }
      copy->SetObjNumber(NewNumber());
      copy->SetGenNumber(0);
      copy->SetIsChanged(true);
      Out = RefTo(copy.get());
      Base()->AddToCollection(std::move(copy));
      return true;
    }
    case otArray: {
      if (indirect) {
        const auto it = FInProgress.find(Value);
        if (it != FInProgress.end()) {
          Out = std::make_unique<TgtPDIndirectRef>(it->second, 0);
          return true;
        }
      }
      auto array = indirect ? std::make_unique<TgtPDArray>(Base(), NewNumber(), 0) : std::make_unique<TgtPDArray>(Base());
      TgtPDArray* raw = array.get();
      raw->SetIsChanged(true);
      if (!indirect) {
        Push(Value, Value, raw, std::move(array), nullptr);
      } else {
        FInProgress.emplace(Value, raw->GetObjNumber());
        TgtPDObjectPtr ref = RefTo(raw);
        Base()->AddToCollection(std::move(array));
        Push(Value, Value, raw, nullptr, std::move(ref));
      }
      return false;
    }
    case otStream: {
      const auto* s = static_cast<const TgtPDStream*>(Value);
      // A stream that an earlier page already brought (a form or image
      // several pages draw) is shared, as dictionaries are.
      if (indirect) {
        const int32_t mapped = FMap.Find(s->GetObjNumber());
        if (mapped >= 0)
          if (TgtPDBaseObject* earlier = Base()->GetObject(mapped)) {
            Out = RefTo(earlier);
            return true;
          }
      }
      const auto it = FInProgress.find(Value);
      if (it != FInProgress.end()) {
        Out = std::make_unique<TgtPDIndirectRef>(it->second, 0);
        return true;
      }
      // The stored data is shared, still encoded; the dictionary is copied
      // as a direct one.
      auto copy = std::make_unique<TgtPDStream>(s->GetStream() ? TgtStreamRef::Share(s->GetStream()) : TgtStreamRef(),
                                                std::make_unique<TgtPDDictionary>(Base()), NewNumber(), 0);
      copy->SetIsChanged(true);
      TgtPDStream* raw = copy.get();
      FInProgress.emplace(Value, raw->GetObjNumber());
      TgtPDObjectPtr ref = RefTo(raw);
      Base()->AddToCollection(std::move(copy));
      if (!s->GetDict()) {
        Out = std::move(ref);
        return true;
      }
      Push(s->GetDict(), Value, raw->GetDict(), nullptr, std::move(ref));
      return false;
    }
    case otDict: {
      const auto* d = static_cast<const TgtPDDictionary*>(Value);
      if (d->IsDict("Pages")) return true;
      if (d->GetLength() == 0 && !InheritedResources(d)) return true;
      if (indirect) {
        const int32_t mapped = FMap.Find(d->GetObjNumber());
        if (mapped >= 0) {
          if (TgtPDBaseObject* earlier = Base()->GetObject(mapped)) Out = RefTo(earlier);
          return true;
        }
      }
      if (!indirect) {
        auto dict = std::make_unique<TgtPDDictionary>(Base());
        TgtPDDictionary* raw = dict.get();
        Push(Value, Value, raw, std::move(dict), nullptr);
        return false;
      }
      auto dict = std::make_unique<TgtPDDictionary>(NewNumber(), 0, Base());
      TgtPDDictionary* raw = dict.get();
      raw->SetIsChanged(true);
      // Listed before the entries are copied: references back to this
      // dictionary from inside it find the copy.
      FMap.Add(d->GetObjNumber(), raw->GetObjNumber());
      TgtPDObjectPtr ref = RefTo(raw);
      Base()->AddToCollection(std::move(dict));
      Push(Value, Value, raw, nullptr, std::move(ref));
      return false;
    }
    default:  // references that did not resolve, lexer tokens
      return true;
  }
}

void Copier::Deliver(Frame& f, const TgtPDBaseObject* Source, TgtPDObjectPtr Copy) {
  if (f.target->IsArray()) {
    // A value that cannot be copied keeps its place as null.
    static_cast<TgtPDArray*>(f.target)->Add(Copy ? std::move(Copy) : std::make_unique<TgtPDNull>());
    return;
  }
  if (!Copy) return;  // the key is dropped
  if (Source && !Source->IsDirect() && !Copy->IsDirect()) FMap.Add(Source->GetObjNumber(), Copy->GetObjNumber());
  auto* dict = static_cast<TgtPDDictionary*>(f.target);
  dict->Add(f.key, std::move(Copy));
}

TgtPDObjectPtr Copier::Run(const TgtPDBaseObject* Source, bool AsParent) {
  TgtPDObjectPtr out;
  FViaParent = AsParent;
  const bool done = Start(Source, out);
  FViaParent = false;
  if (done) return out;
  for (;;) {
    Frame& f = FStack.back();
    const TgtPDBaseObject* value = nullptr;
    bool have = false;
    if (f.source->IsArray()) {
      const auto* a = static_cast<const TgtPDArray*>(f.source);
      if (f.next < a->GetLength()) {
        value = a->Get(f.next++);
        have = true;
      }
    } else {
      const auto* d = static_cast<const TgtPDDictionary*>(f.source);
      while (f.next < d->GetLength()) {
        const int32_t i = f.next++;
        std::string key = d->GetKey(i);
        const TgtPDBaseObject* v = d->GetValue(i);
        if (Skipped(f, key, v)) continue;
        f.key = std::move(key);
        value = v;
        have = true;
        break;
      }
      if (!have && !f.extraDone) {
        f.extraDone = true;
        f.key = "Resources";
        const TgtPDBaseObject* r = f.extraResources;
        TgtPDBaseDoc* sourceDoc = d->GetParentDoc();
        value = !r->IsIndirectRef() ? r : sourceDoc ? sourceDoc->GetObject(r->GetObjNumber()) : nullptr;
        have = true;
      }
    }
    if (have) {
      f.pendingSource = value;
      FViaParent = f.isField && !f.source->IsArray() && f.key == "Parent";
      TgtPDObjectPtr copy;
      const bool done = Start(value, copy);
      FViaParent = false;
      if (done) Deliver(FStack.back(), value, std::move(copy));
      continue;  // a new frame, if any, is on top now
    }
    // The frame is done: hand its copy to the frame below.
    TgtPDObjectPtr result = f.direct ? std::move(f.direct) : std::move(f.result);
    const TgtPDBaseObject* owner = f.owner;
    FInProgress.erase(owner);
    FStack.pop_back();
    if (FStack.empty()) return result;
    Deliver(FStack.back(), FStack.back().pendingSource, std::move(result));
  }
}

// A partial field name as text: a text string's text.
std::u16string FieldText(const TgtPDBaseObject* T) {
  if (!T || !T->IsString()) return {};
  return static_cast<const TgtPDString*>(T)->Text();
}

TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// Replaces the value of Key in place (the entry keeps its position), or
// adds it.
void PutValue(TgtPDDictionary* Dict, std::string_view Key, TgtPDObjectPtr Value) {
  for (int32_t i = Dict->GetLength() - 1; i >= 0; --i) {
    if (Dict->GetKey(i) != Key) continue;
    Dict->SetValue(i, std::move(Value));
    Dict->SetIsChanged(true);
    return;
  }
  Dict->Add(Key, std::move(Value));
}

std::unique_ptr<TgtPDArray> Box(TgtPDBaseDoc* Doc, const TgtPDRect& r) {
  auto array = std::make_unique<TgtPDArray>(Doc);
  for (double v : {r.Left(), r.Top(), r.Right(), r.Bottom()}) array->Add(std::make_unique<TgtPDReal>(v));
  return array;
}

// Source form field -> the field whose /Kids name it, for the fields of a
// form whose kids do not name their /Parent.
std::unordered_map<int32_t, const TgtPDDictionary*> FieldParents(const TgtPDDictionary& SourceCatalog) {
  std::unordered_map<int32_t, const TgtPDDictionary*> parents;
  const TgtPDBaseObject* form = SourceCatalog.LookUp("AcroForm");
  const TgtPDBaseObject* fields =
      form && form->IsDict() ? static_cast<const TgtPDDictionary*>(form)->LookUp("Fields") : nullptr;
  if (!fields || !fields->IsArray()) return parents;
  std::vector<const TgtPDArray*> todo = {static_cast<const TgtPDArray*>(fields)};
  std::unordered_set<const TgtPDArray*> seen;
  // Bounded: a hostile form's tree is walked no further than this.
  for (size_t visited = 0; !todo.empty() && visited < 100000; ++visited) {
    const TgtPDArray* list = todo.back();
    todo.pop_back();
    if (!seen.insert(list).second) continue;
    for (int32_t i = 0; i < list->GetLength(); ++i) {
      const TgtPDBaseObject* node = list->Get(i);
      if (!node || !node->IsDict()) continue;
      const TgtPDBaseObject* kids = static_cast<const TgtPDDictionary*>(node)->LookUp("Kids");
      if (!kids || !kids->IsArray()) continue;
      const auto* array = static_cast<const TgtPDArray*>(kids);
      for (int32_t k = 0; k < array->GetLength(); ++k)
        if (const TgtPDBaseObject* kid = array->GetRefObj(k); kid && kid->IsIndirectRef())
          parents.emplace(kid->GetObjNumber(), static_cast<const TgtPDDictionary*>(node));
      todo.push_back(array);
    }
  }
  return parents;
}

// The copied fields above the page's new widgets list those widgets (and
// the fields between) as their /Kids, which the copy left behind.
void RebuildFieldKids(TgtPDDictionary& Copy, int32_t Last) {
  TgtPDBaseObject* annots = Copy.LookUp("Annots");
  if (!annots || !annots->IsArray()) return;
  auto* list = static_cast<TgtPDArray*>(annots);
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    TgtPDBaseObject* child = list->Get(i);
    if (!IsWidget(child) || child->IsDirect() || child->GetObjNumber() <= Last) continue;
    for (int depth = 0; child && depth < kMaxParentDepth; ++depth) {
      TgtPDBaseObject* parent = static_cast<TgtPDDictionary*>(child)->LookUp("Parent");
      if (!parent || !parent->IsDict() || parent->IsDirect()) break;
      auto* node = static_cast<TgtPDDictionary*>(parent);
      TgtPDBaseObject* kids = node->LookUp("Kids");
      if (!kids) {
        node->Add("Kids", std::make_unique<TgtPDArray>(node->GetParentDoc()));
        kids = node->LookUp("Kids");
      }
      if (!kids->IsArray()) break;
      auto* array = static_cast<TgtPDArray*>(kids);
      bool listed = false;
      for (int32_t k = 0; k < array->GetLength() && !listed; ++k) {
        const TgtPDBaseObject* e = array->GetRefObj(k);
        listed = e && e->IsIndirectRef() && e->GetObjNumber() == child->GetObjNumber();
      }
      // A parent met again lists its children already, and so do the fields
      // above it.
      if (listed) break;
      array->Add(RefTo(child));
      node->SetIsChanged(true);
      child = node;
    }
  }
}

// Each copied annotation whose source named its page in /P names the copy
// instead; an annotation an earlier page brought (Last and below) keeps its.
void PointAnnotationsAt(TgtPDDictionary& Copy, const TgtPDDictionary& Source, int32_t Last) {
  TgtPDBaseObject* annots = Copy.LookUp("Annots");
  const TgtPDBaseObject* sourceAnnots = Source.LookUp("Annots");
  if (!annots || !annots->IsArray() || !sourceAnnots || !sourceAnnots->IsArray()) return;
  auto* list = static_cast<TgtPDArray*>(annots);
  const auto* from = static_cast<const TgtPDArray*>(sourceAnnots);
  // The copy keeps every entry in its place (null for what it could not copy).
  for (int32_t i = 0; i < list->GetLength() && i < from->GetLength(); ++i) {
    TgtPDBaseObject* a = list->Get(i);
    const TgtPDBaseObject* s = from->Get(i);
    if (!a || !a->IsDict() || !s || !s->IsDict()) continue;
    if (!a->IsDirect() && a->GetObjNumber() <= Last) continue;
    const TgtPDBaseObject* p = static_cast<const TgtPDDictionary*>(s)->LookUp("P");
    if (!p || !p->IsDict()) continue;
    PutValue(static_cast<TgtPDDictionary*>(a), "P", RefTo(&Copy));
  }
}

}  // namespace

std::u16string WidgetFieldName(const TgtPDDictionary& Widget) {
  if (const TgtPDBaseObject* t = Widget.LookUp("T"); t && t->IsString()) return FieldText(t);
  const TgtPDBaseObject* parent = Widget.LookUp("Parent");
  if (parent && parent->IsDict()) return FieldText(static_cast<const TgtPDDictionary*>(parent)->LookUp("T"));
  return {};
}

TgtPDObjectPtr TgtPDPage::DuplicateObject(const TgtPDBaseObject* Source, TgtObjNumberMapping& AOldObjNumberMappingList) {
  if (!Doc() || !Doc()->BaseDoc()) return nullptr;
  return Copier(*Doc(), AOldObjNumberMappingList).Run(Source);
}

void TgtPDPage::FindWidgetFields(TgtPDPage& Source, TgtObjNumberMapping& Map, int32_t Last) {
  TgtPDArray* annots = AsArray(Dictionary()->LookUp("Annots"));
  TgtPDDictionary* sourcePage = Source.Dictionary();
  const TgtPDArray* sourceAnnots = sourcePage ? AsArray(sourcePage->LookUp("Annots")) : nullptr;
  TgtPDBaseDoc* sourceBase = sourcePage ? sourcePage->GetParentDoc() : nullptr;
  if (!annots || !sourceAnnots || !sourceBase || !sourceBase->GetDocRoot()) return;
  std::unordered_map<int32_t, const TgtPDDictionary*> parents;
  bool walked = false;
  // The copy keeps every /Annots entry in its place.
  for (int32_t i = 0; i < annots->GetLength() && i < sourceAnnots->GetLength(); ++i) {
    TgtPDBaseObject* copy = annots->Get(i);
    const TgtPDBaseObject* from = sourceAnnots->GetRefObj(i);
    if (!IsWidget(copy) || copy->IsDirect() || copy->GetObjNumber() <= Last || !from || !from->IsIndirectRef())
      continue;
    // A widget with a name is a field of its own, or names its /Parent.
    auto* child = static_cast<TgtPDDictionary*>(copy);
    if (child->LookupRefObj("T")) continue;
    // Climbs while a field has no /Parent though the form's tree names one.
    int32_t number = from->GetObjNumber();
    for (int depth = 0; depth < kMaxParentDepth && !child->LookupRefObj("Parent"); ++depth) {
      if (!walked) {
        parents = FieldParents(*sourceBase->GetDocRoot());
        walked = true;
      }
      const auto it = parents.find(number);
      if (it == parents.end() || it->second->IsDirect()) break;
      TgtPDObjectPtr ref = Copier(*Doc(), Map).Run(it->second, true);
      TgtPDBaseObject* parent =
          ref && ref->IsIndirectRef() ? Doc()->BaseDoc()->GetObject(ref->GetObjNumber()) : nullptr;
      if (!parent || !parent->IsDict() || parent == child) break;
      child->Add("Parent", std::move(ref));
      child = static_cast<TgtPDDictionary*>(parent);
      number = it->second->GetObjNumber();
    }
  }
}

void TgtPDPage::JoinWidgetsToForm(TgtFieldNameList& Names, int32_t Last) {
  TgtPDDictionary* page = Dictionary();
  TgtPDBaseObject* annots = page->LookUp("Annots");
  if (!annots || !annots->IsArray()) return;
  auto* list = static_cast<TgtPDArray*>(annots);
  TgtPDDictionary* catalog = Doc()->BaseDoc()->GetDocRoot();
  TgtPDBaseObject* form = catalog->LookUp("AcroForm");
  TgtPDArray* fields = nullptr;
  std::unique_ptr<TgtPDArray> fresh;
  if (form && form->IsDict()) {
    TgtPDBaseObject* f = static_cast<TgtPDDictionary*>(form)->LookUp("Fields");
    if (!f || !f->IsArray()) return;  // a form without /Fields is left alone
    fields = static_cast<TgtPDArray*>(f);
  } else {
    fresh = std::make_unique<TgtPDArray>(Doc()->BaseDoc());
    fields = fresh.get();
  }
  int32_t joined = 0;
  std::unordered_set<int32_t> roots;
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    TgtPDBaseObject* element = list->Get(i);
    // Only widgets are fields: links, notes and pop-ups stay annotations.
    if (!element || element->IsDirect() || !IsWidget(element)) continue;
    // The widget's topmost field joins the form, once: a field copied for
    // an earlier page (Last and below) is in the form already.
    auto* field = static_cast<TgtPDDictionary*>(element);
    for (int depth = 0; depth < kMaxParentDepth; ++depth) {
      TgtPDBaseObject* parent = field->LookUp("Parent");
      if (!parent || !parent->IsDict() || parent->IsDirect()) break;
      field = static_cast<TgtPDDictionary*>(parent);
    }
    if ((field != element && field->GetObjNumber() <= Last) || !roots.insert(field->GetObjNumber()).second) continue;
    if (const TgtPDBaseObject* t = field->LookUp("T"); t && t->IsString()) {
      const std::u16string name = FieldText(t);
      const std::u16string unique = Names.MakeUnique(name);
      if (unique != name)
        PutValue(field, "T", TgtPDString::NewText(unique));
    }
    fields->Add(RefTo(field));
    ++joined;
  }
  if (joined == 0) return;
  if (form && form->IsDict()) {
    form->SetIsChanged(true);
    return;
  }
  auto acroForm = std::make_unique<TgtPDDictionary>(Doc()->BaseDoc());
  acroForm->Add("NeedAppearances", std::make_unique<TgtPDBoolean>(false));
  acroForm->Add("Fields", std::move(fresh));
  catalog->SetKeyValue("AcroForm", std::move(acroForm));
}

void TgtPDPage::Assign(TgtPDPage& Page, TgtObjNumberMapping& AOldObjNumberMappingList,
                       TgtFieldNameList& AFieldNameMappingList) {
  TgtPDDictionary* source = Page.Dictionary();
  if (!source || !Doc() || !Doc()->BaseDoc()) return;
  const int32_t last = Doc()->LastObjectNumber();
  TgtPDObjectPtr copy = DuplicateObject(source, AOldObjNumberMappingList);
  if (!copy) return;
  TgtPDBaseObject* dict = nullptr;
  if (copy->IsIndirectRef()) {
    dict = Doc()->BaseDoc()->GetObject(copy->GetObjNumber());
  } else if (copy->IsDict()) {
    // A page held directly in /Kids becomes an object of its own.
    copy->SetObjNumber(NextObjectNumber(*Doc()));
    copy->SetGenNumber(0);
    dict = copy.get();
    Doc()->BaseDoc()->AddToCollection(std::move(copy));
  }
  if (!dict || !dict->IsDict()) return;
  FBaseObject = dict;
  FMediaBox.reset();
  FCropBox.reset();
  auto* page = static_cast<TgtPDDictionary*>(dict);
  // A page copied before (the map gave its earlier copy) has its widgets
  // in the form already: joined again they would be renamed against
  // themselves and listed twice.
  if (dict->GetObjNumber() > last) {
    // Widgets are fields only where the source has a form.
    const TgtPDDictionary* sourceCatalog = source->GetParentDoc() ? source->GetParentDoc()->GetDocRoot() : nullptr;
    const TgtPDBaseObject* form = sourceCatalog ? sourceCatalog->LookUp("AcroForm") : nullptr;
    const TgtPDBaseObject* sourceFields =
        form && form->IsDict() ? static_cast<const TgtPDDictionary*>(form)->LookUp("Fields") : nullptr;
    const bool sourceForm = sourceFields && sourceFields->IsArray();
    if (sourceForm) FindWidgetFields(Page, AOldObjNumberMappingList, last);
    RebuildFieldKids(*page, last);
    if (sourceForm) JoinWidgetsToForm(AFieldNameMappingList, last);
    PointAnnotationsAt(*page, *source, last);
    JoinFormDefaults(*this, Page, AOldObjNumberMappingList, last);
    JoinOptionalContent(*this, Page, AOldObjNumberMappingList);
  }
  // The boxes the source inherited from its tree, which the copy has not.
  TgtPDRect* media = Page.Mediabox();
  if (!page->LookUp("MediaBox") && media) page->Add("MediaBox", Box(Doc()->BaseDoc(), *media));
  TgtPDRect* crop = Page.Cropbox();
  if (!crop) crop = media;
  if (!page->LookUp("CropBox") && crop) page->Add("CropBox", Box(Doc()->BaseDoc(), *crop));
}

}  // namespace pdf
