#pragma once
// The contract every page and Word-model element stands on: positioned
// items, composites that own their children, the abstract page, the pen,
// brush, font and point records of drawing, and the abstract canvas with the
// factory of the one registered canvas class.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/enums.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/classes.h"

namespace rtl {
class Stream;
}
namespace gdi {
class Canvas;
}

namespace framework {

class TgtBaseCanvas;
class TgtCompositeDocItem;

// Page numbers in the order a range text names them, 1-based.
using TgtPageRange = std::vector<int32_t>;

// A positioned element. Its bounding rectangle is always (X, Y, X + Width,
// Y + Height). The item owns its Tag; parent, neighbours and the associated
// item are borrowed and never freed by it.
class TgtDocItem {
 public:
  TgtDocItem() = default;
  virtual ~TgtDocItem();
  TgtDocItem(const TgtDocItem&) = delete;
  TgtDocItem& operator=(const TgtDocItem&) = delete;

  virtual void Draw(TgtBaseCanvas& ACanvas);
  // A new, independent copy of the receiver's class and state.
  virtual std::unique_ptr<TgtDocItem> Clone() const;
  // Copies ASource into ADest; the receiver plays no part. Parent, tag,
  // associated item and page number stay ADest's; its neighbour links are
  // cleared.
  virtual void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const;

  int32_t X() const { return FX; }
  int32_t Y() const { return FY; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetX(int32_t value);
  void SetY(int32_t value);
  void SetWidth(int32_t value);
  void SetHeight(int32_t value);
  gdi::Rect BoundingRect() const { return {FX, FY, FX + FWidth, FY + FHeight}; }
  // Not normalised: (10, 20, 4, 5) gives Width -6 and Height -15.
  void SetBoundingRect(const gdi::Rect& value);
  void ShiftByOffset(int32_t AxOffset, int32_t AyOffset);

  TgtMeasurementUnit MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TgtMeasurementUnit value) { FMeasurementUnit = value; }
  bool Dirty() const { return FDirty; }
  void SetDirty(bool value) { FDirty = value; }
  bool MarkForDelete() const { return FMarkForDelete; }
  void SetMarkForDelete(bool value) { FMarkForDelete = value; }
  int32_t AdditionalInfo() const { return FAdditionalInfo; }
  void SetAdditionalInfo(int32_t value) { FAdditionalInfo = value; }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }

  TgtCompositeDocItem* Parent() const { return FParent; }
  void SetParent(TgtCompositeDocItem* value) { FParent = value; }
  TgtDocItem* PrevElement() const { return FPrevElement; }
  void SetPrevElement(TgtDocItem* value) { FPrevElement = value; }
  TgtDocItem* NextElement() const { return FNextElement; }
  void SetNextElement(TgtDocItem* value) { FNextElement = value; }
  TgtDocItem* AssociatedItem() const { return FAssociatedItem; }
  void SetAssociatedItem(TgtDocItem* value) { FAssociatedItem = value; }
  TgtDocItem* Tag() const { return FTag.get(); }
  // Frees the tag held before.
  void SetTag(std::unique_ptr<TgtDocItem> value) { FTag = std::move(value); }

 protected:
  int32_t FX = 0;
  int32_t FY = 0;

 private:
  TgtMeasurementUnit FMeasurementUnit = muPixels;
  bool FDirty = false;
  bool FMarkForDelete = false;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TgtDocItem* FPrevElement = nullptr;
  TgtDocItem* FNextElement = nullptr;
  int32_t FAdditionalInfo = 0;
  std::unique_ptr<TgtDocItem> FTag;
  TgtDocItem* FAssociatedItem = nullptr;
  int32_t FPageNumber = 0;
  TgtCompositeDocItem* FParent = nullptr;
};

// An item that owns an ordered list of children. Nothing here sets a child's
// Parent: the code that builds the tree does. Index errors raise
// rtl::ListError "List index out of bounds (n)" and change nothing.
class TgtCompositeDocItem : public TgtDocItem {
 public:
  TgtCompositeDocItem() = default;
  // Frees the children in list order.
  ~TgtCompositeDocItem() override;

  // The base composite cannot be copied as such: nullptr. Concrete
  // composites override it.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, then ADest's children are freed and replaced by clones of
  // ASource's, in order. A destination that is no composite gets the item part.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  const std::vector<std::unique_ptr<TgtDocItem>>& Items() const { return FItems; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TgtDocItem* GetItem(int32_t AIndex) const;
  int32_t GetIndexOf(const TgtDocItem* AItem) const;
  TgtDocItem* Add(std::unique_ptr<TgtDocItem> AItem);
  // 0..Count().
  TgtDocItem* Insert(int32_t AIndex, std::unique_ptr<TgtDocItem> AItem);
  // These hand the children back to the caller, who then owns them. Remove
  // gives nullptr for an item that is not a child.
  std::unique_ptr<TgtDocItem> Remove(const TgtDocItem* AItem);
  std::unique_ptr<TgtDocItem> RemoveAt(int32_t AIndex);
  std::vector<std::unique_ptr<TgtDocItem>> Clear();

  // Moves every direct child (not their children); with AIncludeCurrent the
  // composite itself moves by the same offsets.
  void ShiftElementsByOffset(int32_t AxOffset, int32_t AyOffset, bool AIncludeCurrent);

 private:
  void CheckIndex(int32_t index, int32_t last) const;
  std::vector<std::unique_ptr<TgtDocItem>> FItems;
};

// Height first, as the documents give it, in their measurement unit.
struct TgtPageSize {
  double Height = 0;
  double Width = 0;
  bool operator==(const TgtPageSize&) const = default;
};

// A 1-based page of a document. Its PageNumber hides the item's.
class TgtPage : public TgtDocItem {
 public:
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }

  // The page takes the item whether or not it reports it as placed.
  virtual bool Add(std::unique_ptr<TgtDocItem> AItem) = 0;
  // The page's elements in drawing order; they stay the page's.
  virtual std::vector<TgtDocItem*> GetPageElements() = 0;
  virtual TgtPageSize GetPageSize() = 0;

 private:
  int32_t FPageNumber = 0;
};

struct TgtRGBColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TgtRGBColor&) const = default;
  // Red + Green * 256 + Blue * 65536, as the platform's colour values are.
  uint32_t ToColorRef() const { return Red | Green << 8 | Blue << 16; }
};

// Assign copies only from an instance of the same class or a subclass; any
// other source is ignored.
class TgtPen : public rtl::Persistent {
 public:
  TgtRGBColor Color;
  TgtPenStyle Style = psSolid;
  int32_t Width = 0;
  void Assign(const rtl::Persistent& ASource) override;
};

class TgtBrush : public rtl::Persistent {
 public:
  TgtRGBColor Color;
  TgtBrushStyle Style = bsSolid;
  void Assign(const rtl::Persistent& ASource) override;
};

class TgtFont : public rtl::Persistent {
 public:
  int32_t FontIndex = 0;
  int32_t CharacterSet = 0;
  TgtFontFamilies FontFamily = 0;
  int32_t FontPitch = 0;
  std::u16string Name;
  int32_t Size = 8;
  TgtFontStyles Style = 0;
  // Everything but FontIndex.
  void Assign(const rtl::Persistent& ASource) override;
};

class TgtPoint {
 public:
  TgtPoint(long double AX, long double AY) : X(AX), Y(AY) {}
  long double X;
  long double Y;
};

// The abstract drawing surface. Pen, Font and Brush are borrowed: the canvas
// neither copies nor frees them, and they are null until set.
class TgtBaseCanvas {
 public:
  TgtBaseCanvas() = default;
  virtual ~TgtBaseCanvas();
  TgtBaseCanvas(const TgtBaseCanvas&) = delete;
  TgtBaseCanvas& operator=(const TgtBaseCanvas&) = delete;

  TgtPen* Pen() const { return FPen; }
  void SetPen(TgtPen* value) { FPen = value; }
  TgtFont* Font() const { return FFont; }
  void SetFont(TgtFont* value) { FFont = value; }
  TgtBrush* Brush() const { return FBrush; }
  void SetBrush(TgtBrush* value) { FBrush = value; }

  // Width and height of the text in the current Font.
  virtual gdi::Size Measure(const std::u16string& AString) = 0;
  // The widths of every prefix of the text in the current Font: AEnds[i]
  // is the width of its first i + 1 code units, as Measure gives it; the
  // answer is the whole text's size. This measures each prefix; a canvas
  // that can do it in one pass gives the same figures faster.
  virtual gdi::Size MeasurePrefixes(const std::u16string& AString, std::vector<int32_t>& AEnds);
  virtual std::unique_ptr<rtl::Stream> GetImageStream(const std::vector<uint8_t>& ABytes) = 0;
  // Text in Font, coloured with the Pen; highlighted text gets a background
  // in the Brush colour, other text leaves the background alone.
  virtual void DrawString(const std::u16string& AString, int32_t ALeft, int32_t ATop, bool AIsHighlighted) = 0;
  // A picture file held in the stream, scaled into the rectangle; a null
  // stream draws nothing.
  virtual void DrawImage(rtl::Stream* AStream, const gdi::Rect& ARect) = 0;
  virtual void DrawLine(const gdi::Point& AStartPoint, const gdi::Point& AEndPoint) = 0;
  virtual void DrawRect(const gdi::Rect& ARect, bool AIsFill, bool AIsStroke) = 0;
  // Makes the implementation's own drawing surface.
  virtual void CreateCanvas() = 0;

 private:
  TgtPen* FPen = nullptr;
  TgtFont* FFont = nullptr;
  TgtBrush* FBrush = nullptr;
};

// The registered canvas class: given a target, the canvas draws on it (the
// target stays the caller's); given none, it makes a surface of its own.
using TgtCanvasFactory = std::unique_ptr<TgtBaseCanvas> (*)(gdi::Canvas* ATarget);
void RegisterCanvasClass(TgtCanvasFactory factory);
TgtCanvasFactory RegisteredCanvasClass();
// nullptr while no canvas class is registered.
std::unique_ptr<TgtBaseCanvas> CreateRegisteredCanvas(gdi::Canvas* ATarget = nullptr);

}  // namespace framework
