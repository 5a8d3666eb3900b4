#include "pdf/components/formatted_text.h"

#include <optional>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

using graphics::FontStyle;

struct NamedColor {
  std::u16string_view name;
  graphics::Color value;
};
constexpr NamedColor kColors[] = {
    {u"AQUA", graphics::clAqua},       {u"BLACK", graphics::clBlack},   {u"BLUE", graphics::clBlue},
    {u"FUCHSIA", graphics::clFuchsia}, {u"GREEN", graphics::clGreen},   {u"GRAY", graphics::clGray},
    {u"LIME", graphics::clLime},       {u"MAROON", graphics::clMaroon}, {u"NAVY", graphics::clNavy},
    {u"OLIVE", graphics::clOlive},     {u"PURPLE", graphics::clPurple}, {u"RED", graphics::clRed},
    {u"SILVER", graphics::clSilver},   {u"TEAL", graphics::clTeal},     {u"WHITE", graphics::clWhite},
    {u"YELLOW", graphics::clYellow},
};

struct NamedCharset {
  std::u16string_view name;
  uint8_t value;
};
constexpr NamedCharset kCharsets[] = {
    {u"ANSI_CHARSET", gdi::ANSI_CHARSET},
    {u"DEFAULT_CHARSET", gdi::DEFAULT_CHARSET},
    {u"SYMBOL_CHARSET", gdi::SYMBOL_CHARSET},
    {u"MAC_CHARSET", gdi::MAC_CHARSET},
    {u"SHIFTJIS_CHARSET", gdi::SHIFTJIS_CHARSET},
    {u"HANGEUL_CHARSET", gdi::HANGUL_CHARSET},
    {u"GB2312_CHARSET", gdi::GB2312_CHARSET},
    {u"CHINESEBIG5_CHARSET", gdi::CHINESEBIG5_CHARSET},
    {u"RUSSIAN_CHARSET", gdi::RUSSIAN_CHARSET},
    {u"OEM_CHARSET", gdi::OEM_CHARSET},
    {u"JOHAB_CHARSET", gdi::JOHAB_CHARSET},
    {u"HEBREW_CHARSET", gdi::HEBREW_CHARSET},
    {u"ARABIC_CHARSET", gdi::ARABIC_CHARSET},
    {u"GREEK_CHARSET", gdi::GREEK_CHARSET},
    {u"TURKISH_CHARSET", gdi::TURKISH_CHARSET},
    {u"VIETNAMESE_CHARSET", gdi::VIETNAMESE_CHARSET},
    {u"THAI_CHARSET", gdi::THAI_CHARSET},
    {u"EASTEUROPE_CHARSET", gdi::EASTEUROPE_CHARSET},
    {u"BALTIC_CHARSET", gdi::BALTIC_CHARSET},
};

graphics::Font FirstFont() {
  graphics::Font f;
  f.SetName(u"Arial");
  f.SetCharset(gdi::ANSI_CHARSET);
  f.SetSize(12);
  f.SetColor(graphics::clBlack);
  return f;
}

enum class Tag { Text, Bold, Italic, Underline, Strike, EndBold, EndItalic, EndUnderline, EndStrike, Font, EndFont };

Tag TagOf(std::u16string_view Name) {
  const std::u16string n = rtl::Upper(Name);
  static const struct {
    std::u16string_view name;
    Tag tag;
  } kTags[] = {{u"<B", Tag::Bold},         {u"<I", Tag::Italic},       {u"<U", Tag::Underline},
               {u"<S", Tag::Strike},       {u"</B", Tag::EndBold},     {u"</I", Tag::EndItalic},
               {u"</U", Tag::EndUnderline}, {u"</S", Tag::EndStrike},  {u"<FONT", Tag::Font},
               {u"</FONT", Tag::EndFont}};
  for (const auto& t : kTags)
    if (n == t.name) return t.tag;
  return Tag::Text;
}

std::optional<FontStyle> StyleOf(Tag T) {
  switch (T) {
    case Tag::Bold:
    case Tag::EndBold: return FontStyle::fsBold;
    case Tag::Italic:
    case Tag::EndItalic: return FontStyle::fsItalic;
    case Tag::Underline:
    case Tag::EndUnderline: return FontStyle::fsUnderline;
    case Tag::Strike:
    case Tag::EndStrike: return FontStyle::fsStrikeOut;
    default: return std::nullopt;
  }
}

// Past the next ">", or the text's end when there is none.
size_t PastTag(std::u16string_view S, size_t P) {
  const size_t close = S.find(u'>', P);
  return close == std::u16string_view::npos ? S.size() : close + 1;
}

// The attributes of a FONT tag from P into Font; the position past its ">"
// (or the text's end).
size_t ReadAttributes(std::u16string_view S, size_t P, graphics::Font& Font) {
  const size_t n = S.size();
  for (;;) {
    while (P < n && S[P] == u' ') ++P;
    if (P >= n) return n;
    if (S[P] == u'>') return P + 1;
    const size_t nameStart = P;
    while (P < n && S[P] != u'=' && S[P] != u' ' && S[P] != u'>') ++P;
    const std::u16string name = rtl::Upper(S.substr(nameStart, P - nameStart));
    if (P >= n || S[P] != u'=') continue;  // an attribute without a value
    ++P;
    while (P < n && (S[P] == u' ' || S[P] == u'"')) ++P;
    const size_t valueStart = P;
    // FACE and CHARSET values may hold blanks, so they end at the quote.
    if (name == u"FACE" || name == u"CHARSET") {
      while (P < n && S[P] != u'"') ++P;
    } else {
      while (P < n && S[P] != u' ' && S[P] != u'"' && S[P] != u'>') ++P;
    }
    const std::u16string_view value = S.substr(valueStart, P - valueStart);
    if (P < n && S[P] == u'"') ++P;
    if (name == u"SIZE") {
      Font.SetSize(rtl::StrToInt(value));
    } else if (name == u"COLOR") {
      Font.SetColor(TagColor(value));
    } else if (name == u"FACE") {
      Font.SetName(std::u16string(value));
    } else if (name == u"CHARSET") {
      Font.SetCharset(TagCharset(value));
    }
  }
}

}  // namespace

graphics::Color TagColor(std::u16string_view Value) {
  const std::u16string upper = rtl::Upper(Value);
  for (const NamedColor& c : kColors)
    if (upper == c.name) return c.value;
  if (Value.size() < 7) return graphics::clBlack;
  int32_t rgb[3] = {};
  for (int i = 0; i < 3; ++i)
    if (!rtl::TryValToInt(u"$" + std::u16string(Value.substr(1 + 2 * i, 2)), rgb[i])) return graphics::clBlack;
  return static_cast<graphics::Color>(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
}

uint8_t TagCharset(std::u16string_view Name) {
  const std::u16string upper = rtl::Upper(Name);
  for (const NamedCharset& c : kCharsets)
    if (upper == c.name) return c.value;
  return gdi::ANSI_CHARSET;
}

void ReadFormattedText(std::u16string_view S, const TgtTextRunSink& Run) {
  std::vector<graphics::Font> fonts{FirstFont()};
  std::u16string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    Run(fonts.back(), pending);
    pending.clear();
  };
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    if (S[i] != u'<') {
      pending += S[i++];
      continue;
    }
    size_t nameEnd = i + 1;
    while (nameEnd < n && S[nameEnd] != u' ' && S[nameEnd] != u'>') ++nameEnd;
    const Tag tag = TagOf(S.substr(i, nameEnd - i));
    if (tag == Tag::Text) {
      const size_t next = S.find(u'<', i + 1);
      const size_t end = next == std::u16string_view::npos ? n : next;
      pending.append(S.substr(i, end - i));
      i = end;
      continue;
    }
    flush();
    graphics::Font& top = fonts.back();
    if (const std::optional<FontStyle> style = StyleOf(tag)) {
      graphics::FontStyles s = top.Style();
      const bool closing = tag == Tag::EndBold || tag == Tag::EndItalic || tag == Tag::EndUnderline ||
                           tag == Tag::EndStrike;
      top.SetStyle(closing ? s.Exclude(*style) : s.Include(*style));
      i = PastTag(S, nameEnd);
    } else if (tag == Tag::Font) {
      graphics::Font pushed = FirstFont();
      pushed.SetStyle(top.Style());
      fonts.push_back(pushed);
      i = ReadAttributes(S, nameEnd, fonts.back());
    } else {
      if (fonts.size() > 1) fonts.pop_back();
      i = PastTag(S, nameEnd);
    }
  }
  flush();
}

}  // namespace pdf
