#pragma once
// Our bitmaps as Qt pictures: the one copy from the drawing layer's pixels
// into a QImage that every view uses.
#include <QImage>

namespace graphics {
class Bitmap;
}

namespace app {

// An opaque copy of the bitmap (any pixel format).
QImage ToQImage(const graphics::Bitmap& bitmap);

}  // namespace app
