#pragma once
// UTF-8 <-> UTF-16 at the edges of the program (file names, Qt, terminal).
#include <string>
#include <string_view>

namespace rtl {

// Ill-formed input never throws: bad sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Code points outside the BMP become surrogate pairs.
void AppendCodePoint(std::u16string& out, char32_t cp);

// The code point at index i and the number of units it takes (1 or 2);
// a lone surrogate is returned as it is, with length 1.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t* units = nullptr);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ASCII-only helpers for the many byte texts (PDF tokens, keys).
inline std::u16string AsciiToU16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace rtl
