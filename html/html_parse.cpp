// The markup road of the parser: characters, symbols and the elements of
// running text (paragraphs, headings, inline fonts, pre-formatted text).
#include <algorithm>
#include <optional>
#include <bitset>
#include <initializer_list>
#include <cmath>
#include <string_view>

#include "html/css.h"
#include "html/entities.h"
#include "html/parser.h"
#include "html/values.h"
#include "html/viewer.h"
#include "platform/rtl/codepage.h"

namespace html {

namespace {

// Rows 1 to 57 have end tags; their end symbol is kEnd + row.
constexpr std::u16string_view kTagNames[] = {
    u"HTML",     u"TITLE",  u"BODY",   u"HEAD",     u"B",        u"I",      u"H",       u"EM",     u"STRONG",
    u"U",        u"CITE",   u"VAR",    u"TT",       u"CODE",     u"KBD",    u"SAMP",    u"OL",     u"UL",
    u"DIR",      u"MENU",   u"DL",     u"A",        u"ADDRESS",  u"BLOCKQUOTE", u"PRE", u"CENTER", u"TABLE",
    u"TD",       u"TH",     u"CAPTION", u"FORM",    u"TEXTAREA", u"SELECT", u"OPTION",  u"FONT",   u"SUB",
    u"SUP",      u"BIG",    u"SMALL",  u"P",        u"MAP",      u"FRAMESET", u"NOFRAMES", u"SCRIPT", u"DIV",
    u"S",        u"STRIKE", u"TR",     u"NOBR",     u"STYLE",    u"SPAN",   u"COLGROUP", u"LABEL", u"THEAD",
    u"TBODY",    u"TFOOT",  u"OBJECT", u"LI",       u"BR",       u"HR",     u"DD",      u"DT",     u"IMG",
    u"BASE",     u"BUTTON", u"INPUT",  u"SELECTED", u"BASEFONT", u"AREA",   u"FRAME",   u"PAGE",   u"BGSOUND",
    u"WRAP",     u"META",   u"PANEL",  u"WBR",      u"LINK",     u"COL",    u"PARAM",   u"READONLY"};
static_assert(std::size(kTagNames) == 80);
constexpr int kRowsWithEnd = 57;
constexpr int kEnd = 100;
constexpr int TextSy = 200, EofSy = 201, CommandSy = 202;

// Row numbers of the tags handled here.
enum Tag : int {
  HtmlT = 1, TitleT, BodyT, HeadT, BT, IT, HT, EmT, StrongT, UT, CiteT, VarT, TTT, CodeT, KbdT, SampT, OLT, ULT, DirT,
  MenuT, DLT, AT, AddressT, BlockQuoteT, PreT, CenterT, TableT, TDT, THT, CaptionT, FormT, TextAreaT, SelectT, OptionT,
  FontT, SubT, SupT, BigT, SmallT, PT, MapT, FrameSetT, NoFramesT, ScriptT, DivT, ST, StrikeT, TRT, NoBrT, StyleT, SpanT,
  ColGroupT, LabelT, THeadT, TBodyT, TFootT, ObjectT, LIT, BRT, HRT, DDT, DTT, ImgT, BaseT, ButtonT, InputT, SelectedT,
  BaseFontT, AreaT, FrameT, PageT, BgSoundT, WrapT, MetaT, PanelT, WbrT, LinkT, ColT, ParamT, ReadonlyT
};

constexpr std::u16string_view kAttributeNames[] = {
    u"HREF", u"NAME", u"SRC", u"ALT", u"ALIGN", u"TEXT", u"BGCOLOR", u"LINK", u"BACKGROUND", u"COLSPAN", u"ROWSPAN",
    u"BORDER", u"CELLPADDING", u"CELLSPACING", u"VALIGN", u"WIDTH", u"START", u"VALUE", u"TYPE", u"CHECKBOX",
    u"RADIO", u"METHOD", u"ACTION", u"CHECKED", u"SIZE", u"MAXLENGTH", u"COLS", u"ROWS", u"MULTIPLE", u"VALUE",
    u"SELECTED", u"FACE", u"COLOR", u"TRANSP", u"CLEAR", u"ISMAP", u"BORDERCOLOR", u"USEMAP", u"SHAPE", u"COORDS",
    u"NOHREF", u"HEIGHT", u"PLAIN", u"TARGET", u"NORESIZE", u"SCROLLING", u"HSPACE", u"LANGUAGE", u"FRAMEBORDER",
    u"MARGINWIDTH", u"MARGINHEIGHT", u"LOOP", u"ONCLICK", u"WRAP", u"NOSHADE", u"HTTP-EQUIV", u"CONTENT", u"ENCTYPE",
    u"VLINK", u"OLINK", u"ACTIVE", u"VSPACE", u"CLASS", u"ID", u"STYLE", u"REL", u"REV", u"NOWRAP",
    u"BORDERCOLORLIGHT", u"BORDERCOLORDARK", u"CHARSET", u"RATIO", u"TITLE", u"ONFOCUS", u"ONBLUR", u"ONCHANGE",
    u"SPAN", u"TABINDEX", u"BGPROPERTIES", u"DISABLED", u"TOPMARGIN", u"LEFTMARGIN", u"LABEL", u"READONLY"};
static_assert(std::size(kAttributeNames) == 84);
enum Attr : int {
  HrefA = 1, NameA = 2, SrcA = 3, AltA = 4, LoopA = 52, AlignA = 5, BorderA = 12, SizeA = 25, FaceA = 32, ColorA = 33, TargetA = 44,
  TextA = 6, BgColorA = 7, LinkA = 8, BackgroundA = 9, VLinkA = 59, OLinkA = 60, ClearA = 35, WrapA = 54, MarginWidthA = 50, MarginHeightA = 51,
  BgPropertiesA = 79, TopMarginA = 81, LeftMarginA = 82, HttpEqA = 56, ContentA = 57, ClassA = 63, IDA = 64, StyleA = 65, RelA = 66, RevA = 67,
  CharSetA = 71, TitleA = 73, WidthA = 16, StartA = 17, ValueA = 18, TypeA = 19, HeightA = 42, PlainA = 43,
  NoShadeA = 55, VAlignA = 15, NoWrapA = 68, SpanA = 77
};

struct CharsetRow {
  std::u16string_view text;
  uint8_t set;
};
// First row whose text occurs in the lower-cased name wins.
constexpr CharsetRow kCharsetTable[] = {
    {u"1252", 0},         {u"8859-1", 0},      {u"1253", 161},     {u"8859-7", 161},   {u"1250", 238},
    {u"8859-2", 31},      {u"1251", 204},      {u"8859-5", 204},   {u"koi", 204},      {u"866", 204},
    {u"1254", 162},       {u"8859-3", 162},    {u"8859-9", 162},   {u"1257", 186},     {u"8859-4", 186},
    {u"932", 128},        {u"949", 129},       {u"936", 134},      {u"950", 136},      {u"1255", 177},
    {u"1256", 178},       {u"1258", 163},      {u"874", 222},      {u"ansi", 0},       {u"default", 1},
    {u"symbol", 2},       {u"shiftjis", 128},  {u"shift_jis", 128}, {u"x-sjis", 128},  {u"hangeul", 129},
    {u"gb2312", 134},     {u"big5", 136},      {u"oem", 255},      {u"johab", 130},    {u"hebrew", 177},
    {u"arabic", 178},     {u"greek", 161},     {u"turkish", 162},  {u"vietnamese", 163}, {u"thai", 222},
    {u"easteurope", 238}, {u"russian", 204},   {u"euc-kr", 129},   {u"5601", 129},     {u"euc-jp", 30},
    {u"8859-15", 0},      {u"tis-620", 222}};
static_assert(std::size(kCharsetTable) == 47);

constexpr double kFontSizeFactors[7] = {8, 10, 12, 14, 18, 24, 36};
constexpr double kPreFontSizeFactors[7] = {7, 8, 10, 12, 15, 20, 30};

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHex(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

using rtl::LowerChar;
using rtl::UpperChar;

std::u16string Lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

int TagRow(std::u16string_view name) {
  for (size_t i = 0; i < std::size(kTagNames); ++i)
    if (kTagNames[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

std::u16string TagName(int row) {
  return row >= 1 && row <= 80 ? Lower(kTagNames[row - 1]) : std::u16string();
}

// The entity's code, by binary search over the sorted table; 0 when unknown.
uint16_t EntityCode(std::u16string_view name) {
  const EntityRow* first = std::begin(kEntityTable);
  const EntityRow* last = std::end(kEntityTable);
  auto less = [](const EntityRow& row, std::u16string_view key) {
    const char* a = row.name;
    size_t i = 0;
    for (; a[i] && i < key.size(); ++i)
      if (static_cast<char16_t>(a[i]) != key[i]) return static_cast<char16_t>(a[i]) < key[i];
    return a[i] == 0 && i < key.size();
  };
  const EntityRow* at = std::lower_bound(first, last, name, less);
  if (at == last) return 0;
  size_t i = 0;
  for (; at->name[i] && i < name.size(); ++i)
    if (static_cast<char16_t>(at->name[i]) != name[i]) return 0;
  return at->name[i] == 0 && i == name.size() ? at->code : 0;
}

// The leading decimal number of a text, rounded half to even; 0 without one.
int32_t NumberOf(std::u16string_view s) {
  std::string ascii;
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  for (; i < s.size() && ascii.size() < 64; ++i) {
    const char16_t c = s[i];
    if (IsDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E') ascii.push_back(static_cast<char>(c));
    else break;
  }
  char* end = nullptr;
  double v = std::strtod(ascii.c_str(), &end);
  if (end == ascii.c_str() || !std::isfinite(v)) return 0;
  v = std::nearbyint(std::clamp(v, -2.0e9, 2.0e9));
  return static_cast<int32_t>(v);
}

// Two Shift-JIS bytes of an EUC-JP or JIS pair.
void JisToShiftJis(char16_t first, char16_t second, std::u16string& out) {
  const int j1 = first & 127, j2 = second & 127;
  const int lead = j1 <= 94 ? (j1 + 1) / 2 + 112 : (j1 + 1) / 2 + 176;
  int trail = (j1 % 2 == 0) ? j2 + 126 : j2 + 31 + (j2 >= 96 ? 1 : 0);
  out.push_back(static_cast<char16_t>(lead & 0xFF));
  out.push_back(static_cast<char16_t>(trail & 0xFF));
}

}  // namespace

std::u16string ConvertEucJpToShiftJis(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  bool pending = false;
  char16_t first = 0;
  for (char16_t c : s) {
    if (c <= 160) {
      if (pending) out.push_back(first);
      pending = false;
      out.push_back(c);
    } else if (!pending) {
      first = c;
      pending = true;
    } else {
      JisToShiftJis(first, c, out);
      pending = false;
    }
  }
  if (pending) out.push_back(first);
  return out;
}

bool IsIso2022Jp(const std::u16string& s) {
  const size_t a = s.rfind(u"\x1b$@"), b = s.rfind(u"\x1b$B");
  if (a == std::u16string::npos && b == std::u16string::npos) return false;
  const size_t in = a == std::u16string::npos ? b : b == std::u16string::npos ? a : std::max(a, b);
  return s.find(u"\x1b(J", in) != std::u16string::npos || s.find(u"\x1b(B", in) != std::u16string::npos;
}

std::u16string ConvertIso2022JpToShiftJis(const std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  bool twoByte = false;
  bool pending = false;
  char16_t first = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i] & 127;
    if (c == 27 && i + 2 < s.size()) {
      const char16_t a = s[i + 1] & 127, b = s[i + 2] & 127;
      if (a == u'(' && (b == u'B' || b == u'J')) {
        twoByte = false;
        pending = false;
        i += 2;
        continue;
      }
      if (a == u'$' && (b == u'@' || b == u'B')) {
        twoByte = true;
        pending = false;
        i += 2;
        continue;
      }
    }
    if (!twoByte || c < 33) {
      out.push_back(c);
    } else if (!pending) {
      first = c;
      pending = true;
    } else {
      JisToShiftJis(first, c, out);
      pending = false;
    }
  }
  return out;
}

// --- characters

void THtmlParser::ReadContentChar() {
  for (;;) {
    ReadNormalizedChar();
    if (LCh == 0 && inComment_) throw EParseError(u"Open Comment at End of HTML File");
    if (LCh != u'<' || inScript_) return;
    const char16_t next = PeekChar();
    if (next == 0) return;
    if (next == u'!') {
      ReadNormalizedChar();
      inComment_ = true;
      ReadNormalizedChar();
      if (LCh == u'-' && PeekChar() == u'-') {
        ReadNormalizedChar();
        if (events_.Include && !prescan_ && PeekChar() == u'#') {
          ReadNormalizedChar();
          ReadIncludeDirective();
        } else {
          SkipComment();
        }
      } else {
        while (Ch != u'>') {
          if (LCh == 0) throw EParseError(u"Open Comment at End of HTML File");
          ReadNormalizedChar();
        }
      }
      inComment_ = false;
      continue;
    }
    if (next == u'%') {
      ReadNormalizedChar();
      for (;;) {
        ReadNormalizedChar();
        if (LCh == 0) return;
        if (LCh == u'%' && PeekChar() == u'>') break;
      }
      ReadNormalizedChar();
      continue;
    }
    return;
  }
}

void THtmlParser::SkipComment() {
  auto read = [this] {
    ReadNormalizedChar();
    if (LCh == 0) throw EParseError(u"Open Comment at End of HTML File");
  };
  for (;;) {
    while (Ch != u'-') read();
    read();
    if (Ch != u'-') continue;
    while (Ch == u'-') read();
    while (LCh == u' ' || LCh == u'\r') read();
    if (Ch == u'!') read();
    if (Ch == u'>') break;
  }
  inComment_ = false;
}

void THtmlParser::SkipSpaces() {
  while (LCh == u' ' || LCh == u'\r') ReadContentChar();
}

// A comment "<!--#command name=value ...-->" with an include hook: the
// text the hook gives is read in the comment's place, before what follows.
void THtmlParser::ReadIncludeDirective() {
  auto read = [this] { ReadNormalizedChar(); };
  auto skipSpaces = [&] {
    while (LCh == u' ' || LCh == u'\r') read();
  };
  auto isNameChar = [](char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_'; };
  std::u16string command;
  read();
  while (isNameChar(LCh) && command.size() < 255) {
    command.push_back(LCh);
    read();
  }
  rtl::StringList params;
  for (;;) {
    skipSpaces();
    if (!IsLetter(LCh)) break;
    std::u16string name, value;
    while (isNameChar(LCh) && name.size() < 255) {
      name.push_back(LCh);
      read();
    }
    skipSpaces();
    if (LCh == u'=') {
      read();
      skipSpaces();
      if (LCh == u'"' || LCh == u'\'') {
        const char16_t quote = LCh;
        read();
        while (LCh != quote && LCh != 0) {
          if (LCh == u'&') {
            value += ReadValueEntity(0);
            continue;
          }
          if (value.size() < 4096) value.push_back(LCh == u'\r' ? u' ' : LCh);
          read();
        }
        if (LCh == quote) read();
      } else {
        while (LCh != 0 && LCh != u' ' && LCh != u'\r' && LCh != u'-' && LCh != u'>') {
          if (LCh == u'&') {
            value += ReadValueEntity(0);
            continue;
          }
          if (value.size() < 4096) value.push_back(LCh);
          read();
        }
      }
    }
    if (params.Count() < 1000) params.Add(name + u"=" + value);
  }
  SkipComment();
  // What is left of include text this directive came from follows the
  // new text.
  std::u16string rest;
  if (inInclude_) rest = include_.substr(includePos_);
  std::u16string text;
  events_.Include(command, params, text);
  if (text.empty() || ++includes_ > kMaxIncludes) return;
  include_ = text + rest;
  includePos_ = 0;
  inInclude_ = true;
}

// --- symbols

void THtmlParser::NextSymbol() {
  token_.Clear();
  if (LCh == 0) {
    sym_ = EofSy;
    return;
  }
  if (ReadTag()) return;
  if (LCh > 8) {
    ReadText();
    return;
  }
  LCh = Ch = u'?';
  sym_ = TextSy;
}

bool THtmlParser::ReadTag() {
  if (Ch != u'<') return false;
  tagSourceIndex_ = sourceIndex_;
  ReadContentChar();
  bool end = false;
  if (Ch == u'/') {
    end = true;
    ReadContentChar();
  } else if (Ch != u'?' && !IsLetter(Ch)) {
    sym_ = TextSy;
    token_.AddUnicodeChar(u'<', tagSourceIndex_);
    return true;
  }
  sym_ = CommandSy;
  std::u16string name;
  while (Ch == u'/' || IsDigit(Ch) || IsLetter(Ch) || Ch == u'_') {
    if (Ch == u'/' && !name.empty()) break;
    if (name.size() < 255 && Ch != u'/') name.push_back(Ch);
    ReadContentChar();
    if (name == u"H" && Ch >= u'1' && Ch <= u'6') break;
  }
  const int row = TagRow(name);
  if (row) sym_ = !end ? row : row <= kRowsWithEnd ? kEnd + row : CommandSy;
  SkipSpaces();
  headingLevel_ = 0;
  if ((sym_ == HT || sym_ == kEnd + HT) && Ch >= u'1' && Ch <= u'6') {
    headingLevel_ = Ch - u'0';
    ReadContentChar();
  }
  attributes_.Clear();
  while (ReadAttribute()) {
  }
  while (Ch != u'>' && LCh != 0) ReadContentChar();
  if (sym_ != ScriptT && sym_ != StyleT && LCh != 0) ReadContentChar();
  return true;
}

bool THtmlParser::ReadAttribute() {
  SkipSpaces();
  if (!IsLetter(Ch)) return false;
  Attribute a;
  while (IsLetter(Ch) || IsDigit(Ch) || Ch == u'-') {
    if (a.WhichName.size() < 255) a.WhichName.push_back(Ch);
    ReadContentChar();
  }
  for (size_t i = 0; i < std::size(kAttributeNames); ++i)
    if (kAttributeNames[i] == a.WhichName) {
      a.Which = static_cast<int>(i) + 1;
      break;
    }
  SkipSpaces();
  a.Value = a.Which == BorderA ? 1 : 0;
  if (Ch == u'=') {
    ReadContentChar();
    SkipSpaces();
    if (LCh == u'"' || LCh == u'\'') {
      const char16_t quote = LCh;
      ReadContentChar();
      const bool keepLines = a.Which == TitleA || a.Which == AltA;
      while (LCh != quote && LCh != 0) {
        if (LCh == u'&') {
          a.Name += ReadValueEntity(0);
          continue;
        }
        if (LCh == u'\r') {
          if (keepLines) a.Name += u"\r\n";
        } else if (a.Name.size() < (1u << 20)) {
          a.Name.push_back(LCh);
        }
        ReadContentChar();
      }
      if (LCh == quote) ReadContentChar();
      a.Value = 0;
      std::u16string t = TrimWide(a.Name);
      if (!t.empty() && t.back() == u'%') t.pop_back();
      if (!t.empty() && (t[0] == u'+' || t[0] == u'-' || t[0] == u'.' || IsDigit(t[0]))) a.Value = NumberOf(t);
    } else {
      const bool numeric = Ch == u'+' || Ch == u'-' || IsDigit(Ch);
      while (LCh != 0 && LCh != u' ' && LCh != u'\r' && LCh != u'>' && !(numeric && LCh == u'%')) {
        if (LCh == u'&') {
          a.Name += ReadValueEntity(static_cast<unsigned>(Top().CodePage));
          continue;
        }
        if (a.Name.size() < (1u << 20)) a.Name.push_back(LCh);
        ReadContentChar();
      }
      if (numeric) {
        SkipSpaces();
        a.Value = NumberOf(a.Name);
        if (Ch == u'%') {
          a.Name.push_back(u'%');
          a.Percent = true;
          ReadContentChar();
        }
      }
    }
  }
  if (!a.Name.empty() && a.Name.back() == u'%') a.Percent = true;
  a.CodePage = Top().CodePage;
  if (a.Which == IDA && !a.Name.empty() && !prescan_) sectionList_.IDNameList.AddChPosObject(a.Name, sourceIndex_);
  attributes_.push_back(std::move(a));
  return true;
}

// A reference at "&": its code and whether it was numeric, or false with
// what was read kept in `written`.
bool THtmlParser::ReadEntityCode(uint32_t& code, bool& numeric, std::u16string& written) {
  written = u"&";
  ReadContentChar();
  numeric = false;
  if (LCh == u'#') {
    written += u'#';
    ReadContentChar();
    bool hex = false;
    if (LCh == u'x' || LCh == u'X') {
      if (readPos_ >= source_.size() || !IsHex(source_[readPos_])) {
        written += LCh;
        ReadContentChar();
        return false;
      }
      written += LCh;
      hex = true;
      ReadContentChar();
    } else if (!IsDigit(LCh)) {
      return false;
    }
    // Saturates: a code past the last one can only be replaced.
    uint64_t v = 0;
    while (hex ? IsHex(LCh) : IsDigit(LCh)) {
      const int d = IsDigit(LCh) ? LCh - u'0' : (LCh | 0x20) - u'a' + 10;
      v = std::min<uint64_t>(v * (hex ? 16 : 10) + static_cast<uint64_t>(d), 0x7FFFFFFF);
      written += LCh;
      ReadContentChar();
    }
    code = static_cast<uint32_t>(v);
    numeric = true;
  } else {
    std::u16string name;
    while ((IsLetter(LCh) || IsDigit(LCh)) && name.size() < 11) {
      name += LCh;
      ReadContentChar();
    }
    written += name;
    code = EntityCode(name);
    if (code == 0) return false;
  }
  if (LCh == u';') ReadContentChar();
  return true;
}

void THtmlParser::ReadTextEntity(TCharCollection& run) {
  const int32_t at = sourceIndex_;
  uint32_t code = 0;
  bool numeric = false;
  std::u16string written;
  if (!ReadEntityCode(code, numeric, written)) {
    for (char16_t c : written) token_.AddUnicodeChar(c, at);
    return;
  }
  if (code == 9) code = u' ';
  else if (code < 32) code = u'?';
  if (numeric && code >= 127 && code <= 159) {
    run.Add(static_cast<char16_t>(code), at);
    token_.AddString(run, static_cast<unsigned>(utf8_ ? 1252 : Top().CodePage));
    run.Clear();
    return;
  }
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code > 0xFFFF) {
    code -= 0x10000;
    token_.AddUnicodeChar(static_cast<char16_t>(0xD800 + (code >> 10)), at);
    token_.AddUnicodeChar(static_cast<char16_t>(0xDC00 + (code & 0x3FF)), at);
    return;
  }
  token_.AddUnicodeChar(static_cast<char16_t>(code), at);
}

std::u16string THtmlParser::ReadValueEntity(unsigned codePage) {
  uint32_t code = 0;
  bool numeric = false;
  std::u16string written;
  if (!ReadEntityCode(code, numeric, written)) return written;
  if (code == 9) return u" ";
  if (code < 32) return u"?";
  if (numeric && code >= 127 && code <= 159) return std::u16string(1, static_cast<char16_t>(code));
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0xFFFF) code = u'?';
  const std::string bytes = rtl::WideToMultiByte(codePage == 0 ? 1252 : codePage,
                                                 std::u16string(1, static_cast<char16_t>(code)));
  std::u16string r;
  for (unsigned char b : bytes) r.push_back(b);
  return r;
}

void THtmlParser::ReadText() {
  sym_ = TextSy;
  const unsigned cp = static_cast<unsigned>(Top().CodePage);
  TCharCollection run;
  auto flush = [&] {
    if (run.Size() && !prescan_) token_.AddString(run, cp);
    run.Clear();
  };
  try {
    while (LCh > 8 && LCh != u'<') {
      if (LCh == u' ' || LCh == u'\r') {
        if (!prescan_) run.Add(u' ', sourceIndex_);
        while (LCh == u' ' || LCh == u'\r') ReadContentChar();
        continue;
      }
      if (LCh == u'&') {
        flush();
        while (LCh == u'&') ReadTextEntity(run);
        continue;
      }
      if (!prescan_) run.Add(LCh, sourceIndex_);
      ReadContentChar();
    }
  } catch (const EParseError&) {
    // A comment open at the end: the text before it is kept.
    flush();
    throw;
  }
  flush();
}

const THtmlParser::Attribute* THtmlParser::FindAttribute(int which) const {
  for (const Attribute& a : attributes_)
    if (a.Which == which) return &a;
  return nullptr;
}

std::u16string THtmlParser::AttributeText(int which) const {
  const Attribute* a = FindAttribute(which);
  return a ? a->Name : std::u16string();
}

int THtmlParser::LookupCharset(const std::u16string& text) {
  const std::u16string lower = Lower(text);
  for (const CharsetRow& row : kCharsetTable) {
    if (lower.find(row.text) == std::u16string::npos) continue;
    if (row.set != 30) return row.set;
    if (!converted_) {
      source_ = ConvertEucJpToShiftJis(source_);
      converted_ = true;
      // The character in hand was read before the conversion.
      if (readPos_ > 0 && LCh > 160) LCh = Ch = source_[readPos_ - 1];
    }
    return 128;
  }
  return -1;
}

// --- elements

void THtmlParser::PushTagProps(const std::u16string& tag, const std::u16string& pseudo) {
  // The class attribute as the style keys write it: lower case, several
  // classes sorted and joined by dots.
  std::vector<std::u16string> classes;
  const std::u16string classText = Lower(AttributeText(ClassA));
  for (size_t at = 0; at < classText.size();) {
    while (at < classText.size() && (classText[at] == u' ' || classText[at] == u'\r')) ++at;
    size_t end = at;
    while (end < classText.size() && classText[end] != u' ' && classText[end] != u'\r') ++end;
    if (end > at) classes.push_back(classText.substr(at, end - at));
    at = end;
  }
  std::sort(classes.begin(), classes.end());
  std::u16string theClass;
  for (const std::u16string& c : classes) theClass += (theClass.empty() ? u"" : u".") + c;
  std::shared_ptr<TProperties> style;
  if (const Attribute* a = FindAttribute(StyleA)) {
    style = std::make_shared<TProperties>();
    CssReader().ParseStyleAttribute(a->Name, *style);
  }
  auto p = std::make_unique<TProperties>();
  p->Inherit(tag, Top());
  p->Combine(*sectionList_.Styles, tag, style.get(), AttributeText(TitleA), pseudo,
             TrimWide(Lower(AttributeText(IDA))), theClass, propStack_);
  p->PropStyleHolder = std::move(style);
  propStack_.push_back(std::move(p));
}

void THtmlParser::ParseStyleElement() {
  // The content is read straight from the input up to the "<" of the end tag.
  char16_t ch = LCh;
  CssReader().ParseStyleSheet(*sectionList_.Styles, ch, [this] {
    ReadNormalizedChar();
    return LCh;
  }, false, {});
  LCh = Ch = ch;
  if (LCh == 0) readPos_ = source_.size();
  NextSymbol();
}

void THtmlParser::ParseLinkElement() {
  if (events_.Link) events_.Link(AttributeText(RelA), AttributeText(RevA), AttributeText(HrefA));
  if (Lower(AttributeText(RelA)) != u"stylesheet" || AttributeText(HrefA).empty()) return;
  auto* viewer = dynamic_cast<RARIDAzuvav*>(sectionList_.TheOwner);
  try {
    const LinkedSheet sheet = FetchLinkedSheet(
        AttributeText(HrefA), base_, viewer ? viewer->CurrentFile() : std::u16string(),
        [viewer](const std::u16string& line) {
          if (viewer) viewer->Host().Note(line);
        },
        kMaxLinkedBytes - linkedBytes_);
    linkedBytes_ += sheet.bytes;
    if (!sheet.read || sheet.text.empty()) return;
    size_t at = 0;
    auto next = [&sheet, &at]() -> char16_t {
      for (;;) {
        if (at >= sheet.text.size()) return 0;
        const char16_t c = sheet.text[at++];
        if (c == u'\n') continue;
        return c == u'\t' ? u' ' : c;
      }
    };
    char16_t first = next();
    CssReader().ParseStyleSheet(*sectionList_.Styles, first, next, true, sheet.base);
  } catch (const std::exception&) {
    // A sheet that cannot be read or parsed is left out.
  }
}

void THtmlParser::ApplyAlignAttribute() {
  std::u16string a = Lower(AttributeText(AlignA));
  if (a == u"middle") a = u"center";
  if (a == u"left" || a == u"center" || a == u"right" || a == u"justify") Top().Props[TextAlign] = a;
}

void THtmlParser::NewSection(bool firstItem) {
  section_ = std::make_unique<TSection>(&sectionList_, Top(), currentCell_, firstItem);
}

void THtmlParser::TakeToken() {
  if (!section_) NewSection(true);
  if (token_.Leng()) AddTokenText();
  token_.Clear();
}

void THtmlParser::AddTokenText() {
  TProperties& top = Top();
  const TextTransformType transform = top.GetTextTransform();
  if (transform == txUpper || transform == txLower)
    for (char16_t& c : token_.C) c = transform == txUpper ? UpperChar(c) : LowerChar(c);
  if (Lower(top.GetFontVariant()) != u"small-caps" || propStack_.size() >= kMaxOpenElements) {
    section_->AddTokenObj(token_, noBreak_);
    return;
  }
  // Small caps: upper case throughout, the letters that were lower case in
  // a smaller font; spaces and digits keep the font in hand.
  TokenObj piece;
  bool small = false;
  auto flush = [&] {
    if (piece.Leng()) section_->AddTokenObj(piece, noBreak_);
    piece.Clear();
  };
  for (int i = 0; i < token_.Leng(); ++i) {
    const char16_t c = token_.C[static_cast<size_t>(i)];
    const char16_t upper = UpperChar(c);
    const bool neutral = c == u' ' || IsDigit(c);
    if (!neutral && (upper != c) != small) {
      flush();
      small = upper != c;
      if (small) PushElementProps(u"small");
      else PopTagProps(u"small");
      section_->ChangeFont(Top());
    }
    piece.AddUnicodeChar(upper, token_.I[static_cast<size_t>(i)]);
  }
  flush();
  if (small) {
    PopTagProps(u"small");
    section_->ChangeFont(Top());
  }
}

TBlock* THtmlParser::AddBlock() {
  auto block = std::make_unique<TBlock>(&sectionList_, Top(), currentCell_);
  TBlock* b = block.get();
  currentCell_->Add(std::move(block), tagSourceIndex_);
  currentCell_ = b->MyCell.get();
  return b;
}

void THtmlParser::RegisterId(TBlock* block) {
  if (!prescan_) block->RegisterId(AttributeText(IDA));
}

void THtmlParser::SetCharset(uint8_t set) {
  for (auto& p : propStack_) p->AssignCharSet(set);
  codePage_ = propStack_.front()->CodePage;
}

void THtmlParser::ParseFont(bool pre) {
  int size = 0;
  Color color = 0;
  bool hasColor = false;
  std::u16string face;
  int set = -1;
  for (const Attribute& a : attributes_) {
    if (a.Which == SizeA) {
      int v = a.Value;
      if (a.Name.size() > 1 && (a.Name[0] == u'+' || a.Name[0] == u'-')) v += baseFontSize_;
      size = std::clamp(v, 1, 7);
      if (sym_ == BaseFontT) baseFontSize_ = size;
    } else if (a.Which == ColorA) {
      hasColor = ColorFromText(a.Name, false, color);
    } else if (a.Which == FaceA && sym_ == FontT && !a.Name.empty()) {
      face = a.Name;
    } else if (a.Which == CharSetA && !utf8_) {
      set = LookupCharset(a.Name);
    }
  }
  PushTagProps(u"font");
  TProperties& p = Top();
  p.SetFontBG();
  if (hasColor) p.Props[Color_] = static_cast<int32_t>(color | PaletteRelativeFlag);
  if (size) {
    const double base = fontSize_;
    p.Props[FontSize] = base * (pre ? kPreFontSizeFactors : kFontSizeFactors)[size - 1] / 12.0;
  }
  if (!face.empty()) p.Props[FontFamily] = face;
  if (set >= 0) p.AssignCharSet(static_cast<uint8_t>(set));
}

void THtmlParser::SkipElementContent(const std::u16string& endTag) {
  // Raw content up to the end tag, any case; the tag is read as a symbol.
  inScript_ = true;
  for (;;) {
    if (LCh == 0) break;
    if (LCh == u'<' && readPos_ >= 1 && readPos_ - 1 + endTag.size() <= source_.size() &&
        Lower(std::u16string_view(source_).substr(readPos_ - 1, endTag.size())) == endTag)
      break;
    ReadContentChar();
  }
  inScript_ = false;
  NextSymbol();
  if (sym_ != EofSy) NextSymbol();
}

// --- the parse

void THtmlParser::ParsePre() {
  AddCurrentSection();
  PushTagProps(u"pre");
  const size_t depth = propStack_.size() - 1;
  auto block = std::make_unique<TBlock>(&sectionList_, Top(), currentCell_);
  TBlock* b = block.get();
  currentCell_->Add(std::move(block), tagSourceIndex_);
  currentCell_ = b->MyCell.get();
  section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, true);
  auto newLine = [&] {
    TakeToken();
    AddCurrentSection();
    section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, false);
  };
  if (LCh == u'\r') ReadContentChar();
  bool ended = false;
  // A paragraph inside the pre-formatted text, while open.
  TBlock* paragraph = nullptr;
  auto closeParagraph = [&] {
    if (!paragraph) return;
    TakeToken();
    AddCurrentSection();
    PopTagProps(u"p");
    currentCell_ = paragraph->OwnerCell;
    paragraph = nullptr;
  };
  while (!ended && LCh != 0) {
    if (LCh == u'\r') {
      newLine();
      ReadContentChar();
      continue;
    }
    if (LCh == u'<') {
      TokenObj text;
      text.Concat(token_);
      token_.Clear();
      NextSymbol();
      if (sym_ == TextSy) {  // a "<" that starts no tag
        text.Concat(token_);
        token_ = std::move(text);
        continue;
      }
      token_ = std::move(text);
      switch (sym_) {
        case PreT + kEnd: case TableT: case TDT + kEnd: case THT + kEnd: ended = true; break;
        case PT:
          if (paragraph) {
            closeParagraph();
          } else {
            TakeToken();
            AddCurrentSection();
          }
          if (LCh == u'\r') ReadContentChar();
          if (propStack_.size() < kMaxOpenElements) {
            PushTagProps(u"p");
            paragraph = AddBlock();
          }
          section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, true);
          break;
        case PT + kEnd:
          if (paragraph) {
            closeParagraph();
            section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, true);
          }
          break;
        case ScriptT: {
          // Its content is no text of the page.
          TakeToken();
          inScript_ = true;
          while (LCh != 0 && !(LCh == u'<' && readPos_ >= 1 && readPos_ + 7 <= source_.size() &&
                               Lower(std::u16string_view(source_).substr(readPos_ - 1, 8)) == u"</script"))
            ReadContentChar();
          inScript_ = false;
          if (LCh != 0) NextSymbol();
          break;
        }
        case BRT: newLine(); if (LCh == u'\r') ReadContentChar(); break;
        case BT: case IT: case EmT: case StrongT: case UT: case CiteT: case VarT: case SubT: case SupT: case BigT:
        case SmallT: case ST: case StrikeT: case SpanT: case LabelT: case TTT: case CodeT: case KbdT: case SampT:
        case AT:
          TakeToken();
          if (propStack_.size() < kMaxOpenElements) {
            PushTagProps(TagName(sym_));
            Top().SetFontBG();
          }
          section_->ChangeFont(Top());
          break;
        case FontT: case BaseFontT:
          TakeToken();
          if (propStack_.size() < kMaxOpenElements) ParseFont(true);
          section_->ChangeFont(Top());
          break;
        case FontT + kEnd:
          if (propStack_.size() - 1 > depth) {
            TakeToken();
            PopTagProps(u"font");
            section_->ChangeFont(Top());
          }
          break;
        default:
          if (sym_ > kEnd && sym_ < kEnd + 80 && sym_ != PT + kEnd) {
            TakeToken();
            PopTagProps(TagName(sym_ - kEnd));
            section_->ChangeFont(Top());
          }
          break;
      }
      continue;
    }
    // Text keeps every space; references as in running text.
    const unsigned cp = static_cast<unsigned>(Top().CodePage);
    TCharCollection run;
    while (LCh > 8 && LCh != u'<' && LCh != u'\r') {
      if (LCh == u'&') {
        if (run.Size()) token_.AddString(run, cp);
        run.Clear();
        ReadTextEntity(run);
        continue;
      }
      run.Add(LCh, sourceIndex_);
      ReadContentChar();
    }
    if (run.Size()) token_.AddString(run, cp);
    if (LCh >= 1 && LCh <= 8) ReadContentChar();
  }
  closeParagraph();
  TakeToken();
  AddCurrentSection();
  while (propStack_.size() > std::max<size_t>(depth, 1)) propStack_.pop_back();
  currentCell_ = b->OwnerCell;
  if (sym_ == PreT + kEnd && ended) NextSymbol();
  else if (!ended) sym_ = EofSy;
}

void THtmlParser::ParseBody(const SymbolSet& terminators, bool once) {
  while (sym_ != EofSy) {
    if (terminators.test(static_cast<size_t>(sym_))) return;
    const int s = sym_;
    switch (s) {
      case TextSy:
        // Blanks between blocks make no section.
        if (section_ || (token_.Leng() && token_.S() != u" ")) TakeToken();
        token_.Clear();
        NextSymbol();
        break;
      case TitleT:
        title_.clear();
        NextSymbol();
        while (sym_ == TextSy) {
          if (title_.size() < 4096) title_ += token_.S();
          NextSymbol();
        }
        break;
      case BodyT:
        ParseBodyTag();
        NextSymbol();
        break;
      case PT:
        if (propStack_.size() >= kMaxOpenElements) {
          NextSymbol();
          break;
        }
        ParseParagraph(terminators);
        break;
      case HT:
        if (propStack_.size() >= kMaxOpenElements) {
          NextSymbol();
          break;
        }
        ParseHeading();
        break;
      case PT + kEnd: case HT + kEnd:
        NextSymbol();
        break;
      case OLT: case ULT: case DirT: case MenuT: case DLT:
        if (ParseList(s, terminators) && !terminators.test(static_cast<size_t>(sym_))) NextSymbol();
        break;
      case LIT:
        ParseListItem(0, LIT, 1, terminators, false, u'1');
        break;
      case DDT: case DTT:
        ParseListItem(DLT, s, 1, terminators, false, u'1');
        break;
      case AddressT: case BlockQuoteT: case CenterT: case FormT: case DivT:
        ParseDivision(s, terminators);
        break;
      case HRT:
        ParseRule();
        break;
      case PageT:
        CloseSection();
        currentCell_->Add(std::make_unique<TPage>(&sectionList_), tagSourceIndex_);
        NextSymbol();
        break;
      case TableT:
        ParseTable();
        break;
      // Stray table tags outside any table end the text before them.
      case TableT + kEnd: case TRT:
        AddCurrentSection();
        NextSymbol();
        break;
      case BRT: {
        // The forced line end closes the section, so lines of nothing but a
        // BR keep their height.
        const std::u16string clear = Lower(AttributeText(ClearA));
        if (FindAttribute(ClearA)) {
          TakeToken();
          AddCurrentSection();
          NewSection(false);
          section_->ClearAttr = clear == u"left"    ? clLeft
                                : clear == u"right" ? clRight
                                : clear == u"all" || clear == u"both" ? clAll
                                                                       : clrNone;
          if (BreakPageAtBr()) {
            AddCurrentSection();
            currentCell_->Add(std::make_unique<TPage>(&sectionList_), tagSourceIndex_);
            NewSection(false);
          }
        } else {
          TakeToken();
          token_.AddUnicodeChar(BrkCh, tagSourceIndex_);
          TakeToken();
          AddCurrentSection();
          if (BreakPageAtBr()) currentCell_->Add(std::make_unique<TPage>(&sectionList_), tagSourceIndex_);
          NewSection(false);
        }
        NextSymbol();
        break;
      }
      case WbrT:
        TakeToken();
        section_->AddOpBrk();
        NextSymbol();
        break;
      case PreT:
        if (FindAttribute(WrapA)) {
          // Wrapped: the content flows as ordinary text in the pre style.
          AddCurrentSection();
          if (propStack_.size() < kMaxOpenElements) PushTagProps(u"pre");
          NextSymbol();
          break;
        }
        ParsePre();
        break;
      case PreT + kEnd:
        TakeToken();
        PopTagProps(u"pre");
        AddCurrentSection();
        NextSymbol();
        break;
      case FontT: case BaseFontT:
        TakeToken();
        if (propStack_.size() < kMaxOpenElements) ParseFont(false);
        section_->ChangeFont(Top());
        NextSymbol();
        break;
      case NoBrT: case NoBrT + kEnd:
        TakeToken();
        noBreak_ = s == NoBrT;
        NextSymbol();
        break;
      case MetaT: {
        const std::u16string content = AttributeText(ContentA);
        const int at = static_cast<int>(Lower(content).find(u"charset="));
        if (!utf8_ && !converted_ && Lower(AttributeText(HttpEqA)) == u"content-type" && at >= 0) {
          const int set = LookupCharset(content.substr(static_cast<size_t>(at) + 8));
          if (set >= 0) SetCharset(static_cast<uint8_t>(set));
        } else if (!utf8_ && !converted_ && FindAttribute(CharSetA)) {
          const int set = LookupCharset(AttributeText(CharSetA));
          if (set >= 0) SetCharset(static_cast<uint8_t>(set));
        }
        if (events_.Meta) events_.Meta(AttributeText(HttpEqA), AttributeText(NameA), content);
        NextSymbol();
        break;
      }
      case BgSoundT:
        if (events_.Sound && FindAttribute(SrcA)) {
          const Attribute* loop = FindAttribute(LoopA);
          events_.Sound(AttributeText(SrcA), loop ? loop->Value : 1, false);
        }
        NextSymbol();
        break;
      case BaseT:
        base_ = AttributeText(HrefA);
        baseTarget_ = AttributeText(TargetA);
        NextSymbol();
        break;
      case StyleT: ParseStyleElement(); break;
      case LinkT:
        ParseLinkElement();
        NextSymbol();
        break;
      case ScriptT: SkipElementContent(u"</script"); break;
      case BT: case IT: case EmT: case StrongT: case UT: case CiteT: case VarT: case TTT: case CodeT: case KbdT:
      case SampT: case SubT: case SupT: case BigT: case SmallT: case ST: case StrikeT: case SpanT: case LabelT:
      case AT:
        if (s == AT) {
          // An anchor name: upper case, without a leading "#".
          std::u16string name = AttributeText(NameA);
          for (char16_t& c : name)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
          if (!name.empty() && name[0] == u'#') name.erase(0, 1);
          if (!name.empty()) sectionList_.IDNameList.AddChPosObject(name, sourceIndex_);
        }
        TakeToken();
        if (propStack_.size() < kMaxOpenElements) {
          PushTagProps(TagName(s), s == AT && FindAttribute(HrefA) ? u"link" : u"");
          Top().SetFontBG();
        }
        section_->ChangeFont(Top());
        NextSymbol();
        break;
      default:
        if (s > kEnd && s <= kEnd + kRowsWithEnd) {
          const std::u16string tag = TagName(s - kEnd);
          TakeToken();
          PopTagProps(tag);
          section_->ChangeFont(Top());
        }
        NextSymbol();
        break;
    }
    if (once) return;
  }
}

namespace {

using SymbolSet = std::bitset<224>;

SymbolSet MakeSet(std::initializer_list<int> symbols) {
  SymbolSet set;
  for (int s : symbols) set.set(static_cast<size_t>(s));
  return set;
}

// The start and end tags of the inline font elements.
const SymbolSet kFontTags = MakeSet({
    BT, BT + kEnd, IT, IT + kEnd, EmT, EmT + kEnd, StrongT, StrongT + kEnd, UT, UT + kEnd, CiteT, CiteT + kEnd,
    VarT, VarT + kEnd, TTT, TTT + kEnd, CodeT, CodeT + kEnd, KbdT, KbdT + kEnd, SampT, SampT + kEnd, FontT,
    FontT + kEnd, BaseFontT, SubT, SubT + kEnd, SupT, SupT + kEnd, BigT, BigT + kEnd, SmallT, SmallT + kEnd, ST,
    ST + kEnd, StrikeT, StrikeT + kEnd, SpanT, SpanT + kEnd, LabelT, LabelT + kEnd});
// What a paragraph holds; any other symbol ends it.
const SymbolSet kParagraphGroup =
    kFontTags | MakeSet({BRT, ImgT, AT, AT + kEnd, CommandSy, TextSy, InputT, TextAreaT, TextAreaT + kEnd, SelectT,
                         MapT, PageT, ScriptT, ScriptT + kEnd, PanelT, NoBrT, NoBrT + kEnd, WbrT, ObjectT,
                         ObjectT + kEnd});
// What a heading holds besides paragraphs: rules too.
const SymbolSet kHeadingGroup = kParagraphGroup | MakeSet({HRT});

}  // namespace

void THtmlParser::ParseParagraph(const SymbolSet& terminators) {
  if (terminators.test(PT)) return;
  TakeToken();
  AddCurrentSection();
  SkipSpaces();
  TAttributeList remembered = attributes_;
  NextSymbol();
  // Empty paragraphs in a row make one, styled by the last.
  while (sym_ == PT || sym_ == PT + kEnd) {
    if (sym_ == PT) remembered = attributes_;
    SkipSpaces();
    NextSymbol();
  }
  std::swap(attributes_, remembered);
  PushTagProps(u"p");
  ApplyAlignAttribute();
  std::swap(attributes_, remembered);
  TBlock* block = AddBlock();
  while (!terminators.test(static_cast<size_t>(sym_)) && kParagraphGroup.test(static_cast<size_t>(sym_))) {
    if (sym_ == CommandSy) NextSymbol();
    else ParseBody(terminators, true);
  }
  // A table ends the paragraph without its bottom margin.
  if (sym_ == TableT) block->MargArrayO[MarginBottom] = int32_t{0};
  TakeToken();
  AddCurrentSection();
  PopTagProps(u"p");
  currentCell_ = block->OwnerCell;
  if (sym_ == PT + kEnd) NextSymbol();
}

void THtmlParser::ParseHeading() {
  const int level = headingLevel_;
  if (level < 1 || level > 6) {
    NextSymbol();
    return;
  }
  const std::u16string tag = u"h" + std::u16string(1, static_cast<char16_t>(u'0' + level));
  TakeToken();
  AddCurrentSection();
  PushTagProps(tag);
  ApplyAlignAttribute();
  SkipSpaces();
  NextSymbol();
  if (sym_ == CenterT) {
    Top().Props[TextAlign] = std::u16string(u"center");
    NextSymbol();
  }
  TBlock* block = AddBlock();
  NewSection(true);
  const SymbolSet none;
  for (;;) {
    if (sym_ == PT) {
      ParseParagraph(none);
    } else if (sym_ == CommandSy) {
      NextSymbol();
    } else if (sym_ == DivT) {
      ParseDivision(DivT, MakeSet({HT + kEnd}));
    } else if (kHeadingGroup.test(static_cast<size_t>(sym_))) {
      // A rule in a heading ends the text before it, as in the body.
      ParseBody(none, true);
    } else {
      break;
    }
  }
  TakeToken();
  AddCurrentSection();
  PopTagProps(tag);
  currentCell_ = block->OwnerCell;
  if (sym_ == HT + kEnd) NextSymbol();
}

namespace {

// What a list handles as running content: the paragraph group, headings,
// rules and pre-formatted text.
const SymbolSet kListInlineGroup =
    kParagraphGroup | MakeSet({HT, HT + kEnd, HRT, PreT, PreT + kEnd, TableT});
// What a list item holds besides lists, divisions and paragraphs.
const SymbolSet kItemInlineGroup = kParagraphGroup | MakeSet({HT, TableT});

bool IsListStart(int s) { return s == OLT || s == ULT || s == DirT || s == MenuT || s == DLT; }

}  // namespace

bool THtmlParser::ParseList(int listSym, const SymbolSet& terminators) {
  if (propStack_.size() >= kMaxOpenElements) {
    NextSymbol();
    return false;
  }
  int number = 1;
  char16_t typeChar = u'1';
  bool plain = false;
  if (listSym == OLT) {
    if (const Attribute* a = FindAttribute(StartA)) number = a->Value < 0 ? 1 : a->Value;
    const std::u16string type = AttributeText(TypeA);
    if (!type.empty()) typeChar = type[0];
  } else if (listSym == ULT) {
    const std::u16string type = Lower(AttributeText(TypeA));
    plain = FindAttribute(PlainA) || type == u"none" || type == u"plain";
  }
  const std::u16string tag = TagName(listSym);
  CloseSection();
  PushTagProps(tag);
  TBlock* block = AddBlock();
  RegisterId(block);
  NextSymbol();
  const int ownEnd = listSym + kEnd;
  if (sym_ == OLT + kEnd || sym_ == ULT + kEnd || sym_ == DirT + kEnd || sym_ == MenuT + kEnd ||
      sym_ == DLT + kEnd || sym_ == BlockQuoteT + kEnd) {
    PopTagProps(TagName(sym_ - kEnd));
    currentCell_ = block->OwnerCell;
    return true;
  }
  const bool counted = listSym != DLT && listSym != AddressT && listSym != BlockQuoteT;
  if (counted) ++listLevel_;
  SymbolSet inner = terminators;
  for (int s : std::initializer_list<int>{OLT + kEnd, LIT, ULT + kEnd, DirT + kEnd, MenuT + kEnd, DLT + kEnd, DDT, DTT, EofSy})
    inner.set(static_cast<size_t>(s));
  const SymbolSet none;
  while (sym_ != EofSy && sym_ != ownEnd && !terminators.test(static_cast<size_t>(sym_))) {
    const int s = sym_;
    if (s == PT) {
      ParseParagraph(terminators);
    } else if (IsListStart(s)) {
      if (ParseList(s, terminators) && !terminators.test(static_cast<size_t>(sym_))) NextSymbol();
    } else if (s == LIT || s == DDT || s == DTT) {
      if (s == LIT)
        if (const Attribute* a = FindAttribute(ValueA); a && a->Value != 0) number = a->Value;
      ParseListItem(listSym, s, number, terminators, plain, typeChar);
      if (number < INT32_MAX) ++number;
    } else if (s == AddressT || s == BlockQuoteT) {
      ParseDivision(s, terminators);
    } else if (s == CenterT || s == FormT || s == DivT) {
      ParseDivision(s, inner);
    } else if (kListInlineGroup.test(static_cast<size_t>(s))) {
      ParseBody(none, true);
    } else {
      NextSymbol();
    }
  }
  if (counted) --listLevel_;
  CloseSection();
  if (currentCell_->CheckLastBottomMargin()) {
    block->MargArray[MarginBottom] = 14;
    block->BottomAuto = true;
  }
  PopTagProps(tag);
  currentCell_ = block->OwnerCell;
  return true;
}

bool THtmlParser::ParseListItem(int listSym, int itemSym, int number, const SymbolSet& terminators, bool plain,
                                char16_t typeChar) {
  if (propStack_.size() >= kMaxOpenElements) {
    NextSymbol();
    return false;
  }
  const std::u16string tag = TagName(itemSym);
  CloseSection();
  PushTagProps(tag);
  auto item = std::make_unique<TBlockLI>(&sectionList_, Top(), currentCell_, TagName(listSym), plain, typeChar,
                                         number, listLevel_);
  TBlockLI* block = item.get();
  RegisterId(block);
  currentCell_->Add(std::move(item), tagSourceIndex_);
  currentCell_ = block->MyCell.get();
  NewSection(true);
  const TSection* first = section_.get();
  SkipSpaces();
  NextSymbol();
  const SymbolSet none;
  const bool inList = listSym != 0;
  for (;;) {
    const int s = sym_;
    if (s == PT) {
      if (!inList) break;
      ParseParagraph(none);
    } else if (s == PT + kEnd || s == CommandSy) {
      NextSymbol();
    } else if (IsListStart(s)) {
      if (ParseList(s, terminators)) {
        block->MyCell->CheckLastBottomMargin();
        if (sym_ != EofSy && !terminators.test(static_cast<size_t>(sym_))) NextSymbol();
      }
    } else if (s == AddressT || s == BlockQuoteT || s == CenterT || s == FormT || s == DivT) {
      ParseDivision(s, terminators);
    } else if (kItemInlineGroup.test(static_cast<size_t>(s))) {
      ParseBody(none, true);
    } else {
      break;
    }
  }
  // An empty item still has a line for its bullet.
  if (section_ && section_.get() == first) {
    TakeToken();
    if (section_->Text->BuffS.empty()) {
      token_.AddUnicodeChar(0xA0, tagSourceIndex_);
      TakeToken();
    }
  }
  CloseSection();
  section_.reset();
  currentCell_->CheckLastBottomMargin();
  PopTagProps(tag);
  currentCell_ = block->OwnerCell;
  return true;
}

bool THtmlParser::ParseDivision(int sym, const SymbolSet& terminators) {
  auto with = [&terminators](std::initializer_list<int> more) {
    SymbolSet set = terminators;
    for (int s : more) set.set(static_cast<size_t>(s));
    return set;
  };
  if (sym == AddressT || sym == BlockQuoteT) {
    CloseSection();
    if (!ParseList(sym, with({AddressT + kEnd, BlockQuoteT + kEnd}))) return false;
    if (sym_ == AddressT + kEnd || sym_ == BlockQuoteT + kEnd) NextSymbol();
    return true;
  }
  if (propStack_.size() >= kMaxOpenElements) {
    NextSymbol();
    return false;
  }
  if (sym == CenterT) {
    CloseSection();
    PushElementProps(u"center");
    NextSymbol();
    ParseBody(with({CenterT + kEnd}));
    CloseSection();
    PopTagProps(u"center");
    if (sym_ == CenterT + kEnd) NextSymbol();
    return true;
  }
  if (sym == FormT) {
    // A FORM start ends the form before it.
    while (sym_ == FormT && propStack_.size() < kMaxOpenElements) {
      CloseSection();
      PushTagProps(u"form");
      TBlock* block = AddBlock();
      RegisterId(block);
      NextSymbol();
      ParseBody(with({FormT, FormT + kEnd}));
      CloseSection();
      PopTagProps(u"form");
      if (currentCell_->CheckLastBottomMargin()) {
        block->MargArray[MarginBottom] = 14;
        block->BottomAuto = true;
      }
      currentCell_ = block->OwnerCell;
      if (sym_ == FormT + kEnd) NextSymbol();
    }
    if (sym_ == FormT) NextSymbol();
    return true;
  }
  if (sym == DivT) {
    CloseSection();
    PushTagProps(u"div");
    ApplyAlignAttribute();
    TBlock* block = AddBlock();
    RegisterId(block);
    NewSection(true);
    NextSymbol();
    ParseBody(with({DivT + kEnd}));
    CloseSection();
    PopTagProps(u"div");
    if (currentCell_->CheckLastBottomMargin()) {
      block->MargArray[MarginBottom] = 14;
      block->BottomAuto = true;
    }
    currentCell_ = block->OwnerCell;
    NewSection(true);
    if (sym_ == DivT + kEnd) NextSymbol();
    return true;
  }
  NextSymbol();
  return true;
}

void THtmlParser::ParseRule() {
  CloseSection();
  section_.reset();
  if (propStack_.size() >= kMaxOpenElements) {
    NextSymbol();
    return;
  }
  int width = 0, size = 0;
  bool percent = false, hasColor = false;
  Color color = 0;
  if (const Attribute* a = FindAttribute(WidthA)) {
    width = a->Value;
    percent = a->Name.find(u'%') != std::u16string::npos;
  }
  if (const Attribute* a = FindAttribute(SizeA)) size = a->Value;
  if (const Attribute* a = FindAttribute(ColorA)) hasColor = ColorFromText(a->Name, false, color);
  PushTagProps(u"hr");
  auto line = std::make_unique<THorzLine>(&sectionList_, Top(), width, percent, size, hasColor, color,
                                          Lower(AttributeText(AlignA)), FindAttribute(NoShadeA) != nullptr);
  auto block = std::make_unique<THRBlock>(&sectionList_, Top(), currentCell_);
  block->MyHRule = line.get();
  block->Align = line->Align;
  TBlock* b = block.get();
  RegisterId(b);
  currentCell_->Add(std::move(block), tagSourceIndex_);
  b->MyCell->Add(std::move(line), tagSourceIndex_);
  PopTagProps(u"hr");
  NextSymbol();
}

// --- tables

namespace {

// Cell content, captions and stray content inside a table end at these.
const SymbolSet kTableTerminators =
    MakeSet({TableT + kEnd, TDT, TDT + kEnd, TRT, TRT + kEnd, THT, THT + kEnd, CaptionT, CaptionT + kEnd, ColT,
             ColGroupT});

// COL and COLGROUP give their columns a width and alignments; more than
// this many columns are not kept.
constexpr size_t kMaxColumnInfo = 1000;

// Which columns of each row cells have taken ("x") or left free ("o"), so
// that a cell finds the column whose COL alignment applies to it.
class TCellManager {
 public:
  explicit TCellManager(size_t columns) : columns_(columns) {}
  int FindColNum(size_t row) {
    if (row == rows_.size()) rows_.emplace_back(columns_, 'o');
    if (row >= rows_.size()) return -1;
    const size_t p = rows_[row].find('o');
    return p == std::string::npos ? -1 : static_cast<int>(p);
  }
  void AddCell(size_t row, TCellObj& cell) {
    const size_t span = static_cast<size_t>(std::max(1, cell.RowSpan));
    while (rows_.size() < row + span) rows_.emplace_back(columns_, 'o');
    if (row >= rows_.size()) return;
    const size_t p = rows_[row].find('o');
    if (p == std::string::npos) return;
    for (size_t r = row; r < row + span; ++r) {
      int taken = 0;
      for (size_t c = p; c < columns_ && taken < cell.ColSpan && rows_[r][c] == 'o'; ++c, ++taken) rows_[r][c] = 'x';
      cell.ColSpan = taken;
    }
  }

 private:
  size_t columns_;
  std::vector<std::string> rows_;
};

}  // namespace

AlignmentType THtmlParser::ReadCellVAlign(AlignmentType deflt) {
  if (!FindAttribute(VAlignA)) return deflt;
  const std::u16string v = Lower(AttributeText(VAlignA));
  if (v == u"top" || v == u"baseline") return ATop;
  if (v == u"middle") return AMiddle;
  if (v == u"bottom") return ABottom;
  return deflt;
}

void THtmlParser::ReadColumnAttributes(int& width, bool& asPercent, AlignmentType& vAlign, int& span,
                                       std::u16string& align) {
  for (const Attribute& a : attributes_) {
    if (a.Which == AlignA) {
      const AlignmentType t = AlignmentFromText(a.Name);
      if (t == AMiddle || t == ALeft || t == ARight || t == AJustify) align = Lower(a.Name);
    } else if (a.Which == VAlignA) {
      const AlignmentType t = AlignmentFromText(a.Name);
      if (t == ATop || t == AMiddle || t == ABaseline || t == ABottom) vAlign = t;
    } else if (a.Which == WidthA) {
      if (a.Name.find(u'%') == std::u16string::npos) {
        width = std::clamp(a.Value, 0, kMaxCssPixels);
      } else {
        asPercent = true;
        if (a.Value >= 1 && a.Value <= 100) width = a.Value * 10;
      }
    } else if (a.Which == SpanA) {
      span = std::max(1, a.Value);
    }
  }
}

void THtmlParser::ParseColGroup(ThtmlTable& table, bool allowed) {
  int width = 0, span = 1;
  bool percent = false;
  AlignmentType vAlign = ANone;
  std::u16string align;
  if (sym_ == ColGroupT) {
    if (allowed) ReadColumnAttributes(width, percent, vAlign, span, align);
    SkipSpaces();
    NextSymbol();
  }
  while (sym_ == ColT) {
    if (allowed) {
      int w = width, n = 1;
      bool p = percent;
      AlignmentType v = vAlign;
      std::u16string a = align;
      ReadColumnAttributes(w, p, v, n, a);
      for (int i = 0; i < std::min(n, 100); ++i) {
        if (table.ColInfo && table.ColInfo->size() >= kMaxColumnInfo) break;
        table.DoColumns(w, p, v, a);
      }
    }
    SkipSpaces();
    NextSymbol();
  }
  if (sym_ == ColGroupT + kEnd) NextSymbol();
}

void THtmlParser::ParseTable() {
  // A table opens up to four elements (table, row group, row, cell).
  if (tableLevel_ >= 10 || propStack_.size() + 4 >= kMaxOpenElements) {
    NextSymbol();
    return;
  }
  ++tableLevel_;
  TakeToken();
  AddCurrentSection();
  TCellBasic* const ownerCell = currentCell_;
  const bool savedNoBreak = noBreak_;
  const int savedListLevel = listLevel_;
  const std::u16string enclosing = Top().Text(TextAlign);
  const JustifyType justify = enclosing == u"center" ? Centered : enclosing == u"right" ? Right : NoJustify;
  PushTagProps(u"table");
  auto table = std::make_unique<ThtmlTable>(&sectionList_, attributes_, Top());
  ThtmlTable* const t = table.get();
  auto tableBlock = std::make_unique<TTableBlock>(&sectionList_, Top(), ownerCell, t, attributes_, tableLevel_);
  if (tableBlock->Justify != Centered && tableBlock->FloatLR != ALeft && tableBlock->FloatLR != ARight)
    tableBlock->Justify = justify;
  tableBlock->MyCell->Add(std::move(table), tagSourceIndex_);
  auto wrapper = std::make_unique<TTableAndCaptionBlock>(&sectionList_, Top(), ownerCell, attributes_,
                                                         tableBlock.get());
  const std::u16string tableId = prescan_ ? std::u16string() : AttributeText(IDA);

  std::unique_ptr<TCellManager> manager;
  bool firstRow = true;
  std::vector<std::unique_ptr<TCellList>> footer;
  std::unique_ptr<TCellList> row;
  std::unique_ptr<TCellObj> cell;
  AlignmentType rowVAlign = AMiddle;
  TRowType rowType = TBody;
  size_t rowLevel = propStack_.size();
  std::optional<size_t> groupLevel;
  std::unique_ptr<TBlock> caption;
  bool captionTop = true;
  const TAttributeList none;

  auto popTo = [this](size_t level) {
    while (propStack_.size() > std::max<size_t>(level, 1)) propStack_.pop_back();
  };
  auto closeCell = [&] {
    TakeToken();
    AddCurrentSection();
    if (cell && currentCell_ == cell->Cell.get()) {
      currentCell_->CheckLastBottomMargin();
      TCellObj& c = *cell;
      row->Add(std::move(cell));
      if (manager) manager->AddCell(t->Rows.size(), c);
    }
    cell.reset();
    currentCell_ = ownerCell;
  };
  auto closeRow = [&] {
    if (!row) return;
    closeCell();
    row->RowType = rowType;
    if (rowType == TFoot) footer.push_back(std::move(row));
    else t->Rows.push_back(std::move(row));
    row.reset();
    popTo(rowLevel);
  };
  auto finish = [&] {
    closeCell();
    closeRow();
    if (groupLevel) popTo(*groupLevel);
    for (auto& f : footer) t->Rows.push_back(std::move(f));
    currentCell_ = ownerCell;
    if (caption) {
      wrapper->TopCaption = captionTop;
      wrapper->SetCaptionBlock(caption.get());
      TTableBlock* tb = tableBlock.get();
      if (captionTop) {
        wrapper->MyCell->Add(std::move(caption), tagSourceIndex_);
        wrapper->MyCell->Add(std::move(tableBlock), tagSourceIndex_);
      } else {
        wrapper->MyCell->Add(std::move(tableBlock), tagSourceIndex_);
        wrapper->MyCell->Add(std::move(caption), tagSourceIndex_);
      }
      tb->OwnerCell = wrapper->MyCell.get();
      wrapper->RegisterId(tableId);
      ownerCell->Add(std::move(wrapper), tagSourceIndex_);
    } else {
      tableBlock->RegisterId(tableId);
      ownerCell->Add(std::move(tableBlock), tagSourceIndex_);
    }
    PopTagProps(u"table");
    noBreak_ = savedNoBreak;
    listLevel_ = savedListLevel;
    --tableLevel_;
  };

  NextSymbol();
  try {
    while (sym_ != TableT + kEnd && sym_ != EofSy && sym_ != CaptionT + kEnd) {
      const int s = sym_;
      if (s == TDT || s == THT) {
        firstRow = false;
        listLevel_ = 0;
        if (row) {
          closeCell();
          popTo(rowLevel + 1);
        } else {
          rowVAlign = AMiddle;
          rowLevel = propStack_.size();
          PushElementProps(u"tr");
          row = std::make_unique<TCellList>(&none, &Top());
        }
        PushTagProps(s == TDT ? u"td" : u"th");
        AlignmentType vAlign = ReadCellVAlign(rowVAlign);
        if (manager) {
          const int c = manager->FindColNum(t->Rows.size());
          if (c >= 0 && t->ColInfo && static_cast<size_t>(c) < t->ColInfo->size()) {
            const TColObj& col = (*t->ColInfo)[static_cast<size_t>(c)];
            if (!col.colAlign.empty()) Top().Props[TextAlign] = col.colAlign;
            if (col.colVAlign != ANone) vAlign = col.colVAlign;
          }
        }
        ApplyAlignAttribute();
        if (Top().Text(TextAlign) == u"none") Top().Props[TextAlign] = std::u16string(s == THT ? u"center" : u"left");
        cell = std::make_unique<TCellObj>(&sectionList_, vAlign, &attributes_, &Top());
        currentCell_ = cell->Cell.get();
        noBreak_ = FindAttribute(NoWrapA) && !(cell->WidthAttr > 0 && !cell->AsPercent);
        SkipSpaces();
        NextSymbol();
        ParseBody(kTableTerminators);
      } else if (s == TDT + kEnd || s == THT + kEnd) {
        closeCell();
        NextSymbol();
      } else if (s == TRT) {
        closeRow();
        rowLevel = propStack_.size();
        PushTagProps(u"tr");
        ApplyAlignAttribute();
        row = std::make_unique<TCellList>(&attributes_, &Top());
        rowVAlign = ReadCellVAlign(AMiddle);
        NextSymbol();
      } else if (s == TRT + kEnd) {
        closeRow();
        NextSymbol();
      } else if (s == CaptionT) {
        noBreak_ = false;
        closeCell();
        if (FindAttribute(AlignA)) captionTop = Lower(AttributeText(AlignA)) != u"bottom";
        PushTagProps(u"caption");
        if (!caption) caption = std::make_unique<TBlock>(&sectionList_, Top(), ownerCell);
        currentCell_ = caption->MyCell.get();
        NextSymbol();
        ParseBody(kTableTerminators);
        TakeToken();
        AddCurrentSection();
        PopTagProps(u"caption");
        currentCell_ = ownerCell;
        if (sym_ == CaptionT + kEnd) NextSymbol();
      } else if (s == ColT || s == ColGroupT) {
        ParseColGroup(*t, firstRow);
        if (!manager && t->ColInfo) manager = std::make_unique<TCellManager>(t->ColInfo->size());
      } else if (s == THeadT || s == TBodyT || s == TFootT || s == THeadT + kEnd || s == TBodyT + kEnd ||
                 s == TFootT + kEnd) {
        closeRow();
        if (groupLevel) popTo(*groupLevel);
        groupLevel = propStack_.size();
        std::u16string tag;
        if (s == THeadT) {
          rowType = t->Rows.empty() ? THead : TBody;
          if (t->Rows.empty()) tag = u"thead";
        } else if (s == TBodyT) {
          rowType = TBody;
          tag = u"tbody";
        } else if (s == TFootT) {
          rowType = TFoot;
          tag = u"tfoot";
        } else {
          rowType = TBody;
        }
        if (!tag.empty()) PushTagProps(tag);
        NextSymbol();
      } else if ((s == TextSy && token_.S() == u" ") || s == CommandSy) {
        token_.Clear();
        NextSymbol();
      } else {
        // Content outside any cell goes before the table.
        TCellBasic* saved = currentCell_;
        currentCell_ = ownerCell;
        ParseBody(kTableTerminators);
        TakeToken();
        AddCurrentSection();
        currentCell_ = saved;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  NextSymbol();
}

bool THtmlParser::BreakPageAtBr() {
  if (propStack_.size() >= kMaxOpenElements) return false;
  PushTagProps(u"br");
  bool before = false, after = false, intact = false;
  Top().GetPageBreaks(before, after, intact);
  PopTagProps(u"br");
  return before || after;
}

// BODY while nothing has reached the body's cell: text before it is
// dropped, its attributes set the body's colours and margins, and a body
// block of its properties replaces the first one.
void THtmlParser::ParseBodyTag() {
  if (bodyBlock_->MyCell->Count() != 0 || propStack_.size() >= kMaxOpenElements) return;
  section_.reset();
  token_.Clear();
  PushTagProps(u"body");
  TProperties& p = Top();
  // The viewer's margins, which its defaults carry.
  int marginWidth = 10, marginHeight = 5;
  if (const TProperties* def = sectionList_.Styles->DefProp()) {
    if (const auto* v = std::get_if<int32_t>(&def->Props[MarginLeft])) marginWidth = *v;
    if (const auto* v = std::get_if<int32_t>(&def->Props[MarginTop])) marginHeight = *v;
  }
  for (const Attribute& a : attributes_) {
    Color c = 0;
    switch (a.Which) {
      case TextA:
        if (ColorFromText(a.Name, false, c)) p.Props[Color_] = static_cast<int32_t>(c | PaletteRelativeFlag);
        break;
      case BgColorA:
        if (ColorFromText(a.Name, false, c)) p.Props[BackgroundColor] = static_cast<int32_t>(c | PaletteRelativeFlag);
        break;
      case LinkA: case VLinkA: case OLinkA:
        if (ColorFromText(a.Name, false, c)) {
          // The link colours of the default sheet.
          const std::u16string key = a.Which == LinkA ? u"::link" : a.Which == VLinkA ? u"::visited" : u"::hover";
          if (TProperties* rule = sectionList_.Styles->Find(key))
            rule->Props[Color_] = static_cast<int32_t>(c | PaletteRelativeFlag);
          if (a.Which == OLinkA) sectionList_.LinksActive = true;
        }
        break;
      case BackgroundA:
        p.Props[BackgroundImage] = u"url(" + a.Name + u")";
        break;
      case MarginWidthA: case LeftMarginA:
        marginWidth = std::clamp(a.Value, 0, 200);
        break;
      case MarginHeightA: case TopMarginA:
        marginHeight = std::clamp(a.Value, 0, 200);
        break;
      case BgPropertiesA:
        if (Lower(a.Name) == u"fixed") p.Props[BackgroundAttachment] = std::u16string(u"fixed");
        break;
      default:
        break;
    }
  }
  p.Props[MarginLeft] = p.Props[MarginRight] = int32_t{marginWidth};
  p.Props[MarginTop] = p.Props[MarginBottom] = int32_t{marginHeight};
  TCellBasic* owner = bodyBlock_->OwnerCell;
  auto& items = owner->Items;
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->get() == bodyBlock_) {
      items.erase(it);
      break;
    }
  auto body = std::make_unique<TBodyBlock>(&sectionList_, p, owner);
  bodyBlock_ = body.get();
  owner->Add(std::move(body), tagSourceIndex_);
  currentCell_ = bodyBlock_->MyCell.get();
  NewSection(true);
}

void THtmlParser::ParseHtmlDocument(const std::u16string& source, const TParseEvents& events) {
  source_ = source;
  events_ = {};
  try {
    ResetParser();
    converted_ = false;
    noBreak_ = false;
    listLevel_ = 0;
    baseFontSize_ = 3;
    linkedBytes_ = 0;
    if (!utf8_ && IsIso2022Jp(source_)) {
      source_ = ConvertIso2022JpToShiftJis(source_);
      converted_ = true;
      propStack_.front()->AssignCharSet(128);
      codePage_ = propStack_.front()->CodePage;
    }
    // Link count: past the limit, links get no tab stops.
    const int32_t startIndex = sourceIndex_;
    prescan_ = true;
    int links = 0;
    try {
      ReadContentChar();
      NextSymbol();
      while (sym_ != EofSy && links <= kMaxTabLinks) {
        if (sym_ == AT && FindAttribute(HrefA)) ++links;
        NextSymbol();
      }
    } catch (const std::exception&) {
    }
    sectionList_.StopTab = links > kMaxTabLinks;
    prescan_ = false;
    inComment_ = false;
    readPos_ = 0;
    sourceIndex_ = startIndex;
    lineEnd_ = LineEnd::None;
    events_ = events;
    try {
      ReadContentChar();
      NextSymbol();
      ParseBody(SymbolSet());
    } catch (const std::exception&) {
      // A comment open at the end, or any other failure: what was built stays.
    }
    TakeToken();
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
  events_ = {};
  source_.clear();
}

}  // namespace html
