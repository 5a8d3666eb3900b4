#pragma once
// The byte codes of the Symbol and Wingdings fonts as Unicode characters.
#include <cstdint>

namespace gdi {

// 0 when the byte has no character in the Symbol font (bytes below 0x20,
// 0x7F to 0x9F, 0xF0 and 0xFF).
char16_t SymbolFontByteToUnicode(uint8_t b);
// Never 0: bytes without a counterpart give U+2022.
char16_t WingdingsFontByteToUnicode(uint8_t b);

}  // namespace gdi
