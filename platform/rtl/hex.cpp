#include "platform/rtl/hex.h"

#include <algorithm>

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

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool IsHexText(std::u16string_view text) {
  for (char16_t c : text)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

int HexToByte(std::u16string_view text, uint8_t& value) {
  value = 0;
  if (!IsHexText(text)) return -1;
  // Only the last two digits reach the low byte.
  value = static_cast<uint8_t>(HexToInt(text.substr(text.size() - std::min<size_t>(text.size(), 2))));
  return 0;
}

uint32_t HexToInt(std::u16string_view text) {
  uint32_t result = 0;
  for (char16_t c : text) result = result << 4 | static_cast<uint32_t>(std::max(HexDigitValue(c), 0));
  return result;
}

}  // namespace rtl
