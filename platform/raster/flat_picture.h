#pragma once
// Pictures made fit for a page metafile that is replayed later: the replays
// skip ALPHABLEND, so whatever would need alpha is composed over white
// first. Raster pictures become opaque bitmaps; an EMF+ picture whose
// drawing needs alpha becomes one white-backed bitmap placed as a picture.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace raster {

class Bitmap;
class Graphics;
class Metafile;

// A 32bppRGB copy of the picture laid over white (an opaque picture keeps
// its pixels).
Bitmap ComposedOnWhite(const Bitmap& picture);

// The EMF+ picture drawn onto a white bitmap at twice the page's resolution
// (less for very large pages), recorded as one STRETCHBLT that fills the
// page; frame is the recording's frame in 0.01 mm, page its size in pixels.
// Empty when no bitmap can be made.
std::string EmfPlusOnBitmap(std::string_view emf, const gdi::Rect& frame, const gdi::Rect& page);

// Whether the EMF holds an ALPHABLEND record (a damaged one: what was read).
bool HoldsAlphaBlend(std::string_view emf);

// The picture itself, or, for an EMF+ picture whose drawing on a metafile
// context would record ALPHABLEND, the picture on white as one bitmap (see
// EmfPlusOnBitmap) at its own size. setUp gives the trial drawing the
// settings the picture will be drawn with (anti-aliasing is what most
// often needs alpha).
std::unique_ptr<Metafile> Replayable(std::unique_ptr<Metafile> picture,
                                     const std::function<void(Graphics&)>& setUp = {});

}  // namespace raster
