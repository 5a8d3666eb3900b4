#pragma once
// A palette made of a picture's own colours: the 8-bit form of a colour
// picture that still looks like it, rather than the fixed halftone palette
// a plain format change maps every picture onto.
#include "platform/graphics/bitmap.h"

namespace graphics {

// A pf8bit copy of source (any format; alpha is not looked at) whose palette
// holds at most maxColours (1 to 256) of its colours. A picture of no more
// colours than that keeps each of them exactly; a richer one gets the
// colours of a median cut of its colour histogram, each pixel taking the
// nearest of them (no dithering, so flat areas stay flat). An empty source
// gives an empty pf8bit bitmap.
Bitmap QuantizedColours(const Bitmap& source, int maxColours = 256);

}  // namespace graphics
