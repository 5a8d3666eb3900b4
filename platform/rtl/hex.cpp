#include "platform/rtl/hex.h"

namespace rtl {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::string BytesToHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

std::string CodeUnitsToHex(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 4);
  for (char16_t c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0x0F];
  return out;
}

}  // namespace rtl
