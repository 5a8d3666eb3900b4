#include "docengine/utils.h"

#include <algorithm>

#include "docengine/font_charsets.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/font.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/hex.h"

namespace docengine {

namespace {

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool IsDeclarableCharset(int charset) {
  static constexpr int kKept[] = {0, 2, 77, 128, 129, 130, 134, 136, 161,
                                  162, 163, 177, 178, 186, 204, 222, 238, 255};
  return std::find(std::begin(kKept), std::end(kKept), charset) != std::end(kKept);
}

}  // namespace

// --- text ----------------------------------------------------------------------------------

std::string AnsiToHex(std::string_view bytes) { return rtl::BytesToHex(bytes); }

std::u16string UnicodeToHex(std::u16string_view text) { return Widen(rtl::CodeUnitsToHex(text)); }

std::u16string MidText(std::u16string_view text, int start, int count) {
  if (count <= 0) return {};
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::u16string(text.substr(from, static_cast<size_t>(count)));
}

std::u16string EscapePDFString(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 8);
  int toStop = 8;  // blanks to the next tab stop
  for (char16_t c : text) {
    switch (c) {
      case 8: out += u"\\b"; break;
      case 12: out += u"\\f"; break;
      case 10: out += u"\\n"; --toStop; break;
      case 13: out += u"\\r"; --toStop; break;
      case u'(': out += u"\\("; --toStop; break;
      case u')': out += u"\\)"; --toStop; break;
      case u'\\': out += u"\\\\"; --toStop; break;
      case 9:
        out.append(static_cast<size_t>(toStop), u' ');
        toStop = 0;
        break;
      default: out += c; --toStop; break;
    }
    if (toStop == 0) toStop = 8;
  }
  return out;
}

TSize GetTextExtent(std::u16string_view text, const graphics::Font& font) {
  const gdi::Size size = gdi::TextExtent(text, font);
  return TSize{size.cx, size.cy};
}

void GetFontCharsets(std::u16string_view faceName, std::vector<int>& charsets,
                     const FontFamilyEnumerator& enumerate) {
  gdi::LogFont lf;
  lf.SetFaceName(faceName);  // the face-name field keeps at most 31 units
  lf.lfCharSet = gdi::DEFAULT_CHARSET;
  enumerate(lf, [&charsets](const gdi::EnumLogFontExW& elf, const gdi::NewTextMetricExW&, uint32_t) {
    const int charset = elf.elfLogFont.lfCharSet;
    if (IsDeclarableCharset(charset) && std::find(charsets.begin(), charsets.end(), charset) == charsets.end())
      charsets.push_back(charset);
    return 1;
  });
}

void GetFontCharsets(std::u16string_view faceName, std::vector<int>& charsets) {
  GetFontCharsets(faceName, charsets, [](const gdi::LogFont& lf, const gdi::FontEnumProc& proc) {
    gdi::HDC dc = gdi::GetDC();
    if (!dc) return;
    gdi::EnumFontFamiliesExW(dc, lf, proc);
    gdi::ReleaseDC(dc);
  });
}

// --- colours -------------------------------------------------------------------------------

void SysColorToRGB(graphics::Color& color) {
  if ((static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u) color = graphics::ColorToRGB(color);
}

std::u16string ColorToHexRGB(graphics::Color color) {
  SysColorToRGB(color);
  const uint8_t rgb[3] = {graphics::GetRValue(color), graphics::GetGValue(color), graphics::GetBValue(color)};
  return Widen(AnsiToHex(std::string_view(reinterpret_cast<const char*>(rgb), 3)));
}

std::u16string HexToColorComponent(std::u16string_view twoDigits) {
  int64_t value = 0;
  bool valid = !twoDigits.empty();
  for (char16_t c : twoDigits) {
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else {
      valid = false;
      break;
    }
    value = value * 16 + digit;
    if (value > 0x7FFFFFFF) {
      valid = false;
      break;
    }
  }
  if (!valid) value = 0;
  return rtl::FloatToTextFDot(static_cast<long double>(value) / 255.0L, rtl::ffFixed, 15, 4);
}

std::u16string ColorToPDFRGB(graphics::Color color) {
  SysColorToRGB(color);
  // 00BBGGRR: the last six digits hold blue, green, red in that order.
  const std::u16string hex = UnicodeToHex(std::u16string{static_cast<char16_t>(static_cast<uint32_t>(color) >> 16),
                                                         static_cast<char16_t>(color & 0xFFFF)});
  const std::u16string_view bgr = std::u16string_view(hex).substr(2);
  return HexToColorComponent(bgr.substr(4, 2)) + u' ' + HexToColorComponent(bgr.substr(2, 2)) + u' ' +
         HexToColorComponent(bgr.substr(0, 2));
}

}  // namespace docengine
