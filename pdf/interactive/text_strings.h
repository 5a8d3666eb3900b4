#pragma once
// Text of string objects as the annotation and field views read and write
// it: texts are UTF-16, string objects hold bytes.
#include <string>

#include "pdf/core/objects.h"

namespace pdf::interactive {

// A hex string decoded ("FEFF" digits as UTF-16BE, other digits as bytes of
// the system code page); a literal string's bytes in the system code page.
std::u16string AnnotText(const TgtPDString& S);
// As AnnotText, except that a literal string starting with the bytes FE FF
// is UTF-16BE.
std::u16string FieldText(const TgtPDString& S);
// FieldText of a string, the text of a name; empty for anything else.
std::u16string FieldText(const TgtPDBaseObject* O);
// The bytes of a literal string holding Text: the system code page when it
// holds every character, else FE FF and UTF-16BE.
std::string LiteralBytes(const std::u16string& Text);
// A new literal string of LiteralBytes(Text).
TgtPDObjectPtr NewLiteral(const std::u16string& Text);
// A new hex string "FEFF" and the UTF-16BE code units.
TgtPDObjectPtr NewHexText(const std::u16string& Text);
// An existing string takes Text: a hex one as "FEFF" and UTF-16BE (it
// stays hex), a literal one as LiteralBytes.
void SetStringText(TgtPDString& S, const std::u16string& Text);
// A name's text as 8-bit and back.
std::u16string NameText(const TgtPDName& N);
std::string NameBytes(const std::u16string& Text);

}  // namespace pdf::interactive
