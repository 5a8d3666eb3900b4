#pragma once
// Text, number, colour and unit helpers of the document engine. The PDF
// writer builds its syntax with several of them, so their output formats are
// fixed: upper-case hexadecimal, "." as the decimal separator, four decimals
// for colour components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/types.h"
#include "platform/gdi/screen.h"
#include "platform/graphics/color.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_search.h"

namespace graphics {
class Font;
}

namespace docengine {

// --- process-wide screen values ---------------------------------------------------------

// The screen's vertical resolution in pixels per inch, read once from the
// reference screen, and ScreenDpi() / 72.
using gdi::PixelsPerPoint;
using gdi::ScreenDpi;

// --- text (positions are 1-based) -------------------------------------------------------

// Two upper-case hexadecimal digits per byte, high nibble first.
std::string AnsiToHex(std::string_view bytes);
// Four upper-case hexadecimal digits per UTF-16 code unit, high byte first.
std::u16string UnicodeToHex(std::u16string_view text);
using rtl::RightText;
std::u16string MidText(std::u16string_view text, int start, int count);
// Position of the first occurrence at or after start, 0 when none; every
// occurrence replaced, matched without regard to case.
using rtl::PosFrom;
using rtl::ReplaceAllText;
// The body of a PDF literal string: parentheses and backslashes escaped,
// control characters as escapes, tabs expanded to stops of eight.
std::u16string EscapePDFString(std::u16string_view text);

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
};
// Width and height in screen pixels of the text in the font.
TSize GetTextExtent(std::u16string_view text, const graphics::Font& font);

// Appends each character set the installed family supports, each once, in
// enumeration order, keeping only the character sets a font can declare.
void GetFontCharsets(std::u16string_view faceName, std::vector<int>& charsets);

// --- numbers and units ---------------------------------------------------------------------

using rtl::FloatFormat;
using rtl::ffCurrency;
using rtl::ffExponent;
using rtl::ffFixed;
using rtl::ffGeneral;
using rtl::ffNumber;

// General float text with 15 significant digits and "." whatever the locale;
// scientific below 0.00001 in magnitude or beyond 15 integer digits.
using rtl::FloatToTextDot;
using rtl::FloatToTextDotA;
// The runtime's formatted float text, "." whatever the locale.
using rtl::FloatToTextFDot;
using rtl::FloatToTextFDotA;

inline double DegToRadian(double x) { return x * 0.017453292519943295769; }
inline double RadianToDeg(double x) { return x * 57.295779513082320877; }
using gdi::PixelsToPoints;
using gdi::PointsToPixels;
inline int IfThenInt(bool flag, int a, int b) { return flag ? a : b; }
inline TgtRect MakeGtRect(double left, double top, double right, double bottom) {
  return TgtRect{left, top, right, bottom};
}
inline TgtRect ScaleGtRect(const TgtRect& r, double factor) {
  return TgtRect{r.Left * factor, r.Top * factor, r.Right * factor, r.Bottom * factor};
}
template <class T>
void FreeAndNilObject(std::unique_ptr<T>& object) {
  object.reset();
}

// --- colours (0x00BBGGRR; a high byte of 0xFF names a system colour) -------------------

// Resolves a system colour to the reference desktop's RGB value; other
// colours are left alone.
void SysColorToRGB(graphics::Color& color);
// Six upper-case hexadecimal digits, red, green, blue.
std::u16string ColorToHexRGB(graphics::Color color);
// The byte value of two hexadecimal digits / 255 with four decimals; text
// that is not hexadecimal counts as 0.
std::u16string HexToColorComponent(std::u16string_view twoDigits);
// "r g b", each component as HexToColorComponent gives it.
std::u16string ColorToPDFRGB(graphics::Color color);

}  // namespace docengine
