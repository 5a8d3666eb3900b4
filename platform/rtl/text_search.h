#pragma once
// Substring search and case-blind replacement on UTF-16 text, shared by the
// document engine and the PDF document components. Positions are 1-based.
#include <string>
#include <string_view>

namespace rtl {

// Position of the first occurrence of sub at or after start, 0 when there is
// none or sub is empty.
int PosFrom(std::u16string_view sub, std::u16string_view text, int start);
// Every occurrence of oldPattern replaced by newPattern, matched on the
// upper-cased text and pattern; occurrences do not overlap. An empty pattern
// changes nothing.
std::u16string ReplaceAllText(std::u16string_view text, std::u16string_view oldPattern,
                              std::u16string_view newPattern);
// The last count code units (all of them when the text is shorter).
std::u16string RightText(std::u16string_view text, int count);

}  // namespace rtl
