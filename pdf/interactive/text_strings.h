#pragma once
// Text of string objects as the annotation and field views read and write
// it: texts are UTF-16, string objects hold the bytes of PDF text strings
// (PDFDocEncoding, or FE FF and UTF-16BE; gtMethods::TextStringBytes).
#include <string>

#include "pdf/core/objects.h"

namespace pdf::interactive {

// The text of a string: its bytes (a hex string's digits decoded) read as a
// text string.
std::u16string AnnotText(const TgtPDString& S);
std::u16string FieldText(const TgtPDString& S);
// FieldText of a string, the text of a name; empty for anything else.
std::u16string FieldText(const TgtPDBaseObject* O);
// The bytes of a text string holding Text.
std::string LiteralBytes(const std::u16string& Text);
// A new literal string of LiteralBytes(Text).
TgtPDObjectPtr NewLiteral(const std::u16string& Text);
// A new hex string of the digits of LiteralBytes(Text).
TgtPDObjectPtr NewHexText(const std::u16string& Text);
// An existing string takes Text's bytes: a hex one stays hex.
void SetStringText(TgtPDString& S, const std::u16string& Text);
// A name's text as 8-bit and back.
std::u16string NameText(const TgtPDName& N);
std::string NameBytes(const std::u16string& Text);

}  // namespace pdf::interactive
