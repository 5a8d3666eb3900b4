#pragma once
// The routines every PDF layer uses to turn numbers, text strings, hex
// strings and dates into PDF syntax and back, and a few searches over byte
// streams. Numbers are written and read with "." whatever the process locale:
// nothing here touches the locale. 8-bit text is std::string (bytes), wide
// text std::u16string; the system code page is rtl::Acp().
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace crypto {
class Certificate;
class Store;
}  // namespace crypto

namespace pdf::gtMethods {

// ---- numbers ---------------------------------------------------------------

// "0.######": at most six decimals rounded half away from zero on the value's
// 18-digit decimal expansion, trailing zeros and a bare point dropped, no
// minus sign on a value that rounds to zero. From 1E18 upward, and for
// infinities and NaN, the general form ("1E20", "INF", "NAN").
std::string FloatToPDFStr(double Value);
// Fixed notation with exactly four decimals ("1.5000").
std::string FloatToStrFixed4(long double Value);
// The platform conversion in the given format ("." always).
std::string FloatToStrFPDF(rtl::FloatFormat Format, int Precision, int Digits, long double Value);
// Blanks around the number are allowed; anything else that is not a decimal
// number raises rtl::ConvertError.
long double PDFStrToFloat(std::string_view Text);
// "r g b", each component byte / 255 with four decimals.
std::string RGBToPDFColorStr(uint8_t R, uint8_t G, uint8_t B);
// A colour byte given as hex text, read back and written as byte / 255 with
// four decimals; text that is not hex counts as 0.
std::string HexToColorComponent(std::string_view HexText);
std::string IntToStrSafe(int64_t Value);
// rtl::TryValToInt's rule (decimal, or hex after "$" or "0x"); 0 when the
// text does not convert.
int32_t StrToIntSafe(std::string_view Text);
// 0..359.
int32_t NormalizeAngle(int32_t Angle);

// ---- text strings and hex --------------------------------------------------

// "FEFF" and four upper-case hex digits per UTF-16 code unit.
std::string TextToUTF16BEHex(std::u16string_view Text);
// Two upper-case hex digits per byte.
std::string TextToHex(std::string_view Text);
std::string BytesToHex(const uint8_t* Buffer, size_t Count);
// True when every character is a hex digit (true for empty text).
bool IsHexDigitText(std::string_view Text);
// The digits read as one base-16 number, kept to eight bits: 0 and the byte,
// or -1 and the byte 0 when the text is not hex digits.
int HexPairToByte(std::string_view Text, uint8_t& Byte);

// The decoders test for a "FEFF" prefix in any letter case; with it the
// digits are UTF-16BE. They never raise.
// Without the prefix: an odd count gets a leading "0"; every pair is one
// byte, a pair that is not hex gives 0.
std::string HexToText(std::string_view Hex);
std::u16string HexToWideString(std::string_view Hex);
// Without the prefix: pairs of hex digits, other characters skipped, an
// unpaired last digit dropped.
std::string HexToAnsiText(std::string_view Hex);
std::vector<uint8_t> HexToBytes(std::string_view Hex);
// With the prefix: "." stands for itself, a repeated "FEFF" is skipped, four
// digits make one code unit, an incomplete last group is dropped.
std::u16string HexToWideText(std::string_view Hex);

// Every FE FF pair removed, then big-endian code units; an odd last byte is
// a code unit of its own.
std::u16string UTF16BEToWideStr(std::string_view Bytes);
// ---- text strings as people read them ---------------------------------------

// The bytes of a text string: PDFDocEncoding when every character has a
// byte there, else FE FF and UTF-16BE. Every text this toolkit writes into
// a string object goes through here, literal or hex alike.
std::string TextStringBytes(std::u16string_view Text);
// The text of a text string's bytes: UTF-16BE after FE FF, UTF-8 after
// EF BB BF, anything else PDFDocEncoding.
std::u16string TextStringText(std::string_view Bytes);
// The bytes of hex digits as the PDF syntax reads them: other characters
// (white space) skipped, an odd last digit taken as followed by 0.
std::string HexDigitsToBytes(std::string_view Hex);

// Backslash escapes of a literal string resolved; delimiters stay.
std::string UnescapePDFString(std::string_view Text);
// A string token, with or without its delimiters, as text.
std::u16string DecodePDFTextString(std::string_view Token);

// One left-to-right pass: replaced text is never searched again, so a
// replacement that contains the pattern is fine. An empty pattern changes
// nothing.
std::string ReplaceAll(std::string_view Text, std::string_view Pattern, std::string_view Replacement);
std::u16string ReplaceAll(std::u16string_view Text, std::u16string_view Pattern, std::u16string_view Replacement);

// ---- dates -----------------------------------------------------------------

// In the order the platform's date decoding gives the fields.
struct TgtDateTimeRec {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Fills Year to Second from a "D:" date; a text without "D:" changes nothing,
// fields the text does not reach keep their values, out-of-range fields are
// replaced (month and day 1, hour 0 becomes 12). The time zone is ignored.
void ParsePDFDate(std::string_view Text, TgtDateTimeRec& Date);
// "D:" + year + two digits each for month, day, hour, minute, second.
std::string FormatPDFDate(const TgtDateTimeRec& Date);
// The same for a date-time value of the platform.
std::string FormatPDFDate(double DateTime);

// ---- streams and the rest --------------------------------------------------

// The 1-based position of Word in the bytes from Start to the end, 0 when
// absent; for a word starting with "e" the result moves back over a
// preceding LF and CR LF. The stream is left at its end.
int64_t FindWordInStream(rtl::Stream& Stream, std::string_view Word, int64_t Start);
// From the 1-based Start: blanks (0, 9, 10, 13, 32) skipped, then the text up
// to the next 0, 9, 10 or 13.
std::string ReadLineValue(std::string_view Text, int Start);
// The 1-based position of the first ">" of the stream's bytes; 0 when none.
int64_t FindTagEnd(rtl::MemoryStream& Stream);
// 0, 9, 10, 12, 13 and 32.
bool IsPDFWhiteSpace(int Value);
// 32-bit MurmurHash2 of the whole stream; its position is restored.
uint32_t HashStream(rtl::Stream& Stream, uint32_t Seed);

// The certificate a signer names as "subject text [SERIAL]": the first one
// whose subject contains the text and whose serial bytes (in the order
// crypto::Certificate::SerialBytes gives, two hex digits a byte, an odd last
// digit a byte of its own) are exactly the bracketed ones. None for a name
// without the final "]" or without "[", or with other than hex digits.
const crypto::Certificate* FindCertificateInStore(const crypto::Store& Store, std::u16string_view CertName);

}  // namespace pdf::gtMethods
