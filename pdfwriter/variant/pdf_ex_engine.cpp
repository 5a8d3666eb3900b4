// Where the conversion framework's forms, annotations and signature field
// differ from the main writer's.
#include "pdfwriter/variant/pdf_engine.h"

namespace variant {

pdfwriter::TgtExPDFEngine::TgtExWriterRules TgtExPDFEngine::ExWriterRules() const {
  TgtExWriterRules rules;
  rules.FieldWidgetFlags = false;
  rules.SpacedRadioItemRect = false;
  rules.SigFlagsInAcroForm = false;
  rules.SignatureShowsAll = true;
  rules.AppearanceColourSpace = true;
  rules.AnnotFlags = false;
  rules.AttachmentIcons = {"/Graph", "/PushPin", "/Paperclip", "/Tag"};
  return rules;
}

}  // namespace variant
