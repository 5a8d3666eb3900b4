#include "docengine/engine_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "docengine/utils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

namespace docengine {

namespace {

// Justification pads with at most this many blanks: a width far beyond the
// text (a wrong unit, a damaged document) must not build a giant string.
constexpr double kMaxJustifyBlanks = 65536;

}  // namespace

double PixelsPerUnit(TgtUnitType unit) {
  const double ppp = PixelsPerPoint();
  switch (unit) {
    case muPixels: return 1;
    case muInches: return ppp * 72;
    case muMM: return ppp * 2.83464;
    case muPoints: return ppp;
    case muTwips: return ppp * 0.05;
  }
  return 1;
}

std::u16string ReverseText(std::u16string_view text) { return std::u16string(text.rbegin(), text.rend()); }

std::u16string TrimTrailingCRLF(std::u16string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") text.remove_suffix(2);
  return std::u16string(text);
}

std::u16string JustifyText(std::u16string_view text, const graphics::Font& font, double width) {
  if (text.empty()) return {};
  // Words end at and include a blank; the first keeps any leading blanks.
  std::vector<std::u16string_view> words;
  size_t scan = text.find_first_not_of(u' ');
  if (scan == std::u16string_view::npos) scan = text.size();
  size_t wordStart = 0;
  for (size_t j = scan; j < text.size(); ++j) {
    if (text[j] == u' ') {
      words.push_back(text.substr(wordStart, j + 1 - wordStart));
      wordStart = j + 1;
    }
  }
  if (wordStart < text.size()) words.push_back(text.substr(wordStart));

  const int blank = GetTextExtent(u" ", font).cx;
  if (blank <= 0) return std::u16string(text);
  const double extraBlanks = std::trunc((width - GetTextExtent(text, font).cx) / blank);
  if (!(extraBlanks > 0)) return std::u16string(text);
  int extra = static_cast<int>(std::min(extraBlanks, kMaxJustifyBlanks));

  std::u16string out;
  if (words.size() < 2) {
    const int n = static_cast<int>(text.size());
    for (int j = 0; j < n; ++j) {
      out += text[static_cast<size_t>(j)];
      if (j == n - 1) break;
      const int add = extra / (n - 1 - j);
      out.append(static_cast<size_t>(add), u' ');
      extra -= add;
    }
  } else {
    const int n = static_cast<int>(words.size());
    for (int w = 0; w < n; ++w) {
      out += words[static_cast<size_t>(w)];
      if (w == n - 1) break;
      const int add = extra / (n - 1 - w);
      out.append(static_cast<size_t>(add), u' ');
      extra -= add;
    }
  }
  return out;
}

int FindPathEnd(std::u16string_view text) {
  if (text.empty()) return 1;
  const size_t slash = text.rfind(u'\\');
  if (slash == std::u16string_view::npos) return 0;
  const size_t dot = text.find(u'.', slash + 1);
  if (dot == std::u16string_view::npos) return 0;
  const size_t end = text.find_first_of(u" \"*?|", dot);
  if (end == std::u16string_view::npos) return static_cast<int>(text.size()) + 1;
  return static_cast<int>(end) + 1;
}

void SplitPNGAlpha(const graphics::PngImage& png, rtl::Stream& colourStream, rtl::Stream& maskStream) {
  const int w = png.Width(), h = png.Height();
  graphics::Bitmap colour(w, h, graphics::pf24bit);
  graphics::Bitmap mask(w, h, graphics::pf8bit);
  for (int y = 0; y < h; ++y) {
    std::memcpy(colour.ScanLine(y), png.Scanline(y), static_cast<size_t>(w) * 3);
    const uint8_t* alpha = png.AlphaScanline(y);
    uint8_t* out = mask.ScanLine(y);
    for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(255 - (alpha ? alpha[x] : 255));
  }
  colourStream.SetPosition(0);
  maskStream.SetPosition(0);
  colour.SaveToStream(colourStream);
  mask.SaveToStream(maskStream);
}

}  // namespace docengine
