#pragma once
// A font description as the drawing code hands it around: face name, size,
// style, character set. It is a plain value; platform/gdi turns it into a
// font object when text is measured or drawn.
#include <cstdint>
#include <string>

#include "platform/graphics/color.h"

namespace graphics {

enum class FontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A set of FontStyle values.
class FontStyles {
 public:
  constexpr FontStyles() = default;
  constexpr FontStyles(FontStyle s) : bits_(static_cast<uint8_t>(s)) {}
  constexpr bool Has(FontStyle s) const { return (bits_ & static_cast<uint8_t>(s)) != 0; }
  constexpr FontStyles& Include(FontStyle s) { bits_ |= static_cast<uint8_t>(s); return *this; }
  constexpr FontStyles& Exclude(FontStyle s) { bits_ &= ~static_cast<uint8_t>(s); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }
  friend constexpr FontStyles operator|(FontStyles a, FontStyles b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr bool operator==(FontStyles, FontStyles) = default;
  static constexpr FontStyles FromBits(unsigned bits) {
    FontStyles s;
    s.bits_ = static_cast<uint8_t>(bits & 0x0F);
    return s;
  }

 private:
  uint8_t bits_ = 0;
};
constexpr FontStyles operator|(FontStyle a, FontStyle b) { return FontStyles(a) | FontStyles(b); }

enum class FontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

enum class FontQuality : uint8_t {
  fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural
};

constexpr uint8_t DEFAULT_CHARSET = 1;

class Font {
 public:
  Font() = default;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }

  // Height in pixels: negative for the character (em) height, positive for
  // the cell height, as a logical font takes it.
  int32_t Height() const { return height_; }
  void SetHeight(int32_t height) { height_ = height; }

  // Point size derived from Height at PixelsPerInch, rounded half away from
  // zero; setting it stores the matching negative Height.
  int32_t Size() const;
  void SetSize(int32_t points);

  // Average character width in pixels; 0 keeps the face's own proportions,
  // another value scales the glyphs horizontally.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t width) { width_ = width; }

  int32_t PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int32_t ppi) { pixelsPerInch_ = ppi > 0 ? ppi : 96; }

  FontStyles Style() const { return style_; }
  void SetStyle(FontStyles style) { style_ = style; }

  uint8_t Charset() const { return charset_; }
  void SetCharset(uint8_t charset) { charset_ = charset; }

  FontPitch Pitch() const { return pitch_; }
  void SetPitch(FontPitch pitch) { pitch_ = pitch; }

  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }

  // Escapement of the text line in tenths of a degree.
  int32_t Orientation() const { return orientation_; }
  void SetOrientation(int32_t tenths) { orientation_ = tenths; }

  FontQuality Quality() const { return quality_; }
  void SetQuality(FontQuality quality) { quality_ = quality; }

  void Assign(const Font& other) { *this = other; }
  friend bool operator==(const Font&, const Font&) = default;

 private:
  std::u16string name_ = u"Tahoma";
  int32_t height_ = -11;  // 8 points at 96 pixels per inch
  int32_t width_ = 0;
  int32_t pixelsPerInch_ = 96;
  FontStyles style_;
  uint8_t charset_ = DEFAULT_CHARSET;
  FontPitch pitch_ = FontPitch::fpDefault;
  Color color_ = clBlack;
  int32_t orientation_ = 0;
  FontQuality quality_ = FontQuality::fqDefault;
};

}  // namespace graphics
