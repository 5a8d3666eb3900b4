#include "pdf/pages/page.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "pdf/content/color_space.h"
#include "pdf/content/image_color_map.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/inherited_property.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/new_object.h"
#include "pdf/interactive/action.h"
#include "pdf/pages/interactive/page_annots.h"
#include "pdf/pages/interactive/page_fields.h"

namespace pdf {

namespace {

constexpr double kDefaultWidth = 612, kDefaultHeight = 792;

std::unique_ptr<TgtPDArray> RealArray(TgtPDBaseDoc* Doc, double a, double b, double c, double d) {
  auto array = std::make_unique<TgtPDArray>(Doc);
  for (double v : {a, b, c, d}) array->Add(std::make_unique<TgtPDReal>(v));
  return array;
}

// A box without area ([0 0 0 0] is common in damaged files) frames nothing;
// viewers take it as absent, so the page keeps a size and still renders.
TgtPDRect* WithArea(TgtPDRect* box) {
  return box && box->Left() != box->Right() && box->Top() != box->Bottom() ? box : nullptr;
}

std::unique_ptr<TgtPDName> Name(const char* Text) { return std::make_unique<TgtPDName>(Text); }
std::unique_ptr<TgtPDInteger> Int(int64_t Value) { return std::make_unique<TgtPDInteger>(Value); }

double Number(const TgtPDBaseObject* o) {
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
}

}  // namespace

TgtPDPage::TgtPDPage(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDPage::~TgtPDPage() {
  if (DoNotFreeContents) (void)FContents.release();
}

TgtPDDocument* TgtPDPage::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDPage::Dictionary() const {
  TgtPDBaseObject* page = BaseObject();
  return page && page->IsDict() ? static_cast<TgtPDDictionary*>(page) : nullptr;
}

TgtPDBaseObject* TgtPDPage::Reread() const {
  TgtPDBaseDoc* base = FDictNumber >= 0 && Doc() ? Doc()->BaseDoc() : nullptr;
  if (!base) return nullptr;
  TgtPDBaseObject* page = nullptr;
  const bool fresh = !base->FindLoaded(FDictNumber);
  try {
    page = base->GetObject(FDictNumber);
  } catch (const std::exception&) {
    return nullptr;  // read once already; a file that fails now shows no page
  }
  // The same dictionary as before, read again: the view itself is unchanged.
  auto* self = const_cast<TgtPDPage*>(this);
  self->FBaseObject = page;
  self->FOwnRead = fresh;
  return page;
}

namespace {

// Neither the object nor anything written directly in it (its arrays,
// dictionaries and values, not the objects they refer to) was changed or
// written since it was read.
bool Untouched(const TgtPDBaseObject& Object) {
  std::vector<const TgtPDBaseObject*> todo{&Object};
  while (!todo.empty()) {
    const TgtPDBaseObject* o = todo.back();
    todo.pop_back();
    if (o->IsChanged() || o->IsWritten()) return false;
    if (o->IsArray()) {
      const auto* a = static_cast<const TgtPDArray*>(o);
      for (int32_t i = 0; i < a->GetLength(); ++i)
        if (const TgtPDBaseObject* e = a->GetRefObj(i)) todo.push_back(e);
    } else if (o->IsDict()) {
      const auto* d = static_cast<const TgtPDDictionary*>(o);
      for (int32_t i = 0; i < d->GetLength(); ++i)
        if (const TgtPDBaseObject* e = d->GetValueRefObj(i)) todo.push_back(e);
    }
  }
  return true;
}

}  // namespace

bool TgtPDPage::LetGoOfDictionary() {
  auto* page = FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
  TgtPDDocument* doc = Doc();
  TgtPDBaseDoc* base = doc ? doc->BaseDoc() : nullptr;
  if (!page || page->IsDirect() || !base || !FOwnRead) return false;
  // Views handed out point into the dictionary, and the font lists kept for
  // a run of pages are found by the dictionaries they came from.
  if (Held() || FCurrentCS || FSharedDrawing || FAnnotList || FFormFields || FAdditionalAction || DoNotFreeContents ||
      doc->FontShelf())
    return false;
  const int32_t number = page->GetObjNumber();
  if (base->FindLoaded(number) != page || !Untouched(*page)) return false;
  FreeResources();
  FRotate = nullptr;
  FDuration = nullptr;
  FBaseObject = nullptr;
  if (!base->Unload(number)) {
    FBaseObject = page;
    return false;
  }
  FDictNumber = number;
  return true;
}

TgtPDRect* TgtPDPage::OwnBox(const char* Key, std::unique_ptr<TgtPDRect>& Slot) {
  if (Slot) return Slot.get();
  TgtPDDictionary* page = Dictionary();
  TgtPDBaseObject* box = page ? page->LookUp(Key) : nullptr;
  if (!box) return nullptr;
  if (!box->IsArray()) throw ExBadPage();
  Slot = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(box));
  return Slot.get();
}

TgtPDRect* TgtPDPage::Mediabox() {
  FIsInheritedMediaBox = false;
  if (TgtPDRect* own = OwnBox("MediaBox", FMediaBox)) return own;
  TgtPDDictionary* page = Dictionary();
  if (!page) return nullptr;
  // A /Parent chain that loops ends where it meets a node again.
  std::unordered_set<const TgtPDBaseObject*> seen;
  for (TgtPDBaseObject* node = page->LookUp("Parent"); node && node->IsDict("Pages") && seen.insert(node).second;
       node = static_cast<TgtPDDictionary*>(node)->LookUp("Parent")) {
    TgtPDBaseObject* box = static_cast<TgtPDDictionary*>(node)->LookUp("MediaBox");
    if (box && box->IsArray()) {
      FMediaBox = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(box));
      return FMediaBox.get();
    }
  }
  TgtPDRect* inherited = FInheritedProp ? FInheritedProp->GetMediaBox() : nullptr;
  FIsInheritedMediaBox = inherited != nullptr;
  return inherited;
}

TgtPDRect* TgtPDPage::Cropbox() {
  FIsInheritedCropBox = false;
  if (TgtPDRect* own = OwnBox("CropBox", FCropBox)) return own;
  TgtPDRect* inherited = FInheritedProp ? FInheritedProp->GetCropBox() : nullptr;
  FIsInheritedCropBox = inherited != nullptr;
  return inherited;
}

TgtPDRect* TgtPDPage::Bleedbox() {
  if (TgtPDRect* own = OwnBox("BleedBox", FBleedBox)) return own;
  FBleedBox = std::make_unique<TgtPDRect>();
  return FBleedBox.get();
}

TgtPDRect* TgtPDPage::TrimBox() {
  if (TgtPDRect* own = OwnBox("TrimBox", FTrimBox)) return own;
  FTrimBox = std::make_unique<TgtPDRect>();
  return FTrimBox.get();
}

void TgtPDPage::SetBox(const char* Key, std::unique_ptr<TgtPDRect>& Slot, bool& Inherited, double ALeft,
                       double ATop, double ARight, double ABottom) {
  if (Slot && Slot->GetArray()) {
    Slot->SetLeft(ALeft);
    Slot->SetRight(ARight);
    Slot->SetTop(ATop);
    Slot->SetBottom(ABottom);
    return;
  }
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  auto array = RealArray(page->GetParentDoc(), ALeft, ATop, ARight, ABottom);
  TgtPDArray* raw = array.get();
  page->SetKeyValue(Key, std::move(array));
  Slot = std::make_unique<TgtPDRect>(raw);
  Slot->SetValues(ALeft, ATop, ARight, ABottom);
  Inherited = false;
}

void TgtPDPage::SetMediaBox(double ALeft, double ATop, double ARight, double Abottom) {
  Mediabox();
  SetBox("MediaBox", FMediaBox, FIsInheritedMediaBox, ALeft, ATop, ARight, Abottom);
}

void TgtPDPage::SetCropBox(double ALeft, double ATop, double ARight, double Abottom) {
  Cropbox();
  SetBox("CropBox", FCropBox, FIsInheritedCropBox, ALeft, ATop, ARight, Abottom);
}

int32_t TgtPDPage::Rotate() {
  TgtPDDictionary* page = Dictionary();
  if (!FRotate && page) {
    TgtPDBaseObject* r = page->LookUp("Rotate");
    if (r && r->IsInteger()) FRotate = static_cast<TgtPDInteger*>(r);
    if (r && !FRotate) return 0;
  }
  int64_t value = 0;
  if (FRotate) {
    value = FRotate->GetValue();
  } else {
    // /Rotate is inheritable: the nearest node of the walk that sets it.
    for (TgtPDElement* e = FInheritedProp; e; e = e->ParentElement()) {
      auto* holder = dynamic_cast<TgtPDInheritedProperty*>(e);
      if (!holder) break;
      const TgtPDBaseObject* node = holder->BaseObject();
      const TgtPDBaseObject* r = node && node->IsDict() ? static_cast<const TgtPDDictionary*>(node)->LookUp("Rotate")
                                                        : nullptr;
      if (r && r->IsInteger()) {
        value = holder->GetRotate();
        break;
      }
    }
  }
  value %= 360;
  return static_cast<int32_t>(value < 0 ? value + 360 : value);
}

void TgtPDPage::SetRotate(int32_t Value) {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  const int32_t v = Value % 360;
  TgtPDBaseObject* r = page->LookUp("Rotate");
  if (r && r->IsInteger()) {
    FRotate = static_cast<TgtPDInteger*>(r);
    FRotate->SetValue(v);
    FRotate->SetIsChanged(true);
    page->SetIsChanged(true);
    return;
  }
  auto fresh = Int(v);
  FRotate = fresh.get();
  page->SetKeyValue("Rotate", std::move(fresh));
}

int64_t TgtPDPage::Duration() {
  if (!FDuration) {
    TgtPDDictionary* page = Dictionary();
    TgtPDBaseObject* d = page ? page->LookUp("Dur") : nullptr;
    if (!d) return 0;
    if (!d->IsNumber()) throw ExBadPage();
    FDuration = d;
  }
  return std::llround(Number(FDuration));
}

void TgtPDPage::SetDuration(int64_t Value) {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  Duration();
  if (FDuration && FDuration->IsInteger()) {
    static_cast<TgtPDInteger*>(FDuration)->SetValue(Value);
  } else if (FDuration) {
    static_cast<TgtPDReal*>(FDuration)->SetValue(static_cast<long double>(Value));
  } else {
    auto fresh = Int(Value);
    FDuration = fresh.get();
    page->SetKeyValue("Dur", std::move(fresh));
    return;
  }
  FDuration->SetIsChanged(true);
  page->SetIsChanged(true);
}

void TgtPDPage::SetPageTransitionEffect(double ADuration, TgtPDTransitionEffect TransitionEffect) {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  auto trans = std::make_unique<TgtPDDictionary>(page->GetParentDoc());
  trans->Add("Type", Name("Trans"));
  trans->Add("D", std::make_unique<TgtPDReal>(ADuration));
  auto style = [&](const char* s) { trans->Add("S", Name(s)); };
  auto dimension = [&](const char* d) { trans->Add("Dm", Name(d)); };
  auto motion = [&](const char* m) { trans->Add("M", Name(m)); };
  auto direction = [&](int64_t di) { trans->Add("Di", Int(di)); };
  switch (TransitionEffect) {
    case teSplitHorizontalInward: style("Split"), dimension("H"), motion("I"); break;
    case teSplitHorizontalOutward: style("Split"), dimension("H"), motion("O"); break;
    case teSplitVerticalInward: style("Split"), dimension("V"), motion("I"); break;
    case teSplitVerticalOutward: style("Split"), dimension("V"), motion("O"); break;
    case teBlindsHorizontal: style("Blinds"), dimension("H"); break;
    case teBlindsVertical: style("Blinds"), dimension("V"); break;
    case teBoxInward: style("Box"), motion("I"); break;
    case teBoxOutward: style("Box"), motion("O"); break;
    case teWipeLeftToRight: style("Wipe"), direction(0); break;
    case teWipeBottomToTop: style("Wipe"), direction(90); break;
    case teWipeRightToLeft: style("Wipe"), direction(180); break;
    case teWipeTopToBottom: style("Wipe"), direction(270); break;
    case teDissolve: style("Dissolve"); break;
    case teGlitterLeftToRight: style("Glitter"), direction(0); break;
    case teGlitterTopToBottom: style("Glitter"), direction(270); break;
    case teGlitterTopLeftToBottomRight: style("Glitter"), direction(315); break;
    default: style("R"); break;
  }
  // Replaced, not added: a second call must not leave duplicate keys.
  auto dur = std::make_unique<TgtPDReal>(ADuration);
  FDuration = dur.get();
  page->SetKeyValue("Dur", std::move(dur));
  page->SetKeyValue("Trans", std::move(trans));
}

// Viewers show only where the crop box and the media box overlap; a crop box
// beyond the media box would otherwise put drawing "at the top" off the page.
TgtPageArea TgtPDPage::ShownArea() {
  TgtPDRect* crop = WithArea(Cropbox());
  TgtPDRect* media = nullptr;
  try {
    media = WithArea(Mediabox());
  } catch (const ExBadPage&) {
    if (!crop) throw;
  }
  const TgtPDRect* box = crop ? crop : media;
  if (!box) return {0, 0, kDefaultWidth, kDefaultHeight};
  double l = std::min(box->Left(), box->Right()), r = std::max(box->Left(), box->Right());
  double b = std::min(box->Top(), box->Bottom()), t = std::max(box->Top(), box->Bottom());
  if (crop && media) {
    const double ml = std::min(media->Left(), media->Right()), mr = std::max(media->Left(), media->Right());
    const double mb = std::min(media->Top(), media->Bottom()), mt = std::max(media->Top(), media->Bottom());
    l = std::max(l, ml), r = std::min(r, mr), b = std::max(b, mb), t = std::min(t, mt);
    // No overlap leaves nothing to show: such a crop box counts as absent,
    // like one without area, so the page's drawing is not lost.
    if (!(l < r && b < t)) l = ml, r = mr, b = mb, t = mt;
  }
  return {l, b, r - l, t - b};
}

TgtPageSize TgtPDPage::GetPageSize() {
  const TgtPageArea a = ShownArea();
  return {a.Width, a.Height};
}

TgtPDContents* TgtPDPage::Contents() {
  if (!FContents) {
    TgtPDDictionary* page = Dictionary();
    TgtPDBaseObject* c = page ? page->LookUp("Contents") : nullptr;
    if (!c) return nullptr;
    FContents = std::make_unique<TgtPDContents>(Doc(), c, this);
  }
  return FContents.get();
}

TgtPDResource* TgtPDPage::Resource() {
  if (FResource) return FResource.get();
  TgtPDDictionary* page = Dictionary();
  if (TgtPDBaseObject* r = page ? page->LookUp("Resources") : nullptr) {
    FResource = std::make_unique<TgtPDResource>(Doc(), r, this);
    return FResource.get();
  }
  return FInheritedProp ? FInheritedProp->GetResource() : nullptr;
}

void TgtPDPage::AddResource(TgtPDResourceType ResType, const std::string& ResName,
                            const TgtPDBaseObject* ResObject) {
  TgtPDDictionary* page = Dictionary();
  if (!page || !ResObject) return;
  if (ResType != resExtGState && ResType != resColorSpace && ResType != resXObject && ResType != resFont) return;
  TgtPDResource* resources = Resource();
  if (!resources) {
    auto dict = std::make_unique<TgtPDDictionary>(NextObjectNumber(*Doc()), 0, page->GetParentDoc());
    TgtPDDictionary* raw = dict.get();
    Doc()->BaseDoc()->AddToCollection(std::move(dict));
    page->SetKeyValue("Resources", std::make_unique<TgtPDIndirectRef>(raw->GetObjNumber(), 0));
    FResource = std::make_unique<TgtPDResource>(Doc(), raw, this);
    resources = FResource.get();
  }
  TgtPDDictionary* sub = resources->GetSubDictionary(ResType, true);
  if (!sub) return;
  // A font list already built learns of the new font; one not built yet finds
  // it in the dictionary when it is built, so the page's other fonts are not
  // built for it.
  if (ResType == resFont && ResObject->IsDict() && resources->FontsLoaded()) {
    auto* dict = static_cast<TgtPDDictionary*>(const_cast<TgtPDBaseObject*>(ResObject));
    if (auto font = TgtPDFont::MakeFont(Doc(), resources, dict, ResName)) resources->AddFont(std::move(font));
  }
  // The typed list learns of the entry before the dictionary holds it, so
  // that a list loaded now does not list it twice.
  if (ResType == resXObject) resources->EnterXObject(ResName, const_cast<TgtPDBaseObject*>(ResObject));
  auto* object = const_cast<TgtPDBaseObject*>(ResObject);
  if (ResType == resColorSpace) resources->AddColorSpace(TgtPDColorSpace::MakeColorSpace(object, ResName));
  if (ResType == resExtGState) resources->AddExtGState(std::make_unique<TgtPDGState>(Doc(), resources, object, ResName));
  TgtPDObjectPtr entry = ResObject->IsDirect()
                             ? ResObject->Clone()
                             : std::make_unique<TgtPDIndirectRef>(ResObject->GetObjNumber(), ResObject->GetGenNumber());
  // Replaced: a second entry of one name would make the dictionary invalid.
  sub->SetKeyValue(ResName, std::move(entry));
  if (resources->Dictionary()) resources->Dictionary()->SetIsChanged(true);
}

void TgtPDPage::AddThumbnail(rtl::Stream& AImageStream, int32_t AImageWidth, int32_t AImageHeight) {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  std::string bytes = AImageStream.ReadAll();
  TgtPDBaseDoc* base = page->GetParentDoc();
  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Length", Int(static_cast<int64_t>(bytes.size())));
  dict->Add("Type", Name("XObject"));
  dict->Add("Subtype", Name("Image"));
  // Integers: the file format requires them.
  dict->Add("Width", Int(AImageWidth));
  dict->Add("Height", Int(AImageHeight));
  dict->Add("BitsPerComponent", Int(8));
  dict->Add("ColorSpace", Name("DeviceRGB"));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(bytes)), true));
  auto image = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), NextObjectNumber(*Doc()), 0);
  image->SetIsChanged(true);
  const int32_t num = image->GetObjNumber();
  Doc()->BaseDoc()->AddToCollection(std::move(image));
  page->SetKeyValue("Thumb", std::make_unique<TgtPDIndirectRef>(num, 0));
}

void TgtPDPage::Display(TgtPDExportDevice* OutDev, double hDPI, double vDPI, int32_t ARotate, bool UseMediaBox,
                        bool Crop, bool Printing, bool RenderAnnots) {
  DisplaySlice(OutDev, hDPI, vDPI, ARotate, UseMediaBox, Crop, -1, -1, -1, -1, Printing, RenderAnnots);
}

void TgtPDPage::DisplaySlice(TgtPDExportDevice* OutDev, double hDPI, double vDPI, int32_t ARotate,
                             bool UseMediaBox, bool Crop, double SliceX, double SliceY, double SliceW,
                             double SliceH, bool /*Printing*/, bool RenderAnnots) {
  if (!OutDev || !OutDev->CheckPageSlice(this, hDPI, vDPI, ARotate, UseMediaBox, Crop, SliceX, SliceY, SliceW, SliceH))
    return;
  int32_t rotation = ARotate + Rotate();
  if (rotation >= 360)
    rotation -= 360;
  else if (rotation < 0)
    rotation += 360;
  TgtPDRect box;
  MakeBox(hDPI, vDPI, rotation, UseMediaBox, OutDev->UpsideDown(), SliceX, SliceY, SliceW, SliceH, box, Crop);
  TgtPDRect fallback;
  TgtPDRect* frame = DisplayFrame(fallback);
  // What the display reads from here on is noted (the boxes above stay
  // with the page), unless an outer display already notes.
  std::vector<int32_t> read;
  TgtPDBaseDoc* base = Dictionary() ? Dictionary()->GetParentDoc() : nullptr;
  const bool noting = base && !base->ReadJournal() && !Held() && !FCurrentCS;
  if (noting) base->SetReadJournal(&read);
  try {
    // A page without contents is blank but may still carry annotations.
    TgtPDContents none(Doc(), nullptr, this);
    TgtPDContents* contents = Contents();
    (contents ? contents : &none)->Display(OutDev, hDPI, vDPI, FPageNum, rotation, &box, frame, RenderAnnots);
  } catch (...) {
    if (noting) base->SetReadJournal(nullptr);
    AfterDisplay(read);
    throw;
  }
  if (noting) base->SetReadJournal(nullptr);
  AfterDisplay(read);
}

namespace {

void CollectRefs(const TgtPDBaseObject* Value, std::vector<TgtPDIndirectRef*>& Refs) {
  if (!Value) return;
  if (Value->IsIndirectRef())
    Refs.push_back(const_cast<TgtPDIndirectRef*>(static_cast<const TgtPDIndirectRef*>(Value)));
  else if (Value->IsArray())
    static_cast<const TgtPDArray*>(Value)->GetIndirectRefs(Refs);
  else if (Value->IsDict())
    static_cast<const TgtPDDictionary*>(Value)->GetIndirectRefs(Refs);
  else if (Value->IsStream())
    CollectRefs(static_cast<const TgtPDStream*>(Value)->GetDict(), Refs);
}

// A page whose reads are freed again (or, with follow false, only guarded:
// a page outside the copied range whose annotation views keep what they
// reach), and whether it has annotation or form-field views.
struct ReadPage {
  const TgtPDDictionary* dict;
  bool annotsViewed;
  bool follow = true;
};

// Frees again the objects of the pages' contents, resources and
// annotations that a display or copy read: with the views over them gone
// nothing points into them, and a walk over every page would otherwise keep
// the whole file parsed. Only objects read since the noting began are
// followed, so what other views hold (read before) stays.
// annotsViewed: the page has annotation or form-field views, which outlive
// the display and may share fonts and forms with the page: whatever its
// annotations reach then stays.
void UnloadRead(TgtPDBaseDoc& Base, const std::vector<ReadPage>& Pages, const std::vector<int32_t>& Read) {
  std::unordered_set<int32_t> fresh(Read.begin(), Read.end());
  std::vector<TgtPDIndirectRef*> refs;
  // The walk stops at pages and page-tree nodes (an annotation's /P), and
  // one that grows past a bound frees nothing.
  for (const ReadPage& p : Pages)
    if (p.annotsViewed) CollectRefs(p.dict->LookupRefObj("Annots"), refs);
  const TgtPDBaseObject* form = nullptr;
  try {
    form = Base.GetDocRoot()->LookUp("AcroForm");
  } catch (const std::exception&) {
  }
  if (form && form->IsDict()) CollectRefs(static_cast<const TgtPDDictionary*>(form)->LookupRefObj("DR"), refs);
  constexpr size_t kMaxKept = 20000;
  std::unordered_set<int32_t> seen;
  while (!refs.empty()) {
    const int32_t n = refs.back()->GetObjNumber();
    refs.pop_back();
    if (!seen.insert(n).second) continue;
    if (seen.size() > kMaxKept) return;
    fresh.erase(n);
    const TgtPDBaseObject* o = Base.FindLoaded(n);
    if (o && !o->IsDict("Page") && !o->IsDict("Pages")) CollectRefs(o, refs);
  }
  refs.clear();
  for (const ReadPage& p : Pages) {
    if (!p.follow) continue;
    CollectRefs(p.dict->LookupRefObj("Contents"), refs);
    CollectRefs(p.dict->LookupRefObj("Resources"), refs);
    if (!p.annotsViewed) CollectRefs(p.dict->LookupRefObj("Annots"), refs);
  }
  std::vector<int32_t> found;
  while (!refs.empty()) {
    const int32_t n = refs.back()->GetObjNumber();
    refs.pop_back();
    if (!fresh.erase(n)) continue;
    const TgtPDBaseObject* o = Base.FindLoaded(n);
    // The page list and the catalog view the tree's dictionaries.
    if (!o || o->IsDict("Page") || o->IsDict("Pages") || o->IsDict("Catalog")) continue;
    found.push_back(n);
    CollectRefs(o, refs);
  }
  for (int32_t n : found) Base.Unload(n);
}

}  // namespace

void TgtPDPage::AfterDisplay(const std::vector<int32_t>& Read) {
  // Text being written keeps the fonts it uses until the page's Update.
  if (Held() || FCurrentCS) return;
  FreeDrawingViews();
  // Objects stay where other views may point into them: contents another
  // owner keeps, font lists shared over pages. A page that let go of its
  // dictionary read nothing since.
  auto* page = FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
  TgtPDBaseDoc* base = page ? page->GetParentDoc() : nullptr;
  if (!Read.empty() && base && !DoNotFreeContents && !Doc()->FontShelf())
    UnloadRead(*base, {{page, FAnnotList || FFormFields}}, Read);
  LetGoOfDictionary();
}

void TgtPDPage::CopyAndForget(TgtPDDocument& Source, const std::function<void()>& Copy, int64_t FirstPage,
                              int64_t LastPage) {
  TgtPDBaseDoc* base = Source.BaseDoc();
  // An outer noting (a display under way) frees what it noted itself.
  if (!base || base->ReadJournal()) return Copy();
  std::vector<int32_t> read;
  base->SetReadJournal(&read);
  try {
    Copy();
  } catch (...) {
    base->SetReadJournal(nullptr);
    ForgetRead(Source, read, FirstPage, LastPage);
    throw;
  }
  base->SetReadJournal(nullptr);
  ForgetRead(Source, read, FirstPage, LastPage);
}

void TgtPDPage::ForgetRead(TgtPDDocument& Doc, const std::vector<int32_t>& Read, int64_t FirstPage,
                           int64_t LastPage) {
  TgtPDBaseDoc* base = Doc.BaseDoc();
  if (Read.empty() || !base || Doc.FontShelf()) return;
  const int64_t count = Doc.PageCount();
  if (LastPage < 0 || LastPage > count) LastPage = count;
  std::vector<ReadPage> pages;
  for (int64_t i = 1; i <= count; ++i) {
    TgtPDPage* page = Doc.GetPage(i);
    if (!page || page->Held() || page->FCurrentCS || page->DoNotFreeContents) return;
    const bool inRange = i >= FirstPage && i <= LastPage;
    const bool annotsViewed = page->FAnnotList || page->FFormFields;
    // Pages outside the range only guard what their annotation views reach:
    // what was read reaches the copied pages alone.
    if (!inRange && !annotsViewed) continue;
    if (inRange) page->FreeDrawingViews();
    // A page that let go of its dictionary keeps nothing to protect: reading
    // it again here would only hold it.
    if (page->FBaseObject && page->FBaseObject->IsDict())
      pages.push_back({static_cast<TgtPDDictionary*>(page->FBaseObject), annotsViewed, inRange});
  }
  UnloadRead(*base, pages, Read);
}

void TgtPDPage::Release() {
  if (FHolds > 0 && --FHolds == 0) AfterDisplay({});
}

TgtPDRect* TgtPDPage::DisplayFrame(TgtPDRect& Fallback) {
  // Framed as GetPageSize sizes it (the crop box within the media box, a
  // letter page without either), so the picture made for the page fits.
  TgtPDRect* frame = WithArea(Cropbox());
  if (!frame) frame = WithArea(Mediabox());
  if (!frame) {
    Fallback.SetValues(0, 0, kDefaultWidth, kDefaultHeight);
    return &Fallback;
  }
  // A crop box reaching beyond the media box is cut to it (and clipped).
  const TgtPageArea a = ShownArea();
  if (a.Left != std::min(frame->Left(), frame->Right()) || a.Bottom != std::min(frame->Top(), frame->Bottom()) ||
      a.Width != std::abs(frame->Right() - frame->Left()) || a.Height != std::abs(frame->Bottom() - frame->Top())) {
    Fallback.SetValues(a.Left, a.Bottom, a.Left + a.Width, a.Bottom + a.Height);
    return &Fallback;
  }
  return frame;
}

void TgtPDPage::FreeResources() {
  FAnnotList.reset();
  FAdditionalAction.reset();
  if (DoNotFreeContents) (void)FContents.release();
  FContents.reset();
  FMediaBox.reset();
  FCropBox.reset();
  FResource.reset();
  FBleedBox.reset();
  FTrimBox.reset();
}

void TgtPDPage::FreeDrawingViews() {
  if (DoNotFreeContents) (void)FContents.release();
  FContents.reset();
  FResource.reset();
}

TgtPDRect TgtPDPage::FrameBox(bool UseMediaBox) {
  TgtPDRect* b = WithArea(UseMediaBox ? Mediabox() : Cropbox());
  if (!b) b = WithArea(Mediabox());
  TgtPDRect out;
  if (b)
    out.SetValues(b->Left(), b->Top(), b->Right(), b->Bottom());
  else
    out.SetValues(0, 0, kDefaultWidth, kDefaultHeight);
  return out;
}

void TgtPDPage::MakeBox(double hDPI, double vDPI, int32_t ARotate, bool UseMediaBox, bool UpsideDown,
                        double SliceX, double SliceY, double SliceW, double SliceH, TgtPDRect& Box, bool& Crop) {
  const TgtPDRect b = FrameBox(UseMediaBox);
  if (SliceW < 0 || SliceH < 0) {
    if (!UseMediaBox) Crop = true;
    Box.SetValues(b.Left(), b.Top(), b.Right(), b.Bottom());
    return;
  }
  const double kx = 72 / hDPI, ky = 72 / vDPI;
  const double x0 = SliceX * kx, x1 = (SliceX + SliceW) * kx;
  const double y0 = SliceY * ky, y1 = (SliceY + SliceH) * ky;
  switch (ARotate) {
    case 90:
      if (UpsideDown)
        Box.SetValues(b.Left() + y0, b.Top() + x0, b.Left() + y1, b.Top() + x1);
      else
        Box.SetValues(b.Right() - y1, b.Top() + x0, b.Right() - y0, b.Top() + x1);
      break;
    case 180:
      if (UpsideDown)
        Box.SetValues(b.Right() - x1, b.Top() + y0, b.Right() - x0, b.Top() + y1);
      else
        Box.SetValues(b.Right() - x1, b.Bottom() - y1, b.Right() - x0, b.Bottom() - y0);
      break;
    case 270:
      if (UpsideDown)
        Box.SetValues(b.Right() - y1, b.Bottom() - x1, b.Right() - y0, b.Bottom() - x0);
      else
        Box.SetValues(b.Left() + y0, b.Bottom() - x1, b.Left() + y1, b.Bottom() - x0);
      break;
    default:
      if (UpsideDown)
        Box.SetValues(b.Left() + x0, b.Bottom() - y1, b.Left() + x1, b.Bottom() - y0);
      else
        Box.SetValues(b.Left() + x0, b.Top() + y0, b.Left() + x1, b.Top() + y1);
      break;
  }
}

void TgtPDPage::Update() {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  UpdateFormFieldChanges();
  page->SetIsChanged(true);
  page->SetIsWritten(false);
  if (FResource) FResource->Update();
  const TgtPDBaseObject* root = FParentElement ? FParentElement->BaseObject() : nullptr;
  if (root && !root->IsDirect())
    page->SetKeyValue("Parent", std::make_unique<TgtPDIndirectRef>(root->GetObjNumber(), root->GetGenNumber()));
}

}  // namespace pdf
