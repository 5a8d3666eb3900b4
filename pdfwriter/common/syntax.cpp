#include "pdfwriter/common/syntax.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"

namespace pdfwriter {

std::string FormatNumber(double value) {
  // A number no reader takes (NaN, infinity, exponent notation past 10^18)
  // would make the whole page unreadable; what a hostile transform gives is
  // held to the 32-bit range every reader parses.
  constexpr double kLimit = 2147483647.0;
  if (std::isnan(value)) value = 0;
  return rtl::FloatToTextFDotA(std::clamp(value, -kLimit, kLimit), rtl::ffFixed, 18, 4);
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
