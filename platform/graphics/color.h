#pragma once
#include <string>
#include <string_view>
// Colours as the drawing code passes them around: 0x00BBGGRR, red in the low
// byte. Negative values name system colours; clNone and clDefault are the two
// markers above the RGB range.
#include <cstdint>

namespace graphics {

using Color = int32_t;

constexpr Color clBlack = 0x000000;
constexpr Color clMaroon = 0x000080;
constexpr Color clGreen = 0x008000;
constexpr Color clOlive = 0x008080;
constexpr Color clNavy = 0x800000;
constexpr Color clPurple = 0x800080;
constexpr Color clTeal = 0x808000;
constexpr Color clGray = 0x808080;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clRed = 0x0000FF;
constexpr Color clLime = 0x00FF00;
constexpr Color clYellow = 0x00FFFF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clFuchsia = 0xFF00FF;
constexpr Color clAqua = 0xFFFF00;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clNone = 0x1FFFFFFF;
constexpr Color clDefault = 0x20000000;

constexpr Color RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Color>(r | (g << 8) | (b << 16));
}
constexpr uint8_t GetRValue(Color c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(Color c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(Color c) { return static_cast<uint8_t>(c >> 16); }

// The RGB value drawing uses: a system colour (high byte 0xFF) becomes the
// reference desktop's colour for its index (black for an unknown index);
// other values keep their low three bytes.
Color ColorToRGB(Color color);

// The colour as its name ("clRed") when it is one of the sixteen named
// colours, black to white, else as "$00BBGGRR" (eight hex digits).
std::string ColorToString(Color color);
// Reads a name of the sixteen (any letter case), a "$" hex text or a
// decimal number; false, and Color untouched, for anything else.
bool StringToColor(std::string_view text, Color& color);

}  // namespace graphics
