#pragma once
// Raw item text and its conversions. The engine keeps an item's text as bytes:
// text in a Windows code page, or (for Unicode items) UTF-16 code units stored
// low byte first, so its length is even. Also: character sets to code pages
// and languages, the Symbol and Wingdings fonts' bytes as real characters,
// byte-order marks and the test whether data is UTF-16.
//
// Operations on raw UTF-16 raise EDuvoZareError "Can't perform Unicode
// operation" for an odd byte length. Conversions never fail: they fall back
// to the system ANSI code page and then to one "?" per character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {
class Stream;
}

namespace richtext {

// The bit of an item's options that marks its text as raw UTF-16.
constexpr uint32_t kItemOptionUnicode = 8;

unsigned CharsetToCodePage(unsigned charset);  // the platform's map, see rtl
unsigned CharsetToLanguageId(unsigned charset);
// The primary language with sub-language 1 and the default sort order.
unsigned LanguageIdToLocale(unsigned primaryLanguage);
// There is no keyboard layout to ask here: the system ANSI code page.
unsigned GetKeyboardCodePage();

std::string AnsiToRawUnicode(unsigned codePage, std::string_view bytes);
std::string RawUnicodeToAnsi(unsigned codePage, std::string_view raw);
std::string AnsiToUTF8(unsigned codePage, std::string_view bytes);
std::u16string RawUnicodeToString(std::string_view raw);
std::string StringToRawUnicode(std::u16string_view text);
std::u16string RawItemTextToString(std::string_view raw, bool unicode, unsigned codePage);
std::string StringToRawItemText(std::u16string_view text, bool unicode, unsigned codePage);
// No raw UTF-16 counts as convertible to a code page without loss.
inline bool IsRawUnicodeConvertible(unsigned, std::string_view) { return false; }

// Every byte b as U+F000 + b, the form programs send to symbol fonts.
std::string SymbolBytesToRawUnicode(std::string_view bytes);
// Bytes below 0x20, 0xFF and bytes the Symbol font has no character for are
// dropped; the Wingdings map has a character for every byte.
std::string SymbolFontToRawUnicode(std::string_view bytes);
std::string WingdingsFontToRawUnicode(std::string_view bytes);
// U+F000..U+F0FF become their low byte, units above U+F0FF are dropped and
// the others take their byte in the system ANSI code page ("?" without one).
std::string RawUnicodeToSymbolBytes(std::string_view raw);
std::string NormalizeSymbolFontText(std::string_view raw);
std::string NormalizeWingdingsFontText(std::string_view raw);

// Moves text past a leading byte-order mark and decreases count; after a
// swapped mark (0xFFFE) the remaining units are byte-swapped in place.
void SkipByteOrderMark(char16_t*& text, size_t& count);

// Results of the Unicode tests.
enum TRVUnicodeTestResult { rvutOddSize, rvutUnicode, rvutNotUnicode, rvutEmpty, rvutError };
// From the stream's current position, which is restored: a UTF-16 byte-order
// mark, or a zero byte among the next 500 bytes, means Unicode.
TRVUnicodeTestResult TestStreamUnicode(rtl::Stream& stream);
TRVUnicodeTestResult TestFileUnicode(const std::string& utf8FileName);
TRVUnicodeTestResult TestRawTextUnicode(std::string_view raw);
// The stream (from its start; the position is restored) holds more than 2
// bytes and begins with EF BB BF. False on any error.
bool HasUTF8ByteOrderMark(rtl::Stream& stream);
bool HasUTF8ByteOrderMark(const std::string& utf8FileName);

// nullptr when not found, for count 0 and for null arguments.
const char16_t* FindWideChar(const char16_t* text, char16_t c, size_t count);
// nullptr for null arguments, an empty pattern or one longer than the text.
const char16_t* FindWideSubstring(const char16_t* text, const char16_t* pattern, size_t textLength,
                                  size_t patternLength);

// Character positions are 1-based; for Unicode items (kItemOptionUnicode in
// options) a character is two bytes. Positions and counts outside the text
// are cut to it.
size_t RawTextLength(std::string_view raw, uint32_t options);
std::string CopyRawText(std::string_view raw, size_t position, size_t count, uint32_t options);
void DeleteRawText(std::string& raw, size_t position, size_t count, uint32_t options);
void InsertRawText(std::string& raw, std::string_view inserted, size_t position, uint32_t options);
bool IsRawCharSpace(std::string_view raw, size_t position, uint32_t options);

}  // namespace richtext
