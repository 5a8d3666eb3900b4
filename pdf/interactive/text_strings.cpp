#include "pdf/interactive/text_strings.h"

#include "pdf/core/gt_methods.h"
#include "platform/rtl/codepage.h"

namespace pdf::interactive {

namespace {

bool StartsWithBOM(const std::string& s) {
  return s.size() >= 2 && static_cast<uint8_t>(s[0]) == 0xFE && static_cast<uint8_t>(s[1]) == 0xFF;
}

}  // namespace

std::u16string AnnotText(const TgtPDString& S) {
  if (S.IsHexString()) return gtMethods::HexToWideString(S.GetString());
  return rtl::AnsiToWide(S.GetString());
}

std::u16string FieldText(const TgtPDString& S) {
  if (S.IsHexString()) return gtMethods::HexToWideString(S.GetString());
  if (StartsWithBOM(S.GetString())) return gtMethods::UTF16BEToWideStr(S.GetString());
  return rtl::AnsiToWide(S.GetString());
}

std::u16string FieldText(const TgtPDBaseObject* O) {
  if (!O) return {};
  if (O->IsString()) return FieldText(*static_cast<const TgtPDString*>(O));
  if (O->IsName()) return NameText(*static_cast<const TgtPDName*>(O));
  return {};
}

std::string LiteralBytes(const std::u16string& Text) {
  bool lossy = false;
  std::string bytes = rtl::WideToAnsi(Text, &lossy);
  if (!lossy) return bytes;
  std::string out = "\xFE\xFF";
  for (char16_t c : Text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

TgtPDObjectPtr NewLiteral(const std::u16string& Text) {
  return std::make_unique<TgtPDString>(LiteralBytes(Text), false);
}

TgtPDObjectPtr NewHexText(const std::u16string& Text) {
  return std::make_unique<TgtPDString>(gtMethods::TextToUTF16BEHex(Text), true);
}

void SetStringText(TgtPDString& S, const std::u16string& Text) {
  S.SetString(S.IsHexString() ? gtMethods::TextToUTF16BEHex(Text) : LiteralBytes(Text));
  S.SetIsChanged(true);
}

std::u16string NameText(const TgtPDName& N) { return rtl::AnsiToWide(N.GetValue()); }

std::string NameBytes(const std::u16string& Text) { return rtl::WideToAnsi(Text); }

}  // namespace pdf::interactive
