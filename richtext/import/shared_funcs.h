#pragma once
// Stateless operations the whole rich-text engine shares: screen and device
// pixels and measuring units, colours for printing and for matching styles,
// styled horizontal lines, scaled and rotated bitmaps, numbering texts, URL
// recognition and decoding, and small text utilities. Also the engine-wide
// screen-resolution setting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "richtext/import/rtf_types.h"

namespace graphics {
class Bitmap;
class Graphic;
}  // namespace graphics

namespace richtext {

class TRVGraphicInterface;

// Resolutions of the screen the text was formatted for and of the device it
// is drawn on; the margins travel with them for the callers that need them.
struct TRVScreenAndDevice {
  int32_t ppixScreen = 0;
  int32_t ppiyScreen = 0;
  int32_t ppixDevice = 0;
  int32_t ppiyDevice = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
};

// The screen resolution formatting uses; 0 asks the (reference) screen.
extern int32_t ScreenPixelsPerInch;
// Consulted first by IsURLText when assigned.
extern std::function<bool(const std::u16string&)> CustomURLCheck;

enum TRVUnits { rvuInches, rvuCentimeters, rvuMillimeters, rvuPicas, rvuPixels, rvuPoints };
enum TRVColorMode { rvcmColor, rvcmPrinterColor, rvcmGrayScale, rvcmBlackAndWhite, rvcmBlackOnWhite };

// System colours (high byte 0xFF, the low bytes their index).
constexpr TColor clScrollBar = 0xFF000000;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clBtnHighlight = 0xFF000014;

// --- resolutions and units ---
int ScreenToDeviceX(int Value, const TRVScreenAndDevice& sad);
int ScreenToDeviceY(int Value, const TRVScreenAndDevice& sad);
int DeviceToScreenX(int Value, const TRVScreenAndDevice& sad);
int DeviceToScreenY(int Value, const TRVScreenAndDevice& sad);
void DeviceToScreenRect(gdi::Rect& Rect, const TRVScreenAndDevice& sad);
// Device resolution from the canvas, screen resolution from a screen canvas
// of the interface; the margins are left alone.
void InitScreenAndDevice(TRVScreenAndDevice& sad, gdi::Canvas& Canvas, TRVGraphicInterface& GraphicInterface);
int GetScreenLogPixels();
double MeasureUnitsPerInch(TRVUnits Units);
// Rounded to the nearest integer, halves to even.
int UnitsToTwips(TRVUnits Units, double Value);
double TwipsToUnitsFloat(int Twips, TRVUnits Units);
double ConvertUnitsFloat(TRVUnits From, TRVUnits To, double Value);
int UnitsToPixels(TRVUnits Units, int PixelsPerInch, double Value);
bool PointInBounds(int X, int Y, int Left, int Top, int Width, int Height);

// --- colours ---
int ColorLuminance(TColor Color);
TColor ColorToGray(TColor Color);
TColor SystemColorToPrintColor(TColor Color);
// Border colours: black and white mode keeps white and makes the rest black.
TColor ApplyColorModeA(TColor Color, TRVColorMode ColorMode);
// Fill colours: black and white mode makes everything white.
TColor ApplyColorModeB(TColor Color, TRVColorMode ColorMode);
int ChannelSimilarity(int A, int B, int Weight);
int ColorSimilarityScore(TColor Color1, TColor Color2, int Weight, int Bonus);
// The luminance on the 0..240 hue-luminance-saturation scale multiplied by Factor.
TColor ScaleColorLuminance(TColor Color, double Factor);
int OpacityToAlpha(int Opacity);
TColor MixShadingColors(TColor Background, TColor Pattern, int Shading);

// --- drawing ---
// LineStyle: 0 solid, 1 round dots, 2 dots, 3 dashes, 4 dash-dot,
// 5 dash-dot-dot, 6 sparse dots. FontSize (0: none) sets the dash lengths.
void DrawStyledHorizontalLine(gdi::Canvas& Canvas, TColor Color, int LineStyle, int Width, int Left, int Right, int Y,
                              int FontSize, TRVGraphicInterface& GraphicInterface);
int LineThicknessForFontSize(int Size);
void DrawConnectorLine(int Left1, int Top1, int Width1, int Height1, int Left2, int Top2, int Width2, int Height2,
                       gdi::Canvas& Canvas, TRVGraphicInterface& GraphicInterface);
void DrawBitmapScaled(gdi::Canvas& Canvas, int X, int Y, int Width, int Height, const TRVScreenAndDevice* sad,
                      const graphics::Graphic& Bitmap, bool Stretch, TRVGraphicInterface& GraphicInterface);
// The bitmap stretched into the rectangle through a 24-bit device-independent copy.
void PrintBitmapDIB(gdi::HDC DC, int X, int Y, int Width, int Height, const graphics::Bitmap& Bitmap);
void StretchDrawBitmapHalftone(gdi::Canvas& Canvas, int X, int Y, int Width, int Height,
                               const graphics::Bitmap& Bitmap);
// Rotation 0..3 (quarter turns). The free space left by Content; Align 1
// shifts by half of it, 2 by all of it.
int MakeRotationTransform(gdi::XForm& XForm, int Rotation, int X, int Y, int Width, int Height, int Content,
                          int Align);
// Rotation 1 turns a quarter counter-clockwise, 2 a half, 3 a quarter
// clockwise, leaving out a one-pixel border of the source; bitmaps under
// 3 pixels a side are turned whole.
void RotateBitmap(graphics::Bitmap& Bitmap, int Rotation, TRVGraphicInterface& GraphicInterface);
// Null when the font has no outline metrics.
std::unique_ptr<gdi::OutlineTextMetricW> GetOutlineTextMetricsAlloc(gdi::Canvas& Canvas,
                                                                    TRVGraphicInterface& GraphicInterface);

// --- texts ---
// Roman numerals up to 99,999; decimal digits above (a numeral of one "M"
// per thousand would grow without bound); "?" for n <= 0.
std::u16string FormatRomanNumber(int32_t N);
std::u16string FormatLetterNumber(int32_t N);
int ScriptSizeHalfPoints(int Size);
std::string ReplaceTabsAnsi(std::string_view Text, int N);
std::string ReplaceTabsRawUnicode(std::string_view Raw, int N);
// Every occurrence replaced, including those that replacing makes; text
// whose replacement holds the old text again is replaced once per occurrence.
void ReplaceAllW(std::u16string& Text, std::u16string_view Old, std::u16string_view New);
inline bool TagsEqual(std::u16string_view A, std::u16string_view B) { return A == B; }
inline std::u16string CopyTextUnchanged(std::u16string_view Text) { return std::u16string(Text); }
bool IsURLText(const std::u16string& Text);
bool IsEmailAddress(std::u16string_view Text);
std::u16string ExtractURLRoot(std::u16string_view URL);
std::u16string DecodeURLText(std::u16string_view Text, bool DecodeLineBreaks);
// "file:" names become local paths: "file:///home/a%20b" is "/home/a%20b".
std::u16string FileURLToPath(std::u16string_view Name);
bool IsHexDigitW(char16_t C);
int HexDigitValue(char16_t C);  // -1 for a character that is no hex digit
bool HasNoAtPrefix(std::u16string_view FontName);
std::u16string EnsureAtPrefix(std::u16string_view FontName);
inline int SignOf(int64_t N) { return N > 0 ? 1 : N < 0 ? -1 : 0; }
inline int ClampNegativeToZero(int N) { return N < 0 ? 0 : N; }
template <class T>
void FreeAndNilObject(std::unique_ptr<T>& Obj) {
  Obj.reset();
}
// No pointer device here: always (0, 0).
gdi::Point GetCursorPosOrZero();
// The text of a text draw item as drawn: upper-cased for all capitals; a
// soft hyphen shown as "-" at the end of a wrapped line and as U+00AC
// elsewhere when special characters are shown; a non-breaking hyphen as "-".
std::u16string PrepareDisplayTextSimple(std::u16string_view Text, bool AllCaps, bool LastOnWrappedLine,
                                        bool ShowSpecialCharacters);

}  // namespace richtext
