#include "docs/readers/word_helper_functions.h"

namespace readers {

using namespace framework;

std::unique_ptr<TgtField> TgtWordHelperFunctions::GetField(TgtBaseDocumentHandler* ADocument,
                                                           std::unique_ptr<TgtFieldCode> AFieldCode,
                                                           bool ASkipFormFields,
                                                           std::unique_ptr<TgtFieldResult> AResult) {
  if (!AFieldCode) AFieldCode = std::make_unique<TgtFieldCode>();
  const std::u16string word = AFieldCode->Instruction();
  if (ASkipFormFields && (word == u"FORMCHECKBOX" || word == u"FORMDROPDOWN" || word == u"FORMTEXT")) return nullptr;
  std::unique_ptr<TgtField> field;
  if (word == u"MERGEFIELD")
    field = std::make_unique<TgtMergeField>(ADocument, std::move(AFieldCode));
  else if (word == u"DATE")
    field = std::make_unique<TgtDateField>(ADocument, std::move(AFieldCode));
  else if (word == u"MERGEREC")
    field = std::make_unique<TgtMergeRecField>(ADocument, std::move(AFieldCode));
  else if (word == u"MERGESEQ")
    field = std::make_unique<TgtMergeSeqField>(ADocument, std::move(AFieldCode));
  else if (word == u"PAGE")
    field = std::make_unique<TgtPageField>(ADocument, std::move(AFieldCode));
  else if (word == u"NUMPAGES")
    field = std::make_unique<TgtNumPages>(ADocument, std::move(AFieldCode));
  else
    field = std::make_unique<TgtField>(ADocument, std::move(AFieldCode));
  field->SetResult(AResult ? std::move(AResult) : std::make_unique<TgtFieldResult>());
  return field;
}

}  // namespace readers
