#pragma once
// Glyph index to character, from the format-4 character map of the font
// selected into a context. Used to turn glyph-index text back into text.
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace gdi {

// Each glyph index maps to the lowest character that reaches it. Empty when
// the font has no Unicode format-4 map; damaged tables yield what is readable.
std::map<uint16_t, char16_t> ReadGlyphTable(std::string_view cmap);
std::map<uint16_t, char16_t> BuildGlyphTable(HDC dc);

}  // namespace gdi
