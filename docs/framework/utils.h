#pragma once
// The framework's free routines: lengths between measurement units, colours,
// list-number texts, small string routines, hexadecimal decoding, a date
// stamp and the page-range parser. They keep no state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/classes.h"
#include "platform/rtl/datetime.h"

namespace framework {

// Divided by the source unit's size per inch, multiplied by the target's;
// a code outside the enumeration leaves its step out.
long double ConvertMeasurement(long double AValue, TgtMeasurementUnit AFromUnit, TgtMeasurementUnit AToUnit);
// A length in points in the unit (pixels at the reference screen's 96 dpi).
double PointsToUnit(TgtMeasurementUnit AUnit, double AValue);
long double PointsToPixels(long double AValue);

TgtRGBColor MakeRGB(uint8_t ARed, uint8_t AGreen, uint8_t ABlue);
bool IsSameRGB(const TgtRGBColor& A, const TgtRGBColor& B);

// Zero-based: 0 gives A, 25 Z, 26 AA, 51 ZZ, 52 AAA. A negative value gives "".
std::u16string GetAlphabeticNumber(int32_t AValue, bool AUpper);
// 0 gives "N"; a negative value "".
std::u16string GetRomanNumber(int32_t AValue, bool AUpper);
// English words in the Indian grouping: "Ten lakh five thousand". From ten
// million on the crores come first ("Two crore ..."); a negative value gets
// "Minus " before the words of its magnitude.
std::u16string GetNumberInWords(int32_t AValue);

// Positions are 1-based; -1 when absent.
int32_t IndexOfChar(std::u16string_view S, char16_t C);
int32_t IndexOfString(std::u16string_view S, std::u16string_view ASub);
bool ContainsChar(std::u16string_view S, char16_t C);
int32_t CountChar(std::u16string_view S, char16_t C);
// "" when AOld does not occur.
std::u16string ReplaceFirst(std::u16string_view S, std::u16string_view AOld, std::u16string_view ANew);
std::u16string ReplaceChar(std::u16string_view S, char16_t AOld, char16_t ANew);
// Counts and starts outside the text are cut to it.
std::u16string CopyChars(std::u16string_view S, int32_t AStart, int32_t ACount);
std::u16string LeftChars(std::u16string_view S, int32_t ACount);
std::u16string RightChars(std::u16string_view S, int32_t ACount);
// The non-empty pieces between delimiters, in order.
std::vector<std::u16string> SplitString(std::u16string_view S, char16_t ADelimiter);
int32_t StrToIntOrZero(std::u16string_view S);
std::u16string IntToStrOrEmpty(int64_t N);
// "2021-03-05T09-07-03Z": the time parts joined with "-" too.
std::u16string DateTimeToStampString(rtl::TDateTime ADateTime);
void NoOperation();

// Each pair of digits as the decimal text of its value ("FF8000" gives
// "2551280"); a text starting with FEFF decodes as UTF-16 instead.
std::u16string HexToDecString(std::u16string_view S);
// Each pair of digits as one character 0..255, characters that are no digits
// skipped, up to the first bad pair; FEFF first means UTF-16.
std::u16string HexToText(std::u16string_view S);
// After FEFF, groups of four digits as big-endian UTF-16 (at most 999
// characters read), "." standing for itself and further FEFF groups skipped;
// without FEFF, as HexToText.
std::u16string HexToUnicodeText(std::u16string_view S);

// The pages a range text names for a document of APageCount pages (see
// rtl::WalkPageRange); raises ExInvalidPageError "Invalid page range".
TgtPageRange ParsePageRange(std::u16string_view ARange, int32_t APageCount);

}  // namespace framework
