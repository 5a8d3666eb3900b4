#pragma once
// The reference screen's resolution and the conversions and text
// measurement made against it, read once per process.
#include <string_view>

#include "platform/gdi/gdi.h"

namespace graphics {
class Font;
}

namespace gdi {

// The screen's vertical resolution in pixels per inch (96 on the reference
// screen), read once.
int ScreenDpi();
// ScreenDpi() / 72.
double PixelsPerPoint();
double PixelsToPoints(double x);
double PointsToPixels(double x);
// Width and height in screen pixels of the text drawn in the font; 0 0 when
// the font cannot be made.
Size TextExtent(std::u16string_view text, const graphics::Font& font);
// The font's metrics in screen pixels; false (tm unchanged) when the font
// cannot be made.
bool FontMetrics(const graphics::Font& font, TextMetricW& tm);

}  // namespace gdi
