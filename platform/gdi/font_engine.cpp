#include "platform/gdi/font_engine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/gdi/font_face.h"
#include "platform/gdi/symbol_maps.h"
#include "platform/rtl/unicode.h"

namespace gdi {
namespace {

// Heights beyond this many pixels are clamped, so that every scaled value
// and every sum of advances stays well inside 64-bit arithmetic.
constexpr int64_t kMaxPixels = int64_t{1} << 22;

int64_t RoundDiv(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct CodePageBit {
  int bit;
  uint8_t charset;
};
constexpr CodePageBit kCodePageBits[] = {
    {0, ANSI_CHARSET},       {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},  {3, GREEK_CHARSET},
    {4, TURKISH_CHARSET},    {5, HEBREW_CHARSET},     {6, ARABIC_CHARSET},   {7, BALTIC_CHARSET},
    {8, VIETNAMESE_CHARSET}, {16, THAI_CHARSET},      {17, SHIFTJIS_CHARSET}, {18, GB2312_CHARSET},
    {19, HANGUL_CHARSET},    {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET}, {29, MAC_CHARSET},
    {30, OEM_CHARSET},       {31, SYMBOL_CHARSET},
};

bool IsFixedPitch(const FaceData& d) { return d.isFixedPitch || (d.panose[0] == 2 && d.panose[3] == 9); }

// The family nibble GDI reports: PANOSE first, the OS/2 family class when
// PANOSE says nothing useful.
uint8_t FamilyOf(const FaceData& d) {
  const uint8_t kind = d.panose[0], serif = d.panose[1];
  if (IsFixedPitch(d)) return FF_MODERN;
  if (kind == 3) return FF_SCRIPT;
  if (kind == 4 || kind == 5) return FF_DECORATIVE;
  if (kind == 2) {
    if (serif >= 11 && serif <= 15) return FF_SWISS;
    if (serif >= 2 && serif <= 10) return FF_ROMAN;
  }
  switch (d.sFamilyClass >> 8) {
    case 1: case 2: case 3: case 4: case 5: case 7: return FF_ROMAN;
    case 8: return FF_SWISS;
    case 10: return FF_SCRIPT;
    case 9: case 12: return FF_DECORATIVE;
    default: return FF_DONTCARE;
  }
}

bool FaceIsItalic(const FaceData& d) { return (d.fsSelection & 1) != 0 || (d.macStyle & 2) != 0; }

struct StandIn {
  std::u16string family;
  Face face;  // its regular face
  const FaceData* data = nullptr;
};

// The families asked for characters a face lacks, in the order they are
// asked, resolved once.
const std::vector<StandIn>& StandIns() {
  static const std::vector<StandIn> list = [] {
    std::vector<std::u16string> names{std::u16string(CJKStandInFamily())};
    for (std::u16string& name : InstalledFamilies())
      if (!name.empty() && name[0] != u'@' && !IsSymbolFaceName(name) && name != names.front())
        names.push_back(std::move(name));
    std::vector<StandIn> out;
    for (std::u16string& name : names) {
      LogFont lf;
      lf.lfWeight = FW_NORMAL;
      lf.SetFaceName(name);
      try {
        Face face = FontMapper::Instance().Resolve(lf);
        const FaceData* data = &LoadFace(face.file, face.index);
        out.push_back({std::move(name), std::move(face), data});
      } catch (const std::exception&) {
        // a family that cannot be loaded serves nothing
      }
    }
    return out;
  }();
  return list;
}

// The index in StandIns() of the family with every character; -1 for none.
int StandInIndex(std::u16string_view text) {
  const std::vector<StandIn>& list = StandIns();
  for (size_t f = 0; f < list.size(); ++f) {
    bool all = !text.empty();
    for (size_t i = 0, units = 1; i < text.size() && all; i += units)
      all = GlyphForFace(list[f].face, *list[f].data, rtl::CodePointAt(text, i, &units)) != 0;
    if (all) return static_cast<int>(f);
  }
  return -1;
}

// Controls are no characters to draw: they keep the face's own advance.
bool Drawn(char32_t cp) { return cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::u16string StandInFamilyFor(std::u16string_view text) {
  const int f = StandInIndex(text);
  return f < 0 ? std::u16string() : StandIns()[static_cast<size_t>(f)].family;
}

std::vector<uint8_t> FaceCharsets(const FaceData& data, bool symbolFace) {
  if (symbolFace) return {SYMBOL_CHARSET};
  std::vector<uint8_t> sets;
  for (const auto& [bit, charset] : kCodePageBits)
    if (data.ulCodePageRange[0] & (uint32_t{1} << bit)) sets.push_back(charset);
  if (sets.empty()) sets.push_back(data.symbolCmap ? SYMBOL_CHARSET : ANSI_CHARSET);
  return sets;
}

std::u16string CharsetScriptName(uint8_t charset) {
  switch (charset) {
    case ANSI_CHARSET: return u"Western";
    case EASTEUROPE_CHARSET: return u"Central European";
    case RUSSIAN_CHARSET: return u"Cyrillic";
    case GREEK_CHARSET: return u"Greek";
    case TURKISH_CHARSET: return u"Turkish";
    case HEBREW_CHARSET: return u"Hebrew";
    case ARABIC_CHARSET: return u"Arabic";
    case BALTIC_CHARSET: return u"Baltic";
    case VIETNAMESE_CHARSET: return u"Vietnamese";
    case THAI_CHARSET: return u"Thai";
    case SHIFTJIS_CHARSET: return u"Japanese";
    case GB2312_CHARSET: return u"CHINESE_GB2312";
    case HANGUL_CHARSET: return u"Hangul";
    case CHINESEBIG5_CHARSET: return u"CHINESE_BIG5";
    case JOHAB_CHARSET: return u"Johab";
    case MAC_CHARSET: return u"Mac";
    case OEM_CHARSET: return u"OEM/DOS";
    case SYMBOL_CHARSET: return u"Symbol";
    default: return u"";
  }
}

SizedFont::SizedFont(const LogFont& lf) : SizedFont(lf, FontMapper::Instance().Resolve(lf)) {}

SizedFont::SizedFont(const LogFont& lf, const Face& face) : lf_(lf), face_(face) {
  data_ = &LoadFace(face_.file, face_.index);
  Init();
}

int32_t SizedFont::ScaleY(int64_t v) const { return Clamp32(RoundDiv(v * yNum_, yDen_)); }
int32_t SizedFont::ScaleX(int64_t v) const { return Clamp32(RoundDiv(v * xNum_, xDen_)); }

void SizedFont::Init() {
  const FaceData& d = *data_;
  int64_t height = lf_.lfHeight == 0 ? -16 : lf_.lfHeight;
  height = std::clamp(height, -kMaxPixels, kMaxPixels);
  if (height < 0) {  // character height: the em
    yNum_ = -height;
    yDen_ = d.unitsPerEm;
  } else {  // cell height: the Windows ascent plus descent
    yNum_ = height;
    yDen_ = d.CellHeight();
  }
  ppem_ = Clamp32(RoundDiv(yNum_ * d.unitsPerEm, yDen_));
  xNum_ = yNum_;
  xDen_ = yDen_;
  if (lf_.lfWidth != 0) {
    // A requested average width stretches the font horizontally.
    const int64_t width = std::min<int64_t>(std::llabs(static_cast<int64_t>(lf_.lfWidth)), kMaxPixels);
    const int64_t average = RoundDiv(int64_t{d.xAvgCharWidth} * yNum_, yDen_);
    if (average > 0) {
      xNum_ = yNum_ * width;
      xDen_ = yDen_ * average;
    }
  }

  TextMetricW& tm = metrics_;
  tm.tmAscent = ScaleY(d.usWinAscent);
  tm.tmDescent = ScaleY(d.usWinDescent);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - ppem_;
  const int32_t cell = d.usWinAscent + d.usWinDescent;
  const int32_t hheaHeight = d.ascender - d.descender;
  tm.tmExternalLeading = ScaleY(std::max(0, d.lineGap - (cell - hheaHeight)));
  tm.tmAveCharWidth = ScaleX(d.xAvgCharWidth);
  tm.tmMaxCharWidth = ScaleX(d.advanceWidthMax);
  tm.tmWeight = face_.simulateBold ? int32_t{FW_BOLD} : (d.usWeightClass ? int32_t{d.usWeightClass} : int32_t{FW_NORMAL});
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  if (face_.symbol) {
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
  } else {
    tm.tmFirstChar = static_cast<char16_t>(d.usFirstCharIndex);
    tm.tmLastChar = static_cast<char16_t>(d.usLastCharIndex);
  }
  tm.tmDefaultChar = d.usDefaultChar ? static_cast<char16_t>(d.usDefaultChar)
                                     : static_cast<char16_t>(tm.tmFirstChar ? tm.tmFirstChar - 1 : 0);
  tm.tmBreakChar = d.usBreakChar ? static_cast<char16_t>(d.usBreakChar) : u' ';
  tm.tmItalic = (face_.simulateOblique || FaceIsItalic(d)) ? 255 : 0;
  tm.tmUnderlined = lf_.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf_.lfStrikeOut ? 255 : 0;
  tm.tmPitchAndFamily = static_cast<uint8_t>((IsFixedPitch(d) ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                             TMPF_TRUETYPE | FamilyOf(d));
  tm.tmCharSet = static_cast<uint8_t>(ComputeTmCharset());
}

int32_t SizedFont::ComputeTmCharset() const {
  if (face_.symbol) return SYMBOL_CHARSET;
  const std::vector<uint8_t> sets = FaceCharsets(*data_, false);
  const uint8_t wanted = lf_.lfCharSet;
  if (wanted != DEFAULT_CHARSET && std::find(sets.begin(), sets.end(), wanted) != sets.end()) return wanted;
  // The default set, or one the face cannot show: Western when the face has
  // it, else the face's first.
  if (std::find(sets.begin(), sets.end(), ANSI_CHARSET) != sets.end()) return ANSI_CHARSET;
  return sets.front();
}

uint16_t GlyphForFace(const Face& face, const FaceData& data, char32_t cp) {
  if (!face.symbol) return data.Glyph(cp);
  if (cp >= 0xF000 && cp <= 0xF0FF) cp -= 0xF000;
  if (cp > 0xFF) return 0;
  const auto byte = static_cast<uint8_t>(cp);
  const char16_t u = face.Family() == u"Symbol" ? SymbolFontByteToUnicode(byte) : WingdingsFontByteToUnicode(byte);
  return u ? data.Glyph(u) : 0;
}

uint16_t SizedFont::GlyphFor(char32_t cp) const { return GlyphForFace(face_, *data_, cp); }

int32_t SizedFont::Advance(uint16_t glyph) const {
  const int64_t design = glyph < data_->advances.size() ? data_->advances[glyph] : 0;
  return ScaleX(design) + (face_.simulateBold ? 1 : 0);
}

int32_t SizedFont::StandInAdvance(char32_t cp, std::vector<std::unique_ptr<SizedFont>>& sized) const {
  char16_t units[2] = {static_cast<char16_t>(cp), 0};
  size_t n = 1;
  if (cp >= 0x10000) {
    units[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    n = 2;
  }
  const int f = StandInIndex(std::u16string_view(units, n));
  if (f < 0) return Advance(0);
  const StandIn& standIn = StandIns()[static_cast<size_t>(f)];
  sized.resize(StandIns().size());
  std::unique_ptr<SizedFont>& other = sized[static_cast<size_t>(f)];
  if (!other) {
    // As the writer asks for it: this height and character set, regular style.
    LogFont lf;
    lf.lfHeight = lf_.lfHeight;
    lf.lfCharSet = lf_.lfCharSet;
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName(standIn.family);
    other = std::make_unique<SizedFont>(lf, standIn.face);
  }
  return other->Advance(other->GlyphFor(cp));
}

int64_t SizedFont::Extent(std::u16string_view text, int32_t extra, std::vector<int64_t>* edges) const {
  int64_t total = 0;
  if (edges) edges->clear();
  std::vector<std::unique_ptr<SizedFont>> standIns;  // sized once per call, when a character asks
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    const char32_t cp = rtl::CodePointAt(text, i, &units);
    if (!rtl::IsDefaultIgnorableFormat(cp)) {
      const uint16_t glyph = GlyphFor(cp);
      total += (glyph != 0 || !Drawn(cp) ? Advance(glyph) : StandInAdvance(cp, standIns)) + int64_t{extra};
    }
    if (edges)
      for (size_t k = 0; k < units; ++k) edges->push_back(total);
    i += units;
  }
  return total;
}

OutlineTextMetricW SizedFont::OutlineMetrics() const {
  const FaceData& d = *data_;
  OutlineTextMetricW o;
  o.otmTextMetrics = metrics_;
  const uint8_t* p = d.panose;
  o.otmPanoseNumber = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]};
  o.otmfsSelection = d.fsSelection;
  o.otmfsType = d.fsType;
  o.otmsCharSlopeRise = d.caretSlopeRise;
  o.otmsCharSlopeRun = d.caretSlopeRun;
  o.otmItalicAngle = Clamp32(RoundDiv(int64_t{d.italicAngle} * 10, 65536));
  o.otmEMSquare = d.unitsPerEm;
  o.otmAscent = ScaleY(d.sTypoAscender);
  o.otmDescent = ScaleY(d.sTypoDescender);
  o.otmLineGap = static_cast<uint32_t>(std::max(0, ScaleY(d.sTypoLineGap)));
  o.otmsCapEmHeight = static_cast<uint32_t>(std::max(0, ScaleY(d.sCapHeight)));
  o.otmsXHeight = static_cast<uint32_t>(std::max(0, ScaleY(d.sxHeight)));
  o.otmrcFontBox = {ScaleX(d.xMin), ScaleY(d.yMax), ScaleX(d.xMax), ScaleY(d.yMin)};
  o.otmMacAscent = ScaleY(d.ascender);
  o.otmMacDescent = ScaleY(d.descender);
  o.otmMacLineGap = static_cast<uint32_t>(std::max(0, ScaleY(d.lineGap)));
  o.otmusMinimumPPEM = d.lowestRecPPEM;
  o.otmptSubscriptSize = {ScaleX(d.ySubscriptXSize), ScaleY(d.ySubscriptYSize)};
  o.otmptSubscriptOffset = {ScaleX(d.ySubscriptXOffset), ScaleY(d.ySubscriptYOffset)};
  o.otmptSuperscriptSize = {ScaleX(d.ySuperscriptXSize), ScaleY(d.ySuperscriptYSize)};
  o.otmptSuperscriptOffset = {ScaleX(d.ySuperscriptXOffset), ScaleY(d.ySuperscriptYOffset)};
  o.otmsStrikeoutSize = static_cast<uint32_t>(std::max(0, ScaleY(d.yStrikeoutSize)));
  o.otmsStrikeoutPosition = ScaleY(d.yStrikeoutPosition);
  o.otmsUnderscoreSize = ScaleY(d.underlineThickness);
  o.otmsUnderscorePosition = ScaleY(d.underlinePosition);

  o.otmpFamilyName = face_.name;
  std::u16string style = d.styleName;
  if (face_.simulateBold || face_.simulateOblique) {
    const bool bold = metrics_.tmWeight >= FW_SEMIBOLD, italic = metrics_.tmItalic != 0;
    style = bold && italic ? u"Bold Italic" : bold ? u"Bold" : italic ? u"Italic" : u"Regular";
  }
  o.otmpStyleName = style;
  o.otmpFaceName = style == u"Regular" || style.empty() ? face_.name : face_.name + u" " + style;
  o.otmpFullName = d.fullName;
  return o;
}

}  // namespace gdi
