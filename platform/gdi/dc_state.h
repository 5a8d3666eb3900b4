#pragma once
// The drawing state every device context carries, and what SaveDC copies.
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"

namespace gdi {

struct DcState {
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  Point windowOrg, viewportOrg;
  Size windowExt{1, 1}, viewportExt{1, 1};
  XForm world;

  FontObject* font = nullptr;
  PenObject* pen = nullptr;
  BrushObject* brush = nullptr;
  PaletteObject* palette = nullptr;
  BitmapObject* bitmap = nullptr;  // memory contexts only

  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  uint32_t textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int characterExtra = 0;
  int breakExtra = 0;
  int breakCount = 0;
  float miterLimit = 10.0f;
  int arcDirection = AD_COUNTERCLOCKWISE;
  Point currentPosition;

  bool hasClip = false;
  Region clip;  // device units; meaningful when hasClip
  bool inPath = false;
};

}  // namespace gdi
