// Saves a test document of Word-model items as one PDF through the readers'
// output document, for the tests that judge the model with outside tools.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "docs/readers/pdf_document.h"
#include "tests/support/spawn.h"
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

// The font size mutool's structured text gives each character of page 1 where
// it first stands (character to size, as written), and the whole text for
// messages.
inline std::map<std::string, std::string> CharacterSizesOnPageOne(const std::filesystem::path& pdf, int seconds,
                                                                 std::string* stext = nullptr) {
  const std::string xml =
      testsupport::RunProgram({"mutool", "draw", "-F", "stext", "-o", "-", pdf.string(), "1"}, seconds,
                              testsupport::Stderr::Merge)
          .out;
  const std::regex token(R"re(<font name="([^"]*)" size="([0-9.]+)"|<char [^>]*c="([^"]*)")re");
  std::map<std::string, std::string> sizeOf;
  std::string size;
  for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it)
    if ((*it)[1].matched)
      size = (*it)[2];
    else
      sizeOf.emplace((*it)[3], size);
  if (stext) *stext = xml;
  return sizeOf;
}

}  // namespace framework::test
