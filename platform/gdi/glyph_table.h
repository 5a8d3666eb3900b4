#pragma once
// Glyph index to character, from the format-4 character map of the font
// selected into a context. Used to turn glyph-index text back into text.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

// Each glyph index maps to the lowest character that reaches it. Empty when
// the font has no Unicode format-4 map; damaged tables yield what is readable.
std::map<uint16_t, char16_t> ReadGlyphTable(std::string_view cmap);
// Every (character, glyph) pair of the Unicode format-4 map in segment
// order, glyph 0 included.
std::vector<std::pair<char16_t, uint16_t>> ReadCharacterMap(std::string_view cmap);
// One table of the selected face; empty when it has none.
std::string ReadFontTable(HDC dc, uint32_t tag);
std::map<uint16_t, char16_t> BuildGlyphTable(HDC dc);

}  // namespace gdi
