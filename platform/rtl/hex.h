#pragma once
// Hexadecimal texts of bytes and of UTF-16 code units: upper-case digits,
// high nibble first. The one writer every PDF layer and generator shares.
#include <string>
#include <string_view>

namespace rtl {

// Two digits per byte.
std::string BytesToHex(std::string_view bytes);
// Four digits per UTF-16 code unit, high byte first.
std::string CodeUnitsToHex(std::u16string_view text);

}  // namespace rtl
