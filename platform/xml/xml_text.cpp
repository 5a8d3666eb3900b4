#include "platform/xml/xml_text.h"

namespace xml {

namespace {

// XML 1.0 (fifth edition) NameStartChar without ":", over UTF-16 code
// units: a surrogate pair stands for a character of #x10000-#xEFFFF.
bool IsNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameChar(char16_t c) {
  return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string XmlChars(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHigh(c)) {
      if (i + 1 < text.size() && IsLow(text[i + 1])) {
        out += c;
        out += text[++i];
      }
      continue;
    }
    if (IsLow(c) || c == 0xFFFE || c == 0xFFFF) continue;
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
    out += c;
  }
  return out;
}

std::u16string EscapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : XmlChars(text)) {
    switch (c) {
      case u'&':
        out += u"&#38;";
        break;
      case u'<':
        out += u"&#60;";
        break;
      case u'>':
        out += u"&#62;";
        break;
      case u'\'':
        out += u"&#39;";
        break;
      case u'\t':
        out += u"&#9;";
        break;
      case u'\n':
        out += u"&#10;";
        break;
      case u'\r':
        out += u"&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsNCName(std::u16string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (IsHigh(c)) {
      // #x10000-#xEFFFF: high surrogates D800-DB7F with any low one.
      if (c > 0xDB7F || i + 1 >= name.size() || !IsLow(name[i + 1])) return false;
      ++i;
      continue;
    }
    if (IsLow(c)) return false;
    if (!(i == 0 ? IsNameStart(c) : IsNameChar(c))) return false;
  }
  return true;
}

}  // namespace xml
