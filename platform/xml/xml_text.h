#pragma once
// XML text written by hand (packets edited as text, generated files): the
// one escaper of character data and attribute values, and the check of a
// name before it is written.
#include <string>
#include <string_view>

namespace xml {

// "&", "<", ">" and the apostrophe as character references ("&#38;",
// "&#60;", "&#62;", "&#39;"), everything else unchanged: safe between tags
// and inside attribute values quoted with apostrophes (the double quote is
// left as it is).
std::u16string EscapeText(std::u16string_view text);

// A name without a colon (NCName): a letter, "_" or another name-start
// character of XML 1.0, then name characters (also digits, ".", "-", the
// middle dot and combining marks). Empty is no name.
bool IsNCName(std::u16string_view name);

}  // namespace xml
