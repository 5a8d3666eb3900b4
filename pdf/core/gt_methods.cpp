#include "pdf/core/gt_methods.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/crypto/store.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/unicode.h"

namespace pdf::gtMethods {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexDigit(char c) { return HexValue(c) >= 0; }

// Two characters as one byte; a pair that is not hex gives 0.
uint8_t PairByte(char high, char low) {
  const int h = HexValue(high), l = HexValue(low);
  return h < 0 || l < 0 ? 0 : static_cast<uint8_t>(h * 16 + l);
}

bool HasUnicodePrefix(std::string_view hex) {
  if (hex.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(hex[i])) != "FEFF"[i]) return false;
  return true;
}

bool IsEmptyToken(std::string_view s) { return s.empty() || s == "()" || s == "<>"; }

// Pairs of hex digits with other characters skipped; an unpaired digit at the
// end is dropped.
template <class Out>
void ScanHexPairs(std::string_view hex, Out&& append) {
  size_t i = 0;
  while (i + 1 < hex.size()) {
    size_t a = i;
    while (a < hex.size() && !IsHexDigit(hex[a])) ++a;
    size_t b = a + 1;
    while (b < hex.size() && !IsHexDigit(hex[b])) ++b;
    if (b >= hex.size()) break;
    append(PairByte(hex[a], hex[b]));
    i = b + 1;
  }
}

// Without the prefix: a leading "0" for an odd count, then pair by pair.
std::string PlainPairs(std::string_view hex) {
  std::string padded;
  if (hex.size() % 2) {
    padded = "0";
    padded += hex;
    hex = padded;
  }
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(PairByte(hex[i], hex[i + 1]));
  return out;
}

template <class S, class V>
S ReplaceAllOf(V text, V pattern, V replacement) {
  if (pattern.empty()) return S(text);
  S out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(pattern); at != V::npos; at = text.find(pattern, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + pattern.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string TwoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

bool IsLineBlank(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }
bool IsLineEnd(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 13; }

}  // namespace

// ---- numbers ---------------------------------------------------------------

namespace {

// The text of a number below a million whose sixth decimal does not lie near
// a tie, from the value scaled to an integer of millionths (the scaling errs
// far less than the margin kept from the tie); false for every other number,
// which takes the exact decimal expansion. Saving a file writes many numbers,
// and the expansion costs a long double conversion each.
bool ShortPDFNumber(double Value, std::string& Out) {
  const double a = std::fabs(Value);
  if (!(a < 1e6)) return false;
  const double scaled = a * 1e6;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (fraction > 0.49 && fraction < 0.51) return false;
  int64_t n = static_cast<int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (n == 0) {
    Out = "0";
    return true;
  }
  // Filled from the right: the decimals without trailing zeros, then the
  // whole part, then the sign.
  char text[24];
  char* end = text + sizeof text;
  char* at = end;
  int64_t decimals = n % 1000000;
  n /= 1000000;
  if (decimals) {
    int places = 6;
    while (decimals % 10 == 0) decimals /= 10, --places;
    for (; places > 0; --places, decimals /= 10) *--at = static_cast<char>('0' + decimals % 10);
    *--at = '.';
  }
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  if (Value < 0) *--at = '-';
  Out.assign(at, static_cast<size_t>(end - at));
  return true;
}

}  // namespace

std::string FloatToPDFStr(double Value) {
  if (std::string text; ShortPDFNumber(Value, text)) return text;
  if (std::isnan(Value) || std::isinf(Value) || std::fabs(Value) >= 1e18) return rtl::FloatToTextDotA(Value);
  const rtl::FloatDecimal d = rtl::FloatToDecimal(Value, 18, 6);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent), '0');
    out += d.digits;
  } else if (d.exponent >= n) {
    out += d.digits;
    out.append(static_cast<size_t>(d.exponent - n), '0');
  } else {
    out.append(d.digits, 0, static_cast<size_t>(d.exponent));
    out += '.';
    out.append(d.digits, static_cast<size_t>(d.exponent));
  }
  return out;
}

std::string FloatToStrFixed4(long double Value) { return rtl::FloatToTextFDotA(Value, rtl::ffFixed, 18, 4); }

std::string FloatToStrFPDF(rtl::FloatFormat Format, int Precision, int Digits, long double Value) {
  return rtl::FloatToTextFDotA(Value, Format, Precision, Digits);
}

long double PDFStrToFloat(std::string_view Text) {
  std::string_view t = Text;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  // [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa
  // digit: from_chars alone would also take "inf" and "nan".
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t mantissa = i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  bool ok = digits > 0;
  if (ok && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    ok = expDigits > 0;
  }
  long double value = 0;
  if (ok && i == t.size()) {
    std::string body(t.substr(mantissa));
    if (body.size() > 1 && body[0] == '+') body.erase(0, 1);
    auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    ok = res.ec == std::errc() && res.ptr == body.data() + body.size();
    if (ok && t[0] == '-') value = -value;
  } else {
    ok = false;
  }
  if (!ok) throw rtl::ConvertError(u"'" + rtl::AnsiToWide(Text) + u"' is not a valid floating point value");
  return value;
}

std::string HexToColorComponent(std::string_view HexText) {
  const int32_t byte = StrToIntSafe("$" + std::string(HexText));
  return rtl::FloatToTextFDotA(byte / 255.0, rtl::ffFixed, 18, 4);
}

std::string RGBToPDFColorStr(uint8_t R, uint8_t G, uint8_t B) {
  return HexToColorComponent(rtl::IntToHexA(R, 8)) + " " + HexToColorComponent(rtl::IntToHexA(G, 8)) + " " +
         HexToColorComponent(rtl::IntToHexA(B, 8));
}

std::string IntToStrSafe(int64_t Value) { return rtl::IntToStrA(Value); }

int32_t StrToIntSafe(std::string_view Text) {
  int32_t value = 0;
  return rtl::TryValToInt(Text, value) ? value : 0;
}

int32_t NormalizeAngle(int32_t Angle) {
  const int32_t r = Angle % 360;
  return r < 0 ? r + 360 : r;
}

// ---- text strings as people read them ---------------------------------------

namespace {

// PDFDocEncoding where it differs from Latin-1: the accents at 0x18-0x1F
// and the punctuation, ligatures and letters at 0x80-0xA0. 0x9F has no
// character.
constexpr char16_t kDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kDocHigh[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                   0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                   0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                   0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};

// The PDFDocEncoding byte of a character, or -1 when it has none. The
// control characters below 0x18 keep their values, as readers take them;
// DEL, the C1 controls, the soft hyphen and U+00A0 (whose byte is the euro
// sign's) have no byte.
int DocByte(char16_t c) {
  if (c < 0x18 || (c >= 0x20 && c < 0x7F)) return c;
  if (c >= 0xA1 && c <= 0xFF) return c == 0xAD ? -1 : c;
  for (int i = 0; i < 8; ++i)
    if (kDocLow[i] == c) return 0x18 + i;
  for (int i = 0; i < 33; ++i)
    if (kDocHigh[i] == c && c != 0xFFFD) return 0x80 + i;
  return -1;
}

}  // namespace

std::string TextStringBytes(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char16_t c : Text) {
    const int b = DocByte(c);
    if (b < 0) {
      out = "\xFE\xFF";
      out.reserve(2 + Text.size() * 2);
      for (char16_t u : Text) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
      }
      return out;
    }
    out += static_cast<char>(b);
  }
  return out;
}

std::u16string TextStringText(std::string_view Bytes) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(Bytes[i]); };
  std::u16string out;
  if (Bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    out.reserve(Bytes.size() / 2);
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) out += static_cast<char16_t>(at(i) << 8 | at(i + 1));
    return out;
  }
  if (Bytes.starts_with("\xEF\xBB\xBF")) return rtl::FromUtf8(Bytes.substr(3));
  out.reserve(Bytes.size());
  for (unsigned char c : Bytes) {
    if (c >= 0x18 && c <= 0x1F) out += kDocLow[c - 0x18];
    else if (c >= 0x80 && c <= 0xA0) out += kDocHigh[c - 0x80];
    else out += static_cast<char16_t>(c);
  }
  return out;
}

std::string HexDigitsToBytes(std::string_view Hex) {
  std::string out;
  out.reserve(Hex.size() / 2 + 1);
  int high = -1;
  for (char c : Hex) {
    const int v = HexValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high << 4);
  return out;
}

// ---- text strings and hex --------------------------------------------------

std::string TextToUTF16BEHex(std::u16string_view Text) { return "FEFF" + rtl::CodeUnitsToHex(Text); }

std::string TextToHex(std::string_view Text) { return rtl::BytesToHex(Text); }

std::string BytesToHex(const uint8_t* Buffer, size_t Count) {
  return rtl::BytesToHex(std::string_view(reinterpret_cast<const char*>(Buffer), Count));
}

bool IsHexDigitText(std::string_view Text) { return std::all_of(Text.begin(), Text.end(), IsHexDigit); }

int HexPairToByte(std::string_view Text, uint8_t& Byte) {
  Byte = 0;
  if (Text.empty() || !IsHexDigitText(Text)) return -1;
  unsigned value = 0;
  for (char c : Text) value = (value << 4) | static_cast<unsigned>(HexValue(c));
  Byte = static_cast<uint8_t>(value);
  return 0;
}

std::string HexToText(std::string_view Hex) {
  if (HasUnicodePrefix(Hex)) return rtl::WideToAnsi(HexToWideText(Hex));
  return PlainPairs(Hex);
}

std::u16string HexToWideString(std::string_view Hex) {
  if (HasUnicodePrefix(Hex)) return HexToWideText(Hex);
  return rtl::AnsiToWide(PlainPairs(Hex));
}

std::string HexToAnsiText(std::string_view Hex) {
  if (HasUnicodePrefix(Hex)) return rtl::WideToAnsi(HexToWideText(Hex));
  std::string out;
  out.reserve(Hex.size() / 2);
  ScanHexPairs(Hex, [&](uint8_t b) { out += static_cast<char>(b); });
  return out;
}

std::vector<uint8_t> HexToBytes(std::string_view Hex) {
  std::vector<uint8_t> out;
  out.reserve(Hex.size() / 2);
  ScanHexPairs(Hex, [&](uint8_t b) { out.push_back(b); });
  return out;
}

std::u16string HexToWideText(std::string_view Hex) {
  if (!HasUnicodePrefix(Hex)) return rtl::AnsiToWide(HexToAnsiText(Hex));
  std::u16string out;
  out.reserve(Hex.size() / 4);
  size_t i = 4;
  while (i < Hex.size()) {
    if (Hex[i] == '.') {
      out += u'.';
      ++i;
      continue;
    }
    if (HasUnicodePrefix(Hex.substr(i))) i += 4;
    if (i + 4 > Hex.size()) break;
    out += static_cast<char16_t>(PairByte(Hex[i], Hex[i + 1]) << 8 | PairByte(Hex[i + 2], Hex[i + 3]));
    i += 4;
  }
  return out;
}

std::u16string UTF16BEToWideStr(std::string_view Bytes) {
  const std::string bytes = ReplaceAll(Bytes, "\xFE\xFF", "");
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
  if (i < bytes.size()) out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]));
  return out;
}

std::string UnescapePDFString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c != '\\' || i + 1 >= Text.size()) {
      out += c;
      continue;
    }
    const char e = Text[i + 1];
    switch (e) {
      case '(': case ')': case '\\': out += e; ++i; continue;
      case 'b': out += '\b'; ++i; continue;
      case 'f': out += '\f'; ++i; continue;
      case 'n': out += '\n'; ++i; continue;
      case 'r': out += '\r'; ++i; continue;
      case 't': out += '\t'; ++i; continue;
      default: break;
    }
    if (e >= '0' && e <= '7') {
      unsigned value = 0;
      size_t j = i + 1;
      for (int n = 0; n < 3 && j < Text.size() && Text[j] >= '0' && Text[j] <= '7'; ++n, ++j)
        value = value * 8 + static_cast<unsigned>(Text[j] - '0');
      out += static_cast<char>(value & 0xFF);
      i = j - 1;
      continue;
    }
    out += c;  // any other escape keeps its backslash
  }
  return out;
}

std::u16string DecodePDFTextString(std::string_view Token) {
  if (IsEmptyToken(Token)) return {};
  std::string s = UnescapePDFString(Token);
  std::string_view rest = s;
  if (!rest.empty() && (rest.front() == '(' || rest.front() == '<')) {
    rest.remove_prefix(1);
    if (!rest.empty()) rest.remove_suffix(1);
  }
  if (IsEmptyToken(rest)) return {};
  bool markSeen = false;
  if (rest.size() >= 2 && static_cast<uint8_t>(rest[0]) == 0xFE && static_cast<uint8_t>(rest[1]) == 0xFF) {
    rest.remove_prefix(2);
    markSeen = true;
    if (IsEmptyToken(rest)) return {};
  }
  if (HasUnicodePrefix(rest)) return HexToWideText(rest);
  if (markSeen || static_cast<uint8_t>(rest[0]) <= 32) {
    std::u16string out;
    out.reserve(rest.size() / 2);
    size_t i = 0;
    while (i < rest.size()) {
      if (rest[i] == '.') {
        ++i;
        continue;
      }
      if (i + 1 >= rest.size()) break;
      out += static_cast<char16_t>(static_cast<uint8_t>(rest[i]) << 8 | static_cast<uint8_t>(rest[i + 1]));
      i += 2;
    }
    return out;
  }
  return rtl::AnsiToWide(rest);
}

std::string ReplaceAll(std::string_view Text, std::string_view Pattern, std::string_view Replacement) {
  return ReplaceAllOf<std::string>(Text, Pattern, Replacement);
}

std::u16string ReplaceAll(std::u16string_view Text, std::u16string_view Pattern, std::u16string_view Replacement) {
  return ReplaceAllOf<std::u16string>(Text, Pattern, Replacement);
}

// ---- dates -----------------------------------------------------------------

void ParsePDFDate(std::string_view Text, TgtDateTimeRec& Date) {
  const size_t mark = Text.find("D:");
  if (mark == std::string_view::npos) return;
  const std::string s = std::string(Text.substr(0, mark)) + std::string(Text.substr(mark + 2));
  auto field = [&](size_t from, size_t count) {
    return static_cast<uint16_t>(StrToIntSafe(std::string_view(s).substr(from, count)));
  };
  auto pos = [&](char c) {
    const size_t at = s.find(c);
    return at == std::string::npos ? 0u : static_cast<unsigned>(at + 1);
  };
  if (s.size() >= 4) Date.Year = field(0, 4);
  if (s.size() >= 6) Date.Month = field(4, 2);
  if (Date.Month == 0 || Date.Month > 12) Date.Month = 1;
  if (s.size() >= 8) Date.Day = field(6, 2);
  if (Date.Day == 0 || Date.Day > 31) Date.Day = 1;
  if (s.size() >= 10) Date.Hour = field(8, 2);
  if (Date.Hour == 0) Date.Hour = 12;
  else if (Date.Hour > 23) Date.Hour = 0;
  const unsigned zone = pos('+') | pos('-') | pos('Z');
  if (s.size() >= 12 && zone != 11) Date.Minute = field(10, 2);
  if (Date.Minute > 59) Date.Minute = 0;
  if ((zone == 0 && s.size() == 14) || zone == 15) Date.Second = field(12, 2);
  if (Date.Second > 59) Date.Second = 0;
}

std::string FormatPDFDate(const TgtDateTimeRec& Date) {
  return "D:" + std::to_string(Date.Year) + TwoDigits(Date.Month) + TwoDigits(Date.Day) + TwoDigits(Date.Hour) +
         TwoDigits(Date.Minute) + TwoDigits(Date.Second);
}

std::string FormatPDFDate(double DateTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  rtl::DecodeDate(DateTime, year, month, day);
  rtl::DecodeTime(DateTime, hour, minute, second, msec);
  TgtDateTimeRec rec;
  rec.Year = static_cast<uint16_t>(year);
  rec.Month = static_cast<uint16_t>(month);
  rec.Day = static_cast<uint16_t>(day);
  rec.Hour = static_cast<uint16_t>(hour);
  rec.Minute = static_cast<uint16_t>(minute);
  rec.Second = static_cast<uint16_t>(second);
  return FormatPDFDate(rec);
}

// ---- streams and the rest --------------------------------------------------

int64_t FindWordInStream(rtl::Stream& Stream, std::string_view Word, int64_t Start) {
  Stream.SetPosition(Start);
  if (Word.empty()) {
    Stream.Seek(0, rtl::SeekOrigin::End);
    return 0;
  }
  // Search block by block; the tail kept between blocks holds a word cut in
  // two and the two bytes a hit may move back over.
  constexpr size_t kBlock = 1 << 16;
  const size_t keep = Word.size() + 1;
  std::string window;
  int64_t windowStart = 0;  // offset of window[0] from Start
  size_t searchFrom = 0;
  std::string block(kBlock, '\0');
  for (;;) {
    const int64_t got = Stream.Read(block.data(), static_cast<int64_t>(kBlock));
    if (got <= 0) break;
    window.append(block, 0, static_cast<size_t>(got));
    const size_t at = window.find(Word, searchFrom);
    if (at != std::string::npos) {
      size_t hit = at;
      if (Word[0] == 'e' && hit > 0 && window[hit - 1] == '\n') {
        --hit;
        if (hit > 0 && window[hit - 1] == '\r') --hit;
      }
      Stream.Seek(0, rtl::SeekOrigin::End);
      return windowStart + static_cast<int64_t>(hit) + 1;
    }
    if (window.size() > keep) {
      const size_t drop = window.size() - keep;
      window.erase(0, drop);
      windowStart += static_cast<int64_t>(drop);
    }
    searchFrom = window.size() >= Word.size() ? window.size() - Word.size() + 1 : 0;
  }
  return 0;
}

std::string ReadLineValue(std::string_view Text, int Start) {
  size_t i = Start < 1 ? 0 : static_cast<size_t>(Start - 1);
  while (i < Text.size() && IsLineBlank(static_cast<unsigned char>(Text[i]))) ++i;
  const size_t from = i;
  while (i < Text.size() && !IsLineEnd(static_cast<unsigned char>(Text[i]))) ++i;
  return std::string(Text.substr(std::min(from, Text.size()), i - std::min(from, Text.size())));
}

int64_t FindTagEnd(rtl::MemoryStream& Stream) {
  const size_t at = Stream.Bytes().find('>');
  return at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
}

bool IsPDFWhiteSpace(int Value) {
  return Value == 0 || Value == 9 || Value == 10 || Value == 12 || Value == 13 || Value == 32;
}

uint32_t HashStream(rtl::Stream& Stream, uint32_t Seed) {
  constexpr uint32_t m = 0x5BD1E995;
  const int64_t saved = Stream.Position();
  Stream.SetPosition(0);
  const std::string data = Stream.ReadAll();
  Stream.SetPosition(saved);
  uint32_t h = Seed ^ static_cast<uint32_t>(data.size());
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t n = data.size();
  for (; n >= 4; n -= 4, p += 4) {
    uint32_t k = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h = (h * m) ^ k;
  }
  if (n == 3) h ^= static_cast<uint32_t>(p[2]) << 16;
  if (n >= 2) h ^= static_cast<uint32_t>(p[1]) << 8;
  if (n >= 1) {
    h ^= p[0];
    h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

const crypto::Certificate* FindCertificateInStore(const crypto::Store& Store, std::u16string_view CertName) {
  if (CertName.empty() || CertName.back() != u']') return nullptr;
  const size_t open = CertName.rfind(u'[');
  if (open == std::u16string_view::npos) return nullptr;
  // The one character before "[" is the separating blank.
  const std::u16string_view subject = CertName.substr(0, open == 0 ? 0 : open - 1);
  const std::u16string_view digits = CertName.substr(open + 1, CertName.size() - open - 2);
  std::string serial;
  for (size_t i = 0; i < digits.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < std::min(i + 2, digits.size()); ++j) {
      const char16_t c = digits[j];
      const int v = c < 128 ? HexValue(static_cast<char>(c)) : -1;
      if (v < 0) return nullptr;
      value = value * 16 + v;
    }
    serial += static_cast<char>(value);
  }
  const crypto::Certificate* found = nullptr;
  while ((found = Store.FindBySubject(subject, found)) != nullptr) {
    if (found->SerialBytes() == serial) return found;
  }
  return nullptr;
}

}  // namespace pdf::gtMethods
