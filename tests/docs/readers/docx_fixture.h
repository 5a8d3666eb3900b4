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
// to the main document by the relationship type its file name suggests
// (trailing digits dropped: theme1.xml is a theme); docProps/core.xml is
// related from the package as its core properties.
// `relationships` are further Relationship elements of the main document.
std::string Docx(const std::string& body, const std::vector<Part>& more = {}, const std::string& relationships = "");

// An A4 section with 1-inch margins.
std::string A4Section();

// A part of that kind around its content, with the usual namespaces.
std::string Styles(const std::string& content);
std::string Numbering(const std::string& content);
// a:fontScheme holding the major and minor font lists.
std::string Theme(const std::string& majorFonts, const std::string& minorFonts);

// Styles, theme and numbering of a small styled document. The theme's
// minor latin font is Times New Roman, its major one Arial; the defaults
// take the minor theme font at 11 pt; "Heading1" (based on "Normal") is
// Arial 16 pt bold with 12 pt before; "Strong" is a bold character style.
// Numbering id 1 is a three-level decimal list ("%1.", "%1.%2.",
// "%1.%2.%3."; abstract 0), id 2 a bullet list with "•" in Arial
// (abstract 1).
std::vector<Part> StyledListParts(const std::string& moreNumbering = "", const std::string& moreAbstract = "");

}  // namespace docxtest
