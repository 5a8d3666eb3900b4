#pragma once
// The vector items the Word layout draws with: lines and rectangles on a
// stroke-and-fill base, the clip markers around short exact-spaced lines,
// the rectangle regions text flows around, and the text-wrap descriptions
// of floating drawings. Coordinates are integer pixels of the layout.
//
// Drawing lends the canvas fresh copies of the item's pen and brush and
// takes them back afterwards: the canvas never keeps an item's own records,
// and holds no pen or brush once the item has drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "docs/framework/classes.h"

namespace framework {

class TgtVGraphics : public TgtDocItem {
 public:
  // A black pen with the outline on, a white brush with the fill off.
  TgtVGraphics();
  ~TgtVGraphics() override;

  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, copies of the pen and brush, and the fill and stroke
  // switches. A destination of another kind gets the item part.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // Never null.
  TgtPen* Pen() const { return Fpen.get(); }
  TgtBrush* Brush() const { return FBrush.get(); }
  // Each frees the record it replaces and turns the outline, or the fill,
  // on. A null record is ignored.
  void SetPen(std::unique_ptr<TgtPen> value);
  void SetBrush(std::unique_ptr<TgtBrush> value);
  bool IsFill() const { return FIsFill; }
  void SetIsFill(bool value) { FIsFill = value; }
  bool IsStroke() const { return FIsStroke; }
  void SetIsStroke(bool value) { FIsStroke = value; }
  // True for as long as the object lives.
  bool Exists() const { return true; }

 protected:
  // Lends the canvas copies of the pen and brush for the length of the
  // drawing; they are taken back (and the canvas left without either)
  // also when drawing raises.
  class CanvasLoan {
   public:
    CanvasLoan(TgtBaseCanvas& ACanvas, const TgtPen& APen, const TgtBrush& ABrush);
    ~CanvasLoan();
    CanvasLoan(const CanvasLoan&) = delete;
    CanvasLoan& operator=(const CanvasLoan&) = delete;
    TgtPen& Pen() { return FPen; }

   private:
    TgtBaseCanvas& FCanvas;
    TgtPen FPen;
    TgtBrush FBrush;
  };

 private:
  std::unique_ptr<TgtPen> Fpen;
  std::unique_ptr<TgtBrush> FBrush;
  bool FIsFill = false;
  bool FIsStroke = true;
};

// A straight line drawn as thick as the item's Width.
class TgtLine : public TgtVGraphics {
 public:
  TgtLine() = default;
  TgtLine(int32_t AStartX, int32_t AStartY, int32_t AEndX, int32_t AEndY);
  // The points' coordinates rounded to the nearest integer, halves to even.
  TgtLine(const TgtPoint& AStartP, const TgtPoint& AEndP);

  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // As the base, plus the four coordinates.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;
  // Both end points, then the item's own position. Reached through the
  // line's own type: the item's shift does not move the end points.
  void ShiftByOffset(int32_t AxOffset, int32_t AyOffset);

  int32_t StartX() const { return FStartX; }
  void SetStartX(int32_t value) { FStartX = value; }
  int32_t startY() const { return FstartY; }
  void SetstartY(int32_t value) { FstartY = value; }
  int32_t EndX() const { return FEndX; }
  void SetEndX(int32_t value) { FEndX = value; }
  int32_t endY() const { return FendY; }
  void SetendY(int32_t value) { FendY = value; }

 private:
  int32_t FStartX = 0;
  int32_t FstartY = 0;
  int32_t FEndX = 0;
  int32_t FendY = 0;
};

// A rectangle: the item's own position and size, filled and not framed
// until a pen is set.
class TgtGraphicRect : public TgtVGraphics {
 public:
  TgtGraphicRect();
  // Left, top, right, bottom.
  explicit TgtGraphicRect(const gdi::Rect& ARectangle);
  TgtGraphicRect(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight);

  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
};

// Marks where a clip belongs; drawing it clips nothing.
class TgtClipRect : public TgtGraphicRect {
 public:
  TgtClipRect() = default;
  TgtClipRect(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight, TgtCombineMode ACombineMode);

  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // As the rectangle, plus the combine mode.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  TgtCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TgtCombineMode value) { FCombineMode = value; }

 private:
  TgtCombineMode FCombineMode = cmComplement;
};

// Marks where a clip ends; it has no state and draws nothing.
class TgtResetClip : public TgtDocItem {
 public:
  void Draw(TgtBaseCanvas& ACanvas) override;
  // A new marker: one object must never sit in two owning lists.
  std::unique_ptr<TgtDocItem> Clone() const override;
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;
};

// A region made of rectangles; only AddRectangle(rectangle) adds to it.
class TgtPath : public TgtVGraphics {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
  // As the base, plus the fill mode and copies of the rectangles, which
  // replace the destination's.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The path's own items.
  const std::vector<std::unique_ptr<TgtDocItem>>& PathItems() const { return FPathItems; }
  TgtFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TgtFillMode value) { FFillMode = value; }

  // Appends a filled, unframed rectangle (left, top, right, bottom).
  void AddRectangle(const gdi::Rect& ARect);
  // The other shapes are accepted and add nothing: text flows around
  // rectangles only.
  void AddRectangle(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight);
  void AddRectangles(const std::vector<gdi::Rect>& ARects);
  void AddLine(const TgtPoint& AStart, const TgtPoint& AEnd);
  void AddLine(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);
  void AddLines(const std::vector<TgtPoint>& APoints);
  void AddPoint(const TgtPoint& APoint);
  void AddPath(const TgtPath& APath);
  void AddEllipse(const gdi::Rect& ARect);
  void AddEllipse(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight);
  void AddPolygon(const std::vector<TgtPoint>& APoints);
  void AddPolygon(const std::vector<gdi::Point>& APoints);
  void AddArc(const gdi::Rect& ARect, double AStartAngle, double ASweepAngle);
  void AddArc(int32_t AX, int32_t AY, int32_t AWidth, int32_t AHeight, double AStartAngle, double ASweepAngle);
  void AddCircle(const TgtPoint& ACenter, double ARadius);
  void AddCircle(int32_t AX, int32_t AY, int32_t ARadius);

 private:
  std::vector<std::unique_ptr<TgtDocItem>> FPathItems;
  TgtFillMode FFillMode = fmAlternate;
};

// How text flows around a floating drawing. Copies keep their class.
class TgtGraphicsWrap {
 public:
  virtual ~TgtGraphicsWrap() = default;
  TgtWrapText WrapText = wtBothSides;
  bool BehindDoc = false;
  int32_t DistL = 0;
  int32_t DistR = 0;
  int32_t DistT = 0;
  int32_t DistB = 0;

  virtual std::unique_ptr<TgtGraphicsWrap> Clone() const;
  // The side, the behind-text flag and the four distances.
  static void Assign(const TgtGraphicsWrap& ASource, TgtGraphicsWrap& ADest);
};

// Wraps with an extra extent for effects (left, top, right, bottom).
class TgtWrapSquare : public TgtGraphicsWrap {
 public:
  gdi::Rect EffectExtentRectangle{0, 0, 0, 0};
  std::unique_ptr<TgtGraphicsWrap> Clone() const override;
  static void Assign(const TgtWrapSquare& ASource, TgtWrapSquare& ADest);
};

class TgtWrapTopAndBottom : public TgtGraphicsWrap {
 public:
  gdi::Rect EffectExtentRectangle{0, 0, 0, 0};
  std::unique_ptr<TgtGraphicsWrap> Clone() const override;
  static void Assign(const TgtWrapTopAndBottom& ASource, TgtWrapTopAndBottom& ADest);
};

// Wraps along a polygon. A copy starts without points.
class TgtWrapTight : public TgtGraphicsWrap {
 public:
  std::vector<TgtPoint> Points;
  std::unique_ptr<TgtGraphicsWrap> Clone() const override;
};

class TgtWrapThrough : public TgtGraphicsWrap {
 public:
  std::vector<TgtPoint> Points;
  std::unique_ptr<TgtGraphicsWrap> Clone() const override;
};

}  // namespace framework
