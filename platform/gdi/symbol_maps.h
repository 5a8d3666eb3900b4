#pragma once
// The byte codes of the Symbol and Wingdings fonts as Unicode characters.
#include <cstdint>
#include <string_view>

namespace gdi {

// 0 when the byte has no character in the Symbol font (bytes below 0x20,
// 0x7F to 0x9F, 0xF0 and 0xFF).
char16_t SymbolFontByteToUnicode(uint8_t b);
// Never 0: bytes without a counterpart give U+2022.
char16_t WingdingsFontByteToUnicode(uint8_t b);

// The character a symbol face ("Symbol", "Wingdings", ...) draws for a
// code: a byte, or a byte moved to U+F020..U+F0FF as programs send them to
// symbol fonts. The Symbol table serves "Symbol", the Wingdings table every
// other symbol face, as the font engine draws them. 0 when it draws none.
char16_t SymbolFaceCharacter(std::u16string_view face, char32_t code);

}  // namespace gdi
