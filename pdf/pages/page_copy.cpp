// Deep copies of objects and pages of one document into another.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

// /Parent chains are followed this far when a page inherits /Resources.
constexpr int kMaxParentDepth = 64;

std::unique_ptr<TgtPDIndirectRef> RefTo(const TgtPDBaseObject* o) {
  return std::make_unique<TgtPDIndirectRef>(o->GetObjNumber(), std::max(o->GetGenNumber(), 0));
}

bool SkippedKey(const std::string& Key, bool IsPage) {
  // /P and /Parent lead back to the source's pages and tree, /Dest to
  // pages that are not copied; /B of a page lists the source's beads.
  return Key == "P" || Key == "Parent" || Key == "Dest" || Key == "DPart" || (IsPage && Key == "B");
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

  TgtPDObjectPtr Run(const TgtPDBaseObject* Source);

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

  TgtPDDocument& FTarget;
  TgtObjNumberMapping& FMap;
  std::vector<Frame> FStack;
  // Indirect arrays and streams being copied: met again inside themselves,
  // they give a reference to the copy under way instead of a loop.
  std::unordered_map<const TgtPDBaseObject*, int32_t> FInProgress;
};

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
    if (!Owner->IsStream()) {
      f.extraResources = InheritedResources(d);
      f.extraDone = f.extraResources == nullptr;
    }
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

TgtPDObjectPtr Copier::Run(const TgtPDBaseObject* Source) {
  TgtPDObjectPtr out;
  if (Start(Source, out)) return out;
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
        if (SkippedKey(key, f.isPage)) continue;
        f.key = std::move(key);
        value = d->GetValue(i);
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
      TgtPDObjectPtr copy;
      if (Start(value, copy)) Deliver(FStack.back(), value, std::move(copy));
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

bool IsWidget(const TgtPDBaseObject* o) {
  if (!o || !o->IsDict()) return false;
  const TgtPDBaseObject* subtype = static_cast<const TgtPDDictionary*>(o)->LookUp("Subtype");
  return subtype && subtype->IsName("Widget");
}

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

void TgtPDPage::JoinWidgetsToForm(TgtFieldNameList& Names) {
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
  for (int32_t i = 0; i < list->GetLength(); ++i) {
    TgtPDBaseObject* element = list->Get(i);
    // Only widgets are fields: links, notes and pop-ups stay annotations.
    if (!element || element->IsDirect() || !IsWidget(element)) continue;
    auto* widget = static_cast<TgtPDDictionary*>(element);
    if (const TgtPDBaseObject* t = widget->LookUp("T"); t && t->IsString()) {
      const std::u16string name = FieldText(t);
      const std::u16string unique = Names.MakeUnique(name);
      if (unique != name)
        PutValue(widget, "T", TgtPDString::NewText(unique));
    }
    fields->Add(RefTo(widget));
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
  if (dict->GetObjNumber() > last) JoinWidgetsToForm(AFieldNameMappingList);
  // The boxes the source inherited from its tree, which the copy has not.
  TgtPDRect* media = Page.Mediabox();
  if (!page->LookUp("MediaBox") && media) page->Add("MediaBox", Box(Doc()->BaseDoc(), *media));
  TgtPDRect* crop = Page.Cropbox();
  if (!crop) crop = media;
  if (!page->LookUp("CropBox") && crop) page->Add("CropBox", Box(Doc()->BaseDoc(), *crop));
}

}  // namespace pdf
