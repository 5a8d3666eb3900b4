#include "pdfwriter/form_fields.h"

#include "pdfwriter/settings.h"

namespace pdfwriter {

TgtPDFFormField::TgtPDFFormField() : FFont(std::make_unique<graphics::Font>()) {}
TgtPDFFormField::~TgtPDFFormField() = default;

void TgtPDFFormField::SetFont(const graphics::Font& value) { FFont->Assign(value); }

TgtPDFFormSignatureField::TgtPDFFormSignatureField() : FSignature(std::make_unique<TgtSignature>()) {}
TgtPDFFormSignatureField::~TgtPDFFormSignatureField() = default;

TgtPDFFormField& TgtPDFFormRadioGroupField::AddItem(const std::u16string& text, const docengine::TgtRect& rect,
                                                   const std::u16string& state) {
  auto field = std::make_unique<TgtPDFFormField>();
  field->SetRect(rect);
  field->FValue = state;
  TgtPDFFormField& added = *field;
  FItems.push_back(TgtRadioItem{text, std::move(field), 0});
  return added;
}

char16_t CheckSymbolCharacter(uint8_t symbol) {
  static constexpr char16_t kSymbols[] = u"4l8unH";
  return kSymbols[symbol <= 5 ? symbol : 0];
}

}  // namespace pdfwriter
