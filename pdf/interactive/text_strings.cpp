#include "pdf/interactive/text_strings.h"

#include "pdf/core/gt_methods.h"
#include "platform/rtl/codepage.h"

namespace pdf::interactive {

std::u16string AnnotText(const TgtPDString& S) { return S.Text(); }

std::u16string FieldText(const TgtPDString& S) { return S.Text(); }

std::u16string FieldText(const TgtPDBaseObject* O) {
  if (!O) return {};
  if (O->IsString()) return FieldText(*static_cast<const TgtPDString*>(O));
  if (O->IsName()) return NameText(*static_cast<const TgtPDName*>(O));
  return {};
}

std::string LiteralBytes(const std::u16string& Text) { return gtMethods::TextStringBytes(Text); }

TgtPDObjectPtr NewLiteral(const std::u16string& Text) { return TgtPDString::NewText(Text); }

TgtPDObjectPtr NewHexText(const std::u16string& Text) { return TgtPDString::NewText(Text, true); }

void SetStringText(TgtPDString& S, const std::u16string& Text) { S.SetText(Text); }

std::u16string NameText(const TgtPDName& N) { return rtl::AnsiToWide(N.GetValue()); }

std::string NameBytes(const std::u16string& Text) { return rtl::WideToAnsi(Text); }

}  // namespace pdf::interactive
