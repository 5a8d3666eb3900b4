// Lines, squares, circles, polygons, polylines and links, with the entry
// families they share: interior colour, border effect, line endings and
// vertices.
#include <array>
#include <memory>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot_entries.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/file_spec.h"
#include "platform/rtl/unicode.h"

namespace pdf {

using namespace interactive;

namespace {

constexpr std::array<const char*, 10> kLineStyleNames = {"Square", "Circle",     "Diamond",     "OpenArrow",
                                                         "ClosedArrow", "None", "Butt",        "ROpenArrow",
                                                         "RClosedArrow", "Slash"};
constexpr std::array<const char*, 4> kHighlightNames = {"I", "O", "P", "N"};

TgtPDColorValue White() {
  TgtPDColorValue c;
  c.Value[0] = c.Value[1] = c.Value[2] = 1.0;
  return c;
}

}  // namespace

const char* LineStyleName(TgtLineStyle Value) { return kLineStyleNames[Value]; }
const char* LinkHighlightName(TgtLinkHighlightType Value) { return kHighlightNames[Value]; }

// ---- line endings ----------------------------------------------------------

TgtPDLineEndings::TgtPDLineEndings(TgtPDAnnot& AOwner, TgtLineStyle AInitial)
    : FOwner(AOwner), FLineBeginningStyle(AInitial), FLineEndingStyle(AInitial) {}

TgtLineStyle TgtPDLineEndings::Read(int32_t Index, TgtLineStyle& Kept) {
  if (Kept == laNone) return Kept;
  if (TgtPDArray* le = ArrayOf(AnnotEntry(FOwner, "LE"))) {
    const TgtPDBaseObject* n = le->Get(Index);
    if (n && n->IsName()) {
      for (size_t i = 0; i < kLineStyleNames.size(); ++i)
        if (n->IsName(kLineStyleNames[i])) Kept = static_cast<TgtLineStyle>(i);
    }
  }
  return Kept;
}

void TgtPDLineEndings::Write(int32_t Index, TgtLineStyle& Kept, TgtLineStyle Value) {
  if (TgtPDDictionary* d = AnnotDict(FOwner)) {
    if (TgtPDArray* le = ArrayOf(d->LookUp("LE"))) {
      PutName(*le, Index, kLineStyleNames[Value]);
      d->SetIsChanged(true);
    } else {
      auto a = std::make_unique<TgtPDArray>(AnnotBaseDoc(FOwner));
      a->Add(std::make_unique<TgtPDName>(Index == 0 ? kLineStyleNames[Value] : "None"));
      a->Add(std::make_unique<TgtPDName>(Index == 1 ? kLineStyleNames[Value] : "None"));
      d->SetKeyValue("LE", std::move(a));
    }
  }
  Kept = Value;
}

// ---- vertices --------------------------------------------------------------

std::u16string TgtPDVertices::GetVertices() {
  if (TgtPDArray* v = ArrayOf(AnnotEntry(FOwner, "Vertices"))) {
    // Filled again at each call, so that reading twice does not repeat the
    // values.
    if (!FVertices) FVertices = std::make_unique<std::vector<std::u16string>>();
    FVertices->clear();
    for (int32_t i = 0; i < v->GetLength(); ++i) {
      const TgtPDBaseObject* e = v->Get(i);
      if (e && e->IsInteger())
        FVertices->push_back(rtl::FromUtf8(gtMethods::IntToStrSafe(static_cast<const TgtPDInteger*>(e)->GetValue())));
      else if (e && e->IsReal())
        FVertices->push_back(rtl::FromUtf8(gtMethods::FloatToPDFStr(NumberOf(e))));
    }
  }
  std::u16string text;
  if (!FVertices) return text;
  for (size_t i = 0; i < FVertices->size(); ++i) text += (i ? u"," : u"") + (*FVertices)[i];
  return text;
}

void TgtPDVertices::SetVertices(const std::u16string& Value) {
  std::vector<std::u16string> values = SplitValues(Value);
  TgtPDArray* v = ArrayOf(AnnotEntry(FOwner, "Vertices"));
  std::vector<double> numbers;
  // Every value converted before anything changes.
  if (v)
    for (const std::u16string& s : values) numbers.push_back(static_cast<double>(gtMethods::PDFStrToFloat(rtl::ToUtf8(s))));
  FVertices = std::make_unique<std::vector<std::u16string>>(std::move(values));
  if (!v) return;
  const double h = AnnotPageHeight(FOwner);
  for (size_t i = 0; i < numbers.size(); ++i)
    PutReal(*v, static_cast<int32_t>(i), i % 2 ? h - numbers[i] : numbers[i], Replace::Integer);
  AnnotDict(FOwner)->SetIsChanged(true);
}

// ---- line --------------------------------------------------------------------

TgtPDLineAnnot::TgtPDLineAnnot() : TgtPDLineEndings(*this, laNone), FInteriorColor(White()) {
  FAnnotType = annotLine;
  FBorderStyle = absSolid;
}

TgtPDLineAnnot::TgtPDLineAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject),
      TgtPDLineEndings(*this, laSquare),
      FLeaderLines(-1.0) {
  FAnnotType = annotLine;
}

double TgtPDLineAnnot::Coord(int32_t Index, double& Kept) {
  if (TgtPDArray* l = ArrayOf(Entry("L"))) {
    const TgtPDBaseObject* e = l->Get(Index);
    if (e && e->IsNumber()) Kept = Index % 2 ? PageHeight() - NumberOf(e) : NumberOf(e);
  }
  return Kept;
}

void TgtPDLineAnnot::SetCoord(int32_t Index, double& Kept, double Value) {
  if (TgtPDArray* l = ArrayOf(Entry("L"))) {
    PutReal(*l, Index, Index % 2 ? PageHeight() - Value : Value, Replace::Integer);
    Dict()->SetIsChanged(true);
  }
  Kept = Value;
}

TgtPDColorValue TgtPDLineAnnot::InteriorColor() {
  ReadColor(Entry("IC"), FInteriorColor, false);
  return FInteriorColor;
}

void TgtPDLineAnnot::SetInteriorColor(const TgtPDColorValue& Value) {
  if (TgtPDDictionary* d = Dict()) WriteColor(*d, AnnotBaseDoc(*this), "IC", Value);
  FInteriorColor = Value;
}

double TgtPDLineAnnot::LeaderLines() {
  if (FLeaderLines == -1.0) {
    TgtPDBaseObject* ll = Entry("LL");
    if (ll && ll->IsReal()) FLeaderLines = NumberOf(ll);
  }
  return FLeaderLines;
}

// ---- squares, circles, polygons --------------------------------------------

TgtPDShapeAnnot::TgtPDShapeAnnot(TgtPDAnnotType AType) : FShapeKind(AType), FInteriorColor(White()) {
  FAnnotType = AType;
}

TgtPDShapeAnnot::TgtPDShapeAnnot(TgtPDAnnotType AType, TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                 TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject), FShapeKind(AType), FIntensity(-1.0) {
  FAnnotType = AType;
}

TgtPDColorValue TgtPDShapeAnnot::InteriorColor() {
  ReadColor(Entry("IC"), FInteriorColor, FShapeKind == annotPolygon);
  return FInteriorColor;
}

void TgtPDShapeAnnot::SetInteriorColor(const TgtPDColorValue& Value) {
  if (TgtPDDictionary* d = Dict()) WriteColor(*d, AnnotBaseDoc(*this), "IC", Value);
  FInteriorColor = Value;
}

double TgtPDShapeAnnot::Intensity() {
  if (FIntensity == -1.0) {
    if (TgtPDDictionary* be = DictOf(Entry("BE"))) {
      TgtPDBaseObject* i = be->LookUp("I");
      if (i && i->IsNumber()) FIntensity = NumberOf(i);
    }
  }
  return FIntensity;
}

void TgtPDShapeAnnot::SetIntensity(double Value) {
  if (TgtPDDictionary* d = Dict()) {
    if (TgtPDDictionary* be = DictOf(d->LookUp("BE"))) {
      TgtPDBaseObject* i = be->LookUp("I");
      if (i && i->IsReal()) {
        static_cast<TgtPDReal*>(i)->SetValue(Value);
        i->SetIsChanged(true);
        be->SetIsChanged(true);
      } else {
        be->SetKeyValue("I", std::make_unique<TgtPDReal>(Value));
      }
    } else {
      auto fresh = std::make_unique<TgtPDDictionary>(AnnotBaseDoc(*this));
      fresh->Add("I", std::make_unique<TgtPDReal>(Value));
      if (FShapeKind == annotSquare) fresh->Add("CA", std::make_unique<TgtPDReal>(0.0L));
      d->SetKeyValue("BE", std::move(fresh));
    }
    d->SetIsChanged(true);
  }
  FIntensity = Value;
}

bool TgtPDShapeAnnot::IsCloudy() {
  if (TgtPDDictionary* be = DictOf(Entry("BE"))) {
    TgtPDBaseObject* s = be->LookUp("S");
    if (s && s->IsName("C")) FIsCloudy = true;
  }
  return FIsCloudy;
}

void TgtPDShapeAnnot::SetIsCloudy(bool Value) {
  if (TgtPDDictionary* d = Dict()) {
    const char* name = Value ? "C" : "S";
    if (TgtPDDictionary* be = DictOf(d->LookUp("BE"))) {
      WriteName(*be, "S", name);
    } else {
      auto fresh = std::make_unique<TgtPDDictionary>(AnnotBaseDoc(*this));
      fresh->Add("S", std::make_unique<TgtPDName>(name));
      d->SetKeyValue("BE", std::move(fresh));
    }
    d->SetIsChanged(true);
  }
  FIsCloudy = Value;
}

TgtPDPolygonAnnot::TgtPDPolygonAnnot()
    : TgtPDShapeAnnot(annotPolygon), TgtPDLineEndings(*this, laSquare), TgtPDVertices(static_cast<TgtPDAnnot&>(*this)) {}

TgtPDPolygonAnnot::TgtPDPolygonAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                     TgtPDBaseObject* ABaseObject)
    : TgtPDShapeAnnot(annotPolygon, AParentDoc, AParentElement, ABaseObject),
      TgtPDLineEndings(*this, laSquare),
      TgtPDVertices(static_cast<TgtPDAnnot&>(*this)) {}

TgtPDPolyLineAnnot::TgtPDPolyLineAnnot()
    : TgtPDLineEndings(*this, laSquare), TgtPDVertices(static_cast<TgtPDAnnot&>(*this)), FInteriorColor(White()) {
  FAnnotType = annotPolyLine;
}

TgtPDPolyLineAnnot::TgtPDPolyLineAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                       TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject),
      TgtPDLineEndings(*this, laSquare),
      TgtPDVertices(static_cast<TgtPDAnnot&>(*this)) {
  FAnnotType = annotPolyLine;
}

// ---- link --------------------------------------------------------------------

TgtPDLinkAnnot::TgtPDLinkAnnot() { FAnnotType = annotLink; }

TgtPDLinkAnnot::TgtPDLinkAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
    : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
  FAnnotType = annotLink;
}

TgtPDLinkAnnot::~TgtPDLinkAnnot() = default;

TgtPDAction* TgtPDLinkAnnot::Action() {
  if (!FActionRead) {
    FActionRead = true;
    if (TgtPDDictionary* a = DictOf(Entry("A"))) {
      TgtPDElement* owner = FParentElement ? FParentElement->ParentElement() : nullptr;
      FMadeAction = TgtPDAction::MakeAction(Doc(), owner, a);
      FAction = FMadeAction.get();
    }
  }
  return FAction;
}

void TgtPDLinkAnnot::SetAction(TgtPDAction* Value) {
  FActionRead = true;
  FAction = Value;
}

TgtPDDestination* TgtPDLinkAnnot::Destination() {
  if (!FDestinationRead) {
    FDestinationRead = true;
    TgtPDArray* dest = ArrayOf(Entry("Dest"));
    if (!dest)
      if (TgtPDDictionary* a = DictOf(Entry("A"))) dest = ArrayOf(a->LookUp("D"));
    if (dest) FDestination = std::make_unique<TgtPDDestination>(Doc(), this, dest);
  }
  return FDestination.get();
}

TgtLinkHighlightType TgtPDLinkAnnot::HighLightType() {
  TgtPDBaseObject* h = Entry("H");
  if (h && h->IsName()) {
    for (size_t i = 0; i < kHighlightNames.size(); ++i)
      if (h->IsName(kHighlightNames[i])) FHighLightType = static_cast<TgtLinkHighlightType>(i);
  }
  return FHighLightType;
}

void TgtPDLinkAnnot::SetHighLightType(TgtLinkHighlightType Value) {
  FHighLightType = Value;
  if (TgtPDDictionary* d = Dict()) WriteName(*d, "H", kHighlightNames[Value]);
}

}  // namespace pdf
