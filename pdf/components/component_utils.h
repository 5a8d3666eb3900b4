#pragma once
// Small routines of the document components: points and rectangles, text
// helpers, screen measurement and the factors between length units. The
// screen values come from the reference screen (R = 96 pixels per inch),
// read once.
#include <string>
#include <string_view>

#include "pdf/components/types.h"
#include "platform/gdi/gdi.h"

namespace graphics {
class Font;
}

namespace pdf {

// Watermark templates' point.
class TgtPoint {
 public:
  double X = 0, Y = 0;
};

inline TgtRect MakeRect(double Left, double Top, double Right, double Bottom) {
  return TgtRect{Left, Top, Right, Bottom};
}
inline bool PointsEqual(const gdi::Point& A, const gdi::Point& B) { return A.x == B.x && A.y == B.y; }

// Length x R / 72 and length / R x 72.
double PointsToPixels(double Value);
double PixelsToPoints(double Value);
// How many To units make one From unit (R pixels, 72 points, 25.4 mm and
// 1440 twips to the inch).
double UnitFactor(TgtMeasurementUnit From, TgtMeasurementUnit To);

// The first and last N characters of ANSI text, counted in characters (a
// double-byte character is one), given back as ANSI text.
std::string LeftText(std::string_view Text, int N);
std::string RightText(std::string_view Text, int N);
// 1-based position of Sub at or after Start, 0 when absent; an empty Sub is
// found at Start when Start lies within the text or just after it.
int PosFrom(std::u16string_view Sub, std::u16string_view Text, int Start);
// Every occurrence of Pattern replaced, compared without regard to case.
std::u16string ReplaceTextIgnoreCase(std::u16string_view Text, std::u16string_view Pattern,
                                     std::u16string_view Replacement);
// Width and height in screen pixels of Text drawn with Font.
gdi::Size TextExtent(std::u16string_view Text, const graphics::Font& Font);

}  // namespace pdf
