// The style sheet reader. One pass with one character of push-back; the
// selectors become the keys the style list is searched by, and the
// shorthands become the long properties the cascade knows.
#include "html/css.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "html/urls.h"
#include "html/utils.h"
#include "html/values.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace html {

namespace {

constexpr size_t npos = std::u16string::npos;

constexpr std::u16string_view kShorthandNames[] = {
    u"margin", u"padding", u"border-width", u"border", u"border-top", u"border-right", u"border-bottom",
    u"border-left", u"font", u"background", u"list-style", u"border-color", u"border-style"};
constexpr std::u16string_view kFontKeywords[] = {
    u"italic", u"oblique", u"normal", u"bolder", u"lighter", u"bold", u"small-caps", u"larger", u"smaller",
    u"xx-small", u"x-small", u"small", u"medium", u"large", u"x-large", u"xx-large"};
constexpr std::u16string_view kBorderStyleNames[] = {u"none",   u"solid", u"dashed", u"dotted", u"double",
                                                     u"groove", u"inset", u"outset", u"ridge"};

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

int IndexIn(std::u16string_view word, const std::u16string_view* table, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (table[i] == word) return static_cast<int>(i);
  return -1;
}

// A compound selector's parts in key order: tag, classes, id, pseudo-class,
// each kind by text.
std::u16string SortCompoundSelector(const std::u16string& s) {
  std::vector<std::u16string> parts;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && (s[j] == u'-' || s[j] == u'_' || IsDigit(s[j]) || (s[j] >= u'a' && s[j] <= u'z'))) ++j;
    const char16_t first = s[i];
    const char16_t rank = first == u'.' ? u'1' : first == u'#' ? u'2' : first == u':' ? u'3' : u'0';
    parts.push_back(rank + s.substr(i, j - i));
    i = j;
  }
  std::sort(parts.begin(), parts.end());
  std::u16string r;
  for (const std::u16string& p : parts) r += p.substr(1);
  return r;
}

// Cuts the url() and rgb() groups out of a value.
std::vector<std::u16string> ExtractFunctions(std::u16string& text, int max) {
  std::vector<std::u16string> groups;
  while (static_cast<int>(groups.size()) <= max) {
    size_t at = text.find(u"url(");
    if (at == npos) at = text.find(u"rgb(");
    if (at == npos) break;
    const size_t close = text.find(u')', at);
    if (close == npos) break;
    groups.push_back(text.substr(at, close - at + 1));
    text.erase(at, close - at + 1);
  }
  return groups;
}

bool IsColourWord(const std::u16string& word) {
  Color c;
  return ColorFromText(word, true, c);
}

}  // namespace

// --- shared helpers

std::u16string RemoveQuotes(const std::u16string& s) {
  if (s.size() >= 2 && (s[0] == u'"' || s[0] == u'\'') && s.back() == s[0]) return s.substr(1, s.size() - 2);
  return s;
}

std::vector<std::u16string> SplitValues(std::u16string text, int max) {
  text = TrimWide(text);
  std::u16string t;
  t.reserve(text.size());
  for (char16_t c : text) {
    if (c == u' ' && !t.empty() && (t.back() == u' ' || t.back() == u',')) continue;
    t.push_back(c);
  }
  std::vector<std::u16string> words;
  size_t at = 0;
  while (at < t.size() && static_cast<int>(words.size()) <= max) {
    size_t end = t.find(u' ', at);
    size_t quote = t.find_first_of(u"\"'", at);
    while (quote != npos && (end == npos || quote < end)) {
      const size_t close = t.find(t[quote], quote + 1);
      if (close == npos) {
        end = npos;
        break;
      }
      end = t.find(u' ', close + 1);
      quote = t.find_first_of(u"\"'", close + 1);
    }
    std::u16string word = t.substr(at, end == npos ? npos : end - at);
    at = end == npos ? t.size() : end + 1;
    const size_t slash = word.find(u'/', 1);
    if (slash != npos && word.size() > 1) {
      words.push_back(word.substr(0, slash));
      if (static_cast<int>(words.size()) <= max) words.push_back(word.substr(slash));
    } else {
      words.push_back(std::move(word));
    }
  }
  return words;
}

std::u16string ReadUrlValue(const std::u16string& v) {
  const size_t at = v.find(u"url(");
  if (at == npos) return {};
  const size_t close = v.find(u')', at + 4);
  std::u16string u = v.substr(at + 4, close == npos ? npos : close - at - 4);
  if (u.size() > 2 && (u[0] == u'"' || u[0] == u'\'')) u = u.substr(1, u.size() - 2);
  return u;
}

std::u16string UrlToLocalPath(std::u16string name) {
  std::u16string r;
  r.reserve(name.size());
  auto hex = [](char16_t c) -> int {
    if (IsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
      r.push_back(static_cast<char16_t>(hex(name[i + 1]) * 16 + hex(name[i + 2])));
      i += 2;
    } else {
      r.push_back(name[i]);
    }
  }
  if (r.find(u'/') != npos) {
    // Here paths keep their "/"; a file URL keeps the root "/" of its path.
    const std::u16string lower = Lower(r.substr(0, 8));
    if (lower.starts_with(u"file:///")) r.erase(0, 7);
    else if (lower.starts_with(u"file://")) r.erase(0, 7);
    else if (lower.starts_with(u"file:/")) r.erase(0, 5);
  }
  return r;
}

std::u16string ResolveCssUrl(const std::u16string& value, const std::u16string& base) {
  std::u16string u = ReadUrlValue(value);
  if (base.find(u"://") != npos) {
    if (!UrlIsAbsolute(u)) u = CombineUrl(base, u);
  } else {
    u = UrlToLocalPath(u);
    const bool absolute = (u.size() > 1 && u[1] == u':') || u.starts_with(u"\\\\") || u.starts_with(u"/");
    if (!absolute) u = base + u;
  }
  return u"url(" + u + u")";
}

std::u16string BuildSelectorKey(std::u16string text, bool reorder, TStyleList* styles) {
  // A ">" stays on the selector before it, followed by one space.
  std::u16string t;
  t.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'>') {
      t.push_back(text[i]);
      continue;
    }
    if (i == 0 || i + 1 == text.size()) continue;
    while (!t.empty() && t.back() == u' ') t.pop_back();
    t.push_back(u'>');
    if (text[i + 1] != u' ') t.push_back(u' ');
  }
  text = std::move(t);
  auto normalize = [reorder](const std::u16string& s) { return reorder ? SortCompoundSelector(s) : s; };
  std::vector<std::u16string> parts;
  for (size_t at = 0; at < text.size();) {
    while (at < text.size() && text[at] == u' ') ++at;
    if (at >= text.size()) break;
    size_t end = text.find(u' ', at);
    if (end == npos) end = text.size();
    parts.push_back(text.substr(at, end - at));
    at = end;
  }
  if (parts.empty()) return {};
  if (parts.size() == 1) return normalize(parts[0]);
  std::u16string key = normalize(parts.back()) + u" ";
  key += DecimalText(static_cast<int>(parts.size() - 1));
  if (styles) key += styles->GetSeqNo();
  for (size_t i = parts.size() - 1; i-- > 0;) key += normalize(parts[i]) + u" ";
  return key;
}

// --- the reader

char16_t CssReader::ReadCssChar() {
  char16_t c;
  if (pushBack_) {
    c = pushBack_;
    pushBack_ = 0;
  } else {
    c = getChar_();
  }
  return c == u'\r' ? u' ' : c;
}

void CssReader::NextCssChar() {
  ch_ = ReadCssChar();
  if (ch_ != u'/') return;
  const char16_t next = ReadCssChar();
  if (next != u'*') {
    pushBack_ = next;
    return;
  }
  // A comment; "<" ends it too, so that an unterminated one stops at the
  // STYLE end tag.
  char16_t prev = 0;
  for (;;) {
    const char16_t c = ReadCssChar();
    if (c == 0 || c == u'<') {
      ch_ = c;
      return;
    }
    if (prev == u'*' && c == u'/') break;
    prev = c;
  }
  NextCssChar();
}

void CssReader::SkipCssSpaces() {
  while (ch_ == u' ') NextCssChar();
}

void CssReader::ParseStyleSheet(TStyleList& styles, char16_t& ch, GetCharFn getChar, bool fromLink,
                                const std::u16string& base) {
  getChar_ = std::move(getChar);
  base_ = base;
  styles_ = &styles;
  properties_ = nullptr;
  fromLink_ = fromLink;
  ch_ = u' ';
  pushBack_ = ch == u'\r' ? u' ' : ch;
  while (ch_ == u' ' || ch_ == u'!' || ch_ == u'-' || ch_ == u'<' || ch_ == u'>') NextCssChar();
  ParseRules(false);
  ch = (ch_ >= u'a' && ch_ <= u'z') ? static_cast<char16_t>(ch_ - 32) : ch_;
  selectors_.clear();
  getChar_ = nullptr;
}

void CssReader::ParseRules(bool inBlock) {
  while (ch_ != 0 && ((fromLink_ && !inBlock) || ch_ != u'<') && !(inBlock && ch_ == u'}')) {
    if (ch_ == u'@' && !inBlock) {
      ParseAtRule();
    } else if (ch_ == u'<') {
      while (ch_ != u' ' && ch_ != 0) NextCssChar();
      SkipCssSpaces();
    } else {
      // Each pass reads at least one character: ParseSelectors passes
      // everything up to a "{", which ParseDeclarations reads past.
      selectors_.clear();
      ParseSelectors();
      ParseDeclarations();
    }
    if (inBlock) SkipCssSpaces();
    else
      while (ch_ == u' ' || ch_ == u'-' || ch_ == u'>') NextCssChar();
  }
}

void CssReader::ParseAtRule() {
  std::u16string prelude;
  NextCssChar();
  while (ch_ != 0 && ch_ != u';' && ch_ != u'<' && ch_ != u'{') {
    if (prelude.size() < 4096) prelude.push_back(ch_);
    NextCssChar();
  }
  if (ch_ == u';') {
    NextCssChar();
    return;
  }
  if (ch_ != u'{') return;
  if (Lower(prelude).find(u"screen") != npos) {
    NextCssChar();
    ParseRules(true);
  } else {
    // Nested blocks are counted, not recursed into.
    int depth = 0;
    NextCssChar();
    while (ch_ != 0 && ch_ != u'<') {
      if (ch_ == u'{') {
        if (++depth > kMaxBlockDepth) {
          ch_ = 0;  // past any sensible nesting: the sheet ends here
          return;
        }
      } else if (ch_ == u'}') {
        if (depth == 0) break;
        --depth;
      }
      NextCssChar();
    }
  }
  if (ch_ == u'}') NextCssChar();
}

void CssReader::ParseSelectors() {
  for (;;) {
    if (ch_ == u',') NextCssChar();
    SkipCssSpaces();
    std::u16string text;
    bool reorder = false;
    int marks = 0;
    while (ch_ == u' ' || ch_ == u'#' || ch_ == u'*' || ch_ == u'-' || ch_ == u'.' || IsDigit(ch_) ||
           ch_ == u':' || ch_ == u'>' || IsLetter(ch_) || ch_ == u'_') {
      if (ch_ == u' ') marks = 0;
      else if ((ch_ == u'#' || ch_ == u'.' || ch_ == u':') && ++marks >= 2) reorder = true;
      text.push_back(ch_ == u'*' ? u' ' : ch_);
      NextCssChar();
    }
    text = TrimWide(Lower(text));
    if (!text.empty()) selectors_.push_back(BuildSelectorKey(text, reorder, styles_));
    if (ch_ != u',') break;
  }
  while (ch_ != 0 && ch_ != u'<' && ch_ != u'{') NextCssChar();
}

void CssReader::ParseDeclarations() {
  if (ch_ != u'{') return;
  NextCssChar();
  for (;;) {
    SkipCssSpaces();
    std::u16string name;
    while (ch_ == u'-' || IsDigit(ch_) || IsLetter(ch_)) {
      if (name.size() < 256) name.push_back(ch_);
      NextCssChar();
    }
    name = TrimWide(Lower(name));
    SkipCssSpaces();
    if (ch_ == u':' || ch_ == u'=') {
      NextCssChar();
      std::u16string value;
      while (ch_ != 0 && ch_ != u';' && ch_ != u'<' && ch_ != u'}') {
        value.push_back(ch_);
        NextCssChar();
      }
      Dispatch(name, TrimWide(Lower(value)));
    }
    SkipCssSpaces();
    if (ch_ == u';') NextCssChar();
    while (ch_ != 0 && ch_ != u'-' && !IsDigit(ch_) && ch_ != u'<' && !IsLetter(ch_) && ch_ != u'}') NextCssChar();
    if (ch_ == 0 || ch_ == u'<' || ch_ == u'}') break;
  }
  if (ch_ == u'}') NextCssChar();
}

void CssReader::ParseStyleAttribute(const std::u16string& text, TProperties& properties) {
  base_.clear();
  styles_ = nullptr;
  properties_ = &properties;
  const std::u16string t = Lower(text);
  size_t at = 0;
  auto next = [&] {
    const char16_t c = at < t.size() ? t[at] : 0;
    ++at;
    ch_ = c == u'\r' ? u' ' : c;
  };
  next();
  while (ch_ != 0) {
    while (ch_ == u' ') next();
    std::u16string name;
    while (ch_ == u'-' || IsDigit(ch_) || IsLetter(ch_)) {
      name.push_back(ch_);
      next();
    }
    while (ch_ == u' ') next();
    if (ch_ == u':' || ch_ == u'=') {
      next();
      std::u16string value;
      while (ch_ != 0 && ch_ != u';') {
        value.push_back(ch_);
        next();
      }
      Dispatch(TrimWide(name), TrimWide(value));
    }
    while (ch_ == u' ') next();
    if (ch_ == u';') next();
    while (ch_ != 0 && ch_ != u'-' && !IsDigit(ch_) && !IsLetter(ch_)) next();
  }
  properties_ = nullptr;
}

void CssReader::Add(const std::u16string& name, const std::u16string& value) {
  if (properties_) {
    properties_->AddPropertyByName(name, value);
    return;
  }
  for (const std::u16string& selector : selectors_) styles_->AddModifyProp(selector, name, value);
}

void CssReader::Dispatch(const std::u16string& name, const std::u16string& trimmed) {
  std::u16string v = RemoveQuotes(trimmed);
  switch (IndexIn(name, kShorthandNames, std::size(kShorthandNames))) {
    case 0: case 1: case 2: case 11: case 12:
      ExpandBox(IndexIn(name, kShorthandNames, std::size(kShorthandNames)), v);
      return;
    case 3: case 4: case 5: case 6: case 7: ExpandBorder(name, v); return;
    case 8: ExpandFont(trimmed); return;
    case 9: ExpandBackground(v); return;
    case 10: ExpandListStyle(v); return;
    default: break;
  }
  if (!base_.empty() && v.find(u"url(") != npos) v = ResolveCssUrl(v, base_);
  Add(name, v);
}

void CssReader::ExpandBox(int index, const std::u16string& value) {
  if (value.empty()) return;
  static constexpr std::u16string_view kStems[] = {u"margin-", u"padding-", u"border-"};
  auto sideName = [index](const char16_t* side) {
    switch (index) {
      case 0: case 1: return std::u16string(kStems[index]) + side;
      case 2: return u"border-" + std::u16string(side) + u"-width";
      case 11: return u"border-" + std::u16string(side) + u"-color";
      default: return u"border-" + std::u16string(side) + u"-style";
    }
  };
  const std::vector<std::u16string> w = SplitValues(value, 4);
  if (w.empty()) return;
  std::u16string top = w[0], right = w[0], bottom = w[0], left = w[0];
  if (w.size() == 2) right = left = w[1];
  else if (w.size() == 3) {
    right = left = w[1];
    bottom = w[2];
  } else if (w.size() >= 4) {
    right = w[1];
    bottom = w[2];
    left = w[3];
  }
  Add(sideName(u"top"), top);
  Add(sideName(u"right"), right);
  Add(sideName(u"bottom"), bottom);
  Add(sideName(u"left"), left);
}

void CssReader::ExpandBorder(const std::u16string& name, const std::u16string& value) {
  std::u16string rest = value;
  for (const std::u16string& group : ExtractFunctions(rest, 7))
    if (IsColourWord(group)) Add(name + u"-color", group);
  for (const std::u16string& word : SplitValues(rest, 7)) {
    if (IsColourWord(word)) {
      Add(name + u"-color", word);
    } else if (IndexIn(word, kBorderStyleNames, std::size(kBorderStyleNames)) >= 0) {
      Add(name + u"-style", word);
    } else if (name == u"border") {
      for (const char16_t* side : {u"top", u"right", u"bottom", u"left"})
        Add(u"border-" + std::u16string(side) + u"-width", word);
    } else {
      Add(name + u"-width", word);
    }
  }
}

void CssReader::ExpandFont(const std::u16string& text) {
  for (const std::u16string& word : SplitValues(text, 7)) {
    if (word.empty()) continue;
    if (word[0] == u'/') {
      Add(u"line-height", word.substr(1));
      continue;
    }
    const int k = IndexIn(word, kFontKeywords, std::size(kFontKeywords));
    if (k >= 0) {
      Add(k <= 1 ? u"font-style" : k <= 5 ? u"font-weight" : k == 6 ? u"font-variant" : u"font-size", word);
    } else if (!IsDigit(word[0])) {
      Add(u"font-family", word);
    } else {
      const bool whole = std::all_of(word.begin(), word.end(), IsDigit);
      if (!(whole && (word.size() > 3 || std::stoi(std::string(word.begin(), word.end())) >= 100)))
        Add(u"font-size", word);
    }
  }
}

void CssReader::ExpandBackground(const std::u16string& value) {
  std::u16string rest = value;
  for (const std::u16string& group : ExtractFunctions(rest, 7)) {
    if (group.starts_with(u"rgb(")) Add(u"background-color", group);
    else Add(u"background-image", base_.empty() ? group : ResolveCssUrl(group, base_));
  }
  std::vector<std::u16string> words = SplitValues(rest, 7);
  std::vector<bool> used(words.size(), false);
  for (size_t i = 0; i < words.size(); ++i)
    if (IsColourWord(words[i])) {
      Add(u"background-color", words[i]);
      used[i] = true;
    } else if (words[i] == u"none") {
      Add(u"background-image", u"none");
      Add(u"background-color", u"transparent");
      used[i] = true;
    }
  for (size_t i = 0; i < words.size(); ++i)
    if (!used[i] && words[i].find(u"repeat") != npos) {
      Add(u"background-repeat", words[i]);
      used[i] = true;
    }
  for (size_t i = 0; i < words.size(); ++i)
    if (!used[i] && (words[i] == u"fixed" || words[i] == u"scroll")) {
      Add(u"background-attachment", words[i]);
      used[i] = true;
    }
  std::vector<std::u16string> left;
  for (size_t i = 0; i < words.size(); ++i)
    if (!used[i] && !words[i].empty()) left.push_back(words[i]);
  if (left.empty()) return;
  std::u16string position;
  for (size_t i = left.size() >= 2 ? left.size() - 2 : 0; i < left.size(); ++i) position += left[i] + u" ";
  Add(u"background-position", position);
}

void CssReader::ExpandListStyle(const std::u16string& value) {
  for (const std::u16string& word : SplitValues(value, 7)) {
    if (word.find(u"url(") != npos) Add(u"list-style-image", base_.empty() ? word : ResolveCssUrl(word, base_));
    else Add(u"list-style-type", word);
  }
}

// --- linked sheets

std::u16string DecodeSheetBytes(const std::string& bytes) {
  std::u16string text;
  auto u16 = [&](bool little) {
    std::u16string r;
    r.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      r.push_back(static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b));
    }
    return r;
  };
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text = rtl::MultiByteToWide(65001, std::string_view(bytes).substr(3));
  else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
    text = u16(true);
  else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
    text = u16(false);
  else
    text = rtl::MultiByteToWide(1252, bytes);
  // Line breaks as CR LF.
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      out += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

namespace fs = std::filesystem;

// A name as the viewer expands it: a network name stays as it is; a local
// one is decoded and taken against the BASE or the document's folder.
fs::path ExpandLocalName(const std::u16string& href, const std::u16string& docBase,
                         const std::u16string& currentFile) {
  const std::u16string name = UrlToLocalPath(TrimWide(href));
  fs::path p(rtl::ToUtf8(name));
  if (p.is_absolute()) return p.lexically_normal();
  fs::path folder;
  if (!docBase.empty()) folder = fs::path(rtl::ToUtf8(UrlToLocalPath(docBase))).parent_path();
  else if (!currentFile.empty()) folder = fs::path(rtl::ToUtf8(currentFile)).parent_path();
  else folder = fs::current_path();
  return (folder / p).lexically_normal();
}

bool IsNetworkName(const std::u16string& name) {
  const size_t sep = name.find(u"://");
  return sep != npos && sep >= 1 && Lower(name).find(u"file://") == npos;
}

bool IsSystemPath(const fs::path& p) {
  const std::string s = p.string();
  for (const char* root : {"/dev", "/proc", "/sys"})
    if (s == root || s.starts_with(std::string(root) + "/")) return true;
  return false;
}

}  // namespace

LinkedSheet FetchLinkedSheet(const std::u16string& href, const std::u16string& docBase,
                             const std::u16string& currentFile,
                             const std::function<void(const std::u16string&)>& note, int64_t budget) {
  LinkedSheet sheet;
  const std::u16string trimmed = TrimWide(href);
  if (IsNetworkName(trimmed) || (!docBase.empty() && IsNetworkName(docBase) && !UrlIsAbsolute(trimmed) &&
                                 trimmed.find(u"file:") != 0)) {
    const std::u16string address = IsNetworkName(trimmed) ? trimmed : CombineUrl(UrlBase(docBase), trimmed);
    note(u"Not fetched (network address): " + address);
    return sheet;
  }
  const fs::path path = ExpandLocalName(trimmed, docBase, currentFile);
  sheet.path = rtl::FromUtf8(path.string());
  if (IsSystemPath(path)) {
    note(u"Style sheet skipped (system path): " + sheet.path);
    return sheet;
  }
  // A non-blocking open: a FIFO or a device cannot stall the parse.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    note(u"Style sheet not found: " + sheet.path);
    return sheet;
  }
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    note(u"Style sheet skipped (not a regular file): " + sheet.path);
  } else if (st.st_size > kMaxSheetBytes) {
    note(u"Style sheet skipped (larger than 4 MiB): " + sheet.path);
    ok = false;
  } else if (st.st_size > budget) {
    note(u"Style sheet skipped (the document's sheets pass 64 MiB): " + sheet.path);
    ok = false;
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    sheet.bytes = static_cast<int64_t>(got);
  }
  ::close(fd);
  if (!ok) return sheet;
  if (!currentFile.empty()) {
    const fs::path docFolder = fs::path(rtl::ToUtf8(currentFile)).parent_path().lexically_normal();
    const fs::path rel = path.lexically_relative(docFolder);
    if (rel.empty() || *rel.begin() == "..") note(u"Read from outside the document's folder: " + sheet.path);
  }
  sheet.text = DecodeSheetBytes(bytes);
  std::string folder = path.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  sheet.base = rtl::FromUtf8(folder);
  sheet.read = true;
  return sheet;
}

}  // namespace html
