#pragma once
// The drawing state every device context carries, and what SaveDC copies.
#include "platform/gdi/gdi.h"
#include <vector>

#include "platform/gdi/region.h"

namespace gdi {

struct DPoint {
  double x = 0, y = 0;
};

// One figure of a path in device units, curves already flattened. An ended
// figure (after a move) is not continued by the next line.
struct PathFigure {
  std::vector<DPoint> points;
  bool closed = false;
  bool ended = false;
};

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
  Point brushOrg;  // device pixel where hatch and pattern brushes start
  // LAYOUT_RTL: drawing happens as usual and lands on the mirror image
  // of the surface, so device coordinates, clip regions and brush origins
  // keep their unmirrored meaning.
  uint32_t layout = 0;

  bool hasClip = false;
  Region clip;  // device units; meaningful when hasClip
  // The meta region: a clip of its own that later clip changes cannot
  // widen. With one set, clip is what drawing sees (always inside it) and
  // ownClip the clip the calls set and query.
  bool hasMeta = false;
  Region meta;  // device units; meaningful when hasMeta
  bool hasOwnClip = false;
  Region ownClip;
  bool inPath = false;
  std::vector<PathFigure> path;  // contexts with pixels only; recorders keep bounds
  bool pathReady = false;        // a closed bracket waits to be used
};

}  // namespace gdi
