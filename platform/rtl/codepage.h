#pragma once
// Code pages, character classes and case mapping in the Windows sense, built on
// glibc's iconv and C.UTF-8 locale data and on FriBidi. Text is UTF-16
// (std::u16string); byte text in a code page is std::string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// Code page identifiers with a meaning of their own.
constexpr unsigned CP_ACP = 0;         // the ANSI code page, Acp()
constexpr unsigned CP_OEMCP = 1;       // 437
constexpr unsigned CP_MACCP = 2;       // 10000
constexpr unsigned CP_THREAD_ACP = 3;  // Acp() as well
constexpr unsigned CP_UTF8 = 65001;

// The system ANSI code page. Every "system code page" decision goes through here.
unsigned Acp();

// True for the code pages the conversions below accept (the pseudo code pages
// 0 to 3 included).
bool IsValidCodePage(unsigned codePage);

// Throws ConvertError when a converter the code pages rely on is missing from
// the C library. Runs by itself on the first conversion that needs one; the
// program may call it at start-up to fail early.
void CheckCodePageConverters();

// Byte text to UTF-16. Undecodable bytes become U+FFFD (a pair of a lead and a
// trail byte counts as one); in the Windows single-byte code pages an
// unassigned byte from 0x80 to 0x9F becomes the C1 control of the same value,
// so it survives a round trip. An unknown code page throws ConvertError.
std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes);

// UTF-16 to byte text. A character the code page lacks, and a lone surrogate,
// become "?" and set *usedDefault (in UTF-8 a lone surrogate becomes U+FFFD and
// sets it too). An unknown code page throws ConvertError.
std::string WideToMultiByte(unsigned codePage, std::u16string_view text, bool* usedDefault = nullptr);

std::u16string AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::u16string_view text, bool* usedDefault = nullptr);

struct CPInfo {
  unsigned MaxCharSize;
  unsigned char DefaultChar[2];
  unsigned char LeadByte[12];  // inclusive ranges as byte pairs, ended by 0, 0
};

bool GetCPInfo(unsigned codePage, CPInfo& info);  // false for an unknown code page
bool IsDBCSLeadByteEx(unsigned codePage, unsigned char b);
bool IsDBCSLeadByte(unsigned char b);  // in Acp()

// Character steps that keep a surrogate pair and the combining marks after a
// base character together. CharNext answers at most text.size(); CharPrev at
// least 0, and an index past the end counts as the end.
size_t CharNext(std::u16string_view text, size_t index);
size_t CharPrev(std::u16string_view text, size_t index);

// Simple (one to one) Unicode case mapping: the length never changes, so "ß"
// stays "ß" in upper case.
std::u16string Upper(std::u16string_view text);
std::u16string Lower(std::u16string_view text);
char16_t UpperChar(char16_t c);
char16_t LowerChar(char16_t c);

// Case-insensitive order: the lower-cased code points compared ordinally.
int CompareText(std::u16string_view a, std::u16string_view b);
inline bool SameText(std::u16string_view a, std::u16string_view b) { return CompareText(a, b) == 0; }

// Character type information, one 16-bit word per UTF-16 unit. Both units of
// a surrogate pair describe the whole character.
constexpr unsigned CT_CTYPE1 = 0x1;
constexpr unsigned CT_CTYPE2 = 0x2;
constexpr unsigned CT_CTYPE3 = 0x4;

constexpr uint16_t C1_UPPER = 0x1;
constexpr uint16_t C1_LOWER = 0x2;
constexpr uint16_t C1_DIGIT = 0x4;
constexpr uint16_t C1_SPACE = 0x8;
constexpr uint16_t C1_PUNCT = 0x10;
constexpr uint16_t C1_CNTRL = 0x20;
constexpr uint16_t C1_BLANK = 0x40;
constexpr uint16_t C1_XDIGIT = 0x80;
constexpr uint16_t C1_ALPHA = 0x100;
constexpr uint16_t C1_DEFINED = 0x200;

constexpr uint16_t C2_NOTAPPLICABLE = 0;
constexpr uint16_t C2_LEFTTORIGHT = 1;
constexpr uint16_t C2_RIGHTTOLEFT = 2;
constexpr uint16_t C2_EUROPENUMBER = 3;
constexpr uint16_t C2_EUROPESEPARATOR = 4;
constexpr uint16_t C2_EUROPETERMINATOR = 5;
constexpr uint16_t C2_ARABICNUMBER = 6;
constexpr uint16_t C2_COMMONSEPARATOR = 7;
constexpr uint16_t C2_BLOCKSEPARATOR = 8;
constexpr uint16_t C2_SEGMENTSEPARATOR = 9;
constexpr uint16_t C2_WHITESPACE = 10;
constexpr uint16_t C2_OTHERNEUTRAL = 11;

constexpr uint16_t C3_NONSPACING = 0x1;
constexpr uint16_t C3_DIACRITIC = 0x2;
constexpr uint16_t C3_VOWELMARK = 0x4;
constexpr uint16_t C3_SYMBOL = 0x8;
constexpr uint16_t C3_KATAKANA = 0x10;
constexpr uint16_t C3_HIRAGANA = 0x20;
constexpr uint16_t C3_HALFWIDTH = 0x40;
constexpr uint16_t C3_FULLWIDTH = 0x80;
constexpr uint16_t C3_IDEOGRAPH = 0x100;
constexpr uint16_t C3_KASHIDA = 0x200;
constexpr uint16_t C3_LEXICAL = 0x400;
constexpr uint16_t C3_HIGHSURROGATE = 0x800;
constexpr uint16_t C3_LOWSURROGATE = 0x1000;
constexpr uint16_t C3_ALPHA = 0x8000;

// infoType is exactly one of CT_CTYPE1/2/3; types receives text.size() words.
// False for any other infoType.
bool GetStringTypeEx(unsigned infoType, std::u16string_view text, uint16_t* types);

// Text files: a UTF-8 or UTF-16 (LE or BE) byte-order mark chooses the
// encoding and is dropped; without one the bytes are ANSI text. A dangling odd
// byte of UTF-16 becomes U+FFFD.
std::u16string DecodeText(std::string_view bytes);

// The code page of a Windows character set (an RTF \fcharset value): 0 (the
// ANSI code page) for the default charset 1 and every unknown one, 1 (OEM)
// for 255, 2 (Macintosh) for 77; 2 (symbol) means 0 unless Acp() is a
// multi-byte code page.
unsigned CharsetToCodePage(unsigned charset);

// The platform this runs on counts as a current NT system.
inline bool IsWindowsNT6OrLater() { return true; }
inline bool PlatformIsConsumerWindows() { return false; }

}  // namespace rtl
