#include "html/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/font_mapper.h"
#include "platform/gdi/screen.h"

namespace html {

namespace {

std::u16string Lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

std::u16string Trimmed(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return std::u16string(s.substr(a, b - a));
}

struct NamedColor {
  const char16_t* name;
  uint32_t rgb;  // 0xRRGGBB as CSS writes it; 0xFF000000 + index for system colours
};

// CSS colour keywords, the grey spellings, then the Windows system colours.
constexpr NamedColor kColorNames[] = {
    {u"transparent", 0x1FFFFFFF}, {u"black", 0x000000}, {u"maroon", 0x800000}, {u"green", 0x008000},
    {u"olive", 0x808000}, {u"navy", 0x000080}, {u"purple", 0x800080}, {u"teal", 0x008080}, {u"gray", 0x808080},
    {u"silver", 0xC0C0C0}, {u"red", 0xFF0000}, {u"lime", 0x00FF00}, {u"yellow", 0xFFFF00}, {u"blue", 0x0000FF},
    {u"fuchsia", 0xFF00FF}, {u"aqua", 0x00FFFF}, {u"white", 0xFFFFFF}, {u"aliceblue", 0xF0F8FF},
    {u"antiquewhite", 0xFAEBD7}, {u"aquamarine", 0x7FFFD4}, {u"azure", 0xF0FFFF}, {u"beige", 0xF5F5DC},
    {u"bisque", 0xFFE4C4}, {u"blanchedalmond", 0xFFEBCD}, {u"blueviolet", 0x8A2BE2}, {u"brown", 0xA52A2A},
    {u"burlywood", 0xDEB887}, {u"cadetblue", 0x5F9EA0}, {u"chartreuse", 0x7FFF00}, {u"chocolate", 0xD2691E},
    {u"coral", 0xFF7F50}, {u"cornflowerblue", 0x6495ED}, {u"cornsilk", 0xFFF8DC}, {u"crimson", 0xDC143C},
    {u"cyan", 0x00FFFF}, {u"darkblue", 0x00008B}, {u"darkcyan", 0x008B8B}, {u"darkgoldenrod", 0xB8860B},
    {u"darkgray", 0xA9A9A9}, {u"darkgreen", 0x006400}, {u"darkkhaki", 0xBDB76B}, {u"darkmagenta", 0x8B008B},
    {u"darkolivegreen", 0x556B2F}, {u"darkorange", 0xFF8C00}, {u"darkorchid", 0x9932CC}, {u"darkred", 0x8B0000},
    {u"darksalmon", 0xE9967A}, {u"darkseagreen", 0x8FBC8F}, {u"darkslateblue", 0x483D8B},
    {u"darkslategray", 0x2F4F4F}, {u"darkturquoise", 0x00CED1}, {u"darkviolet", 0x9400D3},
    {u"deeppink", 0xFF1493}, {u"deepskyblue", 0x00BFFF}, {u"dimgray", 0x696969}, {u"dodgerblue", 0x1E90FF},
    {u"firebrick", 0xB22222}, {u"floralwhite", 0xFFFAF0}, {u"forestgreen", 0x228B22}, {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xF8F8FF}, {u"gold", 0xFFD700}, {u"goldenrod", 0xDAA520}, {u"greenyellow", 0xADFF2F},
    {u"honeydew", 0xF0FFF0}, {u"hotpink", 0xFF69B4}, {u"indianred", 0xCD5C5C}, {u"indigo", 0x4B0082},
    {u"ivory", 0xFFFFF0}, {u"khaki", 0xF0E68C}, {u"lavender", 0xE6E6FA}, {u"lavenderblush", 0xFFF0F5},
    {u"lawngreen", 0x7CFC00}, {u"lemonchiffon", 0xFFFACD}, {u"lightblue", 0xADD8E6}, {u"lightcoral", 0xF08080},
    {u"lightcyan", 0xE0FFFF}, {u"lightgoldenrodyellow", 0xFAFAD2}, {u"lightgreen", 0x90EE90},
    {u"lightgray", 0xD3D3D3}, {u"lightpink", 0xFFB6C1}, {u"lightsalmon", 0xFFA07A}, {u"lightseagreen", 0x20B2AA},
    {u"lightskyblue", 0x87CEFA}, {u"lightslategray", 0x778899}, {u"lightsteelblue", 0xB0C4DE},
    {u"lightyellow", 0xFFFFE0}, {u"limegreen", 0x32CD32}, {u"linen", 0xFAF0E6}, {u"magenta", 0xFF00FF},
    {u"mediumaquamarine", 0x66CDAA}, {u"mediumblue", 0x0000CD}, {u"mediumorchid", 0xBA55D3},
    {u"mediumpurple", 0x9370DB}, {u"mediumseagreen", 0x3CB371}, {u"mediumslateblue", 0x7B68EE},
    {u"mediumspringgreen", 0x00FA9A}, {u"mediumturquoise", 0x48D1CC}, {u"mediumvioletred", 0xC71585},
    {u"midnightblue", 0x191970}, {u"mintcream", 0xF5FFFA}, {u"mistyrose", 0xFFE4E1}, {u"moccasin", 0xFFE4B5},
    {u"navajowhite", 0xFFDEAD}, {u"oldlace", 0xFDF5E6}, {u"olivedrab", 0x6B8E23}, {u"orange", 0xFFA500},
    {u"orangered", 0xFF4500}, {u"orchid", 0xDA70D6}, {u"palegoldenrod", 0xEEE8AA}, {u"palegreen", 0x98FB98},
    {u"paleturquoise", 0xAFEEEE}, {u"palevioletred", 0xDB7093}, {u"papayawhip", 0xFFEFD5},
    {u"peachpuff", 0xFFDAB9}, {u"peru", 0xCD853F}, {u"pink", 0xFFC0CB}, {u"plum", 0xDDA0DD},
    {u"powderblue", 0xB0E0E6}, {u"rosybrown", 0xBC8F8F}, {u"royalblue", 0x4169E1}, {u"saddlebrown", 0x8B4513},
    {u"salmon", 0xFA8072}, {u"sandybrown", 0xF4A460}, {u"seagreen", 0x2E8B57}, {u"seashell", 0xFFF5EE},
    {u"sienna", 0xA0522D}, {u"skyblue", 0x87CEEB}, {u"slateblue", 0x6A5ACD}, {u"slategray", 0x708090},
    {u"snow", 0xFFFAFA}, {u"springgreen", 0x00FF7F}, {u"steelblue", 0x4682B4}, {u"tan", 0xD2B48C},
    {u"thistle", 0xD8BFD8}, {u"tomato", 0xFF6347}, {u"turquoise", 0x40E0D0}, {u"violet", 0xEE82EE},
    {u"wheat", 0xF5DEB3}, {u"whitesmoke", 0xF5F5F5}, {u"yellowgreen", 0x9ACD32}, {u"grey", 0x808080},
    {u"darkgrey", 0xA9A9A9}, {u"darkslategrey", 0x2F4F4F}, {u"dimgrey", 0x696969}, {u"lightgrey", 0xD3D3D3},
    {u"lightslategrey", 0x778899}, {u"slategrey", 0x708090},
    {u"background", 0xFF000001}, {u"activecaption", 0xFF000002}, {u"inactivecaption", 0xFF000003},
    {u"menu", 0xFF000004}, {u"window", 0xFF000005}, {u"windowframe", 0xFF000006}, {u"menutext", 0xFF000007},
    {u"windowtext", 0xFF000008}, {u"captiontext", 0xFF000009}, {u"activeborder", 0xFF00000A},
    {u"inactiveborder", 0xFF00000B}, {u"appworkspace", 0xFF00000C}, {u"highlight", 0xFF00000D},
    {u"highlighttext", 0xFF00000E}, {u"buttonface", 0xFF00000F}, {u"buttonshadow", 0xFF000010},
    {u"graytext", 0xFF000011}, {u"buttontext", 0xFF000012}, {u"inactivecaptiontext", 0xFF000013},
    {u"buttonhighlight", 0xFF000014}, {u"threeddarkshadow", 0xFF000015}, {u"threedlightshadow", 0xFF000014},
    {u"infotext", 0xFF000017}, {u"infobackground", 0xFF000018}, {u"scrollbar", 0xFF000000},
    {u"threedface", 0xFF00000F}, {u"threedhighlight", 0xFF000016}, {u"threedshadow", 0xFF000010},
};

Color StoredColor(uint32_t rgb) {
  if (rgb >= 0xFF000000u || rgb == 0x1FFFFFFFu) return static_cast<Color>(rgb);
  return graphics::RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

bool LookupColorName(const std::u16string& name, Color& color) {
  for (const NamedColor& n : kColorNames)
    if (name == n.name) {
      color = StoredColor(n.rgb);
      return true;
    }
  return false;
}

// The last colour text converted, per thread (two documents may be styled
// at once).
struct ColorCache {
  std::u16string text;
  Color color = 0;
  bool valid = false;
};
ColorCache& Cache() {
  thread_local ColorCache cache;
  return cache;
}

std::string Narrow(std::u16string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char16_t c : s) r.push_back(c < 128 ? static_cast<char>(c) : '\x7f');
  return r;
}

// Integer value of a text, 0 when it is not one.
int IntOf(std::u16string_view s) {
  const std::string t = Narrow(Trimmed(s));
  long long v = 0;
  const char* b = t.data();
  if (!t.empty() && t[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return 0;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double NumberOf(std::u16string_view s, bool* ok = nullptr) {
  const std::string t = Narrow(Trimmed(s));
  double v = 0;
  const char* b = t.data();
  if (!t.empty() && t[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  const bool good = (ec == std::errc() || ec == std::errc::result_out_of_range) && p == t.data() + t.size();
  if (ok) *ok = good;
  return good ? v : 0;
}

bool RgbFunctionToColor(std::u16string_view s, Color& color) {
  const size_t open = s.find(u'('), close = s.find(u')');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open) return false;
  std::u16string_view inner = s.substr(open + 1, close - open - 1);
  int parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const size_t comma = inner.find(u',');
    std::u16string part(inner.substr(0, comma));
    inner = comma == std::u16string_view::npos ? std::u16string_view() : inner.substr(comma + 1);
    int v;
    if (part.find(u'%') != std::u16string::npos) {
      part.erase(std::remove_if(part.begin(), part.end(), [](char16_t c) { return c == u'%' || c == u'-'; }),
                 part.end());
      v = static_cast<int>(std::nearbyint(std::clamp(NumberOf(part), 0.0, 1000.0) * 2.55));
    } else {
      v = IntOf(part);
    }
    parts[i] = std::clamp(v, 0, 255);
  }
  color = parts[0] + parts[1] * 256 + parts[2] * 65536;
  return true;
}

// The number and unit of a length text.
void SplitNumber(std::u16string_view s, double& value, std::u16string& unit) {
  const std::string t = Narrow(s);
  const char* b = t.data();
  const char* e = t.data() + t.size();
  const char* start = b;
  if (start < e && *start == '+') ++start;
  double v = 0;
  auto [p, ec] = std::from_chars(start, e, v);
  size_t split;
  if (ec == std::errc() || ec == std::errc::result_out_of_range) {
    split = static_cast<size_t>(p - b);
    if (ec == std::errc::result_out_of_range) v = (start < e && *start == '-') ? -HUGE_VAL : HUGE_VAL;
  } else {
    split = 0;
    v = 0;
  }
  const size_t firstE = t.find_first_of("eE");
  if (firstE != std::string::npos && firstE < split) {
    split = firstE;
    std::from_chars(start, b + split, v);
    if (split == 0 || (split == 1 && (t[0] == '+' || t[0] == '-'))) v = 0;
  }
  if (split >= t.size()) {
    value = v;
    unit.clear();
    return;
  }
  value = split == 0 ? 0 : v;
  unit = Trimmed(s.substr(split));
}

int32_t SaturatedPixels(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -static_cast<double>(kMaxCssPixels), static_cast<double>(kMaxCssPixels));
  return static_cast<int32_t>(std::nearbyint(v));
}

}  // namespace

double& DefaultPointSize() {
  thread_local double size = 12.0;
  return size;
}

bool TMyFont::ReadMetrics() {
  gdi::TextMetricW tm;
  if (!gdi::FontMetrics(*this, tm)) return false;
  tmHeight = tm.tmHeight;
  tmDescent = tm.tmDescent;
  tmExternalLeading = tm.tmExternalLeading;
  tmAveCharWidth = tm.tmAveCharWidth;
  tmMaxCharWidth = tm.tmMaxCharWidth;
  tmCharset = tm.tmCharSet;
  return true;
}

bool ColorFromText(std::u16string_view text, bool needPound, Color& color) {
  if (text.empty()) return false;
  const std::u16string s = Lower(Trimmed(text));
  ColorCache& cache = Cache();
  // A bare hexadecimal text is no colour where a "#" is needed, whatever
  // the cache holds from a caller that needed none.
  const bool bareHex = needPound && s.find(u'#') == std::u16string::npos;
  if (cache.valid && s == cache.text && !bareHex) {
    color = cache.color;
    return true;
  }
  Color found = 0;
  bool ok = false;
  if (!s.starts_with(u'#') && s.find(u"rgb(") == std::u16string::npos && LookupColorName(s, found)) {
    ok = true;
  } else if (const size_t rgb = s.find(u"rgb"); rgb != std::u16string::npos) {
    ok = RgbFunctionToColor(std::u16string_view(s).substr(rgb + 3), found);
  } else {
    std::u16string hex = s;
    const size_t pound = hex.rfind(u'#');
    if (pound != std::u16string::npos)
      hex.erase(0, pound + 1);
    else if (needPound)
      return false;
    hex = Trimmed(hex);
    if (hex.size() <= 3) {
      std::u16string doubled;
      for (char16_t c : hex) doubled.append(2, c);
      hex = doubled;
    }
    if (hex.empty() || hex.size() > 8) return false;
    uint32_t v = 0;
    for (char16_t c : hex) {
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else return false;
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    found = static_cast<Color>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF)) | PaletteRelativeFlag;
    ok = true;
  }
  if (!ok) return false;
  color = found;
  cache = {s, found, true};
  return true;
}

int32_t CssLengthToPixels(std::u16string_view s, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                          int32_t defaultValue) {
  double v;
  std::u16string unit;
  SplitNumber(s, v, unit);
  const double ppi = gdi::ScreenDpi();
  double px;
  if (unit == u"in") px = v * ppi;
  else if (unit == u"cm") px = v * ppi / 2.54;
  else if (unit == u"mm") px = v * ppi / 25.4;
  else if (unit == u"pt") px = v * ppi / 72;
  else if (unit == u"pc") px = v * ppi / 6;
  else if (unit == u"px") px = v;
  else if (unit == u"em") px = v * emSize;
  else if (unit == u"ex") px = v * exSize;
  else if (unit == u"%") px = v * base / 100;
  else if (unit.empty()) px = relative ? v * base : v;
  else return defaultValue;
  return SaturatedPixels(px);
}

double CssSizeToPoints(std::u16string_view text, double base) {
  const std::u16string s = Trimmed(text);
  const double d = DefaultPointSize();
  double pt;
  if (s == u"smaller") pt = base * 0.75;
  else if (s == u"larger") pt = base * 1.25;
  else if (s == u"xx-small") pt = d / 1.5;
  else if (s == u"x-small") pt = d / 1.2;
  else if (s == u"small") pt = d;
  else if (s == u"medium") pt = d * 1.2;
  else if (s == u"large") pt = d * 1.5;
  else if (s == u"x-large") pt = d * 2;
  else if (s == u"xx-large") pt = d * 3;
  else {
    double v;
    std::u16string unit;
    SplitNumber(s, v, unit);
    const double ppi = gdi::ScreenDpi();
    if (unit == u"in") pt = v * 72;
    else if (unit == u"cm") pt = v * 72 / 2.54;
    else if (unit == u"mm") pt = v * 72 / 25.4;
    else if (unit == u"pt") pt = v;
    else if (unit == u"px" || unit.empty()) pt = v * 72 / ppi;
    else if (unit == u"pc") pt = v * 12;
    else if (unit == u"em") pt = base * v;
    else if (unit == u"ex") pt = base * v / 2;
    else if (unit == u"%") pt = base * v / 100;
    else pt = d;
  }
  if (std::isnan(pt)) pt = d;
  return std::clamp(pt, kMinPointSize, kMaxPointSize);
}

std::u16string NextFontFamily(std::u16string& list) {
  const size_t comma = list.find(u',');
  std::u16string name = Trimmed(std::u16string_view(list).substr(0, comma));
  list = comma == std::u16string::npos ? std::u16string() : list.substr(comma + 1);
  const std::u16string lower = Lower(name);
  if (lower == u"serif") name = u"Times New Roman";
  else if (lower == u"monospace") name = u"Courier New";
  else if (lower == u"sans-serif" || lower == u"helvetica") name = u"Arial";
  else if (lower == u"cursive") name = u"Lucida Handwriting";
  if (!name.empty() && (name.back() == u'\'' || name.back() == u'"')) name.pop_back();
  if (!name.empty() && (name.front() == u'\'' || name.front() == u'"')) name.erase(0, 1);
  return name;
}

std::u16string FirstInstalledFamily(std::u16string list) {
  static const std::set<std::u16string> installed = [] {
    std::set<std::u16string> s;
    for (const std::u16string& f : gdi::InstalledFamilies()) s.insert(Lower(f));
    return s;
  }();
  for (;;) {
    const std::u16string name = NextFontFamily(list);
    if (name.empty()) return {};
    if (installed.count(Lower(name))) return name;
  }
}

namespace {

int32_t Pixels(const PropValue& v, int32_t base, int32_t def, int32_t em, int32_t ex) {
  return CssLengthToPixels(*AsText(v), false, base, em, ex, def);
}

}  // namespace

void ResolveVerticalMargins(const TVMarginArray& vm, int32_t width, int32_t emSize, int32_t exSize, TMarginArray& m,
                            bool& topAuto, bool& bottomAuto) {
  for (int i : {MarginTop, MarginBottom}) {
    bool& flag = i == MarginTop ? topAuto : bottomAuto;
    flag = false;
    const PropValue& v = vm[i];
    if (AsText(v)) m[i] = Pixels(v, width, 0, emSize, exSize);
    else if (IsInt(v) && std::get<int32_t>(v) == AutoParagraphValue) {
      m[i] = 14;
      flag = true;
    } else if (IsInt(v) && std::get<int32_t>(v) != NoValue) m[i] = std::get<int32_t>(v);
    else m[i] = 0;
  }
}

void ResolveBoxValues(const TVMarginArray& vm, int32_t width, int32_t height, TMarginArray& m, int& autoCount,
                      int32_t emSize, int32_t exSize) {
  autoCount = 0;
  auto isSet = [&](int i) { return IsInt(vm[i]) && std::get<int32_t>(vm[i]) != NoValue; };
  auto intOf = [&](int i) { return std::get<int32_t>(vm[i]); };
  for (int i = BackgroundColor; i <= LeftPos; ++i) {
    const PropValue& v = vm[i];
    const std::u16string* text = AsText(v);
    switch (i) {
      case BackgroundColor:
      case BorderColor:
        m[i] = isSet(i) ? intOf(i) : clNone;
        break;
      case MarginTop:
      case MarginBottom:
        break;
      case MarginRight:
      case MarginLeft:
        if (text && *text == u"auto") {
          m[i] = AutoValue;
          ++autoCount;
        } else if (text) m[i] = Pixels(v, width, 0, emSize, exSize);
        else m[i] = isSet(i) ? intOf(i) : 0;
        break;
      case PaddingTop: case PaddingRight: case PaddingBottom: case PaddingLeft:
        m[i] = text ? Pixels(v, width, 0, emSize, exSize) : isSet(i) ? intOf(i) : 0;
        break;
      case BorderTopWidth: case BorderRightWidth: case BorderBottomWidth: case BorderLeftWidth: {
        const PropValue& style = vm[i - BorderTopWidth + BorderTopStyle];
        if (!IsInt(style) || std::get<int32_t>(style) == bssNone || std::get<int32_t>(style) == NoValue) m[i] = 0;
        else if (text && *text == u"thin") m[i] = 2;
        else if (text && *text == u"medium") m[i] = 4;
        else if (text && *text == u"thick") m[i] = 6;
        else if (text) m[i] = Pixels(v, width, 4, emSize, exSize);
        else m[i] = isSet(i) ? intOf(i) : 4;
        break;
      }
      case Width:
        m[i] = text ? Pixels(v, width, AutoValue, emSize, exSize) : isSet(i) ? intOf(i) : AutoValue;
        if (m[i] == AutoValue) ++autoCount;
        break;
      case Height:
        if (text) {
          m[i] = Pixels(v, height, 0, emSize, exSize);
          if (text->find(u'%') != std::u16string::npos)
            m[i] -= m[PaddingTop] + m[PaddingBottom] + m[BorderTopWidth] + m[BorderBottomWidth];
        } else m[i] = isSet(i) ? intOf(i) : 0;
        break;
      case TopPos:
        m[i] = text ? Pixels(v, height, AutoValue, emSize, exSize) : isSet(i) ? intOf(i) : AutoValue;
        break;
      case BottomPos: case RightPos: case LeftPos:
        m[i] = text ? Pixels(v, width, AutoValue, emSize, exSize) : isSet(i) ? intOf(i) : AutoValue;
        break;
      default:  // side colours and styles
        m[i] = text ? Pixels(v, width, 0, emSize, exSize) : isSet(i) ? intOf(i) : 0;
        break;
    }
  }
}

void ResolvePaddings(const TVMarginArray& vm, int32_t emSize, int32_t exSize, TMarginArray& m) {
  for (int i = PaddingTop; i <= PaddingLeft; ++i) {
    const PropValue& v = vm[i];
    if (AsText(v)) m[i] = Pixels(v, -100, 0, emSize, exSize);
    else if (IsInt(v) && std::get<int32_t>(v) != NoValue) m[i] = std::get<int32_t>(v);
    else m[i] = -1;
  }
}

void ResolveFloatBoxValues(const TVMarginArray& vm, int32_t width, TMarginArray& m, int32_t emSize, int32_t exSize) {
  auto one = [&](int i, int32_t def) {
    const PropValue& v = vm[i];
    if (AsText(v)) m[i] = Pixels(v, width, def == NoValue ? 0 : AutoValue, emSize, exSize);
    else if (IsInt(v) && std::get<int32_t>(v) != NoValue) m[i] = std::get<int32_t>(v);
    else m[i] = NoValue;
  };
  for (int i = MarginTop; i <= MarginLeft; ++i) one(i, NoValue);
  TMarginArray full = m;
  int autoCount = 0;
  ResolveBoxValues(vm, width, 0, full, autoCount, emSize, exSize);
  for (int i = BorderTopWidth; i <= BorderLeftWidth; ++i) m[i] = full[i];
  one(Width, AutoValue);
  one(Height, AutoValue);
}

}  // namespace html
