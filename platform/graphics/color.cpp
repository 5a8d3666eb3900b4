#include "platform/graphics/color.h"

#include <array>

namespace graphics {

namespace {

// The reference desktop's colours for the system-colour indexes 0..30; the
// program never reads the real desktop, so output does not depend on it.
constexpr std::array<Color, 31> kSystemColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};

}  // namespace

Color ColorToRGB(Color color) {
  const uint32_t bits = static_cast<uint32_t>(color);
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    const uint32_t index = bits & 0x00FFFFFFu;
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
  }
  return static_cast<Color>(bits & 0x00FFFFFFu);
}

namespace {

struct NamedColor {
  std::string_view name;
  Color color;
};
constexpr NamedColor kNamedColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen},   {"clOlive", clOlive},
    {"clNavy", clNavy},   {"clPurple", clPurple}, {"clTeal", clTeal},     {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed},     {"clLime", clLime},     {"clYellow", clYellow},
    {"clBlue", clBlue},   {"clFuchsia", clFuchsia}, {"clAqua", clAqua},   {"clWhite", clWhite},
};

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ColorToString(Color color) {
  for (const NamedColor& n : kNamedColors)
    if (n.color == color) return std::string(n.name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "$";
  const auto bits = static_cast<uint32_t>(color);
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(bits >> shift) & 0xF];
  return out;
}

bool StringToColor(std::string_view text, Color& color) {
  for (const NamedColor& n : kNamedColors)
    if (SameAscii(n.name, text)) {
      color = n.color;
      return true;
    }
  const bool hex = !text.empty() && text[0] == '$';
  std::string_view digits = hex ? text.substr(1) : text;
  bool negative = false;
  if (!hex && !digits.empty() && digits[0] == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
  uint64_t value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
  }
  if (!hex && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
  color = negative ? static_cast<Color>(-static_cast<int64_t>(value)) : static_cast<Color>(static_cast<uint32_t>(value));
  return true;
}

}  // namespace graphics
