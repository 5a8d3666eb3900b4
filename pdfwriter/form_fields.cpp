#include "pdfwriter/form_fields.h"

#include "pdfwriter/settings.h"

namespace pdfwriter {

TgtPDFFormField::TgtPDFFormField() : FFont(std::make_unique<graphics::Font>()) {}
TgtPDFFormField::~TgtPDFFormField() = default;

void TgtPDFFormField::SetFont(const graphics::Font& value) { FFont->Assign(value); }

TgtPDFFormSignatureField::TgtPDFFormSignatureField() : FSignature(std::make_unique<TgtSignature>()) {}
TgtPDFFormSignatureField::~TgtPDFFormSignatureField() = default;

}  // namespace pdfwriter
