#pragma once
// The second engine's items: the main engine's, except the paragraph, which
// here is one item holding all its lines in one font, brush, set of text
// effects and text formatting (the main engine splits a paragraph into runs).
// Fields the main items have and this engine leaves alone keep their defaults.
#include <memory>

#include "docengine/items.h"
#include "docengine/types.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"

namespace docengine {
class TWideStrings;
class TgtTextEffects;
class TgtTextFormatting;
}  // namespace docengine

namespace variant {

using docengine::TgtBandItem;
using docengine::TgtClipItem;
using docengine::TgtColumn;
using docengine::TgtDocumentItem;
using docengine::TgtEngineState;
using docengine::TgtEOFItem;
using docengine::TgtHashValue;
using docengine::TgtImageItem;
using docengine::TgtImageStream;
using docengine::TgtItemList;
using docengine::TgtPageItem;
using docengine::TgtPathItem;
using docengine::TgtPolyDrawItem;
using docengine::TgtPolyPolygonItem;
using docengine::TgtPolyShapeItem;
using docengine::TgtShapeItem;
using docengine::TgtTableItem;
using docengine::TgtTextBoxItem;
using docengine::TgtTextItem;

// A paragraph, or the part of one continued on a later page. Its text
// formatting is a copy with the native factor 1, so its indents are engine
// pixels. The setters copy the given object into the item's own.
class TgtParagraphItem : public TgtDocumentItem {
 public:
  TgtParagraphItem();
  ~TgtParagraphItem() override;

  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }
  double Width() const { return FWidth; }
  void SetWidth(double v) { FWidth = v; }
  double Height() const { return FHeight; }
  void SetHeight(double v) { FHeight = v; }
  const graphics::Font& Font() const { return *FFont; }
  void SetFont(const graphics::Font& v) { *FFont = v; }
  const graphics::Brush& Brush() const { return *FBrush; }
  void SetBrush(const graphics::Brush& v) { *FBrush = v; }
  docengine::TWideStrings& Lines() const { return *FLines; }
  docengine::TgtTextFormatting& Settings() const { return *FSettings; }
  void SetSettings(const docengine::TgtTextFormatting& v);
  docengine::TgtTextEffects& TextEffects() const { return *FTextEffects; }
  // Copies render mode, rise and opacity.
  void SetTextEffects(const docengine::TgtTextEffects& v);

  double FX = 0;
  double FY = 0;
  double FWidth = 0;
  double FHeight = 0;
  std::unique_ptr<graphics::Font> FFont;
  std::unique_ptr<graphics::Brush> FBrush;
  std::unique_ptr<docengine::TWideStrings> FLines;
  std::unique_ptr<docengine::TgtTextFormatting> FSettings;
  std::unique_ptr<docengine::TgtTextEffects> FTextEffects;
};

}  // namespace variant
