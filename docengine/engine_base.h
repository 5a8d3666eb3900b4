#pragma once
// The engine's base component, its image exceptions and the unit, text and
// picture helpers its items use.
#include <string>
#include <string_view>

#include "docengine/types.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

namespace graphics {
class Font;
class PngImage;
}
namespace rtl {
class Stream;
}

namespace docengine {

// The base of the engines, render interfaces, shared settings and the e-mail
// adapter. About and Version are published for form designers only: they
// read empty and ignore what is written.
class TgtBaseComponent : public rtl::Component {
 public:
  explicit TgtBaseComponent(rtl::Component* owner = nullptr) : rtl::Component(owner) {}
  std::u16string About() const { return {}; }
  void SetAbout(const std::u16string&) {}
  std::u16string Version() const { return {}; }
  void SetVersion(const std::u16string&) {}
};

class EImageExceptions : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class ExInvalidImageFormat : public EImageExceptions {
 public:
  ExInvalidImageFormat() : EImageExceptions(std::u16string(u"Invalid Image Format")) {}
  using EImageExceptions::EImageExceptions;
};

// Pixels per unit at the screen resolution; 1 for a value outside the enum.
double PixelsPerUnit(TgtUnitType unit);

std::u16string ReverseText(std::u16string_view text);
// Drops one final CR LF pair.
std::u16string TrimTrailingCRLF(std::u16string_view text);
// Pads the text with blanks so that it fills width pixels in the font: the
// blanks go between words, or between characters for a single word, the
// remainder to the later gaps.
std::u16string JustifyText(std::u16string_view text, const graphics::Font& font, double width);
// The 1-based end of a file path in the text (the first blank, quote, *, ?
// or | after a dot that follows the last backslash, else the length + 1),
// 0 when there is no backslash or no dot after it, 1 for an empty text.
int FindPathEnd(std::u16string_view text);
// Writes the colours of the picture as a 24-bit BMP into colourStream and
// 255 - alpha as an 8-bit BMP into maskStream, both from position 0. A
// picture without alpha counts as opaque.
void SplitPNGAlpha(const graphics::PngImage& png, rtl::Stream& colourStream, rtl::Stream& maskStream);

}  // namespace docengine
