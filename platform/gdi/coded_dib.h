#pragma once
// Device-independent bitmaps whose bits are a whole JPEG or PNG file
// (compressions BI_JPEG and BI_PNG), as metafiles from printer-aware
// programs carry them. Both the replay into engine items and the raster
// playback decode them here, through the picture classes.
#include <cstdint>
#include <memory>
#include <string_view>

namespace graphics {
class Bitmap;
}

namespace gdi {

constexpr uint32_t BI_JPEG = 4;
constexpr uint32_t BI_PNG = 5;

// True when the bitmap info (a 40-byte or larger header) names BI_JPEG or
// BI_PNG.
bool IsCodedDib(std::string_view bmi);

// The picture in the bits as a pf24bit bitmap, top row first; a PNG's
// transparency is blended onto white, as it shows on a white page. The
// picture's own size counts, not the header's. Raises graphics::InvalidGraphic
// for data that is not a picture of the named kind, cannot be decoded, or
// has more than maxPixels pixels (a JPEG is measured before it is decoded).
std::unique_ptr<graphics::Bitmap> DecodeCodedDib(std::string_view bmi, std::string_view bits,
                                                 int64_t maxPixels);

}  // namespace gdi
