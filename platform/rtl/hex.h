#pragma once
// Hexadecimal texts of bytes and of UTF-16 code units: upper-case digits,
// high nibble first. The one writer every PDF layer and generator shares,
// and the readers of hexadecimal texts that the generators and the document
// readers share.
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// Two digits per byte.
std::string BytesToHex(std::string_view bytes);
// Four digits per UTF-16 code unit, high byte first.
std::string CodeUnitsToHex(std::u16string_view text);

// 0..15 for 0-9, A-F and a-f; -1 for any other character.
int HexDigitValue(char16_t c);
// True when every character is a hexadecimal digit; the empty text is.
bool IsHexText(std::u16string_view text);
// For a hexadecimal text: 0, with value the number its last two digits make
// (the whole text modulo 256; 0 for the empty text). Otherwise -1, value 0.
int HexToByte(std::u16string_view text, uint8_t& value);
// The value of the digits, most significant first, wrapping at 32 bits. A
// character that is no hexadecimal digit counts as the digit 0.
uint32_t HexToInt(std::u16string_view text);

}  // namespace rtl
