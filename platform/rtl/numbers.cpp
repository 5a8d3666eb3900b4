#include "platform/rtl/numbers.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

constexpr int kMaxPrecision = 18;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

[[noreturn]] void InvalidOp() { throw ConvertError(u"Invalid floating point operation"); }

// Rounds the digit string half away from zero so that `keep` digits remain.
void RoundDigits(FloatDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // All nines (or nothing kept at all): the value becomes 10^exponent.
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

std::string SpecialText(const FloatDecimal& d) {
  if (d.nan) return "NAN";
  return d.negative ? "-INF" : "INF";
}

std::string ExponentText(int exp, bool plusSign, int minDigits) {
  std::string out = "E";
  if (exp < 0) out += '-';
  else if (plusSign) out += '+';
  std::string num = std::to_string(std::abs(exp));
  if (static_cast<int>(num.size()) < minDigits) out.append(minDigits - num.size(), '0');
  return out + num;
}

// minFixedExponent: the least decimal exponent (value = 0.d x 10^e) still written
// in fixed notation; -3 keeps 0.0001 fixed, -4 keeps 0.00001 fixed.
std::string GeneralText(long double value, int precision, int expDigits, int minFixedExponent = -3) {
  FloatDecimal d = FloatToDecimal(value, precision);
  if (d.nan || d.infinite) return SpecialText(d);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  precision = std::clamp(precision, 1, kMaxPrecision);
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= minFixedExponent && d.exponent <= precision) {
    if (d.exponent <= 0) {
      out += "0.";
      out.append(-d.exponent, '0');
      out += d.digits;
    } else if (n <= d.exponent) {
      out += d.digits;
      out.append(d.exponent - n, '0');
    } else {
      out.append(d.digits, 0, d.exponent);
      out += '.';
      out.append(d.digits, d.exponent);
    }
    return out;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  return out + ExponentText(d.exponent - 1, false, std::clamp(expDigits, 0, 4));
}

std::string ExponentFormText(long double value, int precision, int expDigits) {
  precision = std::clamp(precision, 1, kMaxPrecision);
  FloatDecimal d = FloatToDecimal(value, precision);
  if (d.nan || d.infinite) return SpecialText(d);
  std::string digits = d.digits;
  digits.resize(precision, '0');
  std::string out = d.negative ? "-" : "";
  out += digits[0];
  if (precision > 1) {
    out += '.';
    out.append(digits, 1);
  }
  int exp = d.digits.empty() ? 0 : d.exponent - 1;
  return out + ExponentText(exp, true, std::clamp(expDigits, 0, 4));
}

// ffFixed, ffNumber and ffCurrency share the digits; they differ in grouping
// and decoration.
std::string FixedText(long double value, FloatFormat format, int precision, int decimals) {
  precision = std::clamp(precision, 1, kMaxPrecision);
  decimals = std::clamp(decimals, 0, 18);
  FloatDecimal d = FloatToDecimal(value, precision, decimals);
  if (d.nan || d.infinite) return SpecialText(d);
  // Too many integer digits for the precision: the general form takes over.
  if (d.exponent > precision) return GeneralText(value, precision, 0);
  auto digitAt = [&](int i) { return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0'; };
  std::string intPart;
  if (d.exponent <= 0) {
    intPart = "0";
  } else {
    for (int i = 0; i < d.exponent; ++i) intPart += digitAt(i);
  }
  if (format != ffFixed) {
    std::string grouped;
    const int len = static_cast<int>(intPart.size());
    for (int i = 0; i < len; ++i) {
      if (i > 0 && (len - i) % 3 == 0) grouped += ',';
      grouped += intPart[i];
    }
    intPart = grouped;
  }
  std::string out = intPart;
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digitAt(d.exponent + i);
  }
  const bool negative = d.negative && !d.digits.empty();
  if (format == ffCurrency) return (negative ? "-$" : "$") + out;
  return negative ? "-" + out : out;
}

std::string HexText(uint64_t value, int digits) {
  char buf[17];
  auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string out(buf, res.ptr);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (static_cast<int>(out.size()) < digits) out.insert(0, std::min(digits, 64) - out.size(), '0');
  return out;
}

}  // namespace

FloatDecimal FloatToDecimal(long double value, int precision, int decimals) {
  FloatDecimal d;
  if (std::isnan(value)) {
    d.nan = true;
    return d;
  }
  if (std::isinf(value)) {
    d.infinite = true;
    d.negative = value < 0;
    return d;
  }
  if (value == 0) return d;
  d.negative = value < 0;
  // 18 significant digits first, then the requested rounding on that
  // decimal text: halves of the text round away from zero.
  char buf[64];
  // The same digits either way (both are the exact value correctly
  // rounded); the double form is several times faster, and the writers
  // format every coordinate through here.
  const double narrow = static_cast<double>(value);
  auto res = static_cast<long double>(narrow) == value
                 ? std::to_chars(buf, buf + sizeof buf, std::fabs(narrow), std::chars_format::scientific,
                                 kMaxPrecision - 1)
                 : std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                 kMaxPrecision - 1);
  std::string_view text(buf, res.ptr - buf);  // d.ddddde[+-]xx
  size_t e = text.find('e');
  d.digits += text[0];
  d.digits.append(text.substr(2, e - 2));
  d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;

  int keep = std::clamp(precision, 1, kMaxPrecision);
  if (decimals >= 0) keep = std::min(keep, d.exponent + decimals);
  RoundDigits(d, keep);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) {
    d.exponent = 0;
    d.negative = false;
  }
  return d;
}

// The number text of generated files keeps fixed notation down to 0.00001.
std::string FloatToTextDotA(double value) { return GeneralText(value, 15, 0, -4); }
std::u16string FloatToTextDot(double value) { return Widen(FloatToTextDotA(value)); }

std::string FloatToTextFDotA(long double value, FloatFormat format, int precision, int digits) {
  switch (format) {
    case ffExponent:
      return ExponentFormText(value, precision, digits);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      return FixedText(value, format, precision, digits);
    case ffGeneral:
    default:
      return GeneralText(value, precision, digits);
  }
}

std::u16string FloatToTextFDot(long double value, FloatFormat format, int precision, int digits) {
  return Widen(FloatToTextFDotA(value, format, precision, digits));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c;
  const int64_t r = p % c;
  // Compare 2|r| with |c| without overflow: both fit easily in 64 bits.
  if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q < INT32_MIN || q > INT32_MAX) return -1;
  return static_cast<int32_t>(q);
}

int64_t Round(double value) {
  if (!std::isfinite(value)) InvalidOp();
  double f = std::floor(value);
  const double diff = value - f;  // exact for every double
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  if (f < -0x1p63 || f >= 0x1p63) InvalidOp();
  return static_cast<int64_t>(f);
}

int64_t Trunc(double value) {
  if (!std::isfinite(value)) InvalidOp();
  const double t = std::trunc(value);
  if (t < -0x1p63 || t >= 0x1p63) InvalidOp();
  return static_cast<int64_t>(t);
}

std::string IntToStrA(int64_t value) { return std::to_string(value); }
std::u16string IntToStr(int64_t value) { return Widen(IntToStrA(value)); }

namespace {

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

template <class View>
bool TryValToIntOf(View Text, int32_t& Value) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
  int base = 10;
  if (i < Text.size() && Text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == Text.size()) return false;
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                    : static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    const char16_t c = static_cast<char16_t>(static_cast<std::make_unsigned_t<typename View::value_type>>(Text[i]));
    const int digit = base == 16 ? HexDigitValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  const uint32_t bits = static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(magnitude)
                                                       : static_cast<uint32_t>(magnitude));
  Value = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

bool TryValToInt(std::u16string_view Text, int32_t& Value) { return TryValToIntOf(Text, Value); }
bool TryValToInt(std::string_view Text, int32_t& Value) { return TryValToIntOf(Text, Value); }

int32_t StrToInt(std::u16string_view Text) {
  int32_t value = 0;
  if (!TryValToInt(Text, value)) throw ConvertError(u"'" + std::u16string(Text) + u"' is not a valid integer value");
  return value;
}

std::string IntToHexBitsA(uint64_t value, int digits) { return HexText(value, digits); }
std::u16string IntToHexBits(uint64_t value, int digits) { return Widen(HexText(value, digits)); }

std::string FormatXRefEntry(int64_t offset, int32_t generation, char kind) {
  // A table row per object: printf's format parsing cost more than the rest
  // of a small file's save, so rows that fit the fixed widths are written
  // digit by digit; anything else keeps printf's form.
  if (offset < 0 || offset > 9999999999 || generation < 0 || generation > 99999) {
    char row[40];
    std::snprintf(row, sizeof row, "%010lld %05d %c", static_cast<long long>(offset), static_cast<int>(generation),
                  kind);
    return row;
  }
  std::string row = "0000000000 00000 ?";
  for (int i = 9; offset > 0; --i, offset /= 10) row[i] = static_cast<char>('0' + offset % 10);
  for (int i = 15; generation > 0; --i, generation /= 10) row[i] = static_cast<char>('0' + generation % 10);
  row[17] = kind;
  return row;
}

}  // namespace rtl
