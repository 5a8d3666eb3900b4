#pragma once
// Character sets of fonts and the one-byte codes of simple fonts.
#include <cstdint>

namespace pdfwriter {

// The GDI character set that goes with an ANSI code page; 0 for any other.
uint8_t CharsetOfCodePage(uint32_t codePage);

// The character that code `code` stands for in a simple font's WinAnsi
// encoding: Windows-1252, so 0x80 is the euro sign. Codes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D, which that page leaves free, keep their own value.
char16_t WinAnsiCharacter(uint8_t code);

}  // namespace pdfwriter
