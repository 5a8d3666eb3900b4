#include "docs/framework/utils.h"

#include <algorithm>

#include "docs/framework/errors.h"
#include "platform/gdi/screen.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/page_range.h"
#include "platform/rtl/codepage.h"

namespace framework {

namespace {

// Sizes per inch; 0 for a code outside the enumeration.
long double UnitsPerInch(TgtMeasurementUnit unit) {
  switch (unit) {
    case muPixels: return 96;
    case muPoints: return 72;
    case muInches: return 1;
    case muMM: return 25.4L;
    case muTwips: return 1440;
    case muEMU: return 914400;
  }
  return 0;
}

const char16_t* const kUnits[] = {u"",        u"one",     u"two",       u"three",    u"four",
                                  u"five",    u"six",     u"seven",     u"eight",    u"nine",
                                  u"ten",     u"eleven",  u"twelve",    u"thirteen", u"fourteen",
                                  u"fifteen", u"sixteen", u"seventeen", u"eighteen", u"nineteen"};
const char16_t* const kTens[] = {u"",      u"ten",   u"twenty",  u"thirty", u"forty",
                                 u"fifty", u"sixty", u"seventy", u"eighty", u"ninety"};

// 0..99 in words; the tens and units joined by joiner ("-" or " ").
std::u16string TwoDigits(int64_t n, const char16_t* joiner) {
  if (n < 20) return kUnits[n];
  std::u16string words = kTens[n / 10];
  if (n % 10) words += joiner + std::u16string(kUnits[n % 10]);
  return words;
}

void Prepend(std::u16string& text, const std::u16string& words) {
  if (words.empty()) return;
  text = text.empty() ? words : words + u" " + text;
}

// Lower-case words of 0 < n.
std::u16string Words(int64_t n) {
  std::u16string text = TwoDigits(n % 100, u"-");
  if (const int64_t hundreds = n / 100 % 10) Prepend(text, std::u16string(kUnits[hundreds]) + u" hundred");
  if (const int64_t thousands = n / 1000 % 100) Prepend(text, TwoDigits(thousands, u" ") + u" thousand");
  if (const int64_t lakhs = n / 100000 % 100) Prepend(text, TwoDigits(lakhs, u" ") + u" lakh");
  if (const int64_t crores = n / 10000000) Prepend(text, Words(crores) + u" crore");
  return text;
}

bool StartsWithBom(std::u16string_view s) {
  return s.size() >= 4 && rtl::HexToInt(s.substr(0, 4)) == 0xFEFF && rtl::IsHexText(s.substr(0, 4));
}

std::u16string TwoDigitNumber(int value) {
  return value < 10 ? u"0" + rtl::IntToStr(value) : rtl::IntToStr(value);
}

}  // namespace

long double ConvertMeasurement(long double AValue, TgtMeasurementUnit AFromUnit, TgtMeasurementUnit AToUnit) {
  if (const long double from = UnitsPerInch(AFromUnit)) AValue /= from;
  if (const long double to = UnitsPerInch(AToUnit)) AValue *= to;
  return AValue;
}

double PointsToUnit(TgtMeasurementUnit AUnit, double AValue) {
  switch (AUnit) {
    case muPixels: return static_cast<double>(PointsToPixels(AValue));
    case muPoints: return AValue;
    case muInches: return AValue / 72;
    case muMM: return AValue / (72 / 25.4);
    case muTwips: return AValue / 0.05;
    case muEMU: return AValue * 12700;
  }
  return AValue;
}

long double PointsToPixels(long double AValue) { return gdi::PointsToPixels(static_cast<double>(AValue)); }

TgtRGBColor MakeRGB(uint8_t ARed, uint8_t AGreen, uint8_t ABlue) { return {ARed, AGreen, ABlue}; }
bool IsSameRGB(const TgtRGBColor& A, const TgtRGBColor& B) { return A == B; }

std::u16string GetAlphabeticNumber(int32_t AValue, bool AUpper) {
  if (AValue < 0) return {};
  const char16_t letter = static_cast<char16_t>((AUpper ? u'A' : u'a') + AValue % 26);
  return std::u16string(static_cast<size_t>(AValue / 26 + 1), letter);
}

std::u16string GetRomanNumber(int32_t AValue, bool AUpper) {
  if (AValue < 0) return {};
  if (AValue == 0) return u"N";
  static const struct {
    int32_t value;
    const char16_t* symbol;
  } kTable[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
                {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},   {1, u"I"}};
  std::u16string text;
  int32_t rest = AValue;
  for (const auto& entry : kTable) {
    while (rest >= entry.value) {
      text += entry.symbol;
      rest -= entry.value;
    }
  }
  return AUpper ? text : rtl::Lower(text);
}

std::u16string GetNumberInWords(int32_t AValue) {
  if (AValue == 0) return u"Zero";
  const int64_t magnitude = AValue < 0 ? -static_cast<int64_t>(AValue) : AValue;
  std::u16string text = Words(magnitude);
  if (AValue < 0) return u"Minus " + text;
  text[0] = rtl::UpperChar(text[0]);
  return text;
}

int32_t IndexOfChar(std::u16string_view S, char16_t C) {
  const size_t at = S.find(C);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at + 1);
}

int32_t IndexOfString(std::u16string_view S, std::u16string_view ASub) {
  const size_t at = S.find(ASub);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at + 1);
}

bool ContainsChar(std::u16string_view S, char16_t C) { return S.find(C) != std::u16string_view::npos; }

int32_t CountChar(std::u16string_view S, char16_t C) {
  return static_cast<int32_t>(std::count(S.begin(), S.end(), C));
}

std::u16string ReplaceFirst(std::u16string_view S, std::u16string_view AOld, std::u16string_view ANew) {
  const size_t at = S.find(AOld);
  if (at == std::u16string_view::npos) return {};
  std::u16string text(S);
  text.replace(at, AOld.size(), ANew);
  return text;
}

std::u16string ReplaceChar(std::u16string_view S, char16_t AOld, char16_t ANew) {
  std::u16string text(S);
  std::replace(text.begin(), text.end(), AOld, ANew);
  return text;
}

std::u16string CopyChars(std::u16string_view S, int32_t AStart, int32_t ACount) {
  const int64_t start = std::max<int64_t>(AStart, 1);
  if (ACount <= 0 || start > static_cast<int64_t>(S.size())) return {};
  return std::u16string(S.substr(static_cast<size_t>(start - 1), static_cast<size_t>(ACount)));
}

std::u16string LeftChars(std::u16string_view S, int32_t ACount) { return CopyChars(S, 1, ACount); }

std::u16string RightChars(std::u16string_view S, int32_t ACount) {
  if (ACount <= 0) return {};
  const size_t count = std::min(S.size(), static_cast<size_t>(ACount));
  return std::u16string(S.substr(S.size() - count));
}

std::vector<std::u16string> SplitString(std::u16string_view S, char16_t ADelimiter) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  while (start <= S.size()) {
    size_t end = S.find(ADelimiter, start);
    if (end == std::u16string_view::npos) end = S.size();
    if (end > start) pieces.emplace_back(S.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

int32_t StrToIntOrZero(std::u16string_view S) {
  int32_t value = 0;
  return rtl::TryValToInt(S, value) ? value : 0;
}

std::u16string IntToStrOrEmpty(int64_t N) { return rtl::IntToStr(N); }

std::u16string DateTimeToStampString(rtl::TDateTime ADateTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  rtl::DecodeDate(ADateTime, year, month, day);
  rtl::DecodeTime(ADateTime, hour, minute, second, msec);
  return rtl::IntToStr(year) + u"-" + TwoDigitNumber(month) + u"-" + TwoDigitNumber(day) + u"T" +
         TwoDigitNumber(hour) + u"-" + TwoDigitNumber(minute) + u"-" + TwoDigitNumber(second) + u"Z";
}

void NoOperation() {}

std::u16string HexToDecString(std::u16string_view S) {
  if (StartsWithBom(S)) return HexToUnicodeText(S);
  std::u16string digits = S.size() % 2 ? u"0" + std::u16string(S) : std::u16string(S);
  std::u16string text;
  for (size_t i = 0; i < digits.size(); i += 2)
    text += rtl::IntToStr(rtl::HexToInt(std::u16string_view(digits).substr(i, 2)));
  return text;
}

std::u16string HexToText(std::u16string_view S) {
  if (StartsWithBom(S)) return HexToUnicodeText(S);
  std::u16string text;
  size_t i = 0;
  for (;;) {
    while (i < S.size() && rtl::HexDigitValue(S[i]) < 0) ++i;
    if (S.size() - i < 2) break;
    const std::u16string_view pair = S.substr(i, 2);
    if (!rtl::IsHexText(pair)) break;
    text += static_cast<char16_t>(rtl::HexToInt(pair));
    i += 2;
  }
  return text;
}

std::u16string HexToUnicodeText(std::u16string_view S) {
  if (!StartsWithBom(S)) return HexToText(S);
  const std::u16string_view body = S.substr(4, 999);
  std::u16string text;
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] == u'.') {
      text += u'.';
      ++i;
      continue;
    }
    if (body.size() - i < 4) break;
    const std::u16string_view group = body.substr(i, 4);
    if (!rtl::IsHexText(group)) break;
    if (rtl::HexToInt(group) != 0xFEFF) text += static_cast<char16_t>(rtl::HexToInt(group));
    i += 4;
  }
  return text;
}

TgtPageRange ParsePageRange(std::u16string_view ARange, int32_t APageCount) {
  TgtPageRange pages;
  rtl::PageRangeFault fault;
  if (!rtl::WalkPageRange(ARange, APageCount, pages, fault)) throw ExInvalidPageError();
  return pages;
}

}  // namespace framework
