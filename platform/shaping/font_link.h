#pragma once
// Font linking by code pages: which Windows code pages a face covers, which
// ones can encode a text, and which installed face to use for those. Code
// pages are the bits of the OS/2 ulCodePageRange1 field (bit 0 = 1252,
// bit 2 = 1251, ...).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {
struct LogFont;
}  // namespace gdi

namespace shaping {

// The bit of a Windows code page; 0 for a code page without one.
uint32_t CodePageBit(unsigned codePage);

// The code-page bits of the face the logical font resolves to; a symbol
// face has only the symbol bit (31).
uint32_t CodePagesOfFace(const gdi::LogFont& lf);

struct TextCodePages {
  uint32_t bits = 0;          // code pages that encode every processed character
  size_t charsProcessed = 0;  // code units
};

// Processes the text from its start as long as some code page encodes all
// the characters so far. When priority shares a page with that set, the
// answer keeps only the priority pages. A first character that no code page
// encodes is processed alone with the answer 0.
TextCodePages CodePagesOfText(std::u16string_view text, uint32_t priority = 0);

// The first installed face whose code pages include one of the bits;
// "Arial" when none does (or bits is 0).
std::u16string MapFont(uint32_t bits);

}  // namespace shaping
