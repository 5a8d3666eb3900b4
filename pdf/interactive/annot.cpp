#include "pdf/interactive/annot.h"

#include <array>
#include <string_view>

#include "pdf/content/export_device.h"
#include "pdf/content/state.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot_entries.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/form_field.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/appearance_stream.h"
#include "pdf/pages/page.h"
#include "pdf/pages/xobject.h"

namespace pdf {

using namespace interactive;

namespace {

constexpr std::array<const char*, 25> kTypeNames = {
    "Text",      "Link",     "FreeText",   "Line",  "Square",         "Circle", "Polygon",
    "PolyLine",  "Highlight", "Underline", "Squiggly", "StrikeOut",   "Stamp",  "Caret",
    "Ink",       "Popup",    "FileAttachment", "Sound", "Movie",      "Widget", "Screen",
    "PrinterMark", "TrapNet", "Watermark", "3D"};

constexpr std::array<const char*, 5> kBorderNames = {"S", "D", "B", "I", "U"};

// Index of the exact name in the table, or -1.
template <size_t N>
int IndexOf(const std::array<const char*, N>& table, const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == table[i]) return static_cast<int>(i);
  return -1;
}

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* AsArray(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

// The object number a /P entry names (as stored), -1 when it names none.
int32_t TargetNumber(const TgtPDBaseObject* p) {
  if (!p) return -1;
  if (p->IsIndirectRef() || p->IsDict()) return p->GetObjNumber();
  return -1;
}

template <class T>
TgtPDAnnotRef Make(TgtPDDocument* d, TgtPDElement* p, TgtPDBaseObject* o) {
  return TgtPDAnnotRef(std::unique_ptr<TgtPDAnnot>(std::make_unique<T>(d, p, o)));
}

}  // namespace

const char* AnnotTypeName(TgtPDAnnotType AType) { return kTypeNames[AType]; }

TgtPDAnnotRef::TgtPDAnnotRef(std::unique_ptr<TgtPDAnnot> Owned) : owned_(std::move(Owned)), ptr_(owned_.get()) {}

// ---- construction -------------------------------------------------------

TgtPDAnnot::TgtPDAnnot() : FBorderWidth(1.0), FRect(std::make_unique<TgtPDRect>()) {}

TgtPDAnnot::TgtPDAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FOpacity = 100.0;
}

TgtPDAnnot::TgtPDAnnot(RefsOnly, TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                       TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDAnnot::~TgtPDAnnot() = default;

void TgtPDAnnot::SetParentDoc(TgtPDDocument* AParentDoc) { FParentDoc = AParentDoc; }

TgtPDDocument* TgtPDAnnot::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDAnnot::Dict() const { return AsDict(FBaseObject); }

TgtPDBaseObject* TgtPDAnnot::Entry(std::string_view Key) const {
  TgtPDDictionary* d = Dict();
  return d ? d->LookUp(Key) : nullptr;
}

TgtPDAnnotRef TgtPDAnnot::MakeAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                    TgtPDBaseObject* ABaseObject) {
  if (!ABaseObject) return {};
  std::string subtype = "Widget";
  if (TgtPDDictionary* d = AsDict(ABaseObject)) {
    if (TgtPDBaseObject* s = d->LookUp("Subtype")) {
      if (!s->IsName()) return {};
      subtype = static_cast<TgtPDName*>(s)->GetValue();
    }
  }
  auto* doc = AParentDoc;
  auto* par = AParentElement;
  auto* obj = ABaseObject;
  switch (IndexOf(kTypeNames, subtype)) {
    case annotText: return Make<TgtPDTextAnnot>(doc, par, obj);
    case annotLink: return Make<TgtPDLinkAnnot>(doc, par, obj);
    case annotFreeText: return Make<TgtPDFreeTextAnnot>(doc, par, obj);
    case annotLine: return Make<TgtPDLineAnnot>(doc, par, obj);
    case annotSquare: return Make<TgtPDSquareAnnot>(doc, par, obj);
    case annotCircle: return Make<TgtPDCircleAnnot>(doc, par, obj);
    case annotPolygon: return Make<TgtPDPolygonAnnot>(doc, par, obj);
    case annotPolyLine: return Make<TgtPDPolyLineAnnot>(doc, par, obj);
    case annotHighlight: return Make<TgtPDHighlightAnnot>(doc, par, obj);
    case annotUnderline: return Make<TgtPDUnderlineAnnot>(doc, par, obj);
    case annotSquiggly: return Make<TgtPDSquigglyAnnot>(doc, par, obj);
    case annotStrikeOut: return Make<TgtPDStrikeOutAnnot>(doc, par, obj);
    case annotStamp: return Make<TgtPDRubberStampAnnot>(doc, par, obj);
    case annotCaret: return Make<TgtPDCaretAnnot>(doc, par, obj);
    case annotInk: return Make<TgtPDInkAnnot>(doc, par, obj);
    case annotPopup: return Make<TgtPDPopUpAnnot>(doc, par, obj);
    case annotFileAttachment: return Make<TgtPDFileAttachmentAnnot>(doc, par, obj);
    case annotSound: return Make<TgtPDSoundAnnot>(doc, par, obj);
    case annotMovie: return Make<TgtPDMovieAnnot>(doc, par, obj);
    case annotScreen: return Make<TgtPDScreenAnnot>(doc, par, obj);
    case annotWidget: {
      TgtPDFormField* field = doc ? doc->GetFormFieldByRef(obj) : nullptr;
      if (!field) return {};
      field->SetParentElement(par);
      return TgtPDAnnotRef(static_cast<TgtPDAnnot*>(field));
    }
    default: return {};
  }
}

// ---- type and texts -----------------------------------------------------

TgtPDAnnotType TgtPDAnnot::AnnotType() {
  TgtPDBaseObject* s = Entry("Subtype");
  if (s && s->IsName()) {
    const int i = IndexOf(kTypeNames, static_cast<TgtPDName*>(s)->GetValue());
    if (i >= 0) FAnnotType = static_cast<TgtPDAnnotType>(i);
  }
  return FAnnotType;
}

std::u16string TgtPDAnnot::ReadText(std::string_view Key, std::u16string& Kept) {
  if (Kept.empty()) {
    TgtPDBaseObject* o = Entry(Key);
    if (o && o->IsString()) Kept = AnnotText(*static_cast<TgtPDString*>(o));
  }
  return Kept;
}

void TgtPDAnnot::WriteText(std::string_view Key, std::u16string& Kept, const std::u16string& Value,
                           bool HexWhenAdded) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* o = d->LookUp(Key);
    if (o && o->IsString()) {
      SetStringText(*static_cast<TgtPDString*>(o), Value);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue(Key, HexWhenAdded ? NewHexText(Value) : NewLiteral(Value));
    }
  }
  Kept = Value;
}

std::u16string TgtPDAnnot::Contents() { return ReadText("Contents", FContents); }
void TgtPDAnnot::SetContents(const std::u16string& Value) { WriteText("Contents", FContents, Value, true); }
std::u16string TgtPDAnnot::Name() { return ReadText("NM", FName); }
void TgtPDAnnot::SetName(const std::u16string& Value) { WriteText("NM", FName, Value, true); }

std::u16string TgtPDAnnot::Title() {
  if (FTitle.empty()) {
    TgtPDBaseObject* t = Entry("T");
    if (t && !t->IsString()) throw ExBadAnnotation();
  }
  return ReadText("T", FTitle);
}

void TgtPDAnnot::SetTitle(const std::u16string& Value) { WriteText("T", FTitle, Value, false); }

TgtPDDate* TgtPDAnnot::Date() {
  if (!FDate) {
    TgtPDBaseObject* m = Entry("M");
    if (m && m->IsString()) FDate = std::make_unique<TgtPDDate>(static_cast<TgtPDString*>(m)->GetString());
  }
  return FDate.get();
}

// ---- rectangle ----------------------------------------------------------

TgtPDArray* TgtPDAnnot::FindRectArray() {
  TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  if (TgtPDBaseObject* r = d->LookUp("Rect")) return AsArray(r);
  TgtPDArray* kids = AsArray(d->LookUp("Kids"));
  if (!kids) return nullptr;
  auto* page = dynamic_cast<TgtPDPage*>(Page());
  const int32_t pageNo = page && page->BaseObject() ? page->BaseObject()->GetObjNumber() : -1;
  for (int32_t i = kids->GetLength() - 1; i >= 0; --i) {
    TgtPDDictionary* kid = AsDict(kids->Get(i));
    if (!kid) continue;
    TgtPDArray* rect = AsArray(kid->LookUp("Rect"));
    if (!rect) continue;
    TgtPDBaseObject* p = kid->LookupRefObj("P");
    // Without a known page a kid's /P cannot be compared: the last kid with
    // a rectangle is taken.
    if (!p || !page || TargetNumber(p) == pageNo) return rect;
  }
  return nullptr;
}

TgtPDRect* TgtPDAnnot::Rect() {
  if (!Dict()) return FRect.get();
  if (FRect && FRect->Left() != -1 && FRect->Top() != -1 && FRect->Right() != -1 && FRect->Bottom() != -1)
    return FRect.get();
  TgtPDArray* array = FindRectArray();
  if (!array) return FRect.get();
  FRect.reset();
  FPDFRect = std::make_unique<TgtPDRect>(array);
  const double h = PageHeight();
  FRect = std::make_unique<TgtPDRect>(FPDFRect->Left(), h - FPDFRect->Top(), FPDFRect->Right(),
                                      h - FPDFRect->Bottom());
  return FRect.get();
}

void TgtPDAnnot::SetRect(const TgtPDRect& V) {
  if (FPDFRect) {
    if (Page()) {
      const double h = PageHeight();
      FPDFRect->SetValues(V.Left(), h - V.Top(), V.Right(), h - V.Bottom());
    } else {
      FPDFRect->SetValues(V.Left(), V.Top(), V.Right(), V.Bottom());
    }
    if (TgtPDDictionary* d = Dict()) d->SetIsChanged(true);
  } else {
    FPDFRect = std::make_unique<TgtPDRect>(V.Left(), V.Top(), V.Right(), V.Bottom());
  }
  // A read after the write answers the top-down values written.
  FRect = std::make_unique<TgtPDRect>(V.Left(), V.Top(), V.Right(), V.Bottom());
}

double TgtPDAnnot::PageHeight() {
  auto* page = dynamic_cast<TgtPDPage*>(Page());
  return page ? page->GetPageHeight() : 0.0;
}

TgtPDElement* TgtPDAnnot::Page() {
  if (FPage) return FPage;
  if (TgtPDDictionary* d = Dict()) {
    if (TgtPDBaseObject* p = d->LookupRefObj("P")) {
      if (Doc()) FPage = Doc()->GetPageByIndRef(p);
      return FPage;
    }
  }
  if (dynamic_cast<TgtPDPage*>(FParentElement)) FPage = FParentElement;
  return FPage;
}

// ---- colour, flags, border, rotation ------------------------------------

TgtPDColorValue TgtPDAnnot::Color() {
  if (TgtPDArray* c = AsArray(Entry("C"))) {
    // A shorter array gives the components it has; the others keep.
    for (int32_t i = 0; i < 3 && i < c->GetLength(); ++i) {
      TgtPDBaseObject* e = c->Get(i);
      if (e && e->IsNumber()) FColor.Value[i] = NumberOf(e);
    }
    FColor.ColorSpace = DeviceRGB;
  }
  return FColor;
}

void TgtPDAnnot::SetColor(const TgtPDColorValue& Value) {
  if (TgtPDDictionary* d = Dict()) WriteColor(*d, Doc() ? Doc()->BaseDoc() : nullptr, "C", Value);
  FColor = Value;
}

TgtPDAnnotFlags TgtPDAnnot::Flags() {
  TgtPDBaseObject* f = Entry("F");
  if (f && f->IsInteger()) FFlags.Bits = static_cast<uint16_t>(static_cast<TgtPDInteger*>(f)->GetValue() & 0x3FF);
  return FFlags;
}

void TgtPDAnnot::SetFlags(TgtPDAnnotFlags Value) {
  Value.Bits &= 0x3FF;
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* f = d->LookUp("F");
    if (f && f->IsInteger()) {
      static_cast<TgtPDInteger*>(f)->SetValue(Value.Bits);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("F", std::make_unique<TgtPDInteger>(Value.Bits));
    }
  }
  FFlags = Value;
}

TgtPDDictionary* TgtPDAnnot::SubDict(std::string_view Key) {
  TgtPDDictionary* d = Dict();
  if (!d) return nullptr;
  if (TgtPDDictionary* sub = AsDict(d->LookUp(Key))) return sub;
  auto fresh = std::make_unique<TgtPDDictionary>(Doc() ? Doc()->BaseDoc() : nullptr);
  TgtPDDictionary* raw = fresh.get();
  d->SetKeyValue(Key, std::move(fresh));
  return raw;
}

TgtAnnotBorderStyle TgtPDAnnot::BorderStyle() {
  if (TgtPDDictionary* bs = AsDict(Entry("BS"))) {
    TgtPDBaseObject* s = bs->LookUp("S");
    if (s && s->IsName()) {
      const int i = IndexOf(kBorderNames, static_cast<TgtPDName*>(s)->GetValue());
      if (i >= 0) FBorderStyle = static_cast<TgtAnnotBorderStyle>(i);
    }
  }
  return FBorderStyle;
}

void TgtPDAnnot::SetBorderStyle(TgtAnnotBorderStyle Value) {
  if (TgtPDDictionary* bs = SubDict("BS")) {
    TgtPDBaseObject* s = bs->LookUp("S");
    if (s && s->IsName()) {
      static_cast<TgtPDName*>(s)->SetName(kBorderNames[Value]);
      bs->SetIsChanged(true);
    } else {
      bs->SetKeyValue("S", std::make_unique<TgtPDName>(kBorderNames[Value]));
    }
  }
  FBorderStyle = Value;
}

double TgtPDAnnot::BorderWidth() {
  if (TgtPDDictionary* bs = AsDict(Entry("BS"))) {
    TgtPDBaseObject* w = bs->LookUp("W");
    if (w && w->IsNumber()) FBorderWidth = NumberOf(w);
  }
  return FBorderWidth;
}

void TgtPDAnnot::SetBorderWidth(double Value) {
  if (TgtPDDictionary* bs = SubDict("BS")) {
    TgtPDBaseObject* w = bs->LookUp("W");
    if (w && w->IsReal()) {
      static_cast<TgtPDReal*>(w)->SetValue(Value);
      bs->SetIsChanged(true);
    } else {
      bs->SetKeyValue("W", std::make_unique<TgtPDReal>(Value));
    }
  }
  FBorderWidth = Value;
}

int32_t TgtPDAnnot::Rotate() {
  TgtPDBaseObject* r = Entry("Rotate");
  if (r && r->IsInteger()) FRotate = static_cast<int32_t>(static_cast<TgtPDInteger*>(r)->GetValue());
  return FRotate;
}

void TgtPDAnnot::SetRotate(int32_t Value) {
  if (TgtPDDictionary* d = Dict()) {
    TgtPDBaseObject* r = d->LookUp("Rotate");
    if (r && r->IsInteger()) {
      static_cast<TgtPDInteger*>(r)->SetValue(Value);
      d->SetIsChanged(true);
    } else {
      d->SetKeyValue("Rotate", std::make_unique<TgtPDInteger>(Value));
    }
  }
  FRotate = Value;
}

// ---- actions, optional content, appearance ------------------------------

std::vector<std::unique_ptr<TgtPDAction>>& TgtPDAnnot::Actions() {
  if (!FActionsMade) {
    FActionsMade = true;
    if (TgtPDBaseObject* a = Entry("A"))
      if (auto action = TgtPDAction::MakeAction(Doc(), this, a)) FActions.push_back(std::move(action));
  }
  return FActions;
}

void TgtPDAnnot::SetActions(std::vector<std::unique_ptr<TgtPDAction>> Value) {
  FActions = std::move(Value);
  FActionsMade = true;
}

TgtPDAction* TgtPDAnnot::AdditionalAction() {
  if (!FAdditionalAction)
    if (TgtPDBaseObject* aa = Entry("AA")) FAdditionalAction = TgtPDAction::MakeAction(Doc(), this, aa);
  return FAdditionalAction.get();
}

TgtPDDictionary* TgtPDAnnot::OCMDL() {
  TgtPDBaseObject* oc = Entry("OC");
  if (!oc) return FOCMD;
  // Optional content is a group (/OCG) or a membership dictionary (/OCMD).
  if (!oc->IsDict() || !(oc->IsDict("OCG") || oc->IsDict("OCMD"))) throw ExBadAnnotation();
  FOCMD = static_cast<TgtPDDictionary*>(oc);
  return FOCMD;
}

TgtPDAppearanceStream* TgtPDAnnot::NormalAP() {
  if (!FNormalAP && Dict()) FNormalAP = std::make_unique<TgtPDAppearanceStream>(Doc(), FBaseObject, "");
  return FNormalAP.get();
}

void TgtPDAnnot::Display(TgtPDExportDevice* OutDev, double hDPI, double vDPI) {
  TgtPDAppearanceStream* ap = NormalAP();
  TgtPDXObject* x = ap ? ap->FormXObject() : nullptr;
  if (!OutDev || !x || !x->IsForm()) return;
  auto* form = static_cast<TgtPDForm*>(x);
  TgtPDRect* bbox = form->BBox();
  std::array<double, 4> box = {0, 0, 0, 0};
  if (bbox) box = {bbox->Left(), bbox->Top(), bbox->Right(), bbox->Bottom()};
  if (TgtPDMatrix* m = form->Matrix()) {
    box[0] += m->Dx();
    box[1] += m->Dy();
    box[2] += m->Dx();
    box[3] += m->Dy();
  }
  TgtPDState state(hDPI, vDPI, 0, &box);
  OutDev->StartPage(1, state);
  OutDev->DrawFormXObject(state, form);
  OutDev->EndPage();
}

void TgtPDAnnot::Update() {
  TgtPDElement::Update();
  TgtPDDictionary* d = Dict();
  const TgtPDBaseObject* parent = FParentElement ? FParentElement->BaseObject() : nullptr;
  // A reference to a direct object would name no object of the file.
  if (!d || !parent || parent->IsDirect()) return;
  d->Remove("Parent");
  d->Add("Parent", std::make_unique<TgtPDIndirectRef>(parent->GetObjNumber(), parent->GetGenNumber()));
}

bool TgtPDAnnot::IsValid() {
  TgtPDDictionary* d = Dict();
  return d && d->IsDict("Annot") && AsArray(d->LookUp("Rect"));
}

}  // namespace pdf
