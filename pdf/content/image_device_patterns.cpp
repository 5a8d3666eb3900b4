// Pattern fills of the render device. Tiling cells and shadings are not
// drawn yet: a path filled with a pattern paints nothing.
#include "pdf/content/image_device.h"

namespace pdf {

void TgtPDImageDevice::FillWithTilingPattern(raster::Path&, TgtPDState&) {}

void TgtPDImageDevice::FillWithShadingPattern(raster::Path&, TgtPDState&) {}

}  // namespace pdf
