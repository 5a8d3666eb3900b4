#include "pdf/pages/resource.h"

#include <algorithm>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "pdf/content/color_space.h"
#include "pdf/content/image_color_map.h"
#include "pdf/content/pattern.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/xobject.h"

namespace pdf {

namespace {

struct KindNames {
  const char* key;
  const char* prefix;
};

constexpr KindNames kKinds[] = {
    {"ExtGState", "QRGS"}, {"ColorSpace", "QRCS"}, {"Pattern", "QRPtrn"}, {"Shading", "QRShd"},
    {"XObject", "QRXbj"},  {"Font", "QRFnt"},      {"ProcSet", "QRProS"}, {"Properties", "QRProp"},
};

// A clash needs the same ten-digit draw twice; the bound only keeps a
// dictionary that somehow holds every name from looping.
constexpr int kMaxDraws = 64;

}  // namespace

// The font lists a TgtSharedFonts scope keeps, by /Font dictionary, and the
// views that show them.
class TgtFontShelf : public TgtObject {
 public:
  static TgtFontShelf* Of(TgtObject* Doc) {
    auto* doc = dynamic_cast<TgtPDDocument*>(Doc);
    return doc ? static_cast<TgtFontShelf*>(doc->FontShelf()) : nullptr;
  }
  TgtPDFontList* Find(const TgtPDDictionary* Fonts) const {
    auto it = lists_.find(Fonts);
    return it == lists_.end() ? nullptr : it->second.get();
  }
  TgtPDFontList* Keep(const TgtPDDictionary* Fonts, std::unique_ptr<TgtPDFontList> List) {
    return (lists_[Fonts] = std::move(List)).get();
  }
  void Lend(TgtPDResource* View) { borrowers_.insert(View); }
  void Forget(TgtPDResource* View) { borrowers_.erase(View); }
  // Views that outlive the scope read their fonts again when next asked.
  void TakeBack() {
    for (TgtPDResource* view : borrowers_) view->SetFontResource(nullptr);
    borrowers_.clear();
  }

 private:
  std::unordered_map<const TgtPDDictionary*, std::unique_ptr<TgtPDFontList>> lists_;
  std::unordered_set<TgtPDResource*> borrowers_;
};

TgtSharedFonts::TgtSharedFonts(TgtPDDocument* Doc) {
  if (!Doc || Doc->FontShelf()) return;  // an outer scope keeps the shelf
  Doc->SetFontShelf(std::make_unique<TgtFontShelf>());
  FDoc = Doc;
}

TgtSharedFonts::~TgtSharedFonts() {
  if (!FDoc) return;
  if (auto* shelf = static_cast<TgtFontShelf*>(FDoc->FontShelf())) shelf->TakeBack();
  FDoc->SetFontShelf(nullptr);
}

const char* ResourceKey(TgtPDResourceType ResourceType) { return kKinds[ResourceType].key; }

TgtPDResource::TgtPDResource(TgtPDDocument* AParentDoc, TgtPDBaseObject* AResources,
                             TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = AResources;
  FParentElement = AParentElement;
}

TgtPDResource::~TgtPDResource() { ForgetSharedFonts(); }

void TgtPDResource::ForgetSharedFonts() {
  if (!FFontList || FCanFreeFont) return;
  if (TgtFontShelf* shelf = TgtFontShelf::Of(FParentDoc)) shelf->Forget(this);
}

TgtPDDictionary* TgtPDResource::Dictionary() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

TgtPDDictionary* TgtPDResource::GetSubDictionary(TgtPDResourceType ResourceType, bool ACreate) {
  TgtPDDictionary* res = Dictionary();
  if (!res || ResourceType > resProperties) return nullptr;
  const char* key = ResourceKey(ResourceType);
  TgtPDBaseObject* sub = res->LookUp(key);
  if (sub) return sub->IsDict() ? static_cast<TgtPDDictionary*>(sub) : nullptr;
  if (!ACreate) return nullptr;
  auto created = std::make_unique<TgtPDDictionary>(res->GetParentDoc());
  TgtPDDictionary* raw = created.get();
  res->Add(key, std::move(created));
  return raw;
}

std::string TgtPDResource::GetResourceName(TgtPDResourceType ResourceType) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int32_t> draw(0, 2147483646);
  const std::string prefix = ResourceType <= resProperties ? kKinds[ResourceType].prefix : "";
  const TgtPDDictionary* existing = GetSubDictionary(ResourceType);
  std::string name;
  for (int i = 0; i < kMaxDraws; ++i) {
    name = prefix + std::to_string(draw(random));
    if (!existing || !existing->LookupRefObj(name)) break;
  }
  return name;
}

TgtPDFont* TgtPDResource::LoadFonts(const std::string& Name) {
  if (FFontList) return nullptr;
  TgtPDDictionary* fonts = GetSubDictionary(resFont);
  if (!fonts) return nullptr;
  TgtFontShelf* shelf = TgtFontShelf::Of(FParentDoc);
  if (TgtPDFontList* kept = shelf ? shelf->Find(fonts) : nullptr) {
    SetFontResource(kept);
    FFontCount = static_cast<int32_t>(kept->size());
    shelf->Lend(this);
    return nullptr;  // the caller looks the name up in the list
  }
  auto list = std::make_unique<TgtPDFontList>();
  TgtPDFont* met = nullptr;
  for (int32_t i = 0; i < fonts->GetLength(); ++i) {
    TgtPDBaseObject* value = fonts->GetValue(i);
    if (!value || !value->IsDict()) continue;
    const std::string tag = fonts->GetKey(i);
    std::unique_ptr<TgtPDFont> font =
        TgtPDFont::MakeFont(static_cast<TgtPDDocument*>(FParentDoc), this, static_cast<TgtPDDictionary*>(value), tag);
    if (!font) continue;
    if (!met && !Name.empty() && tag == Name) met = font.get();
    list->push_back(std::move(font));
  }
  FFontCount = static_cast<int32_t>(list->size());
  // Type 3 glyph procedures draw with the views of the page that built
  // their font, so a list holding one stays this view's own.
  const bool shareable = shelf && std::none_of(list->begin(), list->end(), [](const auto& f) {
                           return f->FontType() == Type3;
                         });
  if (shareable) {
    for (const auto& f : *list) f->SetParentElement(nullptr);  // this view may go first
    SetFontResource(shelf->Keep(fonts, std::move(list)));
    shelf->Lend(this);
    return met;
  }
  FOwnedFonts = std::move(list);
  FFontList = FOwnedFonts.get();
  FCanFreeFont = true;
  return met;
}

TgtPDFont* TgtPDResource::LookUpFont(const std::string& Name) {
  if (TgtPDFont* met = LoadFonts(Name)) return met;
  if (!FFontList) return nullptr;
  for (const auto& f : *FFontList)
    if (f && f->Tag() == Name) return f.get();
  return nullptr;
}

TgtPDFont* TgtPDResource::GetFont(int32_t Index) {
  LoadFonts();
  if (!FFontList || Index < 0 || Index >= static_cast<int32_t>(FFontList->size())) return nullptr;
  return (*FFontList)[static_cast<size_t>(Index)].get();
}

int32_t TgtPDResource::FontCount() {
  LoadFonts();
  FFontCount = FFontList ? static_cast<int32_t>(FFontList->size()) : 0;
  return FFontCount;
}

TgtPDFontList* TgtPDResource::FontList() {
  LoadFonts();
  return FFontList && !FFontList->empty() ? FFontList : nullptr;
}

// The dictionary and tag of the first font of the list LoadFonts builds that
// reports the name, read from the dictionaries themselves while the list is
// not built: building it builds every font of the resources, the larger part
// of drawing text on a page. Composite tells a Type0 font.
TgtPDDictionary* TgtPDResource::FontDictNamed(const std::string& APostScriptName, std::string& Tag, bool& Composite) {
  Composite = false;
  if (FFontList) {
    for (const auto& f : *FFontList) {
      if (!f || f->Name() != APostScriptName) continue;
      Tag = f->Tag();
      Composite = f->IsCIDFont();
      TgtPDBaseObject* base = f->BaseObject();
      return base && base->IsDict() ? static_cast<TgtPDDictionary*>(base) : nullptr;
    }
    return nullptr;
  }
  TgtPDDictionary* fonts = Dictionary() ? GetSubDictionary(resFont) : nullptr;
  if (!fonts) return nullptr;
  for (int32_t i = 0; i < fonts->GetLength(); ++i) {
    TgtPDBaseObject* value = fonts->GetValue(i);
    if (!value || !value->IsDict()) continue;
    auto* font = static_cast<TgtPDDictionary*>(value);
    const TgtPDBaseObject* subtype = font->LookUp("Subtype");
    if (!subtype) continue;  // no font is made of it
    const TgtPDBaseObject* base = font->LookUp("BaseFont");
    const std::string name =
        base && base->IsName() ? static_cast<const TgtPDName*>(base)->GetValue() : std::string();
    Composite = subtype->IsName("Type0");
    if ((Composite ? name : TgtPD8bitFont::ReadingName(name)) != APostScriptName) continue;
    Tag = fonts->GetKey(i);
    return font;
  }
  Composite = false;
  return nullptr;
}

TgtPDFont* TgtPDResource::GetFontByName(const std::string& APostScriptName) {
  if (!Dictionary()) return nullptr;
  std::string tag;
  bool composite = false;
  if (!FFontList && !FontDictNamed(APostScriptName, tag, composite)) return nullptr;
  LoadFonts();
  if (!FFontList) return nullptr;
  for (const auto& f : *FFontList)
    if (f && f->Name() == APostScriptName) return f.get();
  return nullptr;
}

int32_t TgtPDResource::AddFont(std::unique_ptr<TgtPDFont> AFont) {
  if (!FFontList) {
    FOwnedFonts = std::make_unique<TgtPDFontList>();
    FFontList = FOwnedFonts.get();
    FCanFreeFont = true;
  }
  FFontList->push_back(std::move(AFont));
  FFontCount = static_cast<int32_t>(FFontList->size());
  return FFontCount - 1;
}

void TgtPDResource::SetFontResource(TgtPDFontList* AFontList) {
  FOwnedFonts.reset();
  FFontList = AFontList;
  FCanFreeFont = false;
}

void TgtPDResource::Update() {
  // Patterns stay: a state being drawn may hold one.
  for (const auto& p : FPatternList) p->Update();
  for (const auto& sh : FShadingList) sh->Update();
  if (FColorSpacesLoaded) {
    for (const auto& cs : FColorSpaceList)
      if (cs) cs->Update();
    FColorSpaceList.clear();
    FColorSpacesLoaded = false;
  }
  if (!FFontList) return;
  for (const auto& f : *FFontList)
    if (f) f->Update();
  // An installed list stays its owner's; only the view lets go of it.
  ForgetSharedFonts();
  FOwnedFonts.reset();
  FFontList = nullptr;
  FCanFreeFont = true;
}

// ---- colour spaces, graphics states, patterns ---------------------------

void TgtPDResource::LoadColorSpaces() {
  if (FColorSpacesLoaded) return;
  FColorSpacesLoaded = true;
  const TgtPDDictionary* sub = GetSubDictionary(resColorSpace);
  if (!sub) return;
  for (int32_t i = 0; i < sub->GetLength(); ++i)
    FColorSpaceList.push_back(TgtPDColorSpace::MakeColorSpace(sub->GetValue(i), sub->GetKey(i)));
}

TgtPDColorSpace* TgtPDResource::LookUpColorSpace(std::string_view Name) {
  LoadColorSpaces();
  for (const auto& cs : FColorSpaceList)
    if (cs && cs->IsName(Name)) return cs.get();
  return nullptr;
}

TgtPDColorSpace* TgtPDResource::GetColorSpace(int32_t Index) {
  LoadColorSpaces();
  return Index >= 0 && Index < ColorSpaceCount() ? FColorSpaceList[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TgtPDResource::ColorSpaceCount() {
  LoadColorSpaces();
  return static_cast<int32_t>(FColorSpaceList.size());
}

int32_t TgtPDResource::AddColorSpace(std::unique_ptr<TgtPDColorSpace> AColorSpace) {
  LoadColorSpaces();
  FColorSpaceList.push_back(std::move(AColorSpace));
  return static_cast<int32_t>(FColorSpaceList.size()) - 1;
}

void TgtPDResource::LoadGStates() {
  if (FGStatesLoaded) return;
  const TgtPDDictionary* sub = GetSubDictionary(resExtGState);
  if (!sub) return;
  FGStatesLoaded = true;
  for (int32_t i = 0; i < sub->GetLength(); ++i)
    FGStateList.push_back(std::make_unique<TgtPDGState>(FParentDoc, this, sub->GetValue(i), sub->GetKey(i)));
}

TgtPDGState* TgtPDResource::LookUpGState(std::string_view Name) {
  LoadGStates();
  for (const auto& g : FGStateList)
    if (g->Tag() == Name) return g.get();
  return nullptr;
}

TgtPDGState* TgtPDResource::GetGState(int32_t Index) {
  LoadGStates();
  return Index >= 0 && Index < GStateCount() ? FGStateList[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TgtPDResource::GStateCount() {
  LoadGStates();
  return static_cast<int32_t>(FGStateList.size());
}

int32_t TgtPDResource::AddExtGState(std::unique_ptr<TgtPDGState> AExtGState) {
  LoadGStates();
  FGStateList.push_back(std::move(AExtGState));
  return static_cast<int32_t>(FGStateList.size()) - 1;
}

// ---- patterns and shadings ----

void TgtPDResource::LoadPatterns() {
  if (FPatternsLoaded) return;
  TgtPDDictionary* patterns = GetSubDictionary(resPattern);
  TgtPDDictionary* shadings = GetSubDictionary(resShading);
  if (!patterns && !shadings) return;
  FPatternsLoaded = true;
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  for (int32_t i = 0; patterns && i < patterns->GetLength(); ++i)
    if (auto p = TgtPDPattern::MakePattern(doc, this, patterns->GetKey(i), patterns->GetValue(i)))
      FPatternList.push_back(std::move(p));
  for (int32_t i = 0; shadings && i < shadings->GetLength(); ++i)
    if (auto s = TgtPDShadingPattern::MakeShaddingPattern(doc, this, shadings->GetKey(i), shadings->GetValue(i)))
      FShadingList.push_back(std::move(s));
}

TgtPDPattern* TgtPDResource::LookUpPattern(std::string_view Name, TgtPatternType) {
  LoadPatterns();
  for (const auto& p : FPatternList)
    if (p->Tag() == Name) return p.get();
  for (const auto& s : FShadingList)
    if (s->Tag() == Name) return s.get();
  return nullptr;
}

TgtPDShadingPattern* AsShadingPattern(TgtPDPattern* APattern) {
  return APattern && APattern->GetPatternType() == ptShading ? static_cast<TgtPDShadingPattern*>(APattern) : nullptr;
}

namespace {

// A form without /Resources of its own draws with the resources that list
// it.
std::unique_ptr<TgtPDXObject> MakeListed(TgtPDResource& resources, TgtPDDocument* doc, const std::string& tag,
                                         TgtPDBaseObject* object) {
  std::unique_ptr<TgtPDXObject> x = TgtPDXObject::MakeXObject(doc, &resources, tag, object);
  if (auto* form = dynamic_cast<TgtPDForm*>(x.get())) {
    const TgtPDDictionary* d = form->StreamDict();
    if (!d || !d->LookUp("Resources")) form->SetResources(&resources);
  }
  return x;
}

}  // namespace

void TgtPDResource::LoadXObjects() {
  if (FXObjectsLoaded) return;
  FXObjectsLoaded = true;
  const TgtPDDictionary* sub = GetSubDictionary(resXObject);
  if (!sub) return;
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  for (int32_t i = 0; i < sub->GetLength(); ++i) {
    std::unique_ptr<TgtPDXObject> x = MakeListed(*this, doc, sub->GetKey(i), sub->GetValue(i));
    if (x) FXObjectList.push_back(std::move(x));
  }
}

TgtPDXObject* TgtPDResource::LookUpXObject(std::string_view Name) {
  LoadXObjects();
  for (const auto& x : FXObjectList)
    if (x->IsName(Name)) return x.get();
  return nullptr;
}

TgtPDXObject* TgtPDResource::GetXObject(int32_t Index) {
  LoadXObjects();
  return Index >= 0 && Index < XObjectCount() ? FXObjectList[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TgtPDResource::XObjectCount() {
  LoadXObjects();
  return static_cast<int32_t>(FXObjectList.size());
}

int32_t TgtPDResource::AddXObject(TgtPDXObject* AXObject) {
  LoadXObjects();
  for (size_t i = 0; i < FXObjectList.size(); ++i)
    if (FXObjectList[i].get() == AXObject) return static_cast<int32_t>(i);
  FXObjectList.emplace_back(AXObject);
  return static_cast<int32_t>(FXObjectList.size()) - 1;
}

void TgtPDResource::EnterXObject(const std::string& Name, TgtPDBaseObject* AObject) {
  LoadXObjects();
  std::unique_ptr<TgtPDXObject> x = MakeListed(*this, static_cast<TgtPDDocument*>(FParentDoc), Name, AObject);
  if (!x) return;
  for (auto& listed : FXObjectList)
    if (listed->IsName(Name)) {
      listed = std::move(x);
      return;
    }
  FXObjectList.push_back(std::move(x));
}

}  // namespace pdf
