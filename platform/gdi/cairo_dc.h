#pragma once
// Device contexts over cairo image surfaces: the raster backend draws with
// GDI's rules straight into a surface a caller owns (a printed page, for
// instance), so the same drawing code serves bitmaps and such pages.
#include "platform/gdi/gdi.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gdi {

// A context drawing into an image surface of format ARGB32 or RGB24 at the
// given resolution (dots per inch); its device size is the surface's. The
// context keeps a reference to the surface until DeleteDC. The caller
// flushes its own cairo drawing (cairo_surface_flush) before drawing here;
// MarkCairoSurfaceDirty and DeleteDC tell cairo that the pixels changed.
// Null for other surfaces or a resolution outside 1 to 10000.
HDC CreateCairoSurfaceDC(cairo_surface_t* surface, int dpi = 96);
bool MarkCairoSurfaceDirty(HDC dc);

}  // namespace gdi
