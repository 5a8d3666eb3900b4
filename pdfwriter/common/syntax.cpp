#include "pdfwriter/common/syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"

namespace pdfwriter {

std::string FormatNumber(double value) {
  // A number no reader takes (NaN, infinity, exponent notation past 10^18)
  // would make the whole page unreadable; what a hostile transform gives is
  // held to the 32-bit range every reader parses. The text is rtl's fixed
  // form with four decimals, built here without its heap strings: every
  // coordinate of every page goes through it.
  constexpr double kLimit = 2147483647.0;
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, -kLimit, kLimit);
  if (value == 0) return "0.0000";
  // The value's 18 significant digits, then rounded at the fourth decimal
  // with halves of that digit text away from zero.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  char digits[24];
  int nd = 0;
  digits[nd++] = buf[0];
  const char* p = buf + 2;
  while (p < res.ptr && *p != 'e') digits[nd++] = *p++;
  int exponent = 0;
  bool negExp = false;
  for (++p; p < res.ptr; ++p) {
    if (*p == '-') negExp = true;
    else if (*p >= '0' && *p <= '9') exponent = exponent * 10 + (*p - '0');
  }
  exponent = (negExp ? -exponent : exponent) + 1;
  const int keep = std::min(18, exponent + 4);
  if (keep < nd) {
    if (keep < 0) {
      nd = 0;
    } else {
      const bool up = digits[keep] >= '5';
      nd = keep;
      if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
          ++digits[i];
        } else {
          for (int k = nd; k > 0; --k) digits[k] = digits[k - 1];
          digits[0] = '1';
          ++nd;
          ++exponent;
        }
      }
    }
  }
  while (nd > 0 && digits[nd - 1] == '0') --nd;
  if (nd == 0) return "0.0000";
  char out[40];
  int n = 0;
  if (value < 0) out[n++] = '-';
  if (exponent <= 0) out[n++] = '0';
  for (int i = 0; i < exponent; ++i) out[n++] = i < nd ? digits[i] : '0';
  out[n++] = '.';
  for (int i = 0; i < 4; ++i) {
    const int k = exponent + i;
    out[n++] = k >= 0 && k < nd ? digits[k] : '0';
  }
  return std::string(out, size_t(n));
}

std::string ObjectHeader(int32_t number) { return std::to_string(number) + " 0 obj"; }

std::string ObjectReference(int32_t number) { return std::to_string(number) + " 0 R"; }

std::string EscapeFontName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    if (std::string_view("()<>[]{}/%").find(c) != std::string_view::npos) {
      out += '#';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string TextStringBytes(std::u16string_view text) {
  const bool latin1 = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
  std::string out;
  if (latin1) {
    for (char16_t c : text) out += static_cast<char>(c);
    return out;
  }
  out = "\xFE\xFF";
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

std::string EscapeLiteralBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace pdfwriter
