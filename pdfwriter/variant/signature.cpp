// What the second writer's signature does differently from the main one's.
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/datetime.h"

namespace variant {

std::vector<std::u16string> TgtCustomPDFEngine::AppearanceLines(const TgtSignature& signature, rtl::TDateTime now) {
  const TgtSigFieldAppearenceOptions options = signature.SigFieldAppearenceOptions();
  const bool labels = options.Has(sfaoShowLabels);
  std::vector<std::u16string> lines;
  auto add = [&](TgtSigFieldAppearenceOption option, const char16_t* label, const std::u16string& value) {
    if (options.Has(option)) lines.push_back((labels ? std::u16string(label) : u"") + value);
  };
  add(sfaoShowName, u"Digitally signed by: ", signature.Author());
  add(sfaoShowReason, u"Reason: ", signature.Reason());
  add(sfaoShowLocation, u"Location: ", signature.Location());
  add(sfaoShowDate, u"Date: ", pdfwriter::AppearanceDateText(signature.DateTime(), now));
  return lines;
}

std::vector<std::u16string> TgtCustomPDFEngine::SignatureAppearanceLines(const TgtSignature& signature) {
  return AppearanceLines(signature, rtl::Now());
}

TgtCustomPDFEngine::SignatureAppearanceRules TgtCustomPDFEngine::AppearanceRules() const {
  SignatureAppearanceRules rules;
  rules.shrinkFontToFit = false;
  rules.wrap.quotedWords = true;
  rules.wrap.blankAfterCarriedWords = true;
  return rules;
}

std::u16string TgtCustomPDFEngine::SignatureDictionaryDate(const TgtSignature& signature) const {
  return pdfwriter::SigningDateText(signature.DateTime(), rtl::Now());
}

}  // namespace variant
