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

}  // namespace graphics
