#pragma once
// Number texts and integer arithmetic of the runtime base. Every text uses "."
// as the decimal separator whatever the process locale: the texts end up in
// PDF syntax and in files, never in front of a reader who expects a comma.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

enum FloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A value as sign, exponent and significant digits: value = 0.d1d2d3... x
// 10^exponent. digits holds '0'..'9' without trailing zeros and is empty for
// zero (exponent 0). The value is first taken to 18 significant digits, then
// rounded half away from zero to `precision` significant digits (1..18) and,
// when decimals >= 0, also to that many places after the point.
struct FloatDecimal {
  int exponent = 0;
  bool negative = false;
  bool nan = false;
  bool infinite = false;
  std::string digits;
};
FloatDecimal FloatToDecimal(long double value, int precision, int decimals = -1);

// The general form with 15 significant digits: fixed notation from 0.00001 up
// to 15 integer digits, else d.dddE[-]x ("1E20", "1.5E-10", "9.9E-6").
std::u16string FloatToTextDot(double value);
std::string FloatToTextDotA(double value);

// precision: significant digits (1..18). digits: places after the point for
// ffFixed/ffNumber/ffCurrency (0..18), or the least exponent digits for
// ffGeneral/ffExponent (0..4). ffNumber groups thousands with ",".
// NaN and infinities give "NAN", "INF" and "-INF".
std::u16string FloatToTextFDot(long double value, FloatFormat format, int precision, int digits);
std::string FloatToTextFDotA(long double value, FloatFormat format, int precision, int digits);

// (a * b) / c through a 64-bit product, halves rounded away from zero; -1 for
// a zero divisor or a result outside 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Halves go to the even neighbour. NaN, infinities and values outside the
// 64-bit range raise ConvertError.
int64_t Round(double value);
int64_t Trunc(double value);

std::u16string IntToStr(int64_t value);
std::string IntToStrA(int64_t value);

// Text to a 32-bit integer: optional leading spaces, an optional sign, then
// decimal digits or a hexadecimal number after "$" or "0x". The whole text
// must convert; decimal must fit the signed range, hexadecimal may use all 32
// bits and wraps. Value is untouched when the result is false. The byte form
// reads each byte as the character of the same code.
bool TryValToInt(std::u16string_view Text, int32_t& Value);
bool TryValToInt(std::string_view Text, int32_t& Value);
// The same rule, raising ConvertError "'<text>' is not a valid integer value"
// for a text that does not convert.
int32_t StrToInt(std::u16string_view Text);

// Upper-case hexadecimal with at least `digits` digits. A negative value is
// written as the two's complement of its own type's width (int -1 gives 8 F).
std::u16string IntToHexBits(uint64_t value, int digits);
std::string IntToHexBitsA(uint64_t value, int digits);
template <class T>
std::u16string IntToHex(T value, int digits) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  return IntToHexBits(static_cast<std::make_unsigned_t<T>>(value), digits);
}
template <class T>
std::string IntToHexA(T value, int digits) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  return IntToHexBitsA(static_cast<std::make_unsigned_t<T>>(value), digits);
}

// A classic cross-reference row without its line end: ten-digit offset,
// five-digit generation and the kind letter, separated by blanks (18 bytes);
// the caller adds CR LF, making the 20-byte row.
std::string FormatXRefEntry(int64_t offset, int32_t generation, char kind);

}  // namespace rtl
