#pragma once
// The second writer's form fields are the main writer's; these are their
// names here. Its field preferences are read-only, required and no-export
// only: the widget flags the other values set are never written by it.
#include "pdfwriter/form_fields.h"

namespace variant {

using pdfwriter::TgtAcroFieldPreferences;
using pdfwriter::TgtAcroFieldPreferencesType;
using pdfwriter::afpNoExport;
using pdfwriter::afpReadOnly;
using pdfwriter::afpRequired;
using pdfwriter::AcroPref;
using pdfwriter::HasAcroPref;

using pdfwriter::TAlignment;
using pdfwriter::taCenter;
using pdfwriter::taLeftJustify;
using pdfwriter::taRightJustify;

using pdfwriter::CheckSymbolCharacter;
using pdfwriter::TgtPDFFormCheckBoxField;
using pdfwriter::TgtPDFFormComboBoxField;
using pdfwriter::TgtPDFFormField;
using pdfwriter::TgtPDFFormListBoxField;
using pdfwriter::TgtPDFFormPushButtonField;
using pdfwriter::TgtPDFFormRadioGroupField;
using pdfwriter::TgtPDFFormSignatureField;
using pdfwriter::TgtPDFFormTextBoxField;
using pdfwriter::TgtRadioItem;

}  // namespace variant
