#pragma once
// The font-link object the second engine's font fallback asks which code
// pages a face and a text cover and which installed face covers them: a
// plain object over the shaping layer's code-page tables.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shaping/font_link.h"

namespace gdi {
struct LogFont;
}

namespace variant {

class IMLangFontLink2 {
 public:
  // The code-page bits of the face the logical font resolves to.
  uint32_t GetFontCodePages(const gdi::LogFont& font) const { return shaping::CodePagesOfFace(font); }
  // The code pages that encode the text from its start, as far as one does;
  // priority pages win when they share one with that set.
  shaping::TextCodePages GetStrCodePages(std::u16string_view text, uint32_t priority = 0) const {
    return shaping::CodePagesOfText(text, priority);
  }
  // The first installed face covering one of the code pages ("Arial" when none).
  std::u16string MapFont(uint32_t codePages) const { return shaping::MapFont(codePages); }
};

class CoMLangFontLink2 {
 public:
  static std::unique_ptr<IMLangFontLink2> Create() { return std::make_unique<IMLangFontLink2>(); }
};

}  // namespace variant
