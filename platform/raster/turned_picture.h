#pragma once
// A recorded page shown on a white area of a Graphics, straight or turned:
// the one place that turns a recording by quarter turns for the document's
// rendering and its callers. The turn itself (which angles, which offsets)
// is the caller's rule; this does the drawing.
#include <cstdint>
#include <optional>

#include "platform/raster/types.h"

namespace gdi {
class DC;
}

namespace raster {

class Bitmap;
class Graphics;
class Metafile;

// Offsets and angle applied to a picture before it is drawn: the rotation
// acts on the drawing first, the translation after it.
struct PictureTurn {
  float dx = 0, dy = 0, degrees = 0;
};

// The turn of a picture W x H wide and high by a quarter-turn angle (90,
// 180, 270 and their negatives, positive clockwise on the y-down surface);
// none for the other angles, which draw only the white area.
std::optional<PictureTurn> QuarterTurn(int32_t angle, float W, float H);

// Fills `area` of g with white (page unit pixel). Then, with a picture:
// - no turn: the picture is drawn into `area` moved by `offset`;
// - a turn: the picture, at its own size at (0, 0), is recorded under the
//   turn into a dual EMF+ recording on `referenceDC` (the screen when null)
//   whose frame is the turned picture's drawn bounds, and that recording is
//   drawn into `area` (the offset is not used).
// With `layered` the picture is first drawn onto a transparent bitmap of
// the area's size and that bitmap laid over g in one piece: on a raster
// context, where each fill of a page would cost a layer of the whole
// context, this is what keeps a page's many fills cheap; a metafile context
// wants the drawing itself (layered false). With `ownSize`, a picture (or
// turned recording) whose size is within a pixel of the area's is drawn at
// its own size rather than stretched into the area, and at no offset held
// to the area: a context is whole pixels while a page's picture seldom is,
// and a stretch by a fraction of a pixel resamples every edge of the page.
// Errors of the drawing layer pass unchanged; the white fill stays.
void DrawOnWhite(Graphics& g, const RectF& area, const Metafile* picture, const PictureTurn* turn = nullptr,
                 PointF offset = {}, gdi::DC* referenceDC = nullptr, bool layered = false, bool ownSize = false);

// The same for a raster picture, composed over white first when it has
// alpha: a metafile context then records it as one opaque bitmap
// (STRETCHDIBITS), never as ALPHABLEND, which replays skip. A turned
// picture is recorded under the turn exactly as a metafile is.
void DrawOnWhite(Graphics& g, const RectF& area, const Bitmap& picture, const PictureTurn* turn = nullptr,
                 gdi::DC* referenceDC = nullptr, bool layered = false);

}  // namespace raster
