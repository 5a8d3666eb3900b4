#pragma once
// DOCX packages made in the tests: WordprocessingML written as text and
// zipped with libzip, in memory.
#include <string>
#include <vector>

namespace docxtest {

struct Part {
  std::string name;
  std::string data;
  bool deflate = true;
};

// The parts as a ZIP archive, in order (deflated).
std::string Zip(const std::vector<Part>& parts);

// A w:document with the usual namespace declarations around the body's
// content (which should end with its w:sectPr, if any).
std::string Document(const std::string& body);

// A package whose main document is word/document.xml with that body;
// `more` adds parts (word/styles.xml, word/settings.xml...), each related
// to the main document by the relationship type its file name suggests.
std::string Docx(const std::string& body, const std::vector<Part>& more = {});

// An A4 section with 1-inch margins.
std::string A4Section();

}  // namespace docxtest
