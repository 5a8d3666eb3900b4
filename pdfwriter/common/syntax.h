#pragma once
// Number and token texts of generated files. Always "." as the decimal
// separator, whatever the process locale.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/numbers.h"

namespace pdfwriter {

// Fixed notation with exactly four decimals: 612 -> "612.0000". Values
// beyond +-2147483647 are clamped to it, NaN is 0.
std::string FormatNumber(double value);
// "n 0 obj" and "n 0 R": generated files use generation 0 throughout.
std::string ObjectHeader(int32_t number);
std::string ObjectReference(int32_t number);
// The cross-reference row text lives with the number texts in rtl.
using rtl::FormatXRefEntry;

// A font name as a name token: each of ( ) < > [ ] { } / % becomes "#" and
// its two upper-case hexadecimal digits ("A/B" -> "A#2FB").
std::string EscapeFontName(std::string_view name);

// A text as the bytes of a literal string: Latin-1 when every character
// fits, else UTF-16BE with its byte-order mark.
std::string TextStringBytes(std::u16string_view text);
// Bytes escaped for a literal string body: \ ( ) and the line ends.
std::string EscapeLiteralBytes(std::string_view bytes);

inline constexpr const char* kCRLF = "\r\n";

}  // namespace pdfwriter
