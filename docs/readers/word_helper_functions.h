#pragma once
// What the Word readers share beyond one format: the field object a field
// instruction stands for.
#include <memory>

#include "docs/framework/documents.h"
#include "docs/framework/word_fields.h"

namespace readers {

class TgtWordHelperFunctions {
 public:
  // The field of the class the instruction word names (MERGEFIELD, DATE,
  // MERGEREC, MERGESEQ, PAGE, NUMPAGES; any other word a plain field),
  // created for the document with the code and the result runs (null: none).
  // With ASkipFormFields, form fields (FORMCHECKBOX, FORMDROPDOWN,
  // FORMTEXT) give null.
  static std::unique_ptr<framework::TgtField> GetField(framework::TgtBaseDocumentHandler* ADocument,
                                                       std::unique_ptr<framework::TgtFieldCode> AFieldCode,
                                                       bool ASkipFormFields,
                                                       std::unique_ptr<framework::TgtFieldResult> AResult);
};

}  // namespace readers
