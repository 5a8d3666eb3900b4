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

std::string FormatXRefEntry(int64_t offset, int32_t generation, char kind) {
  return rtl::Format("%.10d %.5d %s", offset, generation, std::string(1, kind));
}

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

}  // namespace pdfwriter
