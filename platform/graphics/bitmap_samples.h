#pragma once
// A bitmap's pixels as the raw sample rows of PDF images: 8-bit RGB and
// 1-bit black-and-white, rows from the top. Shared by the PDF writers and
// the page writer of the PDF toolkit.
#include <memory>

namespace rtl {
class MemoryStream;
}

namespace graphics {

class Bitmap;

// The bitmap at 24 bits, rows from the top, red green blue per pixel, width
// * 3 bytes a row.
std::unique_ptr<rtl::MemoryStream> BitmapToRGBSamples(const Bitmap& bitmap);
// The bitmap at 1 bit per pixel (the colours converted when it is not), rows
// from the top, (width + 7) / 8 bytes a row.
std::unique_ptr<rtl::MemoryStream> BitmapToMonoSamples(const Bitmap& bitmap);

}  // namespace graphics
