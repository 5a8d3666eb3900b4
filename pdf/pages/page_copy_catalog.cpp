// The catalog entries copied pages need, joined into the target's catalog:
// the form's defaults and resources, the optional-content groups.
#include "pdf/pages/page_copy_catalog.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_copy.h"

namespace pdf {

namespace {

// Nested /Order arrays and compared values are followed this deep; a
// hostile file's loops end there.
constexpr int kMaxDepth = 32;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

std::unique_ptr<TgtPDIndirectRef> Ref(int32_t Number) { return std::make_unique<TgtPDIndirectRef>(Number, 0); }

TgtPDDictionary* CatalogOf(const TgtPDPage& Page) {
  TgtPDDictionary* dict = Page.Dictionary();
  TgtPDBaseDoc* base = dict ? dict->GetParentDoc() : nullptr;
  return base ? base->GetDocRoot() : nullptr;
}

// The dictionary or array under Key, made (direct) when the key is missing;
// nullptr when the key holds something else.
TgtPDDictionary* DictEntry(TgtPDDictionary& Dict, std::string_view Key) {
  if (TgtPDBaseObject* v = Dict.LookUp(Key)) return AsDict(v);
  auto made = std::make_unique<TgtPDDictionary>(Dict.GetParentDoc());
  TgtPDDictionary* raw = made.get();
  Dict.Add(Key, std::move(made));
  return raw;
}

TgtPDArray* ArrayEntry(TgtPDDictionary& Dict, std::string_view Key) {
  if (TgtPDBaseObject* v = Dict.LookUp(Key)) return AsArray(v);
  auto made = std::make_unique<TgtPDArray>(Dict.GetParentDoc());
  TgtPDArray* raw = made.get();
  Dict.Add(Key, std::move(made));
  return raw;
}

bool HoldsRef(const TgtPDArray& Array, int32_t Number) {
  for (int32_t i = 0; i < Array.GetLength(); ++i) {
    const TgtPDBaseObject* e = Array.GetRefObj(i);
    if (e && e->IsIndirectRef() && e->GetObjNumber() == Number) return true;
  }
  return false;
}

void AddRef(TgtPDArray& Array, int32_t Number) {
  if (!HoldsRef(Array, Number)) Array.Add(Ref(Number));
}

// The bytes of a string value; false when it is no string.
bool StringOf(const TgtPDBaseObject* o, std::string& Out) {
  if (!o || !o->IsString()) return false;
  const auto* s = static_cast<const TgtPDString*>(o);
  Out = s->IsHexString() ? s->GetHexToString() : s->GetString();
  return true;
}

// ---- form defaults ----------------------------------------------------------

bool IsWidget(const TgtPDBaseObject* o) {
  if (!o || !o->IsDict()) return false;
  const TgtPDBaseObject* subtype = static_cast<const TgtPDDictionary*>(o)->LookUp("Subtype");
  return subtype && subtype->IsName("Widget");
}

// Whether two values of two documents say the same, compared through their
// references; streams only as the same object. Budget bounds the work.
bool SameValue(const TgtPDBaseObject* A, const TgtPDBaseObject* B, int Depth, int& Budget) {
  if (!A || !B) return A == B;
  if (A == B) return true;
  if (Depth > kMaxDepth || --Budget < 0 || A->GetType() != B->GetType()) return false;
  switch (A->GetType()) {
    case otDict: {
      const auto* a = static_cast<const TgtPDDictionary*>(A);
      const auto* b = static_cast<const TgtPDDictionary*>(B);
      if (a->GetLength() != b->GetLength()) return false;
      for (int32_t i = 0; i < a->GetLength(); ++i) {
        const std::string key = a->GetKey(i);
        if (!b->LookupRefObj(key) || !SameValue(a->GetValue(i), b->LookUp(key), Depth + 1, Budget)) return false;
      }
      return true;
    }
    case otArray: {
      const auto* a = static_cast<const TgtPDArray*>(A);
      const auto* b = static_cast<const TgtPDArray*>(B);
      if (a->GetLength() != b->GetLength()) return false;
      for (int32_t i = 0; i < a->GetLength(); ++i)
        if (!SameValue(a->Get(i), b->Get(i), Depth + 1, Budget)) return false;
      return true;
    }
    case otStream:
      return false;
    default:
      return SimpleText(*A) == SimpleText(*B);
  }
}

// A /DA string with the font names of its Tf operators renamed.
std::string RenameFonts(const std::string& Da, const std::map<std::string, std::string>& Renames) {
  if (Renames.empty()) return Da;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; };
  const auto delimiter = [&](char c) { return space(c) || std::string_view("()<>[]{}/%").find(c) != std::string::npos; };
  std::string out;
  size_t i = 0;
  while (i < Da.size()) {
    if (Da[i] != '/') {
      out += Da[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < Da.size() && !delimiter(Da[end])) ++end;
    // "/Name size Tf"
    size_t at = end;
    while (at < Da.size() && space(Da[at])) ++at;
    const size_t size = at;
    while (at < Da.size() && !delimiter(Da[at])) ++at;
    const bool hasSize = at > size;
    while (at < Da.size() && space(Da[at])) ++at;
    const bool isTf = hasSize && Da.compare(at, 2, "Tf") == 0 && (at + 2 == Da.size() || delimiter(Da[at + 2]));
    const auto it = isTf ? Renames.find(DecodeName(std::string_view(Da).substr(i + 1, end - i - 1))) : Renames.end();
    out += it == Renames.end() ? Da.substr(i, end - i) : "/" + EncodeName(it->second);
    i = end;
  }
  return out;
}

// The name under which Into holds a reference to object Number; empty when
// it holds none.
std::string NameOf(const TgtPDDictionary& Into, int32_t Number) {
  for (int32_t i = 0; i < Into.GetLength(); ++i) {
    const TgtPDBaseObject* v = Into.GetValueRefObj(i);
    if (v && v->IsIndirectRef() && v->GetObjNumber() == Number) return Into.GetKey(i);
  }
  return {};
}

// Joins the source form's /DR into the target form's; the fonts that join
// under another name, as old name = new name.
std::map<std::string, std::string> JoinResources(TgtPDPage& Copy, const TgtPDDictionary& SourceForm,
                                                 TgtPDDictionary& Form, TgtObjNumberMapping& Map) {
  std::map<std::string, std::string> renames;
  const TgtPDDictionary* sourceDr = AsDict(SourceForm.LookUp("DR"));
  if (!sourceDr || sourceDr->GetLength() == 0) return renames;
  TgtPDDictionary* dr = DictEntry(Form, "DR");
  if (!dr) return renames;
  for (int32_t i = 0; i < sourceDr->GetLength(); ++i) {
    const std::string kind = sourceDr->GetKey(i);
    TgtPDBaseObject* value = sourceDr->GetValue(i);
    if (!value) continue;
    if (!value->IsDict()) {
      // /ProcSet and the like: the target's own stands.
      if (dr->LookupRefObj(kind)) continue;
      if (TgtPDObjectPtr copy = Copy.DuplicateObject(value, Map)) dr->Add(kind, std::move(copy));
      continue;
    }
    const auto* from = static_cast<const TgtPDDictionary*>(value);
    TgtPDDictionary* into = DictEntry(*dr, kind);
    if (!into) continue;
    for (int32_t j = 0; j < from->GetLength(); ++j) {
      std::string name = from->GetKey(j);
      const TgtPDBaseObject* stored = from->GetValueRefObj(j);
      TgtPDBaseObject* entry = from->GetValue(j);
      if (!stored || !entry) continue;
      // Joined already (for an earlier page, or shared with the page's own
      // resources) under whatever name.
      const int32_t mapped = stored->IsIndirectRef() ? Map.Find(stored->GetObjNumber()) : -1;
      if (const std::string joined = mapped >= 0 ? NameOf(*into, mapped) : std::string(); !joined.empty()) {
        if (joined != name && kind == "Font") renames[name] = joined;
        continue;
      }
      if (into->LookupRefObj(name)) {
        // The same object under this name or another (one an earlier
        // source brought) serves; else the copy takes a free name.
        int budget = 10000;
        std::string same;
        if (SameValue(entry, into->LookUp(name), 0, budget)) same = name;
        for (int32_t k = 0; k < into->GetLength() && same.empty() && budget > 0; ++k)
          if (SameValue(entry, into->GetValue(k), 0, budget)) same = into->GetKey(k);
        if (same.empty())
          for (int n = 1; same.empty() || into->LookupRefObj(same); ++n) same = name + "_" + std::to_string(n);
        if (kind == "Font" && same != name) renames[name] = same;
        if (into->LookupRefObj(same)) continue;
        name = same;
      }
      if (TgtPDObjectPtr copy = Copy.DuplicateObject(entry, Map)) into->Add(name, std::move(copy));
    }
  }
  return renames;
}

// ---- optional content ---------------------------------------------------------

// Source group number -> target group number, for the groups the copy brought.
using Layers = std::unordered_map<int32_t, int32_t>;

// The object numbers a configuration's list names.
std::unordered_set<int32_t> Listed(const TgtPDDictionary* Config, std::string_view Key) {
  std::unordered_set<int32_t> out;
  const TgtPDArray* list = Config ? AsArray(Config->LookUp(Key)) : nullptr;
  for (int32_t i = 0; list && i < list->GetLength(); ++i)
    if (const TgtPDBaseObject* e = list->GetRefObj(i); e && e->IsIndirectRef()) out.insert(e->GetObjNumber());
  return out;
}

// Whether an /Order array holds a group anywhere inside.
bool HoldsGroup(const TgtPDArray& Array, int Depth) {
  if (Depth > kMaxDepth) return false;
  for (int32_t i = 0; i < Array.GetLength(); ++i) {
    const TgtPDBaseObject* e = Array.GetRefObj(i);
    const TgtPDArray* sub = AsArray(Array.Get(i));
    if (sub ? HoldsGroup(*sub, Depth + 1) : e && e->IsIndirectRef()) return true;
  }
  return false;
}

// The source's /Order with only the copied groups, in the target's numbers.
// A label stays with a sub-array that keeps a group; the children of a group
// left out move up to its level.
std::unique_ptr<TgtPDArray> FilterOrder(const TgtPDArray& Order, const Layers& Copied, TgtPDBaseDoc* Doc, int Depth) {
  auto out = std::make_unique<TgtPDArray>(Doc);
  if (Depth > kMaxDepth) return out;
  bool groupKept = false;  // the element before was a kept group
  for (int32_t i = 0; i < Order.GetLength(); ++i) {
    const TgtPDBaseObject* stored = Order.GetRefObj(i);
    const TgtPDBaseObject* value = Order.Get(i);
    if (!stored || !value) continue;
    if (const TgtPDArray* sub = AsArray(const_cast<TgtPDBaseObject*>(value))) {
      std::unique_ptr<TgtPDArray> kept = FilterOrder(*sub, Copied, Doc, Depth + 1);
      if (HoldsGroup(*kept, 0)) {
        const TgtPDBaseObject* first = kept->GetRefObj(0);
        if (groupKept || (first && first->IsString())) {
          out->Add(std::move(kept));
        } else {
          for (int32_t j = 0; j < kept->GetLength(); ++j) out->Add(kept->Exchange(j, std::make_unique<TgtPDNull>()));
        }
      }
      groupKept = false;
    } else if (stored->IsIndirectRef()) {
      const auto it = Copied.find(stored->GetObjNumber());
      groupKept = it != Copied.end();
      if (groupKept) out->Add(Ref(it->second));
    } else if (value->IsString() && i == 0) {
      out->Add(value->Clone());
    }
  }
  return out;
}

// Takes the given groups out of a target /Order, and sub-arrays left without
// a group by that; the top-level position of the first removal, or -1.
int32_t RemoveGroups(TgtPDArray& Order, const std::unordered_set<int32_t>& Groups, int Depth) {
  int32_t first = -1;
  if (Depth > kMaxDepth) return first;
  for (int32_t i = 0; i < Order.GetLength();) {
    const TgtPDBaseObject* stored = Order.GetRefObj(i);
    bool remove = stored && stored->IsIndirectRef() && Groups.count(stored->GetObjNumber());
    if (TgtPDArray* sub = AsArray(Order.Get(i)); sub && !remove)
      remove = RemoveGroups(*sub, Groups, Depth + 1) >= 0 && !HoldsGroup(*sub, 0);
    if (!remove) {
      ++i;
      continue;
    }
    if (first < 0) first = i;
    Order.Remove(i);
  }
  return first;
}

// One configuration of the source (may be missing) joined into one of the
// target. Added: the source numbers of the groups new in the target's
// /OCGs, whose state and lock come over; the radio-button groups, automatic
// states and /Order take every copied group.
// The target numbers of the copied groups a list of references names.
std::vector<int32_t> CopiedMembers(const TgtPDArray& List, const Layers& Copied) {
  std::vector<int32_t> members;
  for (int32_t j = 0; j < List.GetLength(); ++j) {
    const TgtPDBaseObject* e = List.GetRefObj(j);
    const auto it = e && e->IsIndirectRef() ? Copied.find(e->GetObjNumber()) : Copied.end();
    if (it != Copied.end()) members.push_back(it->second);
  }
  return members;
}

void JoinConfig(TgtPDDictionary& Into, const TgtPDDictionary* From, const Layers& Copied,
                const std::vector<int32_t>& Added, bool OrderAllowed, TgtPDPage& Copy, TgtObjNumberMapping& Map) {
  Into.SetIsChanged(true);
  const TgtPDBaseObject* base = From ? From->LookUp("BaseState") : nullptr;
  const bool baseOff = base && base->IsName("OFF");
  // Every new group's state is written out: the target's /BaseState may
  // differ from the source's. The groups are new to the target, so no list
  // of it names them yet.
  const std::unordered_set<int32_t> on = Listed(From, "ON"), off = Listed(From, "OFF"), locked = Listed(From, "Locked");
  for (int32_t s : Added) {
    const int32_t t = Copied.at(s);
    const bool isOn = on.count(s) || (!off.count(s) && !baseOff);
    if (TgtPDArray* list = ArrayEntry(Into, isOn ? "ON" : "OFF")) list->Add(Ref(t));
    if (locked.count(s))
      if (TgtPDArray* list = ArrayEntry(Into, "Locked")) list->Add(Ref(t));
  }
  if (!From) return;
  // Radio-button groups: the copied members join the target's group that
  // holds one of them, else form a group of their own.
  if (const TgtPDArray* groups = AsArray(From->LookUp("RBGroups"))) {
    for (int32_t i = 0; i < groups->GetLength(); ++i) {
      const TgtPDArray* group = AsArray(groups->Get(i));
      if (!group) continue;
      const std::vector<int32_t> members = CopiedMembers(*group, Copied);
      if (members.empty()) continue;
      TgtPDArray* into = ArrayEntry(Into, "RBGroups");
      if (!into) continue;
      TgtPDArray* joined = nullptr;
      for (int32_t j = 0; j < into->GetLength() && !joined; ++j)
        if (TgtPDArray* g = AsArray(into->Get(j)))
          for (int32_t m : members)
            if (HoldsRef(*g, m)) joined = g;
      if (!joined) {
        into->Add(std::make_unique<TgtPDArray>(Into.GetParentDoc()));
        joined = AsArray(into->Get(into->GetLength() - 1));
      }
      for (int32_t m : members) AddRef(*joined, m);
      joined->SetIsChanged(true);
    }
  }
  // Automatic states: the copied groups join the target's entry of the same
  // event and categories, else an entry of their own.
  if (const TgtPDArray* states = AsArray(From->LookUp("AS"))) {
    for (int32_t i = 0; i < states->GetLength(); ++i) {
      const TgtPDDictionary* state = AsDict(states->Get(i));
      const TgtPDArray* groups = state ? AsArray(state->LookUp("OCGs")) : nullptr;
      if (!groups) continue;
      const std::vector<int32_t> members = CopiedMembers(*groups, Copied);
      if (members.empty()) continue;
      TgtPDArray* into = ArrayEntry(Into, "AS");
      if (!into) continue;
      const auto key = [](const TgtPDDictionary& d) {
        std::string k;
        if (const TgtPDBaseObject* e = d.LookUp("Event")) k = SimpleText(*e);
        if (const TgtPDArray* c = AsArray(d.LookUp("Category")))
          for (int32_t j = 0; j < c->GetLength(); ++j)
            if (const TgtPDBaseObject* e = c->Get(j)) k += " " + SimpleText(*e);
        return k;
      };
      TgtPDDictionary* joined = nullptr;
      for (int32_t j = 0; j < into->GetLength() && !joined; ++j)
        if (TgtPDDictionary* d = AsDict(into->Get(j)); d && key(*d) == key(*state)) joined = d;
      if (!joined) {
        auto made = std::make_unique<TgtPDDictionary>(Into.GetParentDoc());
        for (const char* k : {"Event", "Category"})
          if (const TgtPDBaseObject* v = state->LookUp(k))
            if (TgtPDObjectPtr copy = Copy.DuplicateObject(v, Map)) made->Add(k, std::move(copy));
        joined = made.get();
        into->Add(std::move(made));
      }
      if (TgtPDArray* list = ArrayEntry(*joined, "OCGs")) {
        for (int32_t m : members) AddRef(*list, m);
        list->SetIsChanged(true);
      }
      joined->SetIsChanged(true);
    }
  }
  // /Order: what this source's groups held there before goes, and the
  // source's order over every group copied so far takes its place.
  if (const TgtPDArray* order = AsArray(From->LookUp("Order"))) {
    std::unique_ptr<TgtPDArray> kept = FilterOrder(*order, Copied, Into.GetParentDoc(), 0);
    TgtPDArray* into = AsArray(Into.LookUp("Order"));
    if (!into && (!OrderAllowed || !HoldsGroup(*kept, 0) || Into.LookupRefObj("Order"))) return;
    if (!into) into = ArrayEntry(Into, "Order");
    std::unordered_set<int32_t> targets;
    for (const auto& [s, t] : Copied) targets.insert(t);
    int32_t at = RemoveGroups(*into, targets, 0);
    if (at < 0) at = into->GetLength();
    for (int32_t j = 0; j < kept->GetLength(); ++j) into->Insert(kept->Exchange(j, std::make_unique<TgtPDNull>()), at + j);
    into->SetIsChanged(true);
  }
}

// The entries a configuration made in the target takes from the source's.
void CopyConfigEntries(TgtPDDictionary& Into, const TgtPDDictionary& From, TgtPDPage& Copy, TgtObjNumberMapping& Map) {
  for (const char* key : {"Name", "Creator", "BaseState", "Intent", "ListMode"})
    if (const TgtPDBaseObject* v = From.LookUp(key); v && !v->IsDict())
      if (TgtPDObjectPtr copy = Copy.DuplicateObject(v, Map)) Into.Add(key, std::move(copy));
}

}  // namespace

void JoinFormDefaults(TgtPDPage& Copy, TgtPDPage& Source, TgtObjNumberMapping& Map, int32_t Last) {
  TgtPDDictionary* page = Copy.Dictionary();
  TgtPDDictionary* catalog = CatalogOf(Copy);
  TgtPDDictionary* sourceCatalog = CatalogOf(Source);
  if (!page || !catalog || !sourceCatalog || catalog == sourceCatalog) return;
  const TgtPDDictionary* sourceForm = AsDict(sourceCatalog->LookUp("AcroForm"));
  TgtPDDictionary* form = AsDict(catalog->LookUp("AcroForm"));
  const TgtPDArray* annots = AsArray(page->LookUp("Annots"));
  if (!sourceForm || !form || !annots) return;
  const auto fresh = [Last](const TgtPDBaseObject* o) { return o->IsDirect() || o->GetObjNumber() > Last; };
  // The widgets this copy made.
  std::vector<TgtPDDictionary*> widgets;
  for (int32_t i = 0; i < annots->GetLength(); ++i)
    if (TgtPDBaseObject* a = annots->Get(i); IsWidget(a) && fresh(a)) widgets.push_back(static_cast<TgtPDDictionary*>(a));
  if (widgets.empty()) return;
  catalog->SetIsChanged(true);
  form->SetIsChanged(true);
  const std::map<std::string, std::string> renames = JoinResources(Copy, *sourceForm, *form, Map);
  // The source form's /DA becomes the target form's when the target has
  // none and lists no fields but the ones this copy joined (an extract).
  std::string sourceDa, da;
  const bool hasSourceDa = StringOf(sourceForm->LookUp("DA"), sourceDa);
  sourceDa = RenameFonts(sourceDa, renames);
  bool onlyOurs = true;
  if (const TgtPDArray* fields = AsArray(form->LookUp("Fields")))
    for (int32_t i = 0; i < fields->GetLength() && onlyOurs; ++i)
      if (const TgtPDBaseObject* e = fields->GetRefObj(i); !e || !e->IsIndirectRef() || e->GetObjNumber() <= Last)
        onlyOurs = false;
  if (!form->LookupRefObj("DA") && hasSourceDa && onlyOurs)
    form->Add("DA", std::make_unique<TgtPDString>(sourceDa, false));
  std::string formDa;
  const bool sameDa = !hasSourceDa || (StringOf(form->LookUp("DA"), formDa) && formDa == sourceDa);
  // The default quadding: absent means 0; the target form's stands for
  // the target's own fields, so the copied ones that differ get their own.
  const auto quadding = [](const TgtPDDictionary* d) {
    const TgtPDBaseObject* q = d->LookUp("Q");
    return q && q->IsInteger() ? static_cast<const TgtPDInteger*>(q)->GetValue() : 0;
  };
  const int64_t sourceQ = quadding(sourceForm);
  const bool sameQ = sourceQ == quadding(form);
  // Each field of the copied hierarchies once: its own /DA names the joined
  // fonts; a hierarchy that takes the form's /DA or /Q where the target's
  // differs gets the source's at its topmost copied field. A field copied
  // for an earlier page, or met again, was settled then.
  for (const char* key : {"DA", "Q"}) {
    std::unordered_set<const TgtPDDictionary*> done;
    for (TgtPDDictionary* widget : widgets) {
      TgtPDDictionary* top = nullptr;
      bool settled = false;
      for (TgtPDDictionary* d = widget; d && !settled; d = AsDict(d->LookUp("Parent"))) {
        if (!fresh(d) || !done.insert(d).second) {
          settled = true;
          break;
        }
        top = d;
        if (!d->LookupRefObj(key)) continue;
        settled = true;
        if (key[0] == 'D' && StringOf(d->LookUp(key), da))
          if (const std::string renamed = RenameFonts(da, renames); renamed != da)
            d->SetKeyValue(key, std::make_unique<TgtPDString>(renamed, false));
      }
      if (settled || !top) continue;
      if (key[0] == 'D' && !sameDa) top->SetKeyValue(key, std::make_unique<TgtPDString>(sourceDa, false));
      if (key[0] == 'Q' && !sameQ) top->SetKeyValue(key, std::make_unique<TgtPDInteger>(sourceQ));
    }
  }
}

void JoinOptionalContent(TgtPDPage& Copy, TgtPDPage& Source, TgtObjNumberMapping& Map) {
  TgtPDDictionary* catalog = CatalogOf(Copy);
  TgtPDDictionary* sourceCatalog = CatalogOf(Source);
  if (!catalog || !sourceCatalog || catalog == sourceCatalog) return;
  const TgtPDDictionary* sourceOc = AsDict(sourceCatalog->LookUp("OCProperties"));
  const TgtPDArray* sourceGroups = sourceOc ? AsArray(sourceOc->LookUp("OCGs")) : nullptr;
  if (!sourceGroups) return;
  TgtPDBaseDoc* base = catalog->GetParentDoc();
  Layers copied;
  std::vector<int32_t> order;  // the copied groups in the source's /OCGs order
  for (int32_t i = 0; i < sourceGroups->GetLength(); ++i) {
    const TgtPDBaseObject* e = sourceGroups->GetRefObj(i);
    if (!e || !e->IsIndirectRef()) continue;
    const int32_t t = Map.Find(e->GetObjNumber());
    if (t < 0 || !AsDict(base->GetObject(t))) continue;
    if (copied.emplace(e->GetObjNumber(), t).second) order.push_back(e->GetObjNumber());
  }
  if (copied.empty()) return;
  TgtPDDictionary* oc = AsDict(catalog->LookUp("OCProperties"));
  if (!oc && catalog->LookupRefObj("OCProperties")) return;
  if (!oc) {
    catalog->Add("OCProperties", std::make_unique<TgtPDDictionary>(catalog->GetParentDoc()));
    oc = AsDict(catalog->LookUp("OCProperties"));
  }
  catalog->SetIsChanged(true);
  oc->SetIsChanged(true);
  TgtPDArray* groups = ArrayEntry(*oc, "OCGs");
  if (!groups) return;
  std::unordered_set<int32_t> listed;
  for (int32_t i = 0; i < groups->GetLength(); ++i)
    if (const TgtPDBaseObject* e = groups->GetRefObj(i); e && e->IsIndirectRef()) listed.insert(e->GetObjNumber());
  // Groups of the target's own (or of other sources): /Order is made only
  // for a target without any.
  std::unordered_set<int32_t> ours;
  for (const auto& [s, t] : copied) ours.insert(t);
  bool others = false;
  for (int32_t n : listed) others = others || !ours.count(n);
  std::vector<int32_t> added;
  for (int32_t s : order) {
    if (!listed.insert(copied.at(s)).second) continue;
    groups->Add(Ref(copied.at(s)));
    added.push_back(s);
  }
  const TgtPDDictionary* sourceDefault = AsDict(sourceOc->LookUp("D"));
  const bool madeDefault = !oc->LookupRefObj("D");
  if (TgtPDDictionary* d = DictEntry(*oc, "D")) {
    if (madeDefault && sourceDefault) CopyConfigEntries(*d, *sourceDefault, Copy, Map);
    JoinConfig(*d, sourceDefault, copied, added, !others, Copy, Map);
  }
  const TgtPDArray* sourceConfigs = AsArray(sourceOc->LookUp("Configs"));
  for (int32_t i = 0; sourceConfigs && i < sourceConfigs->GetLength(); ++i) {
    const TgtPDDictionary* from = AsDict(sourceConfigs->Get(i));
    TgtPDArray* configs = from ? ArrayEntry(*oc, "Configs") : nullptr;
    if (!configs) continue;
    std::string name, other;
    StringOf(from->LookUp("Name"), name);
    TgtPDDictionary* into = nullptr;
    for (int32_t j = 0; j < configs->GetLength() && !into; ++j) {
      TgtPDDictionary* c = AsDict(configs->Get(j));
      if (!c) continue;
      other.clear();
      StringOf(c->LookUp("Name"), other);
      if (other == name) into = c;
    }
    if (!into) {
      auto config = std::make_unique<TgtPDDictionary>(oc->GetParentDoc());
      CopyConfigEntries(*config, *from, Copy, Map);
      into = config.get();
      configs->Add(std::move(config));
    }
    JoinConfig(*into, from, copied, added, !others, Copy, Map);
    configs->SetIsChanged(true);
  }
}

}  // namespace pdf
