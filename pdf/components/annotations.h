#pragma once
// Annotation wrappers: the caller's view of a core annotation, with
// strings, colours and lengths in the component's terms. Geometry set on a
// new wrapper stays in the caller's numbers until insertion sets the unit
// and turns it into points; reads convert back at the screen's resolution.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/components/outline.h"
#include "pdf/components/types.h"
#include "pdf/interactive/annot.h"
#include "pdf/interactive/annot_kinds.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum TgtBorderStyle : uint8_t { bsSolid, bsDashed, bsBeveled, bsInset, bsUnderline };
enum TgtAnnotationFlag : uint8_t {
  annotInvisible,
  annotHidden,
  annotPrint,
  annotNoZoom,
  annotNoRotate,
  annotNoView,
  annotReadOnly,
};
enum TgtFreeTextAllignment : uint8_t { ftaLeftJustified, ftaCentered, ftaRightJustified };
enum TgtPDFLinkHighlightType : uint8_t { laInvert, laOutline, laPush, laNoHighLight };

class TgtPDFAnnotation {
 public:
  // No core annotation: a plain wrapper is never inserted.
  TgtPDFAnnotation() = default;
  // Over an annotation of a page, which the wrapper never frees.
  explicit TgtPDFAnnotation(TgtPDAnnot* AObject) { Create(AObject); }
  virtual ~TgtPDFAnnotation() = default;
  TgtPDFAnnotation(const TgtPDFAnnotation&) = delete;
  TgtPDFAnnotation& operator=(const TgtPDFAnnotation&) = delete;

  // Stores the unit and turns the geometry, read in it, into points.
  virtual void SetMeasurementUnit(TgtMeasurementUnit Value);
  TgtMeasurementUnit MeasurementUnit() const { return FUnit; }
  int32_t PageNumber() const { return FPageNumber; }
  TgtPDAnnot* PDAnnot() const { return FAnnot; }
  bool OwnsAnnot() const { return FOwned != nullptr; }

  TgtPDAnnotType AnnotType() const;
  std::u16string Contents() const;
  void SetContents(const std::u16string& Value);
  std::u16string AnnotTitle() const;
  void SetAnnotTitle(const std::u16string& Value);
  std::u16string Name() const;
  void SetName(const std::u16string& Value);
  graphics::Color BackgroundColor() const;
  void SetBackgroundColor(graphics::Color Value);
  TgtBorderStyle BorderStyle() const;
  void SetBorderStyle(TgtBorderStyle Value);
  double BorderWidth() const;
  void SetBorderWidth(double Value);
  double RectLeft() const { return Edge(0); }
  void SetRectLeft(double Value) { SetEdge(0, Value); }
  double RectTop() const { return Edge(1); }
  void SetRectTop(double Value) { SetEdge(1, Value); }
  double RectRight() const { return Edge(2); }
  void SetRectRight(double Value) { SetEdge(2, Value); }
  double RectBottom() const { return Edge(3); }
  void SetRectBottom(double Value) { SetEdge(3, Value); }
  void SetBounds(double Left, double Top, double Right, double Bottom);
  double Opacity() const;
  void SetOpacity(double Value);
  int32_t Rotate() const;
  void SetRotate(int32_t Value);

 protected:
  virtual void Create(TgtPDAnnot* AObject) { FAnnot = AObject; }
  // A plain constructor's own annotation.
  void Own(std::unique_ptr<TgtPDAnnot> AAnnot) {
    FOwned = std::move(AAnnot);
    FAnnot = FOwned.get();
  }
  // Points to the unit once a unit was set, else the value unchanged.
  double Out(double Points) const;
  double Edge(int Index) const;
  void SetEdge(int Index, double Value);

  TgtMeasurementUnit FUnit = muPixels;
  int32_t FPageNumber = 0;
  TgtPDAnnot* FAnnot = nullptr;
  bool FUnitSet = false;

 private:
  std::unique_ptr<TgtPDAnnot> FOwned;
};

// The core's kind of each wrapper made by its plain constructor.
template <class Core>
class TgtPDFAnnotationOf : public TgtPDFAnnotation {
 public:
  TgtPDFAnnotationOf() { Own(std::make_unique<Core>()); }
  explicit TgtPDFAnnotationOf(TgtPDAnnot* AObject) : TgtPDFAnnotation(AObject) {}

 protected:
  Core* Kind() const { return dynamic_cast<Core*>(FAnnot); }
};

class TgtPDFTextAnnotation : public TgtPDFAnnotationOf<TgtPDTextAnnot> {
 public:
  using TgtPDFAnnotationOf::TgtPDFAnnotationOf;
  bool Open() const { return Kind() && Kind()->Open(); }
  void SetOpen(bool Value) {
    if (Kind()) Kind()->SetOpen(Value);
  }
  // The first flag set in the order of TgtAnnotationFlag; annotInvisible
  // when none is.
  TgtAnnotationFlag AnnotationFlag() const;
  // Adds the flag to those set.
  void SetAnnotationFlag(TgtAnnotationFlag Value);
  int32_t BorderHorizontalCornerRadius = 0;
  int32_t BorderVerticalCornerRadius = 0;
};

template <class Core>
class TgtPDFShapeAnnotation : public TgtPDFAnnotationOf<Core> {
 public:
  using TgtPDFAnnotationOf<Core>::TgtPDFAnnotationOf;
  double Intensity() const { return this->Kind() ? this->Kind()->Intensity() : 0; }
  void SetIntensity(double Value) {
    if (this->Kind()) this->Kind()->SetIntensity(Value);
  }
  bool IsCloudy() const { return this->Kind() && this->Kind()->IsCloudy(); }
  void SetIsCloudy(bool Value) {
    if (this->Kind()) this->Kind()->SetIsCloudy(Value);
  }

 protected:
  graphics::Color Interior() const;
  void SetInterior(graphics::Color Value);
};

class TgtPDFSquareAnnotation : public TgtPDFShapeAnnotation<TgtPDSquareAnnot> {
 public:
  using TgtPDFShapeAnnotation::TgtPDFShapeAnnotation;
  // 65535 without a core annotation.
  graphics::Color InteriorColor() const { return Kind() ? Interior() : 65535; }
  void SetInteriorColor(graphics::Color Value) { SetInterior(Value); }
};

class TgtPDFCircleAnnotation : public TgtPDFShapeAnnotation<TgtPDCircleAnnot> {
 public:
  using TgtPDFShapeAnnotation::TgtPDFShapeAnnotation;
  graphics::Color CircleInteriorColor() const { return Interior(); }
  void SetCircleInteriorColor(graphics::Color Value) { SetInterior(Value); }
};

class TgtPDFLineAnnotation : public TgtPDFAnnotationOf<TgtPDLineAnnot> {
 public:
  using TgtPDFAnnotationOf::TgtPDFAnnotationOf;
  void SetMeasurementUnit(TgtMeasurementUnit Value) override;
  double X1() const { return Out(Kind() ? Kind()->X1() : 0); }
  void SetX1(double Value) { Kind()->SetX1(Value); }
  double Y1() const { return Out(Kind() ? Kind()->Y1() : 0); }
  void SetY1(double Value) { Kind()->SetY1(Value); }
  double X2() const { return Out(Kind() ? Kind()->X2() : 0); }
  void SetX2(double Value) { Kind()->SetX2(Value); }
  double Y2() const { return Out(Kind() ? Kind()->Y2() : 0); }
  void SetY2(double Value) { Kind()->SetY2(Value); }
  void gtLine(double AX1, double AY1, double AX2, double AY2) {
    SetX1(AX1);
    SetY1(AY1);
    SetX2(AX2);
    SetY2(AY2);
  }
  TgtLineStyle LineBeginingStyle() const { return Kind()->LineBeginningStyle(); }
  void SetLineBeginingStyle(TgtLineStyle Value) { Kind()->SetLineBeginningStyle(Value); }
  TgtLineStyle LineEndingStyle() const { return Kind()->LineEndingStyle(); }
  void SetLineEndingStyle(TgtLineStyle Value) { Kind()->SetLineEndingStyle(Value); }
  graphics::Color LineInteriorColor() const;
  void SetLineInteriorColor(graphics::Color Value);
};

class TgtPDFLinkAnnotation : public TgtPDFAnnotationOf<TgtPDLinkAnnot> {
 public:
  using TgtPDFAnnotationOf::TgtPDFAnnotationOf;
  // The link's action as a wrapper kept here: a go-to action as a plain
  // action, any other as a URI action; without one an action with none.
  TgtPDFAction* Action();
  // The link takes the action's core action; the wrapper stays the caller's.
  void SetAction(TgtPDFAction* Value);
  // The page of the link's destination, dtXYZ 0 0 100; nullptr without one.
  TgtPDFDestination* Destination();
  TgtPDFLinkHighlightType LinkHighlightType() const;
  // laNoHighLight writes /H /N.
  void SetLinkHighlightType(TgtPDFLinkHighlightType Value);
  // The wrapper InsertAnnotation reads.
  TgtPDFAction* GivenAction() const { return FGiven; }

 private:
  std::unique_ptr<TgtPDFAction> FAction;
  TgtPDFAction* FGiven = nullptr;
  std::unique_ptr<TgtPDFDestination> FDestination;
};

class TgtPDFFreeTextAnnotation : public TgtPDFAnnotationOf<TgtPDFreeTextAnnot> {
 public:
  using TgtPDFAnnotationOf::TgtPDFAnnotationOf;
  graphics::Color BorderColor() const { return BackgroundColor(); }
  void SetBorderColor(graphics::Color Value) { SetBackgroundColor(Value); }
  TgtFreeTextAllignment FreeTextAllignment() const;
  void SetFreeTextAllignment(TgtFreeTextAllignment Value);
  // The core font's name, size, style and colour (the core keeps its font
  // in memory: a free text read from a file gives the core's defaults). A
  // write copies those four into the core font, which the insertion
  // writes as the text style.
  graphics::Font FreeTextFont() const;
  void SetFreeTextFont(const graphics::Font& Value);
};

class TgtPDFFileAttachment : public TgtPDFAnnotationOf<TgtPDFileAttachmentAnnot> {
 public:
  using TgtPDFAnnotationOf::TgtPDFAnnotationOf;
  std::u16string FileName() const { return Kind()->FileName(); }
  void SetFileName(const std::u16string& Value) { Kind()->SetFileName(Value); }
  std::u16string AttachmentName() const { return Kind()->AttachmentName(); }
  void SetAttachmentName(const std::u16string& Value) { Kind()->SetAttachmentName(Value); }
  TgtFileAttachmentIcon FileAttachmentIcon() const { return Kind()->AttachmentIcon(); }
  void SetFileAttachmentIcon(TgtFileAttachmentIcon Value) { Kind()->SetAttachmentIcon(Value); }
  graphics::Color IconColor() const;
  void SetIconColor(graphics::Color Value);
  void SaveToStream(rtl::Stream& Stream) { Kind()->SaveToStream(&Stream); }
};

using TgtAnnotationList = std::vector<std::unique_ptr<TgtPDFAnnotation>>;

}  // namespace pdf
