#pragma once
// The items the engine records instead of drawing: one object per drawing
// call, in engine pixels, with its own copies of the pen, brush, font and
// settings in force at the call. Items sit in the lists of a page or band
// until the engine renders and frees them; the list holders never own them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docengine/types.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/rtl/classes.h"

namespace docengine {

class TWideStrings;
class TgtFrame;
class TgtImageSettings;
class TgtTextEffects;
class TgtLineArtSettings;
class TgtTextFormatting;
class TgtTableSettings;
class TgtPageSettings;
class TgtCustomDocumentEngine;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TgtVAlignment { vaTop, vaCenter, vaBottom };
enum TgtShapeType {
  stLine, stRectangle, stRoundRect, stEllipse, stPolygon, stPolyLine, stArc, stChord, stPie, stPolyBezier
};
enum TgtPenJoinStyle { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum TgtPenCapStyle { pcsNone, pcsRound, pcsSquare, pcsFlat };
enum TgtPathOperation {
  poBeginPath, poEndPath, poCloseFigure, poAbortPath, poFillPath, poStrokeAndFillPath, poStrokePath,
  poSelectClipPath
};

using TgtPoints = std::vector<TgtPoint>;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TgtPoint MakeGtPoint(double x, double y) { return TgtPoint{x, y}; }

class TgtDocumentItem : public rtl::Object {
 public:
  long double FFontSizeInFloat = 0;
};

// An item list of a page or band, in drawing order. Not owning.
using TgtItemList = std::vector<TgtDocumentItem*>;

class TgtTextItem : public TgtDocumentItem {
 public:
  TgtTextItem();
  ~TgtTextItem() override;

  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }
  TWideStrings& Lines() const { return *FLines; }
  int32_t RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(int32_t v) { FRotationAngle = v; }
  const graphics::Font& Font() const { return FFont; }
  void SetFont(const graphics::Font& v) { FFont = v; }
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& v) { FBrush = v; }
  TgtTextEffects& TextEffects() const { return *FTextEffects; }
  // Copies render mode, rise and opacity.
  void SetTextEffects(const TgtTextEffects& v);
  bool IsClipRect() const { return FIsClipRect; }
  // Turning the clip off also forgets the rectangle.
  void SetIsClipRect(bool v);
  const TgtRect& ClipRect() const { return FClipRect; }
  void SetClipRect(const TgtRect& v) { FClipRect = v; }
  TgtHAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TgtHAlignment v) { FAlignment = v; }
  bool IsFromMetafile() const { return FIsFromMetafile; }
  void SetIsFromMetafile(bool v) { FIsFromMetafile = v; }
  bool IsWideString() const { return FIsWideString; }
  void SetIsWideString(bool v) { FIsWideString = v; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode v) { FBiDiMode = v; }
  double WidthOfTheText() const { return FWidthOfTheText; }
  void SetWidthOfTheText(double v) { FWidthOfTheText = v; }
  const TPoint& CenterAndRightAlignTextPos() const { return FCenterAndRightAlignTextPos; }
  void SetCenterAndRightAlignTextPos(const TPoint& v) { FCenterAndRightAlignTextPos = v; }
  int32_t MaxDigitWidth() const { return FMaxDigitWidth; }
  void SetMaxDigitWidth(int32_t v) { FMaxDigitWidth = v; }

  double FX = 0;
  double FY = 0;
  std::unique_ptr<TWideStrings> FLines;
  int32_t FRotationAngle = 0;
  graphics::Font FFont;
  graphics::Brush FBrush;
  std::unique_ptr<TgtTextEffects> FTextEffects;
  bool FIsClipRect = false;
  TgtRect FClipRect;
  TgtHAlignment FAlignment = haLeft;
  bool FIsFromMetafile = false;
  bool FIsWideString = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
  double FWidthOfTheText = -1;
  TPoint FCenterAndRightAlignTextPos;
  int32_t FMaxDigitWidth = 0;
  std::vector<double> FCharSpaceArray;
};

class TgtTextBoxItem : public TgtTextItem {
 public:
  TgtTextBoxItem();
  ~TgtTextBoxItem() override;

  double BoxWidth() const { return FBoxWidth; }
  void SetBoxWidth(double v) { FBoxWidth = v; }
  double Boxheight() const { return FBoxHeight; }
  void SetBoxheight(double v) { FBoxHeight = v; }
  TgtFrame& Frame() const { return *FFrame; }
  void SetFrame(const TgtFrame& v);
  TgtHAlignment HAlign() const { return FHAlign; }
  void SetHAlign(TgtHAlignment v) { FHAlign = v; }
  TgtVAlignment VAlign() const { return FVAlign; }
  void SetVAlign(TgtVAlignment v) { FVAlign = v; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }

  double FBoxWidth = 0;
  double FBoxHeight = 0;
  std::unique_ptr<TgtFrame> FFrame;
  TgtHAlignment FHAlign = haLeft;
  TgtVAlignment FVAlign = vaTop;
  graphics::Pen FPen;
};

class TgtImageItem : public TgtDocumentItem {
 public:
  TgtImageItem();
  // The placement from two corners in any order.
  TgtImageItem(double left, double top, double right, double bottom);
  ~TgtImageItem() override;

  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }
  double Width() const { return FWidth; }
  void SetWidth(double v) { FWidth = v; }
  double Height() const { return FHeight; }
  void SetHeight(double v) { FHeight = v; }
  int32_t IndexNo() const { return FIndexNo; }
  void SetIndexNo(int32_t v) { FIndexNo = v; }
  TgtFrame& Frame() const { return *FFrame; }
  void SetFrame(const TgtFrame& v);
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& v) { FBrush = v; }
  TgtImageSettings& Settings() const { return *FSettings; }
  void SetSettings(const TgtImageSettings& v);
  const TgtRect& DisplayRect() const { return FDisplayRect; }
  void SetDisplayRect(const TgtRect& v) { FDisplayRect = v; }

  double FX = 0;
  double FY = 0;
  double FWidth = 0;
  double FHeight = 0;
  int32_t FIndexNo = 0;
  std::unique_ptr<TgtFrame> FFrame;
  graphics::Pen FPen;
  graphics::Brush FBrush;
  std::unique_ptr<TgtImageSettings> FSettings;
  TgtRect FDisplayRect;
  bool FIsFromMetafile = false;
  // Set where the rectangle and a whole-degree inclination cannot say where
  // the picture goes (a turn by a fraction of a degree, a shear): the
  // picture's top-left corner and its top and left edges as vectors, in the
  // units of FX and FY. Engines that know it draw by it.
  struct TgtPlacement {
    double x = 0, y = 0;    // top-left corner
    double ux = 0, uy = 0;  // along the top edge, to the top-right corner
    double vx = 0, vy = 0;  // along the left edge, to the bottom-left corner
  };
  std::optional<TgtPlacement> FPlacement;
};

}  // namespace docengine

namespace rtl {
class MemoryStream;
}

namespace docengine {

// An encoded JPEG passed through without decoding.
class TgtImageStream : public TgtImageItem {
 public:
  TgtImageStream();
  TgtImageStream(double left, double top, double right, double bottom);
  ~TgtImageStream() override;

  rtl::MemoryStream& Stream() const { return *FStream; }
  int32_t ImageWidth() const { return FImageWidth; }
  void SetImageWidth(int32_t v) { FImageWidth = v; }
  int32_t ImageHeight() const { return FImageHeight; }
  void SetImageHeight(int32_t v) { FImageHeight = v; }

  std::unique_ptr<rtl::MemoryStream> FStream;
  int32_t FImageWidth = 0;
  int32_t FImageHeight = 0;
};

class TgtShapeItem : public TgtDocumentItem {
 public:
  TgtShapeItem(bool isFill, TgtShapeType shapeType);
  ~TgtShapeItem() override;

  void SetPoints(const TgtPoints& points);
  const TgtPoints& GetPoints() const { return FPoints; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }
  // Null for an unfilled shape, and setting does nothing there.
  const graphics::Brush* Brush() const { return FBrush.get(); }
  void SetBrush(const graphics::Brush& v);
  TgtShapeType ShapeType() const { return FShapeType; }
  TgtLineArtSettings& LineArtSettings() const { return *FLineArtSettings; }
  // Copies the opacity.
  void SetLineArtSettings(const TgtLineArtSettings& v);

  std::unique_ptr<graphics::Brush> FBrush;
  graphics::Pen FPen;
  TgtShapeType FShapeType;
  TgtPoints FPoints;
  int32_t FNoPoints = 0;
  TgtPenJoinStyle FPenJoinStyle = pjsNone;
  TgtPenCapStyle FPenCapStyle = pcsNone;
  std::unique_ptr<TgtLineArtSettings> FLineArtSettings;
};

class TgtPolyShapeItem : public TgtDocumentItem {
 public:
  std::vector<std::unique_ptr<TgtShapeItem>> FShapes;
  bool FFillAlternate = false;
};

// Several polygons filled together: FNoPoints[0] is the total point count,
// FNoPoints[1..FNoPoly] the points of each polygon; FPoints holds them all.
class TgtPolyPolygonItem : public TgtDocumentItem {
 public:
  int32_t NoPoly() const { return FNoPoly; }
  void SetNoPoly(int32_t v) { FNoPoly = v; }
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool v) { FFillAlternate = v; }
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& v) { FBrush = v; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }

  // Sizes FNoPoints to FNoPoly + 1.
  void SetNoPoints();
  // Sizes FPoints to FNoPoints[0].
  void SetPoints();

  graphics::Brush FBrush;
  graphics::Pen FPen;
  int32_t FNoPoly = 0;
  bool FFillAlternate = false;
  std::vector<int32_t> FNoPoints;
  TgtPoints FPoints;
};

class TgtPolyDrawItem : public TgtDocumentItem {
 public:
  // Sizes FOperations and FPoints to FNoPoints.
  void SetPoints();

  graphics::Brush FBrush;
  graphics::Pen FPen;
  int32_t FNoPoints = 0;
  std::vector<uint8_t> FOperations;
  TgtPoints FPoints;
};

class TgtPathItem : public TgtDocumentItem {
 public:
  const graphics::Brush* Brush() const { return FBrush.get(); }
  void SetBrush(const graphics::Brush& v) { FBrush = std::make_unique<graphics::Brush>(v); }
  const graphics::Pen* Pen() const { return FPen.get(); }
  void SetPen(const graphics::Pen& v) { FPen = std::make_unique<graphics::Pen>(v); }

  std::unique_ptr<graphics::Brush> FBrush;
  std::unique_ptr<graphics::Pen> FPen;
  TgtPathOperation FPathOperation = poBeginPath;
  uint32_t FMode = 0;
  bool FFillAlternate = false;
};

class TgtClipItem : public TgtDocumentItem {
 public:
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& v) { FBrush = v; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }
  bool Restore() const { return FRestore; }
  void SetRestore(bool v) { FRestore = v; }
  int32_t NoRects() const { return FNoRects; }
  uint32_t Mode() const { return FMode; }
  void SetMode(uint32_t v) { FMode = v; }
  bool FromInsert() const { return FFromInsert; }
  void SetFromInsert(bool v) { FFromInsert = v; }

  // Stores the count and sizes the rectangle array (a negative count as 0).
  void SetRects(int32_t count);
  // The rectangle at a position; an empty rectangle outside the array.
  TRect GetRects(int32_t index) const;

  graphics::Brush FBrush;
  graphics::Pen FPen;
  bool FRestore = false;
  int32_t FNoRects = 0;
  uint32_t FMode = 0;
  bool FFromInsert = false;
  std::vector<TRect> FClipRects;
};

class TgtEOFItem : public TgtDocumentItem {
 public:
  bool Status() const { return FStatus; }
  void SetStatus(bool v) { FStatus = v; }
  bool FStatus = false;
};

// A run of lines in one font inside a paragraph. Font, Brush and Lines are
// taken over: the setters replace the held object with the given one.
class TgtParaRun : public TgtDocumentItem {
 public:
  TgtParaRun();
  ~TgtParaRun() override;

  graphics::Font& Font() const { return *FFont; }
  void SetFont(std::unique_ptr<graphics::Font> v) { FFont = std::move(v); }
  graphics::Brush& Brush() const { return *FBrush; }
  void SetBrush(std::unique_ptr<graphics::Brush> v) { FBrush = std::move(v); }
  TWideStrings& Lines() const { return *FLines; }
  void SetLines(std::unique_ptr<TWideStrings> v);
  TgtTextEffects& TextEffects() const { return *FTextEffects; }
  void SetTextEffects(const TgtTextEffects& v);
  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }

  std::unique_ptr<graphics::Font> FFont;
  double FX = 0;
  double FY = 0;
  std::unique_ptr<TgtTextEffects> FTextEffects;
  std::unique_ptr<TgtTextFormatting> FSettings;
  std::unique_ptr<TWideStrings> FLines;
  std::unique_ptr<graphics::Brush> FBrush;
};

class TgtParagraphItem : public TgtDocumentItem {
 public:
  // Starts with one empty run.
  TgtParagraphItem();
  ~TgtParagraphItem() override;

  double Width() const { return FWidth; }
  void SetWidth(double v) { FWidth = v; }
  double Height() const { return FHeight; }
  void SetHeight(double v) { FHeight = v; }
  // The engine's text formatting, borrowed.
  TgtTextFormatting* Settings() const { return FSettings; }
  void SetSettings(TgtTextFormatting* v) { FSettings = v; }

  double FWidth = 0;
  double FHeight = 0;
  int32_t FAcualFontSize = 0;
  TgtTextFormatting* FSettings = nullptr;
  bool FIsSuperScript = false;
  bool FIsSubScript = false;
  std::vector<std::unique_ptr<TgtParaRun>> FParaRunList;
};

class TgtColumn {
 public:
  double Width() const { return FWidth; }
  // Stores the width, then tells Onchange.
  void SetWidth(double v);
  TgtHAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TgtHAlignment v) { FAlignment = v; }
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(const std::u16string& v) { FTitle = v; }

  double FWidth = 0;
  TgtHAlignment FAlignment = haLeft;
  std::u16string FTitle;
  std::function<void(double)> Onchange;
};

class TgtTableItem : public TgtDocumentItem {
 public:
  // colCount columns (a negative count as none); engine is borrowed.
  TgtTableItem(int32_t colCount, TgtCustomDocumentEngine* engine);
  ~TgtTableItem() override;

  // Null for an index outside the columns.
  TgtColumn* Columns(int32_t index) const;
  // Null for an index outside the rows.
  std::vector<std::unique_ptr<TgtDocumentItem>>* RowItems(int32_t index);
  // Every column's width is first set to the settings' column width.
  std::vector<std::unique_ptr<TgtColumn>>& GetColumnsList();
  // Title height (in the settings' unit) when the title is on, plus the
  // stored row heights.
  double CalculateRowHeight() const;

  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t v) { FRowCount = v; }
  int32_t ColCount() const { return FColCount; }
  const graphics::Font& Font() const { return FFont; }
  void SetFont(const graphics::Font& v) { FFont = v; }
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& v) { FBrush = v; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& v) { FPen = v; }
  std::vector<int32_t>& RowHeights() { return FRowHeights; }
  TgtTableSettings& Settings() const { return *FSettings; }
  void SetSettings(const TgtTableSettings& v);
  double MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(double v) { FMaxWidth = v; }
  double MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(double v) { FMaxHeight = v; }
  TgtTextEffects& TextEffects() const { return *FTextEffects; }
  void SetTextEffects(const TgtTextEffects& v);

  TgtCustomDocumentEngine* FParent = nullptr;
  double FX = 0;
  double FY = 0;
  int32_t FRowCount = -1;
  int32_t FColCount = 0;
  graphics::Font FFont;
  graphics::Brush FBrush;
  graphics::Pen FPen;
  std::vector<int32_t> FRowHeights;
  std::vector<std::unique_ptr<TgtColumn>> FColumns;
  std::vector<std::vector<std::unique_ptr<TgtDocumentItem>>> FRowItemsList;
  std::unique_ptr<TgtTableSettings> FSettings;
  double FMaxWidth = 0;
  double FMaxHeight = 0;
  std::unique_ptr<TgtTextEffects> FTextEffects;
};

// The item lists of one band. Owns the lists, not the items in them.
class TgtBandItem : public rtl::Object {
 public:
  TgtItemList FDocumentItems;
  TgtItemList FTextItems;
  double FOffsetY = 0;
};

class TgtPageItem : public TgtBandItem {
 public:
  explicit TgtPageItem(TgtCustomDocumentEngine* engine);
  ~TgtPageItem() override;

  // Sizes in engine pixels (the copy has no parent and factor 1).
  TgtPageSettings& Settings() const { return *FSettings; }
  void SetSettings(const TgtPageSettings& v);

  TgtCustomDocumentEngine* FParent = nullptr;
  std::unique_ptr<TgtPageSettings> FSettings;
};

// A saved drawing state; the engine copies into and out of it.
class TgtEngineState : public rtl::Object {
 public:
  TgtEngineState();
  ~TgtEngineState() override;

  graphics::Font FFont;
  graphics::Pen FPen;
  graphics::Brush FBrush;
  std::unique_ptr<TgtImageSettings> FImageSettings;
  std::unique_ptr<TgtTextFormatting> FTextFormatting;
  std::unique_ptr<TgtTableSettings> FTableSettings;
  std::unique_ptr<TgtPageSettings> FPage;
  std::unique_ptr<TgtTextEffects> FTextEffects;
};

// The digest of one image resource, for reusing equal images.
class TgtHashValue : public rtl::Object {
 public:
  const std::array<uint8_t, 16>& HashValue() const { return FHashValue; }
  void SetHashValue(const std::array<uint8_t, 16>& v) { FHashValue = v; }

  std::array<uint8_t, 16> FHashValue{};
  std::u16string FObjectnumber;
  bool FEqual = false;
  bool FFirstTime = false;
};

}  // namespace docengine
