#pragma once
// The drawing-state objects of the metafile replay: the font with its point
// size, palettes, object-table entries and saved states.
#include <cstdint>

#include "docengine/items.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"

namespace docengine {

// A platform font plus the point size text items take (0: the pixel height
// stands), the escapement in tenths of a degree and the height the font
// record gave (for replays that size text again after a restore).
class TgtFont : public graphics::Font {
 public:
  // Copies the platform part, the escapement and the record's height, never
  // the point size.
  void AssignFont(const TgtFont& other) {
    graphics::Font::operator=(other);
    FRotateFont = other.FRotateFont;
    FActualHieght = other.FActualHieght;
  }
  double FSize = 0;
  int32_t FRotateFont = 0;
  int32_t FActualHieght = 0;
};

// The head of a logical palette: version and count, then the first entry.
class TgtPalette {
 public:
  uint32_t FLogPalette[2] = {0, 0};
};

enum TgtGDIOBJType { goPen, goBrush, goFont, goPalette, goNone };

// One entry of the replay's object table.
class TgtGDIOBJ {
 public:
  explicit TgtGDIOBJ(TgtGDIOBJType type) : FGDIOBJType(type) {}
  TgtPenJoinStyle FPenJoinStyle = pjsNone;
  TgtGDIOBJType FGDIOBJType;
  graphics::Pen FPen;
  graphics::Brush FBrush;
  TgtFont FFont;
  TgtPalette FPalette;
  TgtPenCapStyle FPenCapStyle = pcsNone;
};

// One state saved by SAVEDC.
class TgtMetaState {
 public:
  TgtFont FFont;
  graphics::Brush FBrush;
  graphics::Pen FPen;
  uint32_t FCurrentTextColor = 0;
  int32_t FBKMode = 2;
  int32_t FMapMode = 0;
  gdi::XForm FXForm;
  gdi::Size FWinExtent{1, 1};
  gdi::Size FViewExtent{1, 1};
  gdi::Point FWinOrg;
  gdi::Point FViewOrg;
  uint16_t FTextAlign = 0;
};

}  // namespace docengine
