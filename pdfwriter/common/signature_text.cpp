#include "pdfwriter/common/signature_text.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace pdfwriter {

namespace {

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// False for 0 and for values the calendar cannot decode.
bool SigningParts(rtl::TDateTime value, rtl::TDateTime now, DateParts& parts) {
  if (value == 0) return false;
  int msec = 0;
  try {
    rtl::DecodeDate(value, parts.year, parts.month, parts.day);
    rtl::DecodeTime(value, parts.hour, parts.minute, parts.second, msec);
    if (parts.hour == 0) rtl::DecodeTime(now, parts.hour, parts.minute, parts.second, msec);
  } catch (const rtl::Exception&) {
    return false;
  }
  return true;
}

}  // namespace

std::u16string FormatAppearanceDate(int year, int month, int day, int hour, int minute, int second) {
  std::string text = "D:" + std::to_string(year) + "/" + TwoDigits(month) + "/" + TwoDigits(day);
  if (hour != 0) text += " T:" + TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
  return Widen(text);
}

std::u16string AppearanceDateText(rtl::TDateTime value, rtl::TDateTime now) {
  DateParts p;
  if (!SigningParts(value, now, p)) return {};
  return FormatAppearanceDate(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

std::u16string SigningDateText(rtl::TDateTime value, rtl::TDateTime now) {
  DateParts p;
  if (!SigningParts(value, now, p)) return {};
  // Four year digits: a PDF date has no other form.
  std::string year = std::to_string(p.year);
  year.insert(0, 4 - std::min<size_t>(4, year.size()), '0');
  return Widen("D:" + year + TwoDigits(p.month) + TwoDigits(p.day) + TwoDigits(p.hour) + TwoDigits(p.minute) +
               TwoDigits(p.second));
}

std::vector<std::u16string> SignatureLineWords(const std::u16string& line, bool quotedWords) {
  auto separates = [&](char16_t c) { return c == u' ' || c == u',' || (quotedWords && c < u' '); };
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (separates(line[i])) {
      ++i;
      continue;
    }
    std::u16string word;
    if (quotedWords && line[i] == u'"') {
      // Up to the closing quote; a doubled quote inside stands for one.
      for (++i; i < line.size(); ++i) {
        if (line[i] != u'"') {
          word += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == u'"') {
          word += line[++i];
        } else {
          ++i;
          break;
        }
      }
    } else {
      while (i < line.size() && !separates(line[i])) word += line[i++];
    }
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

bool WrapSignatureLines(std::vector<std::u16string> lines, const std::function<long(const std::u16string&)>& widthOf,
                        std::vector<std::u16string>& result, long width, SignatureWrapRules rules) {
  bool unbroken = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (widthOf(lines[i]) <= width) {
      result.push_back(lines[i]);
      continue;
    }
    const std::vector<std::u16string> words = SignatureLineWords(lines[i], rules.quotedWords);
    if (words.empty()) {
      result.push_back(lines[i]);
      continue;
    }
    unbroken = false;
    std::u16string line = words[0] + u" ";
    size_t next = 1;
    while (next < words.size() && widthOf(line + words[next]) < width) line += words[next++] + u" ";
    result.push_back(std::move(line));
    std::u16string rest;
    for (size_t k = next; k < words.size(); ++k) {
      if (!rules.blankAfterCarriedWords && k > next) rest += u" ";
      rest += words[k];
      if (rules.blankAfterCarriedWords) rest += u" ";
    }
    if (!rest.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
  }
  return unbroken;
}

}  // namespace pdfwriter
