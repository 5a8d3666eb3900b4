// Case mapping, character steps and character types. Unicode data comes from
// glibc's built-in C.UTF-8 locale (opened privately: the process locale is
// never changed) and from FriBidi for bidirectional classes.
#include <fribidi.h>
#include <locale.h>
#include <wctype.h>

#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace rtl {
namespace {

struct CtypeData {
  locale_t locale;
  wctype_t combining;  // 0 when the locale lacks the class
};

const CtypeData& Ctype() {
  static const CtypeData data = [] {
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!loc) loc = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    if (!loc) throw ConvertError("The C library lacks the C.UTF-8 locale");
    return CtypeData{loc, wctype_l("combining", loc)};
  }();
  return data;
}

struct Range {
  char32_t first, last;
};

template <size_t N>
bool InRanges(const Range (&ranges)[N], char32_t c) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool IsCombining(char32_t c) {
  const CtypeData& d = Ctype();
  if (d.combining) return iswctype_l(c, d.combining, d.locale);
  return fribidi_get_bidi_type(c) == FRIBIDI_TYPE_NSM;
}

// Decimal digits come in runs of ten; glibc files those beyond ASCII under
// "alpha", so they are told apart here.
bool IsDecimalDigit(char32_t c) {
  static constexpr char32_t kZeros[] = {
      0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,
      0x0C66,  0x0CE6,  0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,
      0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
      0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
      0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
      0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x16A60, 0x16AC0, 0x16B50, 0x1E140, 0x1E2F0, 0x1E950,
      0x1FBF0};
  if (c >= 0x1D7CE && c <= 0x1D7FF) return true;  // mathematical digits
  for (char32_t zero : kZeros)
    if (c >= zero && c < zero + 10) return true;
  return false;
}

// White space that glibc keeps out of its space class because it must not break.
bool IsNoBreakSpace(char32_t c) { return c == 0x00A0 || c == 0x2007 || c == 0x202F; }

char32_t MapCase(char32_t c, bool upper) {
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') return c - 32;
    if (!upper && c >= 'A' && c <= 'Z') return c + 32;
    return c;
  }
  if (IsSurrogate(c)) return c;
  const CtypeData& d = Ctype();
  char32_t m = upper ? towupper_l(c, d.locale) : towlower_l(c, d.locale);
  // The mapping must keep the number of UTF-16 units.
  if ((c < 0x10000) != (m < 0x10000) || IsSurrogate(m) || m > 0x10FFFF) return c;
  return m;
}

std::u16string MapText(std::u16string_view text, bool upper) {
  std::u16string out(text);
  for (size_t i = 0; i < out.size();) {
    size_t units;
    char32_t c = CodePointAt(out, i, &units);
    char32_t m = MapCase(c, upper);
    if (m != c) {
      if (units == 1) {
        out[i] = static_cast<char16_t>(m);
      } else {
        m -= 0x10000;
        out[i] = static_cast<char16_t>(0xD800 + (m >> 10));
        out[i + 1] = static_cast<char16_t>(0xDC00 + (m & 0x3FF));
      }
    }
    i += units;
  }
  return out;
}

size_t StartBefore(std::u16string_view text, size_t index) {
  if (index >= 2 && IsLowSurrogate(text[index - 1]) && IsHighSurrogate(text[index - 2])) return index - 2;
  return index - 1;
}

uint16_t Ctype1(char32_t c) {
  const CtypeData& d = Ctype();
  const locale_t loc = d.locale;
  bool digit = IsDecimalDigit(c);
  bool nbsp = IsNoBreakSpace(c);
  uint16_t t = 0;
  if (iswupper_l(c, loc)) t |= C1_UPPER;
  if (iswlower_l(c, loc)) t |= C1_LOWER;
  if (digit) t |= C1_DIGIT;
  if (iswspace_l(c, loc) || nbsp || c == 0x85) t |= C1_SPACE;
  if (iswpunct_l(c, loc) && !digit && !nbsp) t |= C1_PUNCT;
  if (iswcntrl_l(c, loc)) t |= C1_CNTRL;
  if (iswblank_l(c, loc) || nbsp) t |= C1_BLANK;
  if (iswxdigit_l(c, loc)) t |= C1_XDIGIT;
  if (iswalpha_l(c, loc) && !digit) t |= C1_ALPHA;
  if (t || iswprint_l(c, loc)) t |= C1_DEFINED;
  return t;
}

uint16_t Ctype2(char32_t c) {
  FriBidiCharType type = fribidi_get_bidi_type(c);
  switch (type) {
    case FRIBIDI_TYPE_LTR:
      return C2_LEFTTORIGHT;
    case FRIBIDI_TYPE_RTL:
    case FRIBIDI_TYPE_AL:
      return C2_RIGHTTOLEFT;
    case FRIBIDI_TYPE_EN:
      return C2_EUROPENUMBER;
    case FRIBIDI_TYPE_ES:
      return C2_EUROPESEPARATOR;
    case FRIBIDI_TYPE_ET:
      return C2_EUROPETERMINATOR;
    case FRIBIDI_TYPE_AN:
      return C2_ARABICNUMBER;
    case FRIBIDI_TYPE_CS:
      return C2_COMMONSEPARATOR;
    case FRIBIDI_TYPE_BS:
      return C2_BLOCKSEPARATOR;
    case FRIBIDI_TYPE_SS:
      return C2_SEGMENTSEPARATOR;
    case FRIBIDI_TYPE_WS:
      return C2_WHITESPACE;
    case FRIBIDI_TYPE_ON:
    case FRIBIDI_TYPE_NSM:
      return C2_OTHERNEUTRAL;
    default:  // boundary neutrals and the explicit embedding and isolate controls
      return C2_NOTAPPLICABLE;
  }
}

constexpr Range kDiacritics[] = {
    {0x005E, 0x005E}, {0x0060, 0x0060}, {0x00A8, 0x00A8}, {0x00AF, 0x00AF}, {0x00B4, 0x00B4},
    {0x00B8, 0x00B8}, {0x02B0, 0x036F}, {0x0384, 0x0385}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};

bool IsVowelMark(char32_t c) {
  static constexpr Range kVowels[] = {
      {0x05B0, 0x05BB}, {0x05C7, 0x05C7}, {0x064B, 0x0652}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
      {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0F71, 0x0F7D}, {0x0F80, 0x0F81}, {0x102B, 0x1035}};
  if (InRanges(kVowels, c)) return true;
  // The Indic blocks share one layout: dependent vowel signs sit at the same offsets.
  if (c >= 0x0900 && c <= 0x0DFF) {
    char32_t off = c & 0x7F;
    return (off >= 0x3A && off <= 0x3B) || (off >= 0x3E && off <= 0x4C) || (off >= 0x4E && off <= 0x4F) ||
           (off >= 0x55 && off <= 0x57) || (off >= 0x62 && off <= 0x63);
  }
  return false;
}

// Symbols (math, currency, modifier and other symbols) among the characters
// glibc files as punctuation.
bool IsSymbol(char32_t c) {
  static constexpr Range kSymbols[] = {
      {0x0024, 0x0024},   {0x002B, 0x002B},   {0x003C, 0x003E},   {0x005E, 0x005E},
      {0x0060, 0x0060},   {0x007C, 0x007C},   {0x007E, 0x007E},   {0x00A2, 0x00A6},
      {0x00A8, 0x00A9},   {0x00AC, 0x00AC},   {0x00AE, 0x00B1},   {0x00B4, 0x00B4},
      {0x00B8, 0x00B8},   {0x00D7, 0x00D7},   {0x00F7, 0x00F7},   {0x02C2, 0x02C5},
      {0x02D2, 0x02DF},   {0x02E5, 0x02EB},   {0x02ED, 0x02ED},   {0x02EF, 0x02FF},
      {0x0375, 0x0375},   {0x0384, 0x0385},   {0x03F6, 0x03F6},   {0x0482, 0x0482},
      {0x058D, 0x058F},   {0x0606, 0x0608},   {0x060B, 0x060B},   {0x060E, 0x060F},
      {0x06DE, 0x06DE},   {0x06E9, 0x06E9},   {0x06FD, 0x06FE},   {0x07F6, 0x07F6},
      {0x09F2, 0x09F3},   {0x09FA, 0x09FB},   {0x0AF1, 0x0AF1},   {0x0B70, 0x0B70},
      {0x0BF3, 0x0BFA},   {0x0E3F, 0x0E3F},   {0x0F01, 0x0F03},   {0x0F13, 0x0F13},
      {0x0F15, 0x0F17},   {0x0F1A, 0x0F1F},   {0x17DB, 0x17DB},   {0x1FBD, 0x1FBD},
      {0x1FBF, 0x1FC1},   {0x1FCD, 0x1FCF},   {0x1FDD, 0x1FDF},   {0x1FED, 0x1FEF},
      {0x1FFD, 0x1FFE},   {0x2044, 0x2044},   {0x2052, 0x2052},   {0x207A, 0x207C},
      {0x208A, 0x208C},   {0x20A0, 0x20CF},   {0x2100, 0x214F},   {0x2190, 0x245F},
      {0x249C, 0x24E9},   {0x2500, 0x2775},   {0x2794, 0x2BFF},   {0x2CE5, 0x2CEA},
      {0x2E80, 0x2FFF},   {0x3004, 0x3004},   {0x3012, 0x3013},   {0x3020, 0x3020},
      {0x3036, 0x3037},   {0x303E, 0x303F},   {0x309B, 0x309C},   {0x3190, 0x3191},
      {0x3196, 0x319F},   {0x31C0, 0x31E3},   {0x3200, 0x321F},   {0x322A, 0x3247},
      {0x3250, 0x3250},   {0x3260, 0x327F},   {0x328A, 0x32B0},   {0x32C0, 0x33FF},
      {0x4DC0, 0x4DFF},   {0xA490, 0xA4C6},   {0xA700, 0xA716},   {0xA720, 0xA721},
      {0xA789, 0xA78A},   {0xFB29, 0xFB29},   {0xFDFC, 0xFDFD},   {0xFE62, 0xFE62},
      {0xFE64, 0xFE66},   {0xFE69, 0xFE69},   {0xFF04, 0xFF04},   {0xFF0B, 0xFF0B},
      {0xFF1C, 0xFF1E},   {0xFF3E, 0xFF3E},   {0xFF40, 0xFF40},   {0xFF5C, 0xFF5C},
      {0xFF5E, 0xFF5E},   {0xFFE0, 0xFFE6},   {0xFFE8, 0xFFEE},   {0xFFFC, 0xFFFD},
      {0x1D000, 0x1D24F}, {0x1D300, 0x1D35F}, {0x1EEF0, 0x1EEF1}, {0x1F000, 0x1F0FF},
      {0x1F10D, 0x1FAFF}};
  if (!InRanges(kSymbols, c)) return false;
  const CtypeData& d = Ctype();
  // Paired brackets inside the symbol blocks are punctuation.
  return iswpunct_l(c, d.locale) && !IsCombining(c) && fribidi_get_bracket(c) == 0;
}

uint16_t Ctype3(char32_t c) {
  static constexpr Range kKatakana[] = {{0x3099, 0x309C}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF},
                                        {0x32D0, 0x32FE}, {0x3300, 0x3357}, {0xFF66, 0xFF9F}};
  static constexpr Range kHiragana[] = {{0x3041, 0x309F}, {0x30FC, 0x30FC}, {0xFF70, 0xFF70},
                                        {0xFF9E, 0xFF9F}};
  static constexpr Range kHalfwidth[] = {{0x0020, 0x007E}, {0x00A2, 0x00A3}, {0x00A5, 0x00A6},
                                         {0x00AC, 0x00AC}, {0x00AF, 0x00AF}, {0x20A9, 0x20A9},
                                         {0x27E6, 0x27ED}, {0x2985, 0x2986}, {0xFF61, 0xFFDC},
                                         {0xFFE8, 0xFFEE}};
  static constexpr Range kFullwidth[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
      {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
      {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  static constexpr Range kIdeographs[] = {{0x3006, 0x3007}, {0x3021, 0x3029}, {0x3038, 0x303A},
                                          {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF},
                                          {0x20000, 0x3134F}};
  static constexpr Range kLexical[] = {{0x002D, 0x002D}, {0x003D, 0x003D}, {0x00AA, 0x00AA}, {0x00AD, 0x00AD},
                                       {0x00BA, 0x00BA}, {0x0640, 0x0640}, {0x2010, 0x2011}};
  const CtypeData& d = Ctype();
  bool combining = IsCombining(c);
  uint16_t t = 0;
  if (fribidi_get_bidi_type(c) == FRIBIDI_TYPE_NSM) t |= C3_NONSPACING;
  if (InRanges(kDiacritics, c)) t |= C3_DIACRITIC;
  if (combining && IsVowelMark(c)) t |= C3_VOWELMARK;
  if (IsSymbol(c)) t |= C3_SYMBOL;
  if (InRanges(kKatakana, c)) t |= C3_KATAKANA;
  if (InRanges(kHiragana, c)) t |= C3_HIRAGANA;
  if (InRanges(kHalfwidth, c)) t |= C3_HALFWIDTH;
  if (InRanges(kFullwidth, c)) t |= C3_FULLWIDTH;
  if (InRanges(kIdeographs, c)) t |= C3_IDEOGRAPH;
  if (c == 0x0640) t |= C3_KASHIDA;
  if (InRanges(kLexical, c)) t |= C3_LEXICAL;
  if (iswalpha_l(c, d.locale) && !IsDecimalDigit(c)) t |= C3_ALPHA;
  return t;
}

uint16_t TypeOf(unsigned infoType, char32_t c) {
  switch (infoType) {
    case CT_CTYPE1:
      return Ctype1(c);
    case CT_CTYPE2:
      return Ctype2(c);
    default:
      return Ctype3(c);
  }
}

}  // namespace

size_t CharNext(std::u16string_view text, size_t index) {
  if (index >= text.size()) return text.size();
  size_t units;
  CodePointAt(text, index, &units);
  index += units;
  while (index < text.size()) {
    char32_t c = CodePointAt(text, index, &units);
    if (c < 0x300 || !IsCombining(c)) break;
    index += units;
  }
  return index;
}

size_t CharPrev(std::u16string_view text, size_t index) {
  if (index > text.size()) index = text.size();
  if (index == 0) return 0;
  size_t pos = StartBefore(text, index);
  while (pos > 0) {
    char32_t c = CodePointAt(text, pos);
    if (c < 0x300 || !IsCombining(c)) break;
    pos = StartBefore(text, pos);
  }
  return pos;
}

std::u16string Upper(std::u16string_view text) { return MapText(text, true); }
std::u16string Lower(std::u16string_view text) { return MapText(text, false); }
char16_t UpperChar(char16_t c) { return static_cast<char16_t>(MapCase(c, true)); }
char16_t LowerChar(char16_t c) { return static_cast<char16_t>(MapCase(c, false)); }

int CompareText(std::u16string_view a, std::u16string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    size_t na, nb;
    char32_t ca = MapCase(CodePointAt(a, i, &na), false);
    char32_t cb = MapCase(CodePointAt(b, j, &nb), false);
    if (ca != cb) return ca < cb ? -1 : 1;
    i += na;
    j += nb;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool GetStringTypeEx(unsigned infoType, std::u16string_view text, uint16_t* types) {
  if (infoType != CT_CTYPE1 && infoType != CT_CTYPE2 && infoType != CT_CTYPE3) return false;
  if (text.empty()) return true;
  if (!types) return false;
  for (size_t i = 0; i < text.size();) {
    size_t units;
    char32_t c = CodePointAt(text, i, &units);
    if (units == 2) {
      uint16_t t = TypeOf(infoType, c);
      types[i] = t;
      types[i + 1] = t;
      if (infoType == CT_CTYPE3) {
        types[i] |= C3_HIGHSURROGATE;
        types[i + 1] |= C3_LOWSURROGATE;
      }
    } else if (IsSurrogate(c)) {
      types[i] = infoType != CT_CTYPE3        ? 0
                 : IsHighSurrogate(text[i]) ? C3_HIGHSURROGATE
                                            : C3_LOWSURROGATE;
    } else {
      types[i] = TypeOf(infoType, c);
    }
    i += units;
  }
  return true;
}

}  // namespace rtl
