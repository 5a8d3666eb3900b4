#pragma once
// XML text written by hand (packets edited as text, generated files): the
// one escaper of character data and attribute values, and the check of a
// name before it is written.
#include <string>
#include <string_view>

namespace xml {

// "&", "<", ">" and the apostrophe as character references ("&#38;",
// "&#60;", "&#62;", "&#39;"), and so are tab, line feed and carriage return
// ("&#9;", "&#10;", "&#13;"), which a reader would otherwise normalise; the
// characters XmlChars drops are dropped; everything else unchanged: safe
// between tags and inside attribute values quoted with apostrophes (the
// double quote is left as it is).
std::u16string EscapeText(std::u16string_view text);

// The text without the characters XML 1.0 cannot hold: the C0 controls but
// tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF.
// A packet holding any of them is not well-formed, and no escape can carry
// them.
std::u16string XmlChars(std::u16string_view text);

// A name without a colon (NCName): a letter, "_" or another name-start
// character of XML 1.0, then name characters (also digits, ".", "-", the
// middle dot and combining marks). Empty is no name.
bool IsNCName(std::u16string_view name);

}  // namespace xml
