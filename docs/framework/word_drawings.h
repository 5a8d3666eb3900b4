#pragma once
// The drawings of a Word document that runs and paragraphs hold: pictures,
// whose data is a stream, a file or a resource of the document, and text
// boxes, which hold their own paragraphs and tables and draw them as the
// layout laid them out. Both are placed inline or floating, and keep the
// distances the surrounding text leaves them. Lengths are integer pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_resources.h"

namespace rtl {
class Stream;
}

namespace framework {

struct TgtImageSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TgtImageSize&) const = default;
};

// A picture. Its data is one of: a stream it borrows, a file, or a resource
// of a collection it borrows. An image made by Clone owns the copy of the
// bytes it was made on.
class TgtDocImage : public TgtDocItem {
 public:
  // No data at all.
  TgtDocImage();
  explicit TgtDocImage(TgtResourceCollection* AResourceCollection);
  explicit TgtDocImage(rtl::Stream* AStream);
  explicit TgtDocImage(const std::u16string& AFileName);
  ~TgtDocImage() override;

  // A TgtDocImage over a copy of the bytes of ImageStream, read from the
  // start. An image without a stream copies its source instead (the same
  // file, the same collection).
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, then rotation, output format, resource id and name
  // (through their setters), aspect flag, size, z-order and format. The data
  // source is not copied.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The data as a stream: the image's own stream, or the stream of its
  // resource (found by name first, then by id), whose format the image then
  // takes. nullptr for a file, a missing resource or a resource kept in a
  // file.
  rtl::Stream* ImageStream();
  // The file of the data: the image's own file, or the file its resource is
  // kept in (whose format the image then takes); empty otherwise.
  std::u16string FileName();

  int32_t RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(int32_t value) { FRotationAngle = value; }
  uint8_t OutputImageFormat() const { return FOutputImageFormat; }
  void SetOutputImageFormat(uint8_t value) { FOutputImageFormat = value; }
  int32_t ResourceId() const { return FResourceID; }
  // These keep only an id or name the image's collection holds; anything
  // else, or an image without a collection, changes nothing.
  void SetResourceId(int32_t value);
  const std::u16string& ResourceName() const { return FResourceName; }
  void SetResourceName(const std::u16string& value);
  bool KeepAspectRatio() const { return FKeepAspectRation; }
  void SetKeepAspectRatio(bool value) { FKeepAspectRation = value; }
  TgtImageSize Size() const { return FSize; }
  void SetSize(TgtImageSize value) { FSize = value; }
  int32_t ZOrder() const { return FzOrder; }
  void SetZOrder(int32_t value) { FzOrder = value; }
  TgtImageFormat ImageFormat() const { return FImageFormat; }
  void SetImageFormat(TgtImageFormat value) { FImageFormat = value; }

 protected:
  // The resource the data comes from, or nullptr.
  TgtResource* FindResource() const;
  // ImageStream without taking the resource's format; the resource found
  // goes to AResource.
  rtl::Stream* LookUpStream(TgtResource*& AResource) const;
  // A copy of class T: on a copy of the stream's bytes, which it owns, or,
  // without a stream, on the same file or collection.
  template <class T>
  std::unique_ptr<T> CloneAs() const;

 private:
  int32_t FRotationAngle = 0;
  uint8_t FOutputImageFormat = 0;
  int32_t FResourceID = -1;
  bool FKeepAspectRation = false;
  std::u16string FResourceName;
  TgtImageSize FSize;
  int32_t FzOrder = 0;
  TgtImageFormat FImageFormat = ifBMP;
  TgtResourceCollection* FResourceCollection = nullptr;
  std::u16string FFileName;
  bool FIsFromFile = false;
  bool FIsFromResource = false;
  bool FIsFromStream = false;
  rtl::Stream* FStream = nullptr;
  std::unique_ptr<rtl::Stream> FOwnedStream;
};

// A picture as Word places it: inline in a line or floating in a frame,
// with a text wrap (owned) and a region text flows around (owned).
class TgtWordImage : public TgtDocImage {
 public:
  TgtWordImage();
  explicit TgtWordImage(TgtResourceCollection* AResourceCollection);
  explicit TgtWordImage(rtl::Stream* AStream);
  explicit TgtWordImage(const std::u16string& AFileName);
  ~TgtWordImage() override;

  // The picture's data scaled into the item's rectangle; nothing when the
  // data is not found or does not decode.
  void Draw(TgtBaseCanvas& ACanvas) override;
  // A TgtWordImage over a copy of the bytes, as TgtDocImage::Clone.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // As the base, then relative positions, effect rectangle, alignments, the
  // four distances and the two positions. Wrap, region, behind-text and
  // inline flags stay the destination's.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;
  void Dispose() {}

  TgtHRelativePosition HRelativePosition() const { return FHRelativePosition; }
  void SetHRelativePosition(TgtHRelativePosition value) { FHRelativePosition = value; }
  TgtVRelativePosition VRelativePosition() const { return FVRelativePosition; }
  void SetVRelativePosition(TgtVRelativePosition value) { FVRelativePosition = value; }
  bool IsInLine() const { return FIsInline; }
  void SetIsInLine(bool value) { FIsInline = value; }
  bool BehindDoc() const { return FBehindDoc; }
  void SetBehindDoc(bool value) { FBehindDoc = value; }
  // Left, top, right, bottom.
  const gdi::Rect& EffectRectangle() const { return FEffectRectangle; }
  void SetEffectRectangle(const gdi::Rect& value) { FEffectRectangle = value; }
  TgtDrawingHAlignment HAlignment() const { return FHAlignment; }
  void SetHAlignment(TgtDrawingHAlignment value) { FHAlignment = value; }
  TgtDrawingVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TgtDrawingVAlignment value) { FVAlignment = value; }
  // nullptr: no wrap. Setting frees the wrap held before.
  TgtGraphicsWrap* Wrap() const { return FWrap.get(); }
  void SetWrap(std::unique_ptr<TgtGraphicsWrap> value) { FWrap = std::move(value); }
  int32_t DistL() const { return FDistL; }
  void SetDistL(int32_t value) { FDistL = value; }
  int32_t DistR() const { return FDistR; }
  void SetDistR(int32_t value) { FDistR = value; }
  int32_t DistB() const { return FDistB; }
  void SetDistB(int32_t value) { FDistB = value; }
  int32_t DistT() const { return FDistT; }
  void SetDistT(int32_t value) { FDistT = value; }
  int32_t PositionX() const { return FPositionX; }
  // Also the item's X.
  void SetPositionX(int32_t value);
  int32_t PositionY() const { return FPositionY; }
  // Also the item's Y.
  void SetPositionY(int32_t value);
  // Setting frees the region held before.
  TgtPath* Region() const { return FRegion.get(); }
  void SetRegion(std::unique_ptr<TgtPath> value) { FRegion = std::move(value); }

  // The greatest of the side's distance, the effect rectangle's edge and,
  // for a square or top-and-bottom wrap, the wrap's distance and effect
  // extent on that side.
  int32_t LeftDistFromText() const;
  int32_t TopDistFromText() const;
  int32_t RightDistFromText() const;
  int32_t BottomDistFromText() const;

 private:
  TgtHRelativePosition FHRelativePosition = hrpMargin;
  TgtVRelativePosition FVRelativePosition = vrpParagraph;
  bool FIsInline = false;
  bool FDisposed = false;
  bool FBehindDoc = false;
  gdi::Rect FEffectRectangle{0, 0, 0, 0};
  TgtDrawingHAlignment FHAlignment = dhaNoAlignment;
  TgtDrawingVAlignment FVAlignment = dvaNoAlignment;
  std::unique_ptr<TgtGraphicsWrap> FWrap;
  int32_t FDistL = 0;
  int32_t FDistR = 0;
  int32_t FDistB = 0;
  int32_t FDistT = 0;
  int32_t FPositionX = 0;
  int32_t FPositionY = 0;
  std::unique_ptr<TgtPath> FRegion;
};

// The outline of a shape.
class TgtLineProperties {
 public:
  TgtRGBColor SolidFill{0, 0, 0};
  int32_t Width = 0;

  static void Assign(const TgtLineProperties& ASource, TgtLineProperties& ADest);
  std::unique_ptr<TgtLineProperties> Clone() const;
};

// A shape's position, size, fill and outline (owned, or none).
class TgtShapeProperties {
 public:
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t ExtentX = 0;
  int32_t ExtentY = 0;
  TgtRGBColor SolidFill{255, 255, 255};

  TgtLineProperties* LineProperties() const { return FLineProperties.get(); }
  void SetLineProperties(std::unique_ptr<TgtLineProperties> value) { FLineProperties = std::move(value); }

  // Every field; the destination gets its own copy of the outline, or none.
  static void Assign(const TgtShapeProperties& ASource, TgtShapeProperties& ADest);
  std::unique_ptr<TgtShapeProperties> Clone() const;

 private:
  std::unique_ptr<TgtLineProperties> FLineProperties;
};

// The inner margins of a text box and how its text fits it.
class TgtBodyProperties {
 public:
  int32_t LeftInset = 0;
  int32_t RightInset = 0;
  int32_t TopInset = 0;
  int32_t BottomInset = 0;
  TgtAutoFit AutoFit = afNoAutoFit;

  static void Assign(const TgtBodyProperties& ASource, TgtBodyProperties& ADest);
  std::unique_ptr<TgtBodyProperties> Clone() const;
};

// A box holding its own paragraphs and tables (its children, which it
// owns). The layout lays them out into LayoutedDocItems, whose items the
// box only borrows, and drawing the box draws those.
class TgtTextBox : public TgtCompositeDocItem {
 public:
  TgtTextBox();
  ~TgtTextBox() override;

  // The laid-out items in order; the content items are not drawn.
  void Draw(TgtBaseCanvas& ACanvas) override;
  // A deep copy whose laid-out list starts empty: the layout refills it.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // Copies of the content, placement, wrap, shape and body properties and
  // region; the destination's laid-out list is emptied. Nothing owned is
  // shared with the source.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;
  void Dispose() {}

  int32_t RotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(int32_t value) { FRotationAngle = value; }
  int32_t ZOrder() const { return FzOrder; }
  void SetZOrder(int32_t value) { FzOrder = value; }
  TgtHRelativePosition HRelativePosition() const { return FHRelativePosition; }
  void SetHRelativePosition(TgtHRelativePosition value) { FHRelativePosition = value; }
  TgtVRelativePosition VRelativePosition() const { return FVRelativePosition; }
  void SetVRelativePosition(TgtVRelativePosition value) { FVRelativePosition = value; }
  bool IsInLine() const { return FIsInline; }
  void SetIsInLine(bool value) { FIsInline = value; }
  bool BehindDoc() const { return FBehindDoc; }
  void SetBehindDoc(bool value) { FBehindDoc = value; }
  const gdi::Rect& EffectRectangle() const { return FEffectRectangle; }
  void SetEffectRectangle(const gdi::Rect& value) { FEffectRectangle = value; }
  TgtDrawingHAlignment HAlignment() const { return FHAlignment; }
  void SetHAlignment(TgtDrawingHAlignment value) { FHAlignment = value; }
  TgtDrawingVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TgtDrawingVAlignment value) { FVAlignment = value; }
  TgtGraphicsWrap* Wrap() const { return FWrap.get(); }
  void SetWrap(std::unique_ptr<TgtGraphicsWrap> value) { FWrap = std::move(value); }
  int32_t DistL() const { return FDistL; }
  void SetDistL(int32_t value) { FDistL = value; }
  int32_t DistR() const { return FDistR; }
  void SetDistR(int32_t value) { FDistR = value; }
  int32_t DistB() const { return FDistB; }
  void SetDistB(int32_t value) { FDistB = value; }
  int32_t DistT() const { return FDistT; }
  void SetDistT(int32_t value) { FDistT = value; }
  int32_t PositionX() const { return FPositionX; }
  void SetPositionX(int32_t value);
  int32_t PositionY() const { return FPositionY; }
  void SetPositionY(int32_t value);
  TgtShapeProperties* ShapeProperties() const { return FShapeProperties.get(); }
  void SetShapeProperties(std::unique_ptr<TgtShapeProperties> value) { FShapeProperties = std::move(value); }
  TgtBodyProperties* BodyProperties() const { return FBodyProperties.get(); }
  void SetBodyProperties(std::unique_ptr<TgtBodyProperties> value) { FBodyProperties = std::move(value); }
  // Borrowed items: they belong to the layout that made them.
  std::vector<TgtDocItem*>& LayoutedDocItems() { return FLayoutedDocItems; }
  const std::vector<TgtDocItem*>& LayoutedDocItems() const { return FLayoutedDocItems; }
  TgtPath* Region() const { return FRegion.get(); }
  void SetRegion(std::unique_ptr<TgtPath> value) { FRegion = std::move(value); }

  // As a picture's.
  int32_t LeftDistFromText() const;
  int32_t TopDistFromText() const;
  int32_t RightDistFromText() const;
  int32_t BottomDistFromText() const;

 private:
  int32_t FRotationAngle = 0;
  int32_t FzOrder = 0;
  TgtHRelativePosition FHRelativePosition = hrpCharacter;
  TgtVRelativePosition FVRelativePosition = vrpLine;
  bool FIsInline = false;
  bool FDisposed = false;
  bool FBehindDoc = false;
  gdi::Rect FEffectRectangle{0, 0, 0, 0};
  TgtDrawingHAlignment FHAlignment = dhaLeft;
  TgtDrawingVAlignment FVAlignment = dvaTop;
  std::unique_ptr<TgtGraphicsWrap> FWrap;
  int32_t FDistL = 0;
  int32_t FDistR = 0;
  int32_t FDistB = 0;
  int32_t FDistT = 0;
  int32_t FPositionX = 0;
  int32_t FPositionY = 0;
  std::unique_ptr<TgtShapeProperties> FShapeProperties;
  std::unique_ptr<TgtBodyProperties> FBodyProperties;
  std::vector<TgtDocItem*> FLayoutedDocItems;
  std::unique_ptr<TgtPath> FRegion;
};

}  // namespace framework
