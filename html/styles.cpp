#include "html/styles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "html/css.h"
#include "html/utils.h"
#include "platform/gdi/screen.h"

namespace html {

namespace {

std::u16string Lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

std::atomic<int32_t> g_nextId{0};

enum class Inheritance { Inherited, Kept, Reset };

Inheritance InheritanceOf(int i) {
  if (i >= MarginTop && i <= LeftPos) return Inheritance::Reset;
  switch (i) {
    case BorderStyle: case BackgroundColor: case BorderColor: case BackgroundImage: case BackgroundPosition:
    case BackgroundRepeat: case BackgroundAttachment: case Position: case Float: case Clear: case PageBreakBefore:
    case PageBreakAfter: case PageBreakInside: case BorderCollapse: case OverFlow: case Display:
      return Inheritance::Kept;
    default:
      return Inheritance::Inherited;
  }
}

// Font sizes given in quotes in the default sheet are texts; numbers are points.
void SetPt(TProperties& p, PropIndices i, double pt) { p.Props[i] = pt; }
void SetText(TProperties& p, PropIndices i, std::u16string s) { p.Props[i] = std::move(s); }
void SetInt(TProperties& p, PropIndices i, int32_t v) { p.Props[i] = v; }

}  // namespace

const std::array<std::u16string_view, PropCount> kPropertyNames = {
    u"font-family", u"font-size", u"font-style", u"font-weight", u"text-align", u"text-decoration",
    u"letter-spacing", u"border-style", u"color", u"background-color", u"border-color", u"margin-top",
    u"margin-right", u"margin-bottom", u"margin-left", u"padding-top", u"padding-right", u"padding-bottom",
    u"padding-left", u"border-top-width", u"border-right-width", u"border-bottom-width", u"border-left-width",
    u"border-top-color", u"border-right-color", u"border-bottom-color", u"border-left-color", u"border-top-style",
    u"border-right-style", u"border-bottom-style", u"border-left-style", u"width", u"height", u"top", u"bottom",
    u"right", u"left", u"visibility", u"line-height", u"background-image", u"background-position",
    u"background-repeat", u"background-attachment", u"vertical-align", u"position", u"z-index",
    u"list-style-type", u"list-style-image", u"float", u"clear", u"text-indent", u"page-break-before",
    u"page-break-after", u"page-break-inside", u"text-transform", u"word-wrap", u"font-variant",
    u"border-collapse", u"overflow", u"display"};

bool FindPropertyIndex(std::u16string_view name, PropIndices& index) {
  for (int i = 0; i < PropCount; ++i)
    if (kPropertyNames[i] == name) {
      index = static_cast<PropIndices>(i);
      return true;
    }
  return false;
}

bool ClassSetContains(std::u16string_view a, std::u16string_view b) {
  // Every dot-separated class of a is one of b's; no lists are built, as the
  // cascade asks this for many ancestors.
  auto contains = [b](std::u16string_view cls) {
    for (size_t from = 0;;) {
      const size_t dot = b.find(u'.', from);
      if (b.substr(from, dot == std::u16string_view::npos ? dot : dot - from) == cls) return true;
      if (dot == std::u16string_view::npos) return false;
      from = dot + 1;
    }
  };
  for (size_t from = 0;;) {
    const size_t dot = a.find(u'.', from);
    if (!contains(a.substr(from, dot == std::u16string_view::npos ? dot : dot - from))) return false;
    if (dot == std::u16string_view::npos) return true;
    from = dot + 1;
  }
}

AlignmentType AlignmentFromText(std::u16string_view s) {
  const std::u16string a = Lower(s);
  if (a == u"top") return ATop;
  if (a == u"middle" || a == u"absmiddle" || a == u"center") return AMiddle;
  if (a == u"left") return ALeft;
  if (a == u"right") return ARight;
  if (a == u"bottom") return ABottom;
  if (a == u"baseline") return ABaseline;
  if (a == u"justify") return AJustify;
  return ANone;
}

BorderStyleType BorderStyleFromText(std::u16string_view s) {
  static constexpr const char16_t* names[] = {u"none", u"solid", u"inset", u"outset", u"groove",
                                               u"ridge", u"dashed", u"dotted", u"double"};
  for (int i = 0; i < 9; ++i)
    if (s == names[i]) return static_cast<BorderStyleType>(i);
  return bssNone;
}

TProperties::TProperties() : ID(g_nextId++) {
  for (int i = MarginTop; i <= LeftPos; ++i) Props[i] = NoValue;
  Props[ZIndex] = 0;
}

TProperties::~TProperties() = default;

void TProperties::Copy(const TProperties& source) { Props = source.Props; }

void TProperties::CopyDefault(const TProperties& source) {
  Props = source.Props;
  AssignCharSet(source.CharSet);
  DefFontname = source.DefFontname;
  PropTag = u"default";
}

void TProperties::Inherit(const std::u16string& tag, const TProperties& source) {
  const bool span = source.PropTag == u"span";
  const bool tableSection = source.PropTag == u"thead" || source.PropTag == u"tbody" || source.PropTag == u"tfoot";
  for (int i = 0; i < PropCount; ++i) {
    if (span && i != BorderStyle) Props[i] = source.Props[i];
    else if (tableSection) {
      Props[i] = source.Props[i];
      Originals[i] = source.Originals[i];
    } else if (i == WordWrap && tag == u"table") Props[i] = std::u16string(u"normal");
    else switch (InheritanceOf(i)) {
      case Inheritance::Inherited: Props[i] = source.Props[i]; break;
      case Inheritance::Kept: break;
      case Inheritance::Reset: Props[i] = NoValue; break;
    }
  }
  DefFontname = source.DefFontname;
  FontBG = source.FontBG;
  CharSet = source.CharSet;
  CodePage = source.CodePage;
  PropTitle = source.PropTitle;
  InLink = source.InLink;
  if (InLink && source.FIArray) {
    if (!FIArray) FIArray = std::make_unique<TFontInfoArray>();
    FIArray->Assign(*source.FIArray);
  }
  EmSize = source.EmSize;
  ExSize = EmSize / 2;
}

void TProperties::MergeRuleProperties(const TProperties& rule) {
  for (int i = 0; i < PropCount; ++i) {
    const PropValue& v = rule.Props[i];
    if (std::holds_alternative<std::monostate>(v)) continue;
    if (i >= MarginTop && i <= LeftPos && IsInt(v) && std::get<int32_t>(v) == NoValue) continue;
    Props[i] = v;
    Originals[i] = true;
  }
}

void TProperties::ApplyRulesForKey(const TStyleList& styles, const std::u16string& key) {
  const auto& entries = styles.Entries();
  const std::u16string k = Lower(key);
  auto it = std::lower_bound(entries.begin(), entries.end(), k,
                             [](const TStyleList::Entry& e, const std::u16string& v) { return e.first < v; });
  for (; it != entries.end() && it->first == k; ++it) MergeRuleProperties(*it->second);
}

namespace {

// One simple selector of a contextual key.
struct SelectorPart {
  std::u16string_view tag, cls, id, pseudo;
  bool child = false;  // the next part must match the immediate parent
};

// One word of a key split into its tag, class, id and pseudo-class; true
// when it carried a ">".
bool SplitSimpleSelector(std::u16string_view rest, SelectorPart& part) {
  part = SelectorPart();
  bool child = false;
  if (const size_t gt = rest.find(u'>'); gt != std::u16string_view::npos) {
    child = true;
    rest = rest.substr(0, gt);
  }
  if (const size_t c = rest.find(u':'); c != std::u16string_view::npos) {
    part.pseudo = rest.substr(c + 1);
    rest = rest.substr(0, c);
  }
  if (const size_t h = rest.find(u'#'); h != std::u16string_view::npos) {
    part.id = rest.substr(h + 1);
    rest = rest.substr(0, h);
  }
  if (const size_t d = rest.find(u'.'); d != std::u16string_view::npos) {
    part.cls = rest.substr(d + 1);
    rest = rest.substr(0, d);
  }
  part.tag = rest;
  return child;
}

// The ancestor parts of a key after its subject (`rest` starts after the
// subject's space); the count of parts, subject included, at most ten.
int SplitAncestors(std::u16string_view rest, std::array<SelectorPart, 10>& parts) {
  while (!rest.empty() && rest.back() == u' ') rest.remove_suffix(1);
  size_t at = 0;
  while (at < rest.size() && rest[at] >= u'0' && rest[at] <= u'9') ++at;
  rest = rest.substr(at);
  int n = 1;
  for (size_t from = 0; n < 10;) {
    const size_t space = n == 9 ? std::u16string_view::npos : rest.find(u' ', from);
    const std::u16string_view word =
        rest.substr(from, space == std::u16string_view::npos ? space : space - from);
    if (SplitSimpleSelector(word, parts[n])) parts[n - 1].child = true;
    ++n;
    if (space == std::u16string_view::npos) break;
    from = space + 1;
  }
  return n;
}

}  // namespace

bool TProperties::MatchContextualRule(const std::u16string& key, const TProperties& rule, const std::u16string& t,
                                      const std::u16string& c, const std::u16string& i, const std::u16string& p,
                                      TPropStack stack) {
  // The subject first: most keys end the test there, before their ancestors
  // are split.
  std::array<SelectorPart, 10> parts;
  const std::u16string_view whole(key);
  const size_t space = whole.find(u' ');
  SplitSimpleSelector(whole.substr(0, space), parts[0]);
  const SelectorPart& subject = parts[0];
  if (subject.tag != t && subject.cls != c && subject.pseudo != p) return false;
  if (space == std::u16string_view::npos || whole.find_first_not_of(u' ', space) == std::u16string_view::npos)
    return true;
  if (!(subject.tag.empty() || subject.tag == t) || !(subject.cls.empty() || subject.cls == c) ||
      !(subject.id.empty() || subject.id == i) ||
      !(subject.pseudo == p || (subject.pseudo.empty() && (p.empty() || p == u"link"))))
    return true;
  const int n = SplitAncestors(whole.substr(space + 1), parts);
  int k = 1;
  bool child = subject.child;
  for (size_t e = stack.size(); e-- > 1 && k < n;) {
    const TProperties& a = *stack[e];
    const SelectorPart& part = parts[k];
    const bool match = (part.tag.empty() || part.tag == a.PropTag) &&
                       (part.cls.empty() || part.cls == a.PropClass || ClassSetContains(part.cls, a.PropClass)) &&
                       (part.id.empty() || part.id == a.PropID) &&
                       (part.pseudo.empty() || part.pseudo == a.PropPseudo);
    if (match) {
      if (k == n - 1) MergeRuleProperties(rule);
      child = part.child;
      ++k;
    } else if (child) {
      break;
    }
  }
  return true;
}

void TProperties::ApplyMatchingRules(const TStyleList& styles, const std::u16string& t, const TProperties* aProp,
                                     const std::u16string& p, const std::u16string& i, const std::u16string& c,
                                     TPropStack stack) {
  const bool plain = p.empty() || (p != u"hover" && p != u"visited");
  if (t == u"a" && !p.empty()) ApplyRulesForKey(styles, u"::" + p);
  if (plain) ApplyRulesForKey(styles, t);
  if (!p.empty()) ApplyRulesForKey(styles, u":" + p);
  if (!c.empty() && plain) {
    ApplyRulesForKey(styles, u"." + c);
    ApplyRulesForKey(styles, t + u"." + c);
  }
  if (!p.empty()) ApplyRulesForKey(styles, t + u":" + p);
  if (!c.empty() && !p.empty()) {
    ApplyRulesForKey(styles, u"." + c + u":" + p);
    ApplyRulesForKey(styles, t + u"." + c + u":" + p);
  }
  if (!i.empty()) {
    ApplyRulesForKey(styles, u"#" + i);
    ApplyRulesForKey(styles, t + u"#" + i);
    if (!c.empty()) ApplyRulesForKey(styles, u"." + c + u"#" + i);
    if (!p.empty()) {
      ApplyRulesForKey(styles, u"#" + i + u":" + p);
      ApplyRulesForKey(styles, t + u"#" + i + u":" + p);
    }
    if (!c.empty()) ApplyRulesForKey(styles, t + u"." + c + u"#" + i);
    ApplyRulesForKey(styles, u"." + c + u"#" + i + u":" + p);
    ApplyRulesForKey(styles, t + u"." + c + u"#" + i + u":" + p);
  }
  // Contextual rules: keys that begin with the tag, the class or the
  // pseudo-class. A "." or ":" alone would only pass over rules whose
  // subject cannot match an element without class or pseudo-class.
  for (const std::u16string& prefix : {t, u"." + c, u":" + p}) {
    if (prefix.empty() || (prefix.size() == 1 && prefix != t)) continue;
    const std::u16string lower = Lower(prefix);
    const auto& entries = styles.Entries();
    auto it = std::lower_bound(entries.begin(), entries.end(), lower,
                               [](const TStyleList::Entry& e, const std::u16string& v) { return e.first < v; });
    for (; it != entries.end() && it->first.starts_with(lower); ++it)
      if (!MatchContextualRule(it->first, *it->second, t, c, i, p, stack)) break;
  }
  if (aProp) MergeRuleProperties(*aProp);
}

void TProperties::Combine(const TStyleList& styles, const std::u16string& tag, const TProperties* aProp,
                          const std::u16string& title, const std::u16string& pseudo, const std::u16string& id,
                          const std::u16string& aClass, TPropStack stack) {
  const double* size = std::get_if<double>(&Props[FontSize]);
  const double s0 = size && *size > 0 ? *size : DefaultPointSize();
  const std::u16string c = TrimWide(aClass);
  if (c.find(u'.') != std::u16string::npos) {
    size_t from = 0;
    for (size_t dot = c.find(u'.'); dot != std::u16string::npos; dot = c.find(u'.', from)) {
      ApplyMatchingRules(styles, tag, nullptr, pseudo, id, c.substr(from, dot - from), stack);
      from = dot + 1;
    }
    ApplyMatchingRules(styles, tag, aProp, pseudo, id, c.substr(from), stack);
    ApplyMatchingRules(styles, tag, aProp, pseudo, id, aClass, stack);
  } else {
    ApplyMatchingRules(styles, tag, aProp, pseudo, id, c, stack);
  }
  if (const std::u16string* text = AsText(Props[FontSize])) Props[FontSize] = CssSizeToPoints(*text, s0);
  else if (IsInt(Props[FontSize])) Props[FontSize] = static_cast<double>(std::get<int32_t>(Props[FontSize]));
  PropTag = tag;
  PropClass = aClass;
  PropID = id;
  PropPseudo = pseudo;
  PropStyle = aProp;
  if (!title.empty()) PropTitle = title;
  TheFont.reset();
}

void TProperties::Update(const TProperties& source) {
  for (int i = 0; i < PropCount; ++i)
    if (!Originals[i]) Props[i] = source.Props[i];
  TheFont.reset();
  if (FIArray) {
    if (source.InLink && source.FIArray) {
      FIArray->Assign(*source.FIArray);
    } else if (PropPseudo != u"link") {
      FIArray.reset();
      InLink = false;
    }
  }
}

void TProperties::AddPropertyByName(const std::u16string& name, const std::u16string& value) {
  PropIndices index;
  if (FindPropertyIndex(name, index)) SetPropertyText(index, value);
}

namespace {

// Stores one declaration's value the way the style sheet and the STYLE
// attribute share; false for a colour that does not parse.
bool StoreValue(TProperties& p, PropIndices index, const std::u16string& value, bool& colourFailed,
                Color& colour) {
  colourFailed = false;
  switch (index) {
    case BorderStyle:
      p.Props[BorderStyle] = value;
      for (int s = BorderTopStyle; s <= BorderLeftStyle; ++s) p.Props[s] = value;
      return true;
    case Color_:
      if (!ColorFromText(value, false, colour)) {
        colourFailed = true;
        return false;
      }
      p.Props[Color_] = static_cast<int32_t>(colour);
      return true;
    case BackgroundColor:
      p.Props[BackgroundColor] = static_cast<int32_t>(ColorFromText(value, false, colour) ? colour : clNone);
      return true;
    case BorderColor:
      if (ColorFromText(value, false, colour)) {
        p.Props[BorderColor] = static_cast<int32_t>(colour);
        for (int s = BorderTopColor; s <= BorderLeftColor; ++s) p.Props[s] = static_cast<int32_t>(colour);
      }
      return true;
    case BorderTopColor: case BorderRightColor: case BorderBottomColor: case BorderLeftColor:
      if (ColorFromText(value, false, colour)) p.Props[index] = static_cast<int32_t>(colour);
      return true;
    case BorderTopStyle: case BorderRightStyle: case BorderBottomStyle: case BorderLeftStyle:
      p.Props[index] = value;
      if (value != u"none") p.Props[BorderStyle] = value;
      return true;
    case Visibility:
      if (value == u"visible") p.Props[Visibility] = static_cast<int32_t>(viVisible);
      else if (value == u"hidden") p.Props[Visibility] = static_cast<int32_t>(viHidden);
      return true;
    case TextTransform:
      p.Props[TextTransform] = static_cast<int32_t>(value == u"uppercase" ? txUpper
                                                    : value == u"lowercase" ? txLower
                                                                            : txNone);
      return true;
    case WordWrap:
      p.Props[WordWrap] = value == u"break-word" ? value : std::u16string(u"normal");
      return true;
    case FontVariant:
      if (value == u"small-caps" || value == u"normal") p.Props[FontVariant] = value;
      return true;
    default:
      p.Props[index] = value;
      return true;
  }
}

}  // namespace

void TProperties::SetPropertyText(PropIndices index, const std::u16string& text) {
  bool colourFailed = false;
  Color colour = 0;
  StoreValue(*this, index, text, colourFailed, colour);
  if (colourFailed) Props[Color_] = 0;  // an attribute's unreadable colour is black
}

void TProperties::GetBackgroundPos(int32_t emSize, int32_t exSize, PositionRecArray& p) const {
  p = PositionRecArray();
  if (const std::u16string* text = AsText(Props[BackgroundPosition])) {
    const std::u16string s = TrimWide(*text);
    std::u16string words[2];
    int count = 0;
    const size_t space = s.find(u' ');
    words[count++] = s.substr(0, space);
    if (space != std::u16string::npos) words[count++] = TrimWide(s.substr(space + 1));
    int k = 0;  // the slot the next word goes to: 0 X, 1 Y
    int lastSlot = 0;
    for (int w = 0; w < count && k < 2; ++w) {
      const std::u16string& word = words[w];
      int slot = k;
      p[slot].PosType = pDim;
      if (word == u"center") {
        p[slot].PosType = pCenter;
      } else if (word.find(u'%') != std::u16string::npos) {
        p[slot].PosType = PPercent;
      } else if (word == u"left" || word == u"right") {
        if (k == 1) p[1] = p[0];
        slot = 0;
        p[0].PosType = word == u"left" ? pLeft : pRight;
      } else if (word == u"top" || word == u"bottom") {
        slot = 1;
        p[1].PosType = word == u"top" ? pTop : pBottom;
        if (k == 0) k = -1;  // the next word goes to X again
      }
      if (p[slot].PosType == PPercent || p[slot].PosType == pDim)
        p[slot].Value = CssLengthToPixels(word, false, 100, emSize, exSize, 0);
      lastSlot = slot;
      ++k;
    }
    if (count == 1) {
      if (lastSlot == 0) p[1].PosType = pCenter;
      else p[0].PosType = pCenter;
    }
  }
  const std::u16string repeat = Text(BackgroundRepeat);
  if (repeat == u"no-repeat") p[0].RepeatD = p[1].RepeatD = false;
  else if (repeat == u"repeat-x") p[1].RepeatD = false;
  else if (repeat == u"repeat-y") p[0].RepeatD = false;
  p[0].Fixed = p[1].Fixed = Text(BackgroundAttachment) == u"fixed";
}

void TProperties::AssignCharSet(uint8_t cs) {
  if (cs == 31) {
    CharSet = 238;
    CodePage = 28592;
    return;
  }
  // Our fonts report the character set they are asked for.
  CharSet = cs;
  static constexpr std::pair<int, int> pages[] = {{0, 1252},   {1, 0},      {2, 0},      {77, 2},     {128, 932},
                                                  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253},
                                                  {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
                                                  {204, 1251}, {222, 874},  {238, 1250}, {255, 1}};
  for (auto [set, page] : pages)
    if (set == cs) CodePage = page;
  if (FIArray)
    for (ThtFontInfo& fi : FIArray->Ar) fi.iCharSet = CharSet;
}

void TProperties::AssignUTF8() {
  CodePage = 65001;
  CharSet = 0;
}

std::u16string TProperties::Text(PropIndices i) const {
  const std::u16string* t = AsText(Props[i]);
  return t ? *t : std::u16string();
}

std::unique_ptr<TMyFont> TProperties::GetFont() { return std::make_unique<TMyFont>(*GetSharedFont()); }

std::shared_ptr<const TMyFont> TProperties::GetSharedFont() {
  if (!TheFont) {
    auto font = std::make_shared<TMyFont>();
    std::u16string name = FirstInstalledFamily(Text(FontFamily));
    if (name.empty()) name = DefFontname;
    font->SetName(name);
    double pt = DefaultPointSize();
    if (const double* d = std::get_if<double>(&Props[FontSize])) pt = *d;
    else if (const std::u16string* t = AsText(Props[FontSize])) pt = CssSizeToPoints(*t, DefaultPointSize());
    pt = std::clamp(pt, kMinPointSize, kMaxPointSize);
    font->SetHeight(-static_cast<int32_t>(std::lround(gdi::ScreenDpi() * pt / 72)));
    graphics::FontStyles style;
    const std::u16string weight = Text(FontWeight);
    int w = 0;
    for (char16_t ch : weight)
      if (ch >= u'0' && ch <= u'9' && w < 10000) w = w * 10 + (ch - u'0');
    if (weight.find(u"bold") != std::u16string::npos || w > 599) style.Include(graphics::FontStyle::fsBold);
    const std::u16string fs = Text(FontStyle);
    if (fs == u"italic" || fs == u"oblique") style.Include(graphics::FontStyle::fsItalic);
    const std::u16string deco = Text(TextDecoration);
    if (deco == u"underline") style.Include(graphics::FontStyle::fsUnderline);
    if (deco == u"line-through") style.Include(graphics::FontStyle::fsStrikeOut);
    font->SetStyle(style);
    font->bgColor = FontBG;
    if (IsInt(Props[Color_])) font->SetColor(std::get<int32_t>(Props[Color_]));
    font->SetCharset(CharSet);
    gdi::TextMetricW tm;
    if (gdi::FontMetrics(*font, tm)) {
      font->tmHeight = tm.tmHeight;
      font->tmDescent = tm.tmDescent;
      font->tmExternalLeading = tm.tmExternalLeading;
      font->tmAveCharWidth = tm.tmAveCharWidth;
      font->tmMaxCharWidth = tm.tmMaxCharWidth;
      font->tmCharset = tm.tmCharSet;
      font->SetCharset(tm.tmCharSet);
      EmSize = tm.tmHeight - tm.tmInternalLeading;
      ExSize = EmSize / 2;
    }
    if (IsInt(Props[LetterSpacing])) font->CharExtra = std::get<int32_t>(Props[LetterSpacing]);
    else if (const std::u16string* t = AsText(Props[LetterSpacing]))
      font->CharExtra = *t == u"normal" ? 0 : CssLengthToPixels(*t, false, EmSize, EmSize, ExSize, 0);
    TheFont = std::move(font);
  }
  return TheFont;
}

void TProperties::GetVMarginArray(TVMarginArray& m) const {
  for (int i = BackgroundColor; i <= LeftPos; ++i) {
    if (i >= BorderTopStyle && i <= BorderLeftStyle) {
      const std::u16string* t = AsText(Props[i]);
      m[i] = static_cast<int32_t>(t ? BorderStyleFromText(*t) : bssNone);
    } else {
      m[i] = Props[i];
    }
  }
}

bool TProperties::GetFloat(AlignmentType& align) const {
  const std::u16string t = Text(Float);
  if (t == u"left") align = ALeft;
  else if (t == u"right") align = ARight;
  else if (t == u"none") align = ANone;
  else return false;
  return true;
}

bool TProperties::GetClear(ClearAttrType& clr) {
  const std::u16string* t = AsText(Props[Clear]);
  if (!t) return false;
  const std::u16string v = *t;
  Props[Clear] = std::monostate();
  if (v == u"left") clr = clLeft;
  else if (v == u"right") clr = clRight;
  else if (v == u"both") clr = clAll;
  else if (v == u"none") clr = clrNone;
  else return false;
  return true;
}

PositionType TProperties::GetPosition() const {
  const std::u16string t = Text(Position);
  return t == u"absolute" ? posAbsolute : t == u"relative" ? posRelative : posStatic;
}

VisibilityType TProperties::GetVisibility() const {
  return IsInt(Props[Visibility]) && std::get<int32_t>(Props[Visibility]) == viHidden ? viHidden : viVisible;
}

void TProperties::GetPageBreaks(bool& before, bool& after, bool& intact) const {
  before = Text(PageBreakBefore) == u"always";
  after = Text(PageBreakAfter) == u"always";
  intact = Text(PageBreakInside) == u"avoid";
}

bool TProperties::DisplayNone() const { return Text(Display) == u"none"; }
bool TProperties::IsOverflowHidden() const { return Text(OverFlow) == u"hidden"; }
BorderStyleType TProperties::GetBorderStyle() const { return BorderStyleFromText(Text(BorderStyle)); }

int32_t TProperties::GetLineHeight(int32_t newHeight) const {
  const PropValue& v = Props[LineHeight];
  const std::u16string* t = AsText(v);
  if (!t) return -1;
  bool allNumber = !t->empty();
  for (char16_t c : *t)
    if (!((c >= u'0' && c <= u'9') || c == u'.')) allNumber = false;
  if (allNumber) {
    const double x = std::stod(std::string(t->begin(), t->end()));
    return static_cast<int32_t>(std::nearbyint(std::clamp(newHeight * x, -1e6, 1e6)));
  }
  return CssLengthToPixels(*t, true, EmSize, EmSize, ExSize, -1);
}

int32_t TProperties::GetTextIndent(bool& percent) const {
  percent = false;
  const std::u16string* t = AsText(Props[TextIndent]);
  if (!t) return 0;
  if (t->find(u'%') != std::u16string::npos) {
    percent = true;
    return CssLengthToPixels(*t, false, 100, EmSize, EmSize, 0);
  }
  return CssLengthToPixels(*t, false, 0, EmSize, EmSize, 0);
}

TextTransformType TProperties::GetTextTransform() const {
  return IsInt(Props[TextTransform]) ? static_cast<TextTransformType>(std::get<int32_t>(Props[TextTransform]) & 3)
                                     : txNone;
}

std::u16string TProperties::GetFontVariant() const {
  const std::u16string* t = AsText(Props[FontVariant]);
  return t ? *t : u"normal";
}

bool TProperties::GetVertAlign(AlignmentType& align) const {
  const std::u16string t = Text(VerticalAlign);
  if (t == u"top" || t == u"text-top") align = ATop;
  else if (t == u"middle") align = AMiddle;
  else if (t == u"baseline") align = ABaseline;
  else if (t == u"bottom") align = ABottom;
  else if (t == u"sub") align = ASub;
  else if (t == u"super") align = ASuper;
  else return false;
  return true;
}

ListBulletType TProperties::GetListStyleType() const {
  static constexpr std::pair<std::u16string_view, ListBulletType> kNames[] = {
      {u"blank", lbBlank},           {u"circle", lbCircle},           {u"decimal", lbDecimal},
      {u"disc", lbDisc},             {u"lower-alpha", lbLowerAlpha}, {u"lower-roman", lbLowerRoman},
      {u"none", lbNone},             {u"square", lbSquare},           {u"upper-alpha", lbUpperAlpha},
      {u"upper-roman", lbUpperRoman}};
  const std::u16string t = Text(ListStyleType);
  for (const auto& [name, type] : kNames)
    if (t == name) return type;
  return lbBlank;
}

std::u16string TProperties::GetListStyleImage() const {
  const std::u16string* t = AsText(Props[ListStyleImage]);
  return t ? ReadUrlValue(*t) : std::u16string();
}

int32_t TProperties::GetZIndex() const {
  const PropValue& z = Props[ZIndex];
  if (IsInt(z)) return std::get<int32_t>(z);
  const std::u16string* t = AsText(z);
  if (!t || t->empty()) return 0;
  // A whole number, clamped; anything else is 0.
  size_t i = (*t)[0] == u'-' || (*t)[0] == u'+' ? 1 : 0;
  if (i == t->size()) return 0;
  long long v = 0;
  for (; i < t->size(); ++i) {
    if ((*t)[i] < u'0' || (*t)[i] > u'9') return 0;
    v = std::min<long long>(v * 10 + ((*t)[i] - u'0'), 1'000'000'000);
  }
  return static_cast<int32_t>((*t)[0] == u'-' ? -v : v);
}

bool TProperties::Collapse() const { return Text(BorderCollapse) == u"collapse"; }

Color TProperties::GetBackgroundColor() const {
  return IsInt(Props[BackgroundColor]) && Originals[BackgroundColor] ? std::get<int32_t>(Props[BackgroundColor])
                                                                     : clNone;
}

Color TProperties::GetOriginalForegroundColor() const {
  return IsInt(Props[Color_]) && Originals[Color_] ? std::get<int32_t>(Props[Color_]) : clNone;
}

bool TProperties::BorderStyleNotBlank() const { return AsText(Props[BorderStyle]) != nullptr; }

bool TProperties::GetBackgroundImage(std::u16string& url) const {
  const std::u16string* t = AsText(Props[BackgroundImage]);
  if (!t) return false;
  url.clear();
  if (*t == u"none") return true;
  const size_t p = t->find(u"url(");
  if (p == std::u16string::npos) return false;
  const size_t close = t->find(u')', p + 4);
  url = t->substr(p + 4, close == std::u16string::npos ? std::u16string::npos : close - p - 4);
  if (url.size() > 2 && (url[0] == u'"' || url[0] == u'\'')) url = url.substr(1, url.size() - 2);
  return !url.empty();
}

void TProperties::SetFontBG() {
  if (IsInt(Props[BackgroundColor]) && Originals[BackgroundColor]) FontBG = std::get<int32_t>(Props[BackgroundColor]);
}

// --- the style sheet

TStyleList::TStyleList() = default;

void TStyleList::Clear() {
  entries_.clear();
  first_.clear();
  sorted_ = true;
  defProp_ = nullptr;
  SeqNo = 10;
}

void TStyleList::AddEntry(std::u16string key, std::unique_ptr<TProperties> p) {
  if (!entries_.empty() && key < entries_.back().first) sorted_ = false;
  first_.try_emplace(key, p.get());
  entries_.emplace_back(std::move(key), std::move(p));
}

TProperties* TStyleList::Find(const std::u16string& key) const {
  const auto it = first_.find(Lower(key));
  return it == first_.end() ? nullptr : it->second;
}

const std::vector<TStyleList::Entry>& TStyleList::Entries() const {
  if (!sorted_) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    sorted_ = true;
  }
  return entries_;
}

void TStyleList::ModifyLinkColor(const std::u16string& pseudo, Color color) {
  if (TProperties* p = Find(u"::" + pseudo)) p->Props[Color_] = static_cast<int32_t>(color);
}

void TStyleList::AddModifyProp(const std::u16string& selector, const std::u16string& prop,
                               const std::u16string& value) {
  PropIndices index;
  if (!FindPropertyIndex(prop, index)) return;
  TProperties* entry = Find(selector);
  std::unique_ptr<TProperties> fresh;
  if (!entry) {
    fresh = std::make_unique<TProperties>();
    entry = fresh.get();
  }
  bool colourFailed = false;
  Color colour = 0;
  if (index == Color_) {
    if (!ColorFromText(value, false, colour)) {
      colourFailed = true;
    } else {
      if (selector == u":link") {
        ModifyLinkColor(u"hover", colour);
        ModifyLinkColor(u"visited", colour);
      } else if (selector == u":visited") {
        ModifyLinkColor(u"hover", colour);
      }
      entry->Props[Color_] = static_cast<int32_t>(colour);
    }
  } else {
    StoreValue(*entry, index, value, colourFailed, colour);
  }
  (void)colourFailed;  // a sheet's unreadable colour changes nothing
  if (fresh) {
    fresh->PropTag = selector;
    AddEntry(Lower(selector), std::move(fresh));
  }
  if (selector.find(u":hover") != std::u16string::npos && MasterLinksActive) *MasterLinksActive = true;
  if (selector == u"a") AddModifyProp(u"::link", prop, value);
}

TProperties& TStyleList::AddObject(const std::u16string& key) {
  auto p = std::make_unique<TProperties>();
  p->PropTag = key;
  TProperties& ref = *p;
  AddEntry(Lower(key), std::move(p));
  return ref;
}

void TStyleList::Initialize(const std::u16string& fontName, const std::u16string& preFontName, int pointSize,
                            Color textColor, Color hotSpotColor, Color visitedColor, Color activeColor,
                            bool linkUnderline, uint8_t charSet, int marginHeight, int marginWidth) {
  Clear();
  DefaultPointSize() = pointSize;
  const double ps = pointSize;
  TProperties& def = AddObject(u"default");
  def.DefFontname = fontName;
  def.CharSet = charSet;
  SetText(def, FontFamily, fontName);
  SetPt(def, FontSize, ps);
  SetText(def, FontStyle, u"none");
  SetText(def, FontWeight, u"normal");
  SetText(def, TextAlign, u"left");
  SetText(def, TextDecoration, u"none");
  SetInt(def, TextTransform, txNone);
  SetText(def, WordWrap, u"normal");
  SetText(def, FontVariant, u"normal");
  SetInt(def, Color_, textColor);
  SetInt(def, MarginTop, marginHeight);
  SetInt(def, MarginBottom, marginHeight);
  SetInt(def, MarginLeft, marginWidth);
  SetInt(def, MarginRight, marginWidth);
  SetInt(def, Visibility, viVisible);
  SetInt(def, LetterSpacing, 0);
  defProp_ = &def;

  SetInt(AddObject(u"::link"), Color_, hotSpotColor | PaletteRelativeFlag);
  SetText(*Find(u"::link"), TextDecoration, linkUnderline ? u"underline" : u"none");
  SetInt(AddObject(u"::visited"), Color_, visitedColor | PaletteRelativeFlag);
  SetInt(AddObject(u"::hover"), Color_, activeColor | PaletteRelativeFlag);
  AddObject(u"null");

  TProperties& pre = AddObject(u"pre");
  SetText(pre, FontFamily, preFontName);
  SetPt(pre, FontSize, ps * 10 / 12);
  SetText(pre, FontStyle, u"none");
  SetText(pre, FontWeight, u"normal");
  SetText(pre, TextDecoration, u"none");

  SetInt(AddObject(u"p"), MarginTop, AutoParagraphValue);
  SetInt(*Find(u"p"), MarginBottom, AutoParagraphValue);
  SetInt(AddObject(u"p 11pre"), MarginTop, 0);
  for (const char16_t* k : {u"ul", u"ol", u"menu", u"dir"}) {
    TProperties& p = AddObject(k);
    SetInt(p, PaddingLeft, 35);
    SetText(p, ListStyleType, u"blank");
    SetInt(p, MarginTop, AutoParagraphValue);
    SetInt(p, MarginBottom, AutoParagraphValue);
  }
  TProperties& dl = AddObject(u"dl");
  SetInt(dl, PaddingLeft, 0);
  SetInt(dl, MarginLeft, 0);
  SetInt(dl, MarginTop, 0);
  SetInt(dl, MarginBottom, 0);
  SetText(dl, ListStyleType, u"none");
  TProperties& dd = AddObject(u"dd");
  SetInt(dd, PaddingLeft, 35);
  SetInt(dd, MarginTop, 0);
  SetInt(dd, MarginBottom, 0);
  TProperties& bq = AddObject(u"blockquote");
  SetInt(bq, PaddingLeft, 35);
  SetInt(bq, MarginTop, AutoParagraphValue);
  SetInt(bq, MarginBottom, 14);
  for (const char16_t* k : {u"code", u"tt", u"kbd", u"samp"}) {
    TProperties& p = AddObject(k);
    SetText(p, FontFamily, preFontName);
    SetText(p, FontSize, u"0.833em");
  }
  for (const char16_t* k : {u"b", u"strong", u"th"}) SetText(AddObject(k), FontWeight, u"bold");
  TProperties& sup = AddObject(u"sup");
  SetText(sup, FontSize, u"75%");
  SetText(sup, VerticalAlign, u"super");
  TProperties& sub = AddObject(u"sub");
  SetText(sub, FontSize, u"75%");
  SetText(sub, VerticalAlign, u"sub");
  SetText(AddObject(u"big"), FontSize, u"1.25em");
  SetText(AddObject(u"small"), FontSize, u"0.75em");
  SetText(AddObject(u"table"), TextAlign, u"none");
  for (const char16_t* k : {u"i", u"em", u"cite", u"var", u"address"}) SetText(AddObject(k), FontStyle, u"italic");
  SetText(AddObject(u"u"), TextDecoration, u"underline");
  for (const char16_t* k : {u"s", u"strike"}) SetText(AddObject(k), TextDecoration, u"line-through");
  for (const char16_t* k : {u"center", u"caption"}) SetText(AddObject(k), TextAlign, u"center");
  for (const char16_t* k : {u"input", u"select", u"textarea"}) {
    TProperties& p = AddObject(k);
    // The textarea takes the pre-formatted font, as on the NT family.
    SetText(p, FontFamily, std::u16string(k) == u"textarea" ? preFontName : u"Arial Unicode MS, Arial");
    SetText(p, FontSize, u"10pt");
    SetText(p, FontStyle, u"none");
    SetText(p, FontWeight, u"normal");
    SetText(p, TextAlign, u"left");
    SetText(p, TextDecoration, u"none");
    SetInt(p, Color_, textColor);
  }
  TProperties& hr = AddObject(u"hr");
  SetInt(hr, MarginLeft, 0);
  SetInt(hr, MarginRight, 0);
  SetInt(hr, MarginTop, 10);
  SetInt(hr, MarginBottom, 10);
  static constexpr int headingSizes[] = {24, 18, 14, 12, 10, 8};
  for (int i = 0; i < 6; ++i) {
    TProperties& h = AddObject(u"h" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
    SetPt(h, FontSize, ps / 12 * headingSizes[i]);
    SetInt(h, MarginTop, 19);
    SetInt(h, MarginBottom, 19);
    SetText(h, FontWeight, u"bold");
  }
}

}  // namespace html
