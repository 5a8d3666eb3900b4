// Saves a test document of Word-model items as one PDF through the readers'
// output document, for the tests that judge the model with outside tools.
#pragma once

#include <filesystem>
#include <string>

#include "docs/readers/pdf_document.h"
#include "tests/support/test_support.h"

namespace framework::test {

// Writes every page of `doc` to <a new temporary folder>/<name>.pdf and
// returns that path.
template <class Document>
std::filesystem::path SaveItemsAsPdf(Document& doc, const std::string& name) {
  readers::TgtxPDFDocument out;
  out.Assign(doc, u"");
  const std::filesystem::path pdf = testsupport::MakeTempDir(name) / (name + ".pdf");
  out.OnNeedOutputFileName = [&pdf](rtl::Object*, TgtNeedOutputFileNameEventArgs& a) { a.FileName = pdf.u16string(); };
  out.Save();
  return pdf;
}

}  // namespace framework::test
