#include "richtext/import/raw_unicode.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/symbol_maps.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "richtext/model/engine_error.h"

namespace richtext {
namespace {

void CheckEven(std::string_view raw) {
  if (raw.size() % 2 != 0) throw EDuvoZareError("Can't perform Unicode operation");
}

void AppendUnit(std::string& raw, char16_t c) {
  raw.push_back(static_cast<char>(c & 0xFF));
  raw.push_back(static_cast<char>(c >> 8));
}

char16_t UnitAt(std::string_view raw, size_t i) {
  return static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                               static_cast<unsigned char>(raw[2 * i + 1]) << 8);
}

std::u16string ToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  try {
    return rtl::MultiByteToWide(codePage, bytes);
  } catch (const rtl::ConvertError&) {
  }
  if (codePage != rtl::CP_ACP) {
    try {
      return rtl::MultiByteToWide(rtl::CP_ACP, bytes);
    } catch (const rtl::ConvertError&) {
    }
  }
  return std::u16string(bytes.size(), u'?');
}

std::string FromWide(unsigned codePage, std::u16string_view text) {
  if (text.empty()) return {};
  try {
    return rtl::WideToMultiByte(codePage, text);
  } catch (const rtl::ConvertError&) {
  }
  if (codePage != rtl::CP_ACP) {
    try {
      return rtl::WideToMultiByte(rtl::CP_ACP, text);
    } catch (const rtl::ConvertError&) {
    }
  }
  return std::string(text.size(), '?');
}

size_t CharSize(uint32_t options) { return options & kItemOptionUnicode ? 2 : 1; }

}  // namespace

unsigned CharsetToCodePage(unsigned charset) { return rtl::CharsetToCodePage(charset); }

unsigned CharsetToLanguageId(unsigned charset) {
  switch (charset) {
    case 0: case 1: case 178: case 186: case 238: return 0;
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    default: return 1024;
  }
}

unsigned LanguageIdToLocale(unsigned primaryLanguage) { return (primaryLanguage & 0x3FF) | (1u << 10); }

unsigned GetKeyboardCodePage() { return rtl::Acp(); }

std::string AnsiToRawUnicode(unsigned codePage, std::string_view bytes) {
  return StringToRawUnicode(ToWide(codePage, bytes));
}

std::string RawUnicodeToAnsi(unsigned codePage, std::string_view raw) {
  return FromWide(codePage, RawUnicodeToString(raw));
}

std::string AnsiToUTF8(unsigned codePage, std::string_view bytes) { return rtl::ToUtf8(ToWide(codePage, bytes)); }

std::u16string RawUnicodeToString(std::string_view raw) {
  CheckEven(raw);
  std::u16string text(raw.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = UnitAt(raw, i);
  return text;
}

std::string StringToRawUnicode(std::u16string_view text) {
  std::string raw;
  raw.reserve(text.size() * 2);
  for (char16_t c : text) AppendUnit(raw, c);
  return raw;
}

std::u16string RawItemTextToString(std::string_view raw, bool unicode, unsigned codePage) {
  return unicode ? RawUnicodeToString(raw) : ToWide(codePage, raw);
}

std::string StringToRawItemText(std::u16string_view text, bool unicode, unsigned codePage) {
  return unicode ? StringToRawUnicode(text) : FromWide(codePage, text);
}

std::string SymbolBytesToRawUnicode(std::string_view bytes) {
  std::string raw;
  raw.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUnit(raw, static_cast<char16_t>(0xF000 + static_cast<unsigned char>(b)));
  return raw;
}

std::string SymbolFontToRawUnicode(std::string_view bytes) {
  std::string raw;
  for (char b : bytes) {
    auto byte = static_cast<unsigned char>(b);
    if (byte < 0x20 || byte == 0xFF) continue;
    if (char16_t c = gdi::SymbolFontByteToUnicode(byte)) AppendUnit(raw, c);
  }
  return raw;
}

std::string WingdingsFontToRawUnicode(std::string_view bytes) {
  std::string raw;
  raw.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUnit(raw, gdi::WingdingsFontByteToUnicode(static_cast<unsigned char>(b)));
  return raw;
}

std::string RawUnicodeToSymbolBytes(std::string_view raw) {
  std::u16string text = RawUnicodeToString(raw);
  std::string bytes;
  for (char16_t c : text) {
    if (c >= 0xF000 && c <= 0xF0FF) bytes.push_back(static_cast<char>(c & 0xFF));
    else if (c < 0xF000) bytes += FromWide(rtl::CP_ACP, std::u16string_view(&c, 1));
  }
  return bytes;
}

std::string NormalizeSymbolFontText(std::string_view raw) {
  return SymbolFontToRawUnicode(RawUnicodeToSymbolBytes(raw));
}

std::string NormalizeWingdingsFontText(std::string_view raw) {
  return WingdingsFontToRawUnicode(RawUnicodeToSymbolBytes(raw));
}

void SkipByteOrderMark(char16_t*& text, size_t& count) {
  if (count == 0 || !text) return;
  if (text[0] == 0xFEFF) {
    ++text;
    --count;
  } else if (text[0] == 0xFFFE) {
    ++text;
    --count;
    for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(text[i] << 8 | text[i] >> 8);
  }
}

TRVUnicodeTestResult TestStreamUnicode(rtl::Stream& stream) {
  try {
    int64_t start = stream.Position();
    int64_t size = stream.Size() - start;
    if (size <= 0) return rvutEmpty;
    if (size % 2 != 0) return rvutOddSize;
    unsigned char head[2];
    stream.ReadBuffer(head, 2);
    TRVUnicodeTestResult result;
    if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)) {
      result = rvutUnicode;
    } else {
      char probe[500];
      int64_t n = stream.Read(probe, std::min<int64_t>(sizeof probe, size - 2));
      result = std::memchr(probe, 0, static_cast<size_t>(std::max<int64_t>(n, 0))) ? rvutUnicode : rvutNotUnicode;
    }
    stream.SetPosition(start);
    return result;
  } catch (...) {
    return rvutError;
  }
}

TRVUnicodeTestResult TestFileUnicode(const std::string& utf8FileName) {
  try {
    rtl::FileStream file(utf8FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    return TestStreamUnicode(file);
  } catch (...) {
    return rvutError;
  }
}

TRVUnicodeTestResult TestRawTextUnicode(std::string_view raw) {
  if (raw.size() % 2 != 0) return rvutOddSize;
  rtl::MemoryStream s(std::string(raw.substr(0, 500)));
  return TestStreamUnicode(s);
}

bool HasUTF8ByteOrderMark(rtl::Stream& stream) {
  try {
    if (stream.Size() <= 2) return false;
    int64_t start = stream.Position();
    stream.SetPosition(0);
    unsigned char head[3];
    stream.ReadBuffer(head, 3);
    stream.SetPosition(start);
    return head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  } catch (...) {
    return false;
  }
}

bool HasUTF8ByteOrderMark(const std::string& utf8FileName) {
  try {
    rtl::FileStream file(utf8FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    return HasUTF8ByteOrderMark(file);
  } catch (...) {
    return false;
  }
}

const char16_t* FindWideChar(const char16_t* text, char16_t c, size_t count) {
  if (!text) return nullptr;
  for (size_t i = 0; i < count; ++i)
    if (text[i] == c) return text + i;
  return nullptr;
}

const char16_t* FindWideSubstring(const char16_t* text, const char16_t* pattern, size_t textLength,
                                  size_t patternLength) {
  if (!text || !pattern || patternLength == 0 || patternLength > textLength) return nullptr;
  const char16_t* end = text + textLength;
  const char16_t* hit = std::search(text, end, pattern, pattern + patternLength);
  return hit == end ? nullptr : hit;
}

size_t RawTextLength(std::string_view raw, uint32_t options) { return raw.size() / CharSize(options); }

// The byte offset of a 1-based character position, or npos past the text.
static size_t ByteOffset(std::string_view raw, size_t position, size_t k) {
  size_t index = position == 0 ? 0 : position - 1;
  return index >= raw.size() / k ? std::string_view::npos : index * k;
}

std::string CopyRawText(std::string_view raw, size_t position, size_t count, uint32_t options) {
  size_t k = CharSize(options);
  size_t from = ByteOffset(raw, position, k);
  if (from == std::string_view::npos) return {};
  return std::string(raw.substr(from, std::min(count, raw.size() / k) * k));
}

void DeleteRawText(std::string& raw, size_t position, size_t count, uint32_t options) {
  size_t k = CharSize(options);
  size_t from = position == 0 ? std::string_view::npos : ByteOffset(raw, position, k);
  if (from != std::string_view::npos) raw.erase(from, std::min(count, raw.size() / k) * k);
}

void InsertRawText(std::string& raw, std::string_view inserted, size_t position, uint32_t options) {
  size_t k = CharSize(options);
  size_t from = ByteOffset(raw, position, k);
  raw.insert(from == std::string_view::npos ? raw.size() : from, inserted);
}

bool IsRawCharSpace(std::string_view raw, size_t position, uint32_t options) {
  if (position == 0) return false;
  if (options & kItemOptionUnicode) {
    size_t i = position - 1;
    return i < raw.size() / 2 && UnitAt(raw, i) == u' ';
  }
  return position <= raw.size() && raw[position - 1] == ' ';
}

}  // namespace richtext
