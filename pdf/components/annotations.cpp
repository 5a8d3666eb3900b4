// The annotation wrappers and the component's annotation list, insertion
// and removal.
#include "pdf/components/annotations.h"

#include <cmath>

#include "pdf/components/ex_document.h"
#include "pdf/core/bookmark.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/action.h"
#include "pdf/interactive/destination.h"
#include "pdf/pages/interactive/page_annots.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

graphics::Color FromCore(const TgtPDColorValue& C) {
  auto byte = [&](int i) { return static_cast<graphics::Color>(std::lround(C.Value[i] * 255) & 0xFF); };
  return byte(0) | byte(1) << 8 | byte(2) << 16;
}

TgtPDColorValue ToCore(graphics::Color Value) {
  TgtPDColorValue c;
  c.ColorSpace = DeviceRGB;
  for (int i = 0; i < 3; ++i) c.Value[i] = ((Value >> (8 * i)) & 0xFF) / 255.0;
  return c;
}

}  // namespace

// ---- the base wrapper -------------------------------------------------------------

double TgtPDFAnnotation::Out(double Points) const {
  return FUnitSet ? TgtCustomPDFDocument::FromPoints(FUnit, Points) : Points;
}

double TgtPDFAnnotation::Edge(int Index) const {
  const TgtPDRect* r = FAnnot ? FAnnot->Rect() : nullptr;
  if (!r) return 0;
  const double v[4] = {r->Left(), r->Top(), r->Right(), r->Bottom()};
  return Out(v[Index]);
}

void TgtPDFAnnotation::SetEdge(int Index, double Value) {
  if (!FAnnot) return;
  const TgtPDRect* r = FAnnot->Rect();
  double v[4] = {0, 0, 0, 0};
  if (r) v[0] = r->Left(), v[1] = r->Top(), v[2] = r->Right(), v[3] = r->Bottom();
  v[Index] = Value;
  FAnnot->SetRect(TgtPDRect(v[0], v[1], v[2], v[3]));
}

void TgtPDFAnnotation::SetBounds(double Left, double Top, double Right, double Bottom) {
  if (FAnnot && FAnnot->Rect()) FAnnot->SetRect(TgtPDRect(Left, Top, Right, Bottom));
}

void TgtPDFAnnotation::SetMeasurementUnit(TgtMeasurementUnit Value) {
  FUnit = Value;
  if (FAnnot) {
    // Read in the new unit (the caller's numbers before the first unit),
    // written back as points.
    const double edges[4] = {Edge(0), Edge(1), Edge(2), Edge(3)};
    const double width = Out(FAnnot->BorderWidth());
    if (FAnnot->Rect())
      FAnnot->SetRect(TgtPDRect(TgtCustomPDFDocument::ToPoints(Value, edges[0]),
                                TgtCustomPDFDocument::ToPoints(Value, edges[1]),
                                TgtCustomPDFDocument::ToPoints(Value, edges[2]),
                                TgtCustomPDFDocument::ToPoints(Value, edges[3])));
    FAnnot->SetBorderWidth(TgtCustomPDFDocument::ToPoints(Value, width));
  }
  FUnitSet = true;
}

TgtPDAnnotType TgtPDFAnnotation::AnnotType() const { return FAnnot ? FAnnot->AnnotType() : annotText; }
std::u16string TgtPDFAnnotation::Contents() const { return FAnnot ? FAnnot->Contents() : u""; }
void TgtPDFAnnotation::SetContents(const std::u16string& Value) {
  if (FAnnot) FAnnot->SetContents(Value);
}
std::u16string TgtPDFAnnotation::AnnotTitle() const { return FAnnot ? FAnnot->Title() : u""; }
void TgtPDFAnnotation::SetAnnotTitle(const std::u16string& Value) {
  if (FAnnot) FAnnot->SetTitle(Value);
}
std::u16string TgtPDFAnnotation::Name() const { return FAnnot ? FAnnot->Name() : u""; }
void TgtPDFAnnotation::SetName(const std::u16string& Value) {
  if (FAnnot) FAnnot->SetName(Value);
}
graphics::Color TgtPDFAnnotation::BackgroundColor() const { return FAnnot ? FromCore(FAnnot->Color()) : 0; }
void TgtPDFAnnotation::SetBackgroundColor(graphics::Color Value) {
  if (FAnnot) FAnnot->SetColor(ToCore(Value));
}
TgtBorderStyle TgtPDFAnnotation::BorderStyle() const {
  return FAnnot ? static_cast<TgtBorderStyle>(FAnnot->BorderStyle()) : bsSolid;
}
void TgtPDFAnnotation::SetBorderStyle(TgtBorderStyle Value) {
  if (FAnnot) FAnnot->SetBorderStyle(static_cast<TgtAnnotBorderStyle>(Value));
}
double TgtPDFAnnotation::BorderWidth() const { return FAnnot ? Out(FAnnot->BorderWidth()) : 0; }
void TgtPDFAnnotation::SetBorderWidth(double Value) {
  if (FAnnot) FAnnot->SetBorderWidth(Value);
}
double TgtPDFAnnotation::Opacity() const { return FAnnot ? FAnnot->Opacity() : 0; }
void TgtPDFAnnotation::SetOpacity(double Value) {
  if (FAnnot) FAnnot->SetOpacity(Value);
}
int32_t TgtPDFAnnotation::Rotate() const { return FAnnot ? FAnnot->Rotate() : 0; }
void TgtPDFAnnotation::SetRotate(int32_t Value) {
  if (FAnnot) FAnnot->SetRotate(Value);
}

// ---- kinds ------------------------------------------------------------------------

TgtAnnotationFlag TgtPDFTextAnnotation::AnnotationFlag() const {
  if (!FAnnot) return annotInvisible;
  const TgtPDAnnotFlags flags = FAnnot->Flags();
  for (uint8_t f = afInvisible; f <= afReadOnly; ++f)
    if (flags.Contains(static_cast<TgtPDAnnotFlag>(f))) return static_cast<TgtAnnotationFlag>(f);
  return annotInvisible;
}

void TgtPDFTextAnnotation::SetAnnotationFlag(TgtAnnotationFlag Value) {
  if (!FAnnot) return;
  TgtPDAnnotFlags flags = FAnnot->Flags();
  flags.Include(static_cast<TgtPDAnnotFlag>(Value));
  FAnnot->SetFlags(flags);
}

template <class Core>
graphics::Color TgtPDFShapeAnnotation<Core>::Interior() const {
  return this->Kind() ? FromCore(this->Kind()->InteriorColor()) : 0;
}

template <class Core>
void TgtPDFShapeAnnotation<Core>::SetInterior(graphics::Color Value) {
  Core* core = this->Kind();
  if (!core) return;
  core->SetInteriorColor(ToCore(Value));
  core->SetTransparantInterior(Value == graphics::clNone);
}

template class TgtPDFShapeAnnotation<TgtPDSquareAnnot>;
template class TgtPDFShapeAnnotation<TgtPDCircleAnnot>;

void TgtPDFLineAnnotation::SetMeasurementUnit(TgtMeasurementUnit Value) {
  TgtPDLineAnnot* line = Kind();
  double ends[4] = {};
  if (line) ends[0] = X1(), ends[1] = Y1(), ends[2] = X2(), ends[3] = Y2();
  TgtPDFAnnotation::SetMeasurementUnit(Value);
  if (!line) return;
  line->SetX1(TgtCustomPDFDocument::ToPoints(Value, ends[0]));
  line->SetY1(TgtCustomPDFDocument::ToPoints(Value, ends[1]));
  line->SetX2(TgtCustomPDFDocument::ToPoints(Value, ends[2]));
  line->SetY2(TgtCustomPDFDocument::ToPoints(Value, ends[3]));
}

graphics::Color TgtPDFLineAnnotation::LineInteriorColor() const {
  return Kind() ? FromCore(Kind()->InteriorColor()) : 0;
}

void TgtPDFLineAnnotation::SetLineInteriorColor(graphics::Color Value) {
  if (!Kind()) return;
  Kind()->SetInteriorColor(ToCore(Value));
  Kind()->SetTransparantInterior(Value == graphics::clNone);
}

TgtPDFAction* TgtPDFLinkAnnotation::Action() {
  TgtPDLinkAnnot* link = Kind();
  TgtPDAction* core = link ? link->Action() : nullptr;
  if (!core) {
    if (!FAction) FAction = std::make_unique<THackgtPDFAction>(nullptr);
    return FAction.get();
  }
  // Refreshed at every read: the link may have been given another action.
  if (core->ActionType() == actionGoTo)
    FAction = std::make_unique<THackgtPDFAction>(core);
  else
    FAction = std::make_unique<TgtPDFURIAction>(core);
  return FAction.get();
}

void TgtPDFLinkAnnotation::SetAction(TgtPDFAction* Value) {
  FGiven = Value;
  if (Kind()) Kind()->SetAction(Value ? Value->PDAction() : nullptr);
}

TgtPDFDestination* TgtPDFLinkAnnotation::Destination() {
  if (FDestination) return FDestination.get();
  TgtPDDestination* dest = Kind() ? Kind()->Destination() : nullptr;
  TgtPDPage* page = dest ? dest->Page() : nullptr;
  if (!page) return nullptr;
  FDestination = std::make_unique<TgtPDFDestination>(page->PageNum(), dtXYZ, 0, 0, 100);
  return FDestination.get();
}

TgtPDFLinkHighlightType TgtPDFLinkAnnotation::LinkHighlightType() const {
  switch (Kind() ? Kind()->HighLightType() : lhInvert) {
    case lhOutline: return laOutline;
    case lhPush: return laPush;
    default: return laInvert;
  }
}

void TgtPDFLinkAnnotation::SetLinkHighlightType(TgtPDFLinkHighlightType Value) {
  static constexpr TgtLinkHighlightType kCore[] = {lhInvert, lhOutline, lhPush, lhNone};
  if (Kind()) Kind()->SetHighLightType(kCore[Value]);
}

TgtFreeTextAllignment TgtPDFFreeTextAnnotation::FreeTextAllignment() const {
  return Kind() ? static_cast<TgtFreeTextAllignment>(Kind()->TextAllign()) : ftaLeftJustified;
}

void TgtPDFFreeTextAnnotation::SetFreeTextAllignment(TgtFreeTextAllignment Value) {
  if (Kind()) Kind()->SetTextAllign(static_cast<TgtFreeTextAllign>(Value));
}

graphics::Font TgtPDFFreeTextAnnotation::FreeTextFont() const {
  return Kind() ? Kind()->Font()->ToGraphicsFont() : graphics::Font();
}

void TgtPDFFreeTextAnnotation::SetFreeTextFont(const graphics::Font& Value) {
  TgtFont* font = Kind() ? Kind()->Font() : nullptr;
  if (!font) return;
  font->SetName(rtl::WideToAnsi(Value.Name()));
  font->SetSize(Value.Size());
  font->SetStyle(Value.Style());
  font->SetColor(Value.GetColor());
}

graphics::Color TgtPDFFileAttachment::IconColor() const { return FromCore(Kind()->IconColor()); }
void TgtPDFFileAttachment::SetIconColor(graphics::Color Value) { Kind()->SetIconColor(ToCore(Value)); }

// ---- the component ------------------------------------------------------------------

namespace {

std::unique_ptr<TgtPDFAnnotation> WrapperOf(TgtPDAnnot* A) {
  switch (A->AnnotType()) {
    case annotText: return std::make_unique<TgtPDFTextAnnotation>(A);
    case annotLink: return std::make_unique<TgtPDFLinkAnnotation>(A);
    case annotFreeText: return std::make_unique<TgtPDFFreeTextAnnotation>(A);
    case annotLine: return std::make_unique<TgtPDFLineAnnotation>(A);
    case annotSquare: return std::make_unique<TgtPDFSquareAnnotation>(A);
    case annotCircle: return std::make_unique<TgtPDFCircleAnnotation>(A);
    case annotFileAttachment: return std::make_unique<TgtPDFFileAttachment>(A);
    default: return std::make_unique<TgtPDFAnnotation>(A);
  }
}

}  // namespace

TgtPDPage* TgtExPDFDocument::AnnotPage(int32_t PageNumber) {
  if (!FPDDoc || !IsLoaded() || PageNumber < 1 || PageNumber > PageCount()) return nullptr;
  return FPDDoc->GetPage(PageNumber);
}

std::unique_ptr<TgtAnnotationList> TgtExPDFDocument::GetAnnotations(int32_t PageNum) {
  TgtPDPage* page = AnnotPage(PageNum);
  if (!page) return nullptr;
  auto list = std::make_unique<TgtAnnotationList>();
  if (TgtPDPageAnnots* annots = page->GetAnnots())
    for (int32_t i = 0; i < annots->Count(); ++i) {
      TgtPDAnnot* annot = annots->Get(i);
      if (annot && annot->AnnotType() != annotWidget) list->push_back(WrapperOf(annot));
    }
  FLastAnnotationList = list.get();
  return list;
}

void TgtExPDFDocument::InsertAnnotation(TgtPDFAnnotation& Annot, int32_t PageNumber) {
  TgtPDPage* page = AnnotPage(PageNumber);
  if (!page || !Annot.PDAnnot()) return;
  // A link's go-to destination comes in the component's unit; the converted
  // action is kept here until the document is closed, as the link reads it
  // when written.
  std::unique_ptr<TgtPDAction> converted;
  if (auto* link = dynamic_cast<TgtPDFLinkAnnotation*>(&Annot); link && link->GivenAction()) {
    converted = ConvertActionUnits(*this, *link->GivenAction());
    if (converted) static_cast<TgtPDLinkAnnot*>(link->PDAnnot())->SetAction(converted.get());
  }
  Annot.SetMeasurementUnit(MeasurementUnit());
  // A plain wrapper is never a kind the page writes.
  if (typeid(Annot) == typeid(TgtPDFAnnotation)) return;
  page->InsertAnnotation(*Annot.PDAnnot());
  if (converted) {
    // The written link no longer needs the converted action.
    static_cast<TgtPDLinkAnnot*>(Annot.PDAnnot())->SetAction(
        static_cast<TgtPDFLinkAnnotation&>(Annot).GivenAction()->PDAction());
  }
}

void TgtExPDFDocument::InsertFileAttachment(TgtPDFFileAttachment& AFile, int32_t PageNumber) {
  InsertAnnotation(AFile, PageNumber);
}

void TgtExPDFDocument::RemoveAnnotation(int32_t PageIndex, int32_t AnnotIndex) {
  TgtPDPage* page = AnnotPage(PageIndex);
  TgtPDPageAnnots* annots = page ? page->GetAnnots() : nullptr;
  if (annots && AnnotIndex >= 0 && AnnotIndex < annots->Count()) page->RemoveAnnot(AnnotIndex);
}

void TgtExPDFDocument::RemoveAnnotation(int32_t PageIndex, const TgtPDFAnnotation& AnnotObject) {
  TgtPDPage* page = AnnotPage(PageIndex);
  if (page && AnnotObject.PDAnnot()) page->RemoveAnnot(*AnnotObject.PDAnnot());
}

}  // namespace pdf
