#include "html/styles.h"

#include <atomic>
#include <cmath>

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
  auto [b, e] = styles.Entries().equal_range(Lower(key));
  for (auto it = b; it != e; ++it) MergeRuleProperties(*it->second);
}

void TProperties::Combine(const TStyleList& styles, const std::u16string& tag, const TProperties* aProp,
                          const std::u16string& title, const std::u16string& pseudo, const std::u16string& id,
                          const std::u16string& aClass) {
  const double* size = std::get_if<double>(&Props[FontSize]);
  const double s0 = size && *size > 0 ? *size : DefaultPointSize();
  const std::u16string& t = tag;
  const std::u16string& c = aClass;
  const std::u16string& p = pseudo;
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
  if (!id.empty()) {
    ApplyRulesForKey(styles, u"#" + id);
    ApplyRulesForKey(styles, t + u"#" + id);
    if (!c.empty()) ApplyRulesForKey(styles, u"." + c + u"#" + id);
  }
  if (aProp) MergeRuleProperties(*aProp);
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
  defProp_ = nullptr;
  SeqNo = 10;
}

TProperties& TStyleList::AddObject(const std::u16string& key) {
  auto p = std::make_unique<TProperties>();
  p->PropTag = key;
  TProperties& ref = *p;
  entries_.emplace(Lower(key), std::move(p));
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
  SetText(entries_.find(u"::link")->second.operator*(), TextDecoration, linkUnderline ? u"underline" : u"none");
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
  SetInt(entries_.find(u"p")->second.operator*(), MarginBottom, AutoParagraphValue);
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
