#pragma once
// UTF-8 <-> UTF-16 at the edges of the program (file names, Qt, terminal).
#include <string>
#include <string_view>

namespace rtl {

// Ill-formed input never throws: bad sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Whether the bytes are well-formed UTF-8 throughout: no stray or missing
// continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
// Plain ASCII is.
bool IsValidUtf8(std::string_view bytes);

// Code points outside the BMP become surrogate pairs.
void AppendCodePoint(std::u16string& out, char32_t cp);

// The code point at index i and the number of units it takes (1 or 2);
// a lone surrogate is returned as it is, with length 1.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t* units = nullptr);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Format characters that only steer layout (zero-width space and joiners,
// direction marks and embeddings, word joiner and invisible operators, the
// byte-order mark): text measuring and drawing give them no advance and no ink.
inline bool IsDefaultIgnorableFormat(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0xFEFF;
}

// ASCII-only helpers for the many byte texts (PDF tokens, keys).
inline std::u16string AsciiToU16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace rtl
