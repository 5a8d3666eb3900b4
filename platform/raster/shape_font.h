#pragma once
// internal: filled shapes kept once per vector document. A page's text
// fills each glyph shape many times; on a PDF surface every fill is written
// out as its whole outline. A shape filled a second time becomes a glyph of
// a cairo user font instead (which the PDF surface writes as a Type 3 font,
// each glyph once) and is shown with cairo_show_glyphs under the fill's
// transform, so the document holds each shape once.
#include <cairo.h>

#include "platform/raster/path.h"

namespace raster {

// Fills the path with the context's source, as cairo_fill would under the
// matrix (path space to the context's user space), through the surface's
// shape font; false, having drawn nothing, when the fill should be drawn as
// a path: not a PDF surface, the shape's first fill, a matrix cairo could
// not take for a font, or another shape under the same hash. The context's
// clip, source and operator apply; its current path is not used.
bool FillAsGlyph(cairo_t* cr, const Path& path, const cairo_matrix_t& matrix);

}  // namespace raster
