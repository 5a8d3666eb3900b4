#pragma once
// The texts of a visible signature and of its dictionary: the dates, and
// the appearance's lines broken to the width of the field. Both writers
// use them; measuring text is the caller's.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"

namespace pdfwriter {

// "D:2021/10/27 T:14:30:05"; without " T:..." when the hour is 0.
std::u16string FormatAppearanceDate(int year, int month, int day, int hour, int minute, int second);
// The appearance's date of a signing time: a time at midnight (a date
// given without a time) shows the time of `now` instead. "" for 0 or a
// value outside the calendar.
std::u16string AppearanceDateText(rtl::TDateTime value, rtl::TDateTime now);
// "D:20211027143005", with the same midnight rule; "" for 0 or a value
// outside the calendar.
std::u16string SigningDateText(rtl::TDateTime value, rtl::TDateTime now);

// How lines are broken into words.
struct SignatureWrapRules {
  // Double quotes group words, blanks included; the quotes are dropped.
  bool quotedWords = false;
  // The words carried to the next line keep a blank after each.
  bool blankAfterCarriedWords = false;
};
// Words of a line, split at blanks and commas, which are dropped.
std::vector<std::u16string> SignatureLineWords(const std::u16string& line, bool quotedWords);
// Appends the lines to result, each broken to `width` as widthOf measures:
// a line wider than that keeps its first word and every further word while
// the line stays narrower, and the rest becomes the next line, broken in
// turn. A single word wider than the width stays whole. True when no line
// was broken.
bool WrapSignatureLines(std::vector<std::u16string> lines, const std::function<long(const std::u16string&)>& widthOf,
                        std::vector<std::u16string>& result, long width, SignatureWrapRules rules = {});

}  // namespace pdfwriter
